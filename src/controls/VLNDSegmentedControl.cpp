/*
 * Builds a row of tool buttons that act as segments, where a click either sends an action or opens
 * a menu. The button group reports a click by id, the id is the segment's index, and clickSegment
 * stores the selection before asking the cell what to do. Buttons and menus are kept in step by
 * setSegmentCount, which has to run before a segment can be configured, as the setters ignore an
 * index out of range.
 */
#include "VLNDSegmentedControl.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace hrl {

bool VLNDSegmentedCell::hasMenu(int segment) const {
    // The menus are held by QPointer, so a segment whose menu was deleted counts as having none
    // and sends the action again.
    return segment >= 0 && size_t(segment) < menus.size() && menus[size_t(segment)];
}

bool VLNDSegmentedCell::action() const { return selectedSegment >= 0 && !hasMenu(selectedSegment); }

VLNDSegmentedControl::VLNDSegmentedControl(QWidget* parent) : QWidget(parent), m_group(new QButtonGroup(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(m_group, &QButtonGroup::idClicked, this, &VLNDSegmentedControl::clickSegment);
}

void VLNDSegmentedControl::setSegmentCount(int count) {
    while (int(m_buttons.size()) > count) {
        // Segments go from the end, so the ids of those that stay still match their indexes; Qt
        // takes a deleted button out of the group and the layout.
        delete m_buttons.back();
        m_buttons.pop_back();
    }
    while (int(m_buttons.size()) < count) {
        auto* b = new QToolButton(this);
        // Segments are commands: shown pressed while clicked, never left selected.
        b->setAutoRaise(false);
        // The size before the button is stored is its index: the first button gets id 0.
        m_group->addButton(b, int(m_buttons.size()));
        layout()->addWidget(b);
        m_buttons.push_back(b);
    }
    m_cell.menus.resize(size_t(count));
    // Going from 4 segments to 2 drops a selection of 2 or 3 but keeps 0 or 1.
    if (m_cell.selectedSegment >= count)
        m_cell.selectedSegment = -1;
}

void VLNDSegmentedControl::setLabel(int segment, const QString& label) {
    if (segment >= 0 && segment < segmentCount())
        m_buttons[size_t(segment)]->setText(label);
}

void VLNDSegmentedControl::setImage(int segment, const QIcon& icon) {
    if (segment >= 0 && segment < segmentCount())
        m_buttons[size_t(segment)]->setIcon(icon);
}

void VLNDSegmentedControl::setMenu(int segment, QMenu* menu) {
    if (segment >= 0 && segment < segmentCount())
        m_cell.menus[size_t(segment)] = menu;
}

void VLNDSegmentedControl::setSegmentEnabled(int segment, bool enabled) {
    if (segment >= 0 && segment < segmentCount())
        m_buttons[size_t(segment)]->setEnabled(enabled);
}

bool VLNDSegmentedControl::isSegmentEnabled(int segment) const {
    return segment >= 0 && segment < segmentCount() && m_buttons[size_t(segment)]->isEnabled();
}

void VLNDSegmentedControl::setSegmentToolTip(int segment, const QString& toolTip) {
    if (segment < 0 || segment >= segmentCount())
        return;
    // An image segment is named by its tip.
    QToolButton* b = m_buttons[size_t(segment)];
    b->setToolTip(toolTip);
    // A label is checked for only at this moment, so it should be set before the tip.
    if (b->text().isEmpty())
        b->setAccessibleName(toolTip);
}

void VLNDSegmentedControl::setSelectedSegment(int segment) {
    if (segment < 0 || segment >= segmentCount())
        return;
    m_cell.selectedSegment = segment;
}

void VLNDSegmentedControl::clickSegment(int segment) {
    // This also turns away an index out of range, which makes the lookups below valid.
    if (!isSegmentEnabled(segment))
        return;
    // Must come before action(), which judges the selected segment.
    setSelectedSegment(segment);
    if (m_cell.action()) {
        Q_EMIT actionSent(segment);
        return;
    }
    if (QMenu* menu = m_cell.menus[size_t(segment)]) {
        QToolButton* b = m_buttons[size_t(segment)];
        menu->popup(b->mapToGlobal(QPoint(0, b->height())));
    }
}

} // namespace hrl
