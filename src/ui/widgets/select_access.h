#pragma once
// Select boxes for screen readers. Qt names a select box on Linux after its current text and
// leaves its label to a relation with a QLabel, which the form's drawn row labels are not;
// a screen reader then announced "2025" with no "Year". Here every select box is a combo box
// named by its accessible name (its row's label), whose value, also offered as read-only
// text, is what it shows: the chosen text, or a spoken value set for it (the brand field
// speaks the whole list of chosen brands, which its field cuts short).
//
// Thread-safety: UI thread only (accessibility interfaces are built and asked there).

#include <QAccessibleWidget>
#include <QString>

class QComboBox;

namespace pixhaul::ui {

class SelectAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit SelectAccessible(QComboBox* box);

    QComboBox* box() const;
    // The spoken value when one is set, else the chosen text.
    QString value() const;

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString& action) override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // Read-only text: the value.
    void selection(int index, int* start, int* end) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override;
    int characterCount() const override;
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override;

  protected:
    // Whether the select's list (or what stands in for it) is open.
    virtual bool isOpen() const;
};

// Installs the factory that gives every QComboBox a SelectAccessible; once per process.
void installSelectAccessibility();

// Sets the value screen readers hear for `box` instead of its chosen text (empty: the
// chosen text again) and tells them when it changes.
void setSpokenValue(QComboBox* box, const QString& value);

}  // namespace pixhaul::ui
