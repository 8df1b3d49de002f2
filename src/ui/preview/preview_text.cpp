/*
 * Turns the state of a preview into one display line. While the walk goes on, the line is a fixed
 * sentence with folder counts added once there are some. A finished preview is judged in order: an
 * error first, then nothing left to copy, then the estimate. No state is kept between calls.
 */
#include "ui/preview/preview_text.h"

#include "ui/activity/progress_text.h"
#include "worker/base/bytes.h"
#include "worker/base/plural.h"

namespace pixhaul::ui {
namespace {

QString countedFiles(std::int64_t n) {
    return QString::fromStdString(worker::counted(n, "file", "files"));
}

QString alreadyThere(std::int64_t n) {
    return QString::fromStdString(worker::grouped(n)) + QStringLiteral(" already there");
}

// Any error other than these two gets the general sentence; its own text is not shown.
QString cannotTell(const worker::Error& error) {
    if (error.is(worker::ErrStoppedResponding))
        return QStringLiteral("Cannot tell how much will be copied: LucidLink is not responding.");
    if (error.is(worker::ErrNotConnected))
        return QStringLiteral("Cannot tell how much will be copied: LucidLink is not connected.");
    return QStringLiteral("Cannot tell how much will be copied.");
}

}  // namespace

QString previewCountingText(std::int64_t walked, std::int64_t found) {
    QString text = QStringLiteral("Counting the files to copy\u2026");
    // With nothing found yet, as with the default arguments, the sentence stands without folder
    // counts.
    if (found > 0) text += QLatin1Char(' ') + QString::fromStdString(skuFoldersOf(walked, found));
    return text;
}

QString previewText(const worker::PreviewResult& preview) {
    if (preview.error) return cannotTell(preview.error);
    const worker::Progress& counts = preview.counts;
    // Nothing left has two meanings: no file matched at all, or every match that counts is at the
    // destination already.
    if (worker::filesLeft(counts) == 0) {
        if (counts.AlreadyThere == 0) return QStringLiteral("No files match these choices.");
        return QStringLiteral("Nothing new to copy; ") + alreadyThere(counts.AlreadyThere);
    }
    QString text = QStringLiteral("About ") + countedFiles(worker::filesLeft(counts)) +
                   QStringLiteral(", ") +
                   QString::fromStdString(worker::FormatBytes(worker::bytesLeft(counts)));
    if (counts.AlreadyThere > 0) text += QStringLiteral("; ") + alreadyThere(counts.AlreadyThere);
    return text;
}

}  // namespace pixhaul::ui
