#include "ui/activity/log_model.h"

#include <mutex>
#include <string>
#include <utility>

#include "ui/app.h"

namespace pixhaul::ui {

logModel::logModel(std::shared_ptr<app> record, QObject* parent)
    : QAbstractListModel(parent), record_(std::move(record)) {}

int logModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

Qt::ItemFlags logModel::flags(const QModelIndex&) const { return Qt::ItemIsEnabled; }

QVariant logModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole && role != StampRole && role != NewestRole) return {};
    std::string ts, msg;
    std::size_t n = 0;
    {
        std::lock_guard lock(record_->logMu);
        n = record_->logLines.size();
        const auto row = static_cast<std::size_t>(index.row());
        if (index.row() >= 0 && row < n) {
            ts = record_->logLines[row].ts;
            msg = record_->logLines[row].msg;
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

bool logModel::sync() {
    std::size_t n = 0;
    {
        std::lock_guard lock(record_->logMu);
        n = record_->logLines.size();
    }
    const int lines = static_cast<int>(n);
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

void logModel::reset() {
    beginResetModel();
    rows_ = 0;
    endResetModel();
    sync();
}

}  // namespace pixhaul::ui
