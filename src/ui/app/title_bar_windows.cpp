// The dark title bar on Windows 10 (20H1 and later) and 11, through the window's
// DWMWA_USE_IMMERSIVE_DARK_MODE attribute. Older systems ignore the attribute.
#include <windows.h>
#include <dwmapi.h>

#include <QObject>
#include <QWidget>

#include "ui/app/title_bar.h"
#include "ui/theme/theme.h"

namespace pixhaul::ui {
namespace {

// Spelt out: older Windows SDKs lack the name.
constexpr DWORD kUseImmersiveDarkMode = 20;

void matchTitleBar(QWidget* window) {
    const BOOL dark = currentVariant() == Variant::Dark ? TRUE : FALSE;
    DwmSetWindowAttribute(reinterpret_cast<HWND>(window->winId()), kUseImmersiveDarkMode, &dark,
                          sizeof(dark));
}

}  // namespace

void followTitleBar(QWidget* window) {
    matchTitleBar(window);
    QObject::connect(ThemeNotifier::instance(), &ThemeNotifier::themeChanged, window,
                     [window] { matchTitleBar(window); });
}

}  // namespace pixhaul::ui
