/*
 * Lays out one toolbar item as its view above its label, paints a well behind the selected one and
 * presents the pair to assistive technology as a single button. The accessible object keeps no
 * copy of the cell's data: it reads label, selection and action from the cell and its item when
 * asked. Selectability has to be set before selection, since setSelected() reports a change only
 * for selectable cells.
 */
#include "controls/AccessibleNames.h"
#include "controls/windows/VLToolbarItemCell.h"

#include "controls/windows/VLToolbar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace hrl {

namespace {

// The cell as one button: its image and label are what it shows, not parts to visit.
class AccessibleItemCell : public QAccessibleWidget {
public:
    explicit AccessibleItemCell(VLToolbarItemCell* cell) : QAccessibleWidget(cell, QAccessible::Button) {}

    VLToolbarItemCell& cell() const { return *static_cast<VLToolbarItemCell*>(widget()); }

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return cell().item().label();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (cell().isSelectable()) {
            s.checkable = true;
            s.checked = cell().isSelected();
        }
        return s;
    }

    QStringList actionNames() const override { return {pressAction()}; }

    // Runs the item's action directly, so it also works when the view is not an image view or is
    // not shown.
    void doAction(const QString& name) override {
        if (name == pressAction() && widget()->isEnabled())
            cell().item().sendAction();
    }
};

} // namespace

VLToolbarItemCell::VLToolbarItemCell(VLToolbarItem& item, bool viewShown, bool labelShown, QWidget* parent)
    : QWidget(parent), m_item(item) {
    installAccessibleInterface<VLToolbarItemCell, AccessibleItemCell>();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(1);
    if (QWidget* view = item.view(); view && viewShown) {
        // A size with either side at zero or below counts as unset: 32 x 0 is ignored, as is the
        // default QSize.
        if (!item.minSize().isEmpty())
            view->setMinimumSize(item.minSize());
        if (!item.maxSize().isEmpty())
            view->setMaximumSize(item.maxSize());
        // Placing the view makes the cell its parent, which ends the item's duty to delete it.
        layout->addWidget(view, 0, Qt::AlignHCenter);
    }
    if (labelShown) {
        auto* label = new QLabel(item.label(), this);
        QFont font = label->font();
        font.setPixelSize(11);
        label->setFont(font);
        label->setAlignment(Qt::AlignHCenter);
        layout->addWidget(label);
    }
}

void VLToolbarItemCell::setSelected(bool selected) {
    if (selected == m_selected)
        return;
    // Stored before the event goes out, because a listener may answer it by reading state().
    m_selected = selected;
    update();
    if (m_selectable && QAccessible::isActive()) {
        QAccessible::State changed;
        // The flag marks which state changed, not its new value, so it is true when deselecting
        // too.
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void VLToolbarItemCell::paintEvent(QPaintEvent*) {
    if (!m_selected)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor well = palette().color(QPalette::Shadow);
    well.setAlphaF(0.14);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
    p.fillPath(path, well);
}

} // namespace hrl
