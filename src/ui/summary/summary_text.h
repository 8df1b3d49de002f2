// The summary sentence beside the start button, worked out from a snapshot of the form and
// the drive state: what a press of the button copies, or what is still missing before it
// can. The sentence is a list of parts; even parts are connecting words (drawn muted), odd
// parts the chosen values (drawn in the foreground colour).
//
// Thread-safety: plain values and a pure function; any thread.
#pragma once

#include <QString>
#include <QStringList>

#include "ui/drive/drive_types.h"

namespace pixhaul::ui {

// What the sentence reads from the form. Empty texts mean "nothing selected".
struct SummaryInput {
    QString year;                // the year select's text
    QStringList brandLabels;     // chosen brands, table order
    QString product;             // the product type select's text
    QStringList categoryLabels;  // ticked categories, table order
    QString formatKey;           // "all" or a format key
    QString formatLabel;         // the file type select's text
    bool published = false;      // "Published only" is chosen
    QString sku;                 // the SKU entry as typed
};

struct SummaryResult {
    QStringList parts;
    bool canStart = false;  // a press of the button may start a run
};

// The colour name of the part at `index`.
QString summaryPartColor(qsizetype index);

SummaryResult summaryOf(const SummaryInput& form, driveState drive);

}  // namespace pixhaul::ui
