/*
 * Works out the destination wording first and builds the widgets from it afterwards. destLineOf
 * chooses the lead text and the folder name, and newDestLine lays them out in a row without
 * looking at the path itself.
 */
#include "ui/footer/dest_line.h"

#include <QWidget>

#include "ui/layouts/layouts.h"
#include "ui/widgets/themed_text.h"
#include "ui/widgets/tinted_icon.h"
#include "worker/base/destination.h"

namespace pixhaul::ui {
namespace {

constexpr int kIconSide = 15;

}  // namespace

DestLine destLineOf(const std::string& destBase) {
    // The folder name stays empty here, which is what newDestLine tests to hide the icon and the
    // name.
    if (destBase.empty()) return {QStringLiteral("No home folder to save into"), {}};
    const worker::DestinationPlace place = worker::destinationPlaceOf(destBase);
    return {place.onDesktop ? QStringLiteral("Saves to your Desktop in a folder")
                            : QStringLiteral("Saves to your home folder in a folder"),
            QString::fromStdString(place.folder)};
}

QWidget* newDestLine(const std::string& destBase) {
    const DestLine words = destLineOf(destBase);
    const QString muted = QStringLiteral("pixhaul-muted");
    const QString size = QStringLiteral("text");
    QWidget* icon =
        tintedIcon(QStringLiteral("folder"), QStringLiteral("pixhaul-faint"), kIconSide);
    themedText* folder = newText(words.folder, muted, size);
    folder->setObjectName(QStringLiteral("destFolder"));
    // Both widgets are built in either case and only hidden, so the row keeps its three children.
    icon->setVisible(!words.folder.isEmpty());
    folder->setVisible(!words.folder.isEmpty());
    themedText* lead = newText(words.lead, muted, size);
    lead->setObjectName(QStringLiteral("destLead"));
    return container(hstack{5}, {lead, icon, folder});
}

}  // namespace pixhaul::ui
