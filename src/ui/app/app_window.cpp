#include "ui/app/app_window.h"

#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "ui/app/app.h"
#include "ui/app/title_bar.h"

namespace pixhaul::ui {
namespace {

QMargins frameOf(const QMainWindow* window) {
    if (!window->isVisible()) return kLikelyFrame;
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    const QMargins real(inner.left() - frame.left(), inner.top() - frame.top(),
                        frame.right() - inner.right(), frame.bottom() - inner.bottom());
    // A window manager that has not framed the window yet reports none: keep the estimate.
    return real.isNull() ? kLikelyFrame : real;
}

// Fits the window again once it is shown and its real frame is known.
class RefitOnShow final : public QObject {
  public:
    explicit RefitOnShow(QMainWindow* window) : QObject(window), window_(window) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Show) {
            QTimer::singleShot(0, window_, [window = window_] {
                if (const QScreen* screen = window->screen())
                    fitWindow(window, screen->availableGeometry());
            });
            window_->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

  private:
    QMainWindow* window_;
};

}  // namespace

QRect fitIntoWorkArea(QSize wanted, QSize minimum, QMargins frame, QRect workArea) {
    const QSize room = workArea.size().shrunkBy(frame);
    QRect content(QPoint(0, 0), wanted.boundedTo(room).expandedTo(minimum));
    content.moveCenter(workArea.center());
    // Pushed back inside where the frame sticks out; the top left (the title bar) wins where
    // even the minimum is too large.
    QRect outer = content.marginsAdded(frame);
    outer.moveRight(std::min(outer.right(), workArea.right()));
    outer.moveBottom(std::min(outer.bottom(), workArea.bottom()));
    outer.moveLeft(std::max(outer.left(), workArea.left()));
    outer.moveTop(std::max(outer.top(), workArea.top()));
    return outer.marginsRemoved(frame);
}

void fitWindow(QMainWindow* window, QRect workArea) {
    const QMargins frame = frameOf(window);
    const QRect outer = window->geometry().marginsAdded(frame);
    if (window->isVisible() && workArea.contains(outer)) return;  // already inside: leave it
    const QSize wanted = window->isVisible() ? window->size() : QSize(kWindowWidth, kWindowHeight);
    const QRect content = fitIntoWorkArea(
        wanted, window->minimumSizeHint().expandedTo(window->minimumSize()), frame, workArea);
    window->setGeometry(content);
}

QMainWindow* newMainWindow(QScreen* screen) {
    auto* window = new QMainWindow;
    if (screen != nullptr) window->setScreen(screen);
    window->setWindowTitle(QStringLiteral("pix-haul"));
    window->setCentralWidget(BuildUI(window));
    // Settle the window's minimum size now, before it has a native window to tell.
    window->ensurePolished();
    window->layout()->activate();
    if (const QScreen* opensOn = window->screen()) {
        fitWindow(window, opensOn->availableGeometry());
    } else {
        window->resize(kWindowWidth, kWindowHeight);
    }
    window->installEventFilter(new RefitOnShow(window));
    followTitleBar(window);
    return window;
}

}  // namespace pixhaul::ui
