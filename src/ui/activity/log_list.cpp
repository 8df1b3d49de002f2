/*
 * Shows the run log as one-line rows of equal height and lets the user copy them. newLogList joins
 * a LogView, a LogModel over the shared log and a LogRowDelegate. While painting, the delegate
 * asks logRowTextOf for a row's words and colour names and looks the colours up in the theme, so
 * no row keeps state of its own. Copying goes from the view through logModelOf to the model, which
 * makes the text.
 */
#include "ui/activity/log_list.h"

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include "ui/activity/log_model.h"
#include "ui/theme/theme.h"

namespace pixhaul::ui {

LogRowText logRowTextOf(const QModelIndex& index) {
    const bool newest = index.data(LogModel::NewestRole).toBool();
    QString color = newest ? QStringLiteral("foreground") : QStringLiteral("pixhaul-muted");
    // Tested last, so a failure keeps its error colour even when it is the newest line.
    if (index.data(LogModel::FailureRole).toBool()) color = QStringLiteral("error");
    const QString folder = index.data(LogModel::FolderRole).toString();
    // The gaps belong to the stamp and folder texts, so the widths measured in paint() already
    // include them.
    return {index.data(LogModel::StampRole).toString() + QStringLiteral("   "),
            QStringLiteral("pixhaul-faint"),
            index.data(Qt::DisplayRole).toString(),
            color,
            folder.isEmpty() ? QString() : QStringLiteral("   ") + folder,
            QStringLiteral("pixhaul-faint")};
}

LogView::LogView(QWidget* parent) : QListView(parent) {}

void LogView::copySelection() const {
    const LogModel* model = logModelOf(this);
    // With nothing selected the clipboard keeps what it held.
    if (model == nullptr || !selectionModel()->hasSelection()) return;
    QGuiApplication::clipboard()->setText(model->linesText(selectionModel()->selectedRows()));
}

void LogView::copyAll() const {
    if (const LogModel* model = logModelOf(this))
        QGuiApplication::clipboard()->setText(model->allText());
}

// The entries are enabled for the selection and rows of this moment, so contextMenuEvent builds a
// new menu at each opening.
QMenu* LogView::newContextMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("logMenu"));
    QAction* copy = menu->addAction(QStringLiteral("Copy"), this, &LogView::copySelection);
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(selectionModel()->hasSelection());
    QAction* all = menu->addAction(QStringLiteral("Copy all"), this, &LogView::copyAll);
    all->setEnabled(model() != nullptr && model()->rowCount() > 0);
    return menu;
}

void LogView::keyPressEvent(QKeyEvent* event) {
    // Caught before the base class, whose own copy takes only the current item and not the whole
    // selection.
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void LogView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = newContextMenu();
    // The menu's parent is the view, so without this each opening would leave one more menu alive
    // until the view goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

void LogView::resizeEvent(QResizeEvent* event) {
    // The scroll bar still has the range of the old size here.
    const QScrollBar* bar = verticalScrollBar();
    // Read before the margins and the base class change the range; afterwards a list that was at
    // its end could look scrolled up.
    const bool atEnd = bar->value() == bar->maximum();
    // Whole rows only: what does not make a row stays empty below the last one, so the list
    // scrolled to its end never shows a sliver of a row at its top.
    // The list's own height: the viewport's resizes arrive here too.
    const int leftOver = height() % kLogRowHeight;
    // Setting margins resizes the viewport and leads back here; the comparison ends that, as the
    // list's own height has not changed. With rows of 20, a list 90 high would get a margin of 10.
    if (viewportMargins().bottom() != leftOver) setViewportMargins(0, 0, 0, leftOver);
    QListView::resizeEvent(event);
    // Only a list that was at its end follows it; a reader who has scrolled up is not pulled down.
    if (atEnd) scrollToBottom();
}

void LogRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    const QWidget* view = option.widget;
    const LogRowText row = logRowTextOf(index);
    const QFont font = themeFont(view);
    const QFontMetricsF metrics(font);
    const QRectF cell = option.rect;

    // The view paints its rows with one painter, so the clip, font and pen set here must not reach
    // the next row.
    painter->save();
    painter->setFont(font);
    painter->setClipRect(cell);
    if (option.state & QStyle::State_Selected)
        painter->fillRect(cell, themeColor(view, QStringLiteral("selection")));
    const qreal stampWidth = metrics.horizontalAdvance(row.stamp);
    painter->setPen(themeColor(view, row.stampColor));
    painter->drawText(QRectF(cell.left(), cell.top(), stampWidth, cell.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, row.stamp);
    // The folder keeps its room; the message is cut to what is left.
    const qreal folderWidth = std::min(metrics.horizontalAdvance(row.folder),
                                       std::max<qreal>(0, cell.width() - stampWidth));
    // In a cell 300 wide with a stamp of 60 and a folder of 100, the message gets 140. In a cell
    // of 120 the folder is held to 60 and the message gets 0.
    const qreal room = std::max<qreal>(0, cell.width() - stampWidth - folderWidth);
    const QString message = metrics.elidedText(row.message, Qt::ElideRight, room);
    painter->setPen(themeColor(view, row.messageColor));
    painter->drawText(QRectF(cell.left() + stampWidth, cell.top(), room, cell.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, message);
    if (!row.folder.isEmpty()) {
        // Measured from the message as cut, so the folder follows its last letter: a message 80
        // wide in that 300 cell puts the folder at 140, not at the right edge.
        const qreal after = cell.left() + stampWidth + metrics.horizontalAdvance(message);
        painter->setPen(themeColor(view, row.folderColor));
        painter->drawText(QRectF(after, cell.top(), folderWidth, cell.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          metrics.elidedText(row.folder, Qt::ElideRight, folderWidth));
    }
    painter->restore();
}

QSize LogRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // The height must stay the same for each row: setUniformItemSizes lets the view measure one
    // row for all, and resizeEvent divides by it. The width asks for nothing, as paint() cuts the
    // text to the cell it is given.
    return {0, kLogRowHeight};
}

QListView* newLogList(std::shared_ptr<const RunLog> log) {
    auto* list = new LogView;
    list->setObjectName(QStringLiteral("logList"));
    list->setAccessibleName(QStringLiteral("Run log"));
    auto* model = new LogModel(std::move(log), list);
    list->setModel(model);
    list->setItemDelegate(new LogRowDelegate(list));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setFocusPolicy(Qt::StrongFocus);
    list->setUniformItemSizes(true);
    // Any spacing would make a row's step larger than kLogRowHeight and upset the whole-row margin
    // in resizeEvent.
    list->setSpacing(0);
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setTextElideMode(Qt::ElideRight);
    list->setWordWrap(false);
    // The log card behind the list is its background.
    list->setAutoFillBackground(false);
    list->viewport()->setAutoFillBackground(false);
    list->setAttribute(Qt::WA_TranslucentBackground);
    list->viewport()->setAttribute(Qt::WA_TranslucentBackground);
    list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    list->setMinimumSize(0, 0);
    return list;
}

// Gives null for a null list, for one without a model and for one with another kind of model, so
// callers test the result.
LogModel* logModelOf(const QListView* list) {
    return list ? qobject_cast<LogModel*>(list->model()) : nullptr;
}

}  // namespace pixhaul::ui
