#pragma once
// The main window's close intercept. Once installed, a close request from the window
// manager (or any close() call) does not close the window: it is ignored and handed to a
// callback, which decides. closeNow() closes the window past the intercept; that is the
// only way the window closes afterwards.
//
// Thread-safety: UI thread only, like the window it watches.

#include <QObject>
#include <functional>

class QEvent;
class QWidget;

namespace pixhaul::ui {

class CloseIntercept final : public QObject {
    Q_OBJECT
  public:
    // Watches `window` (and is owned by it); `onRequest` runs for every intercepted request.
    static void install(QWidget* window, std::function<void()> onRequest);
    // Closes `window` without asking the callback. Without an intercept it just closes.
    static void closeNow(QWidget* window);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    CloseIntercept(QWidget* window, std::function<void()> onRequest);

    std::function<void()> onRequest_;
    bool letThrough_ = false;  // set only for the duration of closeNow()
};

}  // namespace pixhaul::ui
