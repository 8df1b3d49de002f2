#pragma once
// LayoutBoundary: holds one widget and keeps the changes of its size inside. Qt lays out
// every ancestor up to the window whenever a widget's size hint changes; the progress row's
// count line changes width with nearly every report, and a relayout of the whole window
// per report would make the window lag during a run of many small files. The boundary lets
// the row lay itself out again where it is and tells its own parent only when the row
// needs another height or more width than it has; a narrower row leaves the window's
// minimum width where it was until the next relayout.
//
// The boundary has no layout of its own: the content fills it, and its size hints are the
// content's. A widget shown inside it no longer lays out the window either.
//
// Thread-safety: UI thread only.

#include <QSize>
#include <QWidget>

namespace pixhaul::ui {

class LayoutBoundary final : public QWidget {
    Q_OBJECT
  public:
    // Takes `content` as its only child.
    explicit LayoutBoundary(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    // How many times a change inside went on to the parent (for tests).
    int passedOn() const { return passedOn_; }

  protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // What the parent's layout was last told of this widget: the minimum and the height
    // for the width it had then (-1 when the height does not follow the width).
    struct Told {
        QSize minimum;
        int width = -1;
        int heightAtWidth = -1;
    };
    Told current() const;
    // True when the parent must lay out again after a change inside.
    bool parentMustKnow(const Told& now) const;
    void passOn();

    QWidget* content_;
    Told told_;
    int passedOn_ = 0;
};

}  // namespace pixhaul::ui
