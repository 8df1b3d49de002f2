/*
 * Turns progress counts into the panel's wording and the bar's value. The failed part is returned
 * apart from the count line, so that it can be shown as a text of its own.
 */
#include "ui/activity/progress_text.h"

#include <algorithm>

#include "worker/base/bytes.h"
#include "worker/base/plural.h"

namespace pixhaul::ui {
namespace {

const std::string kDot = " \u00b7 ";

// `total` must be above zero, which barValueOf checks first. The clamp keeps the bar in range: 12
// done of 10 gives 1.0.
double fraction(std::int64_t done, std::int64_t total) {
    return std::clamp(static_cast<double>(done) / static_cast<double>(total), 0.0, 1.0);
}

}  // namespace

ProgressTexts progressTextsOf(const worker::Progress& report, const std::string& rate) {
    ProgressTexts out;
    out.count = worker::grouped(report.DoneFiles) + " of " +
                worker::counted(report.TotalFiles, "file", "files") + kDot +
                worker::FormatBytesOf(report.DoneBytes, report.TotalBytes);
    if (!rate.empty()) out.count += kDot + rate;
    if (report.Failed > 0) {
        // The separator ends the count line because the failed text follows it as a separate
        // string.
        out.count += kDot;
        out.failed = worker::grouped(report.Failed) + " failed";
    }
    return out;
}

std::string planningTextOf(std::int64_t planned, std::int64_t found) {
    std::string text = "Looking for files…";
    if (found > 0) text += " " + skuFoldersOf(planned, found);
    return text;
}

std::string skuFoldersOf(std::int64_t planned, std::int64_t found) {
    return worker::grouped(planned) + " of " + worker::counted(found, "SKU folder", "SKU folders");
}

double barValueOf(const worker::Progress& report) {
    if (report.TotalBytes > 0) return fraction(report.DoneBytes, report.TotalBytes);
    // Reached only without planned bytes: 3 of 10 empty files give 0.3.
    if (report.TotalFiles > 0) return fraction(report.DoneFiles, report.TotalFiles);
    return 0;
}

}  // namespace pixhaul::ui
