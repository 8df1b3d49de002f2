// Entry of every UI test program: one real QApplication on the offscreen platform, with
// four screens: a desktop monitor (1920 x 1200, the primary) and three laptop work areas
// beside it, 1366 x 768, 1536 x 826 and 1280 x 672 (1920 x 1080 at 125 % and at 150 %,
// without their taskbars, in the window's units).
// A program whose tests are about the system itself (the Windows ones) names another
// platform in PIXHAUL_TEST_PLATFORM (or QT_QPA_PLATFORM), and gets it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "ui/widgets/background_tasks.h"

namespace {

constexpr const char* kScreens = R"({
  "screens": [
    {"name": "desktop", "x": 0, "y": 0, "width": 1920, "height": 1200, "logicalDpi": 96},
    {"name": "laptop", "x": 1920, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96},
    {"name": "scaled-laptop", "x": 3286, "y": 0, "width": 1536, "height": 826, "logicalDpi": 96},
    {"name": "laptop-150", "x": 4822, "y": 0, "width": 1280, "height": 672, "logicalDpi": 96}
  ]
})";

// Where the screens file goes. The platform's arguments are separated by colons, so on
// Windows the file is named relative to the working folder, where a drive letter's colon
// cannot cut its path short (Qt would stop at once: "Could not find platform config file C").
QString screensFilePath(const QTemporaryDir& dir) {
    return QDir::current().relativeFilePath(dir.filePath(QStringLiteral("screens.json")));
}

}  // namespace

int main(int argc, char** argv) {
#ifdef Q_OS_WIN
    QTemporaryDir supportDir(QStringLiteral("ui-test-XXXXXX"));
#else
    QTemporaryDir supportDir;
#endif
    // The test's own choice first: Wine hands a Windows program no QT_ variable at all.
    QByteArray platform = qgetenv("PIXHAUL_TEST_PLATFORM");
    if (platform.isEmpty()) platform = qgetenv("QT_QPA_PLATFORM");
    const bool offscreen = platform.isEmpty() || platform.startsWith("offscreen");
    if (offscreen) platform = "offscreen";
    if (offscreen && supportDir.isValid()) {
        QFile config(screensFilePath(supportDir));
        if (config.open(QIODevice::WriteOnly) && config.write(kScreens) > 0) {
            config.close();
            platform += ":configfile=" + QFile::encodeName(config.fileName());
        }
    }
    qputenv("QT_QPA_PLATFORM", platform);
#ifdef Q_OS_WIN
    // The offscreen platform's font database looks for fonts in Qt's own library folder,
    // which a static Qt does not have, and warns; the system's fonts folder is the place.
    if (offscreen && qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR"))
        qputenv("QT_QPA_FONTDIR", qgetenv("WINDIR") + "\\Fonts");
#endif
    // Without a runtime folder Qt warns at start; CI has no desktop session to provide one.
    QTemporaryDir runtimeDir;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeDir.isValid()) {
        QFile::setPermissions(runtimeDir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path()));
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    // As the program does: a check or run a test let go of may still be on its thread, and
    // must not see the statics (the catalogue, Qt) torn down under it.
    if (pixhaul::ui::runningBackgroundTasks() > 0) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
