#include "ui/close/close_confirm.h"

#include <QBoxLayout>
#include <QHideEvent>
#include <QPushButton>
#include <QTimer>

#include "ui/layouts/layouts.h"
#include "ui/theme/theme.h"
#include "ui/widgets/ghost.h"
#include "ui/widgets/rich_text.h"

namespace pixhaul::ui {
namespace {

constexpr float kMessageWidth = 360;
constexpr float kButtonWidth = 140;
constexpr float kButtonHeight = 40;
constexpr int kFrameSide = 24;
constexpr int kFrameTopBottom = 20;
constexpr int kButtonGap = 8;

// The message starts 8 units left of the 360-wide message box and is as much wider. A
// widget never draws outside its parent, so rather than letting the text overhang its box
// (and lose its first letters), the box takes in those 8 units and starts 8 further left.
// The paragraph wraps onto as many lines as the message needs; its own padding is taken
// back, so its text fills the box.
constexpr float kOverhang = 8;
QWidget* messageBlock(RichText* msg) {
    const float pad = themeSize(nullptr, QStringLiteral("innerPadding"));
    return fixed(kMessageWidth + kOverhang, 0, {inset(4 - pad, -pad, 16 - pad, -pad, msg)});
}

// While the confirmation is open it keeps the keyboard: a click on the window it blocks (or
// anything else that activates that window) brings the dialog back to the front, active.
class StayInFront final : public QObject {
  public:
    StayInFront(QWidget* window, QDialog* dlg) : QObject(dlg), dlg_(dlg) {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::WindowActivate:
            case QEvent::MouseButtonPress:
            case QEvent::FocusIn:
                if (dlg_->isVisible())
                    QTimer::singleShot(0, dlg_, [dlg = dlg_] { bringBack(dlg); });
                break;
            default:
                break;
        }
        return false;
    }

  private:
    static void bringBack(QDialog* dlg) {
        if (!dlg->isVisible()) return;
        dlg->raise();
        dlg->activateWindow();
    }

    QDialog* dlg_;
};

QPushButton* newButton(const char* name, const QString& text, Importance importance) {
    auto* button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    setButtonImportance(button, importance);
    return button;
}

}  // namespace

CloseDialog::CloseDialog(QWidget* parent) : QDialog(parent) { confirm_.dlg = this; }

CloseDialog::~CloseDialog() {
    // Destroyed while shown (the window going away): that hides it too.
    if (isVisible()) runOnClosed();
}

void CloseDialog::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (!event->spontaneous()) runOnClosed();  // a spontaneous hide is only minimising
}

void CloseDialog::runOnClosed() {
    if (onClosed_) {
        const std::function<void()> action = onClosed_;  // it may replace itself
        action();
    }
}

CloseDialog* newCloseDialog(QWidget* window, const QString& message, std::function<void()> onStop) {
    auto* dlg = new CloseDialog(window);
    dlg->setObjectName(QStringLiteral("closeConfirm"));
    dlg->setWindowTitle(QStringLiteral("Copying is in progress"));
    // Modal for the whole program, not only its window: no control behind it takes the
    // keyboard while it asks.
    dlg->setWindowModality(Qt::ApplicationModal);
    if (window != nullptr) new StayInFront(window, dlg);

    auto* msg = new RichText;
    msg->setSegments({{message, QStringLiteral("pixhaul-muted")}});
    msg->setObjectName(QStringLiteral("closeMessage"));
    dlg->confirm_.msg = msg;

    dlg->keep_ = newButton("keepCopying", QStringLiteral("Keep copying"), Importance::Low);
    // Return presses the focused button (return_press.h); with the focus on neither, it
    // keeps the copy going: only "Stop and quit" itself ever stops.
    dlg->keep_->setDefault(true);
    dlg->stop_ = newButton("stopAndQuit", QStringLiteral("Stop and quit"), Importance::Danger);
    QWidget* keepBox = fixed(kButtonWidth, kButtonHeight, {ghost(dlg->keep_)});
    QWidget* stopBox = fixed(kButtonWidth, kButtonHeight, {dlg->stop_});
    setThemeOverride(stopBox, dangerSoftTheme());

    QObject::connect(dlg->keep_, &QPushButton::clicked, dlg, [dlg] { dlg->hide(); });
    QObject::connect(dlg->stop_, &QPushButton::clicked, dlg, [dlg, onStop = std::move(onStop)] {
        dlg->hide();
        if (onStop) onStop();
    });

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(static_cast<int>(kOverhang), 0, 0, 0);  // centred on the box
    buttons->setSpacing(kButtonGap);
    buttons->addStretch(1);
    buttons->addWidget(keepBox);
    buttons->addWidget(stopBox);
    buttons->addStretch(1);

    auto* frame = new QVBoxLayout(dlg);
    frame->setContentsMargins(kFrameSide - static_cast<int>(kOverhang), kFrameTopBottom, kFrameSide,
                              kFrameTopBottom);
    frame->setSpacing(0);
    frame->setSizeConstraint(QLayout::SetFixedSize);
    frame->addWidget(messageBlock(msg));
    frame->addLayout(buttons);
    return dlg;
}

}  // namespace pixhaul::ui
