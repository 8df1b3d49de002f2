// Entry of every UI test program: one real QApplication on the offscreen platform, with
// four screens: a desktop monitor (1920 x 1200, the primary) and three laptop work areas
// beside it, 1366 x 768, 1536 x 826 and 1280 x 672 (1920 x 1080 at 125 % and at 150 %,
// without their taskbars, in the window's units).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr const char* kScreens = R"({
  "screens": [
    {"name": "desktop", "x": 0, "y": 0, "width": 1920, "height": 1200, "logicalDpi": 96},
    {"name": "laptop", "x": 1920, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96},
    {"name": "scaled-laptop", "x": 3286, "y": 0, "width": 1536, "height": 826, "logicalDpi": 96},
    {"name": "laptop-150", "x": 4822, "y": 0, "width": 1280, "height": 672, "logicalDpi": 96}
  ]
})";

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir supportDir;
    QByteArray platform = "offscreen";
    if (supportDir.isValid()) {
        QFile config(supportDir.filePath(QStringLiteral("screens.json")));
        if (config.open(QIODevice::WriteOnly) && config.write(kScreens) > 0) {
            config.close();
            platform += ":configfile=" + QFile::encodeName(config.fileName());
        }
    }
    qputenv("QT_QPA_PLATFORM", platform);
    // Without a runtime folder Qt warns at start; CI has no desktop session to provide one.
    QTemporaryDir runtimeDir;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtimeDir.isValid()) {
        QFile::setPermissions(runtimeDir.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeDir.path()));
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
