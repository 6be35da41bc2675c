/*
 * Sorts a table's key presses into deletion, type-select and everything else, offering the first
 * two to the delegate's optional interfaces before QTableView. setDelegate creates or drops the
 * type-select state that keyPressEvent feeds, and a mouse press or incoming focus restarts it.
 */
#include "controls/tables/VLTableView.h"

#include "controls/ModifierFlags.h"
#include "controls/tables/VLTableViewDelegate.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace hrl {

bool isDeleteKey(const QKeyEvent& event) {
    if (event.key() == Qt::Key_Delete || event.key() == Qt::Key_Backspace)
        return true;
    // Some events carry another key code but the control character itself as their text.
    const QString text = event.text();
    return text.size() == 1 && (text.front() == QChar(127) || text.front() == QChar(8));
}

VLTableView::VLTableView(QWidget* parent) : QTableView(parent) {}

void VLTableView::setDelegate(VLTableViewDelegate* delegate) {
    m_delegate = delegate;
    if (dynamic_cast<VLTableViewSelectString*>(delegate)) {
        // Text already typed survives a change between two delegates that both take type-select.
        if (!m_typeSelect)
            m_typeSelect.emplace();
    } else {
        m_typeSelect.reset();
    }
}

int VLTableView::columnWithIdentifier(const QString& identifier) const {
    // A column's number is its identifier's place in the list; of duplicates the first wins.
    return int(m_columnIdentifiers.indexOf(identifier));
}

QString VLTableView::columnIdentifier(int logicalIndex) const {
    // An index outside the list, negative ones included, gives an empty string.
    return m_columnIdentifiers.value(logicalIndex);
}

void VLTableView::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    const bool deleteKey = isDeleteKey(*event);
    // Deletion passes even with empty text; any other key past this point has exactly one code
    // unit, which text.front() below relies on.
    if (text.size() != 1 && !deleteKey) {
        QTableView::keyPressEvent(event);
        return;
    }
    if (deleteKey) {
        if (auto* d = dynamic_cast<VLTableViewDeleteRow*>(m_delegate);
            d && d->deleteRowInTable(*this))
            return;
        // A deletion the delegate refuses ends here, so it never joins the typed text.
        QTableView::keyPressEvent(event);
        return;
    }
    const QChar c = text.front();
    auto* selector = dynamic_cast<VLTableViewSelectString*>(m_delegate);
    // Control characters such as Return or Escape fail this test, and so do symbols such as +,
    // which Unicode does not class as punctuation.
    if (selector && m_typeSelect && (c.isLetterOrNumber() || c.isPunct() || c == u' ')) {
        // The event's milliseconds become seconds: 2500 is passed as 2.5.
        const QString& typed = m_typeSelect->add(c, double(event->timestamp()) / 1000.0);
        if (selector->selectString(typed, *this))
            return;
    }
    QTableView::keyPressEvent(event);
}

void VLTableView::restartTypeSelect() {
    if (m_typeSelect)
        m_typeSelect->restart();
}

void VLTableView::focusInEvent(QFocusEvent* event) {
    restartTypeSelect();
    QTableView::focusInEvent(event);
}

void VLTableView::mousePressEvent(QMouseEvent* event) {
    restartTypeSelect();
    m_modifiers = hrl::modifierFlags(event->modifiers(), event->button());
    QTableView::mousePressEvent(event);
}

void VLTableView::mouseDoubleClickEvent(QMouseEvent* event) {
    // No restart is needed here: the press that begins a double click has already done it.
    m_modifiers = hrl::modifierFlags(event->modifiers(), event->button());
    QTableView::mouseDoubleClickEvent(event);
}

} // namespace hrl
