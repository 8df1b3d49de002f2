#include "ui/footer/dest_line.h"

#include <QWidget>
#include <filesystem>

#include "ui/layouts/layouts.h"
#include "ui/widgets/themed_text.h"
#include "ui/widgets/tinted_icon.h"

namespace pixhaul::ui {
namespace {

constexpr int kIconSide = 15;

// The path without trailing separators, so "…/Desktop/pix-hauled/" names pix-hauled too.
std::filesystem::path trimmed(const std::string& destBase) {
    std::filesystem::path path(destBase);
    while (path.has_relative_path() && !path.has_filename()) path = path.parent_path();
    return path;
}

QString fromPath(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.u16string());
}

}  // namespace

destLine destLineOf(const std::string& destBase) {
    if (destBase.empty()) return {QStringLiteral("No home folder to save into"), {}};
    const std::filesystem::path dest = trimmed(destBase);
    const bool onDesktop = dest.parent_path().filename() == "Desktop";
    return {onDesktop ? QStringLiteral("Saves to your Desktop in a folder")
                      : QStringLiteral("Saves to your home folder in a folder"),
            fromPath(dest.filename())};
}

QWidget* newDestLine(const std::string& destBase) {
    const destLine words = destLineOf(destBase);
    const QString muted = QStringLiteral("pixhaul-muted");
    const QString size = QStringLiteral("text");
    QWidget* icon =
        tintedIcon(QStringLiteral("folder"), QStringLiteral("pixhaul-faint"), kIconSide);
    themedText* folder = newText(words.folder, muted, size);
    folder->setObjectName(QStringLiteral("destFolder"));
    icon->setVisible(!words.folder.isEmpty());
    folder->setVisible(!words.folder.isEmpty());
    themedText* lead = newText(words.lead, muted, size);
    lead->setObjectName(QStringLiteral("destLead"));
    return container(hstack{5}, {lead, icon, folder});
}

}  // namespace pixhaul::ui
