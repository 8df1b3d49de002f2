/*
 * Keeps a run's log lines, taking the lock inside each call, so callers must not already hold it.
 */
#include "ui/activity/run_log.h"

#include <QTime>

namespace pixhaul::ui {

void RunLog::append(const std::string& text, const std::string& from, const std::string& to,
                    const std::string& sku) {
    // Stamped before locking, so the lock is not held while the time is formatted.
    const std::string ts = QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toStdString();
    worker::MutexLock lock(logMu);
    logLines.push_back({ts, text, from, to, sku});
}

void RunLog::clear() {
    worker::MutexLock lock(logMu);
    logLines.clear();
}

std::size_t RunLog::size() const {
    worker::MutexLock lock(logMu);
    return logLines.size();
}

}  // namespace pixhaul::ui
