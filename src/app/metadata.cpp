#include "metadata.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

namespace pixhaul::program {

void registerMetadata() {
    QCoreApplication::setApplicationName(QString::fromLatin1(kAppName));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kAppVersion));
    // The reverse-domain identifier, read back the usual way round for the organisation.
    QCoreApplication::setOrganizationDomain(QStringLiteral("artvault.com"));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kAppId));
}

bool registerIcon(QApplication& application) {
    const QPixmap image(QString::fromLatin1(kIconResource));
    if (image.isNull()) return false;
    application.setWindowIcon(QIcon(image));
    return true;
}

}  // namespace pixhaul::program
