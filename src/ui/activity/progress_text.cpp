#include "ui/activity/progress_text.h"

#include "worker/bytes.h"

namespace pixhaul::ui {

ProgressTexts progressTextsOf(const worker::Progress& report) {
    const std::string dot = " \u00b7 ";
    ProgressTexts out;
    out.count = std::to_string(report.DoneFiles) + " of " + std::to_string(report.TotalFiles) +
                " files" + dot + worker::FormatBytesOf(report.DoneBytes, report.TotalBytes);
    if (report.Failed > 0) {
        out.count += dot;
        out.failed = std::to_string(report.Failed) + " failed";
    }
    return out;
}

}  // namespace pixhaul::ui
