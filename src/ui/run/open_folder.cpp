#include "ui/run/open_folder.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QUrl>

namespace pixhaul::ui {
namespace {

bool blank(const std::string& s) { return s.find_first_not_of(" \t\r\n\f\v") == std::string::npos; }

}  // namespace

void openInFileBrowser(const std::string& path) {
    const QString folder = QString::fromStdString(path);
#ifdef Q_OS_WIN
    // The path is one argument of its own: no shell ever parses it.
    QProcess::startDetached(QStringLiteral("explorer"), {QDir::toNativeSeparators(folder)});
#else
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
#endif
}

void openFolder(const FolderOpener& opener, const std::string& path) {
    if (blank(path)) return;
    if (opener) {
        opener(path);
        return;
    }
    openInFileBrowser(path);
}

}  // namespace pixhaul::ui
