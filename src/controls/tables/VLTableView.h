#pragma once

#include "controls/tables/ColumnToggle.h"
#include "controls/tables/TypeSelect.h"

#include <QStringList>
#include <QTableView>
#include <optional>

namespace hrl {

class VLTableViewDelegate;

// The program's table: Delete and Backspace ask the delegate to remove the selected rows,
// typed text goes to the delegate's type-select, and the modifier word of the last click is
// kept for the controller (a right click counts as a control click). Keys the delegate does
// not take get Qt's own handling, keyboard search included.
//
// It names its columns with identifiers and offers the column-toggle interface, closed by
// default; the locations tables open it.
class VLTableView : public QTableView, public ColumnToggleTable {
    Q_OBJECT
public:
    explicit VLTableView(QWidget* parent = nullptr);

    VLTableViewDelegate* delegate() const { return m_delegate; }
    // Not owned. The type-select text lives while the delegate takes type-select.
    void setDelegate(VLTableViewDelegate* delegate);
    // The text typed so far; null while the delegate does not take type-select.
    const TypeSelect* typeSelection() const { return m_typeSelect ? &*m_typeSelect : nullptr; }

    // The modifier word (ModifierFlags.h) of the last mouse press in the table.
    quint32 modifierFlags() const { return m_modifiers; }

    void setColumnIdentifiers(const QStringList& identifiers) { m_columnIdentifiers = identifiers; }
    // The column of an identifier; -1 when none has it.
    int columnWithIdentifier(const QString& identifier) const;

    // ColumnToggleTable
    bool allowColumnToggle() const override { return false; }
    const ColumnToggleController* columnToggleController() const override { return nullptr; }
    QString columnIdentifier(int logicalIndex) const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    // A click or the focus coming back ends the text being typed, so a name typed in a
    // sheet opened again is not added to the one typed before.
    virtual void restartTypeSelect();

private:
    VLTableViewDelegate* m_delegate = nullptr;
    std::optional<TypeSelect> m_typeSelect;
    quint32 m_modifiers = 0;
    QStringList m_columnIdentifiers;
};

// Whether a key event is Delete or Backspace (by key, or by the characters 127 and 8).
bool isDeleteKey(const QKeyEvent& event);

} // namespace hrl
