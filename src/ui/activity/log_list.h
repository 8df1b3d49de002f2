#pragma once
// The run log's list: a QListView over LogModel whose rows are drawn by LogRowDelegate.
// Each row is 16 high and one line: the time stamp and three spaces in "pixhaul-faint",
// then the message in "foreground" for the newest line and "pixhaul-muted" for older ones,
// cut with an ellipsis when it does not fit. Rows cannot be selected, and the list has no
// frame, no separators and no background of its own (the log card shows through).
//
// Thread-safety: UI thread only.

#include <QStyledItemDelegate>
#include <memory>

class QListView;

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

// The two segments of a row as drawn: the stamp part and the message, each with its colour
// name. Exposed so tests can read what a row shows.
struct LogRowText {
    QString stamp;  // ts followed by three spaces
    QString stampColor;
    QString message;
    QString messageColor;
};
LogRowText logRowTextOf(const QModelIndex& index);

// A list over `log`, which it keeps alive.
QListView* newLogList(std::shared_ptr<const RunLog> log);
// The model behind a list made by newLogList.
LogModel* logModelOf(const QListView* list);

}  // namespace pixhaul::ui
