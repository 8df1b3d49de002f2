#include "ui/widgets/wheel_pass.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>

namespace pixhaul::ui {
namespace {

// Filters the wheel of one select box; a child of the box, so it lives as long as it.
class WheelToPage final : public QObject {
  public:
    explicit WheelToPage(QComboBox* select) : QObject(select), select_(select) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != select_ || event->type() != QEvent::Wheel) return false;
        if (select_->view() != nullptr && select_->view()->isVisible()) return false;
        // Filtered but not accepted: Qt hands the wheel on to the parents, up to the page's
        // scroll area.
        event->ignore();
        return true;
    }

  private:
    QComboBox* select_;
};

}  // namespace

void passWheelToPage(QComboBox* select) { select->installEventFilter(new WheelToPage(select)); }

}  // namespace pixhaul::ui
