#pragma once
// The run log's list: a LogView over LogModel whose rows are drawn by LogRowDelegate.
// Each row is 16 high and one line: the time stamp and three spaces in "pixhaul-faint",
// then the message in "foreground" for the newest line and "pixhaul-muted" for older ones,
// a failure in "error", cut with an ellipsis when it does not fit; a line about one file
// ends in its SKU folder in "pixhaul-faint", which two files of one name in different SKUs
// tell apart by, and which is never cut. The whole line and the file's folders are in the
// row's tooltip. Rows can be selected (with Shift and Ctrl for
// several) and copied with Ctrl+C or the context menu ("Copy", "Copy all"); the list takes
// the keyboard focus in the Tab order. It shows whole rows only (what is left over stays
// empty below them); scrolled to its end, it stays there when it is resized. It has no
// frame, no separators and no background of its own (the log card shows through).
//
// Thread-safety: UI thread only.

#include <QListView>
#include <QStyledItemDelegate>
#include <memory>

class QMenu;

namespace pixhaul::ui {

class LogModel;
struct RunLog;

inline constexpr int kLogRowHeight = 16;

class LogRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The list itself: copying to the clipboard, by key and by context menu.
class LogView final : public QListView {
    Q_OBJECT
  public:
    explicit LogView(QWidget* parent = nullptr);

    // The selected lines, or all lines, onto the clipboard; selection in the log's order.
    void copySelection() const;
    void copyAll() const;
    // The context menu as it opens at a right click (exposed for tests).
    QMenu* newContextMenu();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // A list that showed its newest line still shows it when its card is laid out anew.
    void resizeEvent(QResizeEvent* event) override;
};

// The two segments of a row as drawn: the stamp part and the message, each with its colour
// name. Exposed so tests can read what a row shows.
struct LogRowText {
    QString stamp;  // ts followed by three spaces
    QString stampColor;
    QString message;
    QString messageColor;
    QString folder;  // the SKU folder beside a file's line, after three spaces; else empty
    QString folderColor;
};
LogRowText logRowTextOf(const QModelIndex& index);

// A list over `log`, which it keeps alive.
QListView* newLogList(std::shared_ptr<const RunLog> log);
// The model behind a list made by newLogList.
LogModel* logModelOf(const QListView* list);

}  // namespace pixhaul::ui
