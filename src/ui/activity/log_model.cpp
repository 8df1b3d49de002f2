#include "ui/activity/log_model.h"

#include <mutex>
#include <string>
#include <utility>

#include "ui/activity/run_log.h"

namespace pixhaul::ui {

LogModel::LogModel(std::shared_ptr<const RunLog> log, QObject* parent)
    : QAbstractListModel(parent), log_(std::move(log)) {}

int LogModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

Qt::ItemFlags LogModel::flags(const QModelIndex&) const { return Qt::ItemIsEnabled; }

QVariant LogModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole && role != StampRole && role != NewestRole) return {};
    std::string ts, msg;
    std::size_t n = 0;
    {
        std::lock_guard lock(log_->logMu);
        n = log_->logLines.size();
        const auto row = static_cast<std::size_t>(index.row());
        if (index.row() >= 0 && row < n) {
            ts = log_->logLines[row].ts;
            msg = log_->logLines[row].msg;
        }
    }
    switch (role) {
        case StampRole:
            return QString::fromStdString(ts);
        case NewestRole:
            return static_cast<std::size_t>(index.row()) + 1 == n;
        default:
            return QString::fromStdString(msg);
    }
}

bool LogModel::sync() {
    const int lines = static_cast<int>(log_->size());
    if (lines < rows_) {
        reset();
        return false;
    }
    if (lines == rows_) return false;
    const int oldNewest = rows_ - 1;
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
    sync();
}

}  // namespace pixhaul::ui
