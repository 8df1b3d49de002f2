#include "ui/app/app_window.h"

#include <QLayout>
#include <QMainWindow>
#include <QScreen>

#include "ui/app/app.h"

namespace pixhaul::ui {
namespace {

// Centres the window's content area: the frame around it is not known before it is shown.
void centreOnScreen(QMainWindow* window) {
    const QScreen* screen = window->screen();
    if (screen == nullptr) return;
    QRect area(QPoint(0, 0), window->size());
    area.moveCenter(screen->availableGeometry().center());
    window->setGeometry(area);
}

}  // namespace

QMainWindow* newMainWindow() {
    auto* window = new QMainWindow;
    window->setWindowTitle(QStringLiteral("pix-haul"));
    window->setCentralWidget(BuildUI(window));
    window->resize(kWindowWidth, kWindowHeight);
    centreOnScreen(window);
    // Settle the window's minimum size now, before it has a native window to tell.
    window->ensurePolished();
    window->layout()->activate();
    return window;
}

}  // namespace pixhaul::ui
