#pragma once
// The run log as a list model: one row per line of a RunLog, read under its `logMu`
// whenever a row is drawn, so the log never keeps a widget or a copy per line.
//
// The view learns of new lines through sync(), which the run control calls on the UI
// thread after appending (many lines at once when they arrive quickly), and of a cleared
// log through reset(). A row past the end of the log (cleared meanwhile) reads as empty.
//
// A line about a file that could not be copied reads as a failure (FailureRole).
//
// Thread-safety: a QObject of the UI thread; every member is UI-thread only. The lines it
// reads may be appended from any thread under `logMu`.

#include <QAbstractListModel>
#include <memory>

namespace pixhaul::ui {

struct RunLog;

class LogModel final : public QAbstractListModel {
    Q_OBJECT
  public:
    // Extra roles beside Qt::DisplayRole (the message) and Qt::ToolTipRole (the whole line,
    // then the file's folders for a line about one file).
    // FolderRole: the SKU folder of a line about one file (empty for other lines).
    enum Role { StampRole = Qt::UserRole + 1, NewestRole, FailureRole, LineRole, FolderRole };

    explicit LogModel(std::shared_ptr<const RunLog> log, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Adds the rows appended since the last call; true when there were any. The line that
    // was the newest is redrawn, as it is no longer drawn as the newest.
    bool sync();
    // Forgets every row (after the log was emptied) and then syncs.
    void reset();
    // Rows as text, one line each ("09:41:07   back.tif   TQ318", the SKU folder last where
    // the line has one), for the clipboard.
    QString linesText(const QModelIndexList& rows) const;
    QString allText() const;

  private:
    std::shared_ptr<const RunLog> log_;
    int rows_ = 0;  // rows the view knows of
};

}  // namespace pixhaul::ui
