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
    // The path is one argument of its own: no shell ever parses it. Explorer works in the
    // folder it shows, not in the program's own: an open window then holds no folder of the
    // install, which an uninstall could not remove. A folder that is not there (Explorer
    // says so) cannot be a working folder.
    const QString shown = QDir::toNativeSeparators(folder);
    QProcess::startDetached(QStringLiteral("explorer"), {shown},
                            QDir(folder).exists() ? shown : QString());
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
