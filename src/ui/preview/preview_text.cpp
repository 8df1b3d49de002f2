#include "ui/preview/preview_text.h"

#include <QLocale>

#include "worker/base/bytes.h"
#include "worker/base/plural.h"

namespace pixhaul::ui {
namespace {

// "1,240 files": the count grouped by thousands whatever the system's locale, as every
// other number the window shows is written the same way everywhere.
QString countedFiles(std::int64_t n) {
    return QLocale(QLocale::English).toString(static_cast<qlonglong>(n)) + QLatin1Char(' ') +
           QString::fromUtf8(worker::nounFor(n, "file", "files"));
}

QString alreadyThere(std::int64_t n) {
    return QLocale(QLocale::English).toString(static_cast<qlonglong>(n)) +
           QStringLiteral(" already there");
}

QString cannotTell(const worker::Error& error) {
    if (error.is(worker::ErrStoppedResponding))
        return QStringLiteral("Cannot tell how much will be copied: LucidLink is not responding.");
    if (error.is(worker::ErrNotConnected))
        return QStringLiteral("Cannot tell how much will be copied: LucidLink is not connected.");
    return QStringLiteral("Cannot tell how much will be copied.");
}

}  // namespace

QString previewCountingText() { return QStringLiteral("Counting the files to copy\u2026"); }

QString previewText(const worker::PreviewCounts& counts) {
    if (counts.error) return cannotTell(counts.error);
    if (counts.toCopy == 0) {
        if (counts.alreadyThere == 0) return QStringLiteral("No files match these choices.");
        return QStringLiteral("Nothing new to copy; ") + alreadyThere(counts.alreadyThere);
    }
    QString text = QStringLiteral("About ") + countedFiles(counts.toCopy) + QStringLiteral(", ") +
                   QString::fromStdString(worker::FormatBytes(counts.bytesToCopy));
    if (counts.alreadyThere > 0) text += QStringLiteral("; ") + alreadyThere(counts.alreadyThere);
    return text;
}

}  // namespace pixhaul::ui
