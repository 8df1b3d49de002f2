/*
 * Words the close question from the run's counts; closeDecision adds the running check and leaves
 * the text to closeMessage.
 */
#include "ui/close/close_message.h"

#include "worker/base/bytes.h"
#include "worker/base/plural.h"

namespace pixhaul::ui {

QString closeMessage(std::int64_t copied, std::int64_t total, std::int64_t doneBytes,
                     std::int64_t totalBytes) {
    // Tests total, not copied, so 0 of 8 still gets the counted sentence.
    if (total == 0) return QStringLiteral("No files copied yet. Stop copying and quit?");
    std::string done =
        std::to_string(copied) + " of " + worker::counted(total, "file", "files") + " done";
    if (totalBytes > 0) done += ", " + worker::FormatBytesOf(doneBytes, totalBytes);
    return QString::fromStdString(done) + QStringLiteral(". Stop copying and quit?");
}

CloseChoice closeDecision(bool running, std::int64_t copied, std::int64_t total,
                          std::int64_t doneBytes, std::int64_t totalBytes) {
    if (!running) return {};
    // A run whose total is still 0 asks too, with the no-files wording.
    return {true, closeMessage(copied, total, doneBytes, totalBytes)};
}

}  // namespace pixhaul::ui
