#pragma once
// The small builders the screen blocks share: section headings, 40-high form fields, the
// hairline, labelled form rows, and a lookup in a list of texts. The record's own builders
// (labelCell, info) are methods of `app`, because they use its label list and hover layer.
//
// Thread-safety: UI thread only (they make widgets); indexOf is pure.

#include <QString>
#include <QStringList>

#include "ui/widgets/themed_rect.h"  // complete types: results go straight into containers
#include "ui/widgets/themed_text.h"

class QWidget;

namespace pixhaul::ui {

// The title in capitals, muted, small, bold and letter-spaced: the head of a form section.
themedText* heading(const QString& title);

// The object under the field look (fieldTheme), stretched across its column, 40 high.
QWidget* field(QWidget* object);

// A hairline one unit high across its container, in "pixhaul-line".
themedRect* line();

// A form row: the label in the label column, the content from the field column on, the
// label kept on the row's first 40-unit line however tall the content is.
QWidget* row(QWidget* label, QWidget* content);

// Names `widget` for tests and screen readers' tools (its object name); returns it.
QWidget* named(QWidget* widget, const char* name);

// The position of the first entry equal to `text`, or -1.
int indexOf(const QStringList& list, const QString& text);

}  // namespace pixhaul::ui
