/*
 * Serves a run's log lines to a list view straight from the shared log, keeping no lines itself,
 * just the number of rows the view has been told of. That number trails the log until sync()
 * raises it, or reset() drops it to zero and counts again. Drawing and copying read the lines
 * under the log's lock, and copied text and tooltips share one line wording.
 */
#include "ui/activity/log_model.h"

#include <QStringList>
#include <algorithm>
#include <iterator>
#include <mutex>
#include <string>
#include <utility>

#include "ui/activity/run_log.h"

namespace pixhaul::ui {

LogModel::LogModel(std::shared_ptr<const RunLog> log, QObject* parent)
    : QAbstractListModel(parent), log_(std::move(log)) {}

int LogModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

Qt::ItemFlags LogModel::flags(const QModelIndex&) const {
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

namespace {

// The engine's words for a file that failed.
bool isFailure(const std::string& msg) { return msg.rfind("Could not copy ", 0) == 0; }

QString lineOf(const logLine& line) {
    QString text =
        QString::fromStdString(line.ts) + QStringLiteral("   ") + QString::fromStdString(line.msg);
    if (!line.sku.empty()) text += QStringLiteral("   ") + QString::fromStdString(line.sku);
    return text;
}

QString tooltipOf(const logLine& line) {
    QString tip = lineOf(line);
    if (!line.from.empty()) tip += QStringLiteral("\nFrom: ") + QString::fromStdString(line.from);
    if (!line.to.empty()) tip += QStringLiteral("\nTo: ") + QString::fromStdString(line.to);
    return tip;
}

}  // namespace

QVariant LogModel::data(const QModelIndex& index, int role) const {
    static const int kRoles[] = {Qt::DisplayRole, Qt::ToolTipRole, StampRole, NewestRole,
                                 FailureRole,     LineRole,        FolderRole};
    // Views ask for many roles per row (font, alignment and so on); those not served here return
    // before the lock is taken.
    if (std::find(std::begin(kRoles), std::end(kRoles), role) == std::end(kRoles)) return {};
    logLine line;
    std::size_t n = 0;
    {
        // The line is copied out so that the strings are converted after the lock is released; `n`
        // comes from the same moment as the line.
        worker::MutexLock lock(log_->logMu);
        n = log_->logLines.size();
        const auto row = static_cast<std::size_t>(index.row());
        if (index.row() >= 0 && row < n) line = log_->logLines[row];
    }
    switch (role) {
        case StampRole:
            return QString::fromStdString(line.ts);
        case NewestRole:
            // Judged by the log's size, not `rows_`: with 5 lines logged and 4 rows known, row 3
            // is already not the newest.
            return static_cast<std::size_t>(index.row()) + 1 == n;
        case FailureRole:
            return isFailure(line.msg);
        case LineRole:
            return lineOf(line);
        case FolderRole:
            return QString::fromStdString(line.sku);
        case Qt::ToolTipRole:
            return line.msg.empty() ? QVariant() : QVariant(tooltipOf(line));
        default:
            return QString::fromStdString(line.msg);
    }
}

QString LogModel::linesText(const QModelIndexList& rows) const {
    QList<int> numbers;
    for (const QModelIndex& i : rows) numbers.append(i.row());
    std::sort(numbers.begin(), numbers.end());
    // unique() drops only neighbouring duplicates, hence the sort before it: rows 3, 1, 3 become
    // 1, 3.
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    QStringList lines;
    for (int row : numbers) lines.append(index(row).data(LineRole).toString());
    return lines.join(QLatin1Char('\n'));
}

QString LogModel::allText() const {
    QStringList lines;
    worker::MutexLock lock(log_->logMu);
    // Lines appended since the last sync() are left out, and a log cleared meanwhile is not read
    // past its end.
    const std::size_t shown = std::min(static_cast<std::size_t>(rows_), log_->logLines.size());
    for (std::size_t i = 0; i < shown; ++i) lines.append(lineOf(log_->logLines[i]));
    return lines.join(QLatin1Char('\n'));
}

bool LogModel::sync() {
    const int lines = static_cast<int>(log_->size());
    if (lines < rows_) {
        reset();
        return false;
    }
    if (lines == rows_) return false;
    const int oldNewest = rows_ - 1;
    // The last row is inclusive: going from 3 rows to 5 announces rows 3 to 4. `rows_` may change
    // only between the begin and end calls.
    beginInsertRows({}, rows_, lines - 1);
    rows_ = lines;
    endInsertRows();
    if (oldNewest >= 0) emit dataChanged(index(oldNewest), index(oldNewest));
    return true;
}

void LogModel::reset() {
    beginResetModel();
    rows_ = 0;
    endResetModel();
    // Runs after the reset has ended, as row inserts must not be nested in it; with `rows_` at 0,
    // sync() cannot call back here.
    sync();
}

}  // namespace pixhaul::ui
