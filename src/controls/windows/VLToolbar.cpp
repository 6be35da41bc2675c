/*
 * Builds a toolbar out of the items its delegate names and keeps track of which one is selected.
 * rebuild() is the centre: a new delegate or another display mode discards the entries and asks
 * the delegate again, so item pointers handed out earlier are void afterwards. The selected
 * identifier is kept apart from the entries and is applied to the new cells at the end. A click on
 * an image view goes through its item to the item's stored action.
 */
#include "controls/windows/VLToolbar.h"

#include "controls/AccessibleNames.h"
#include "controls/BigIconView.h"
#include "controls/windows/VLToolbarItemCell.h"

#include "platform/process/NotificationCenter.h"

#include <QToolButton>

namespace hrl {

VLToolbarItem::~VLToolbarItem() {
    // A view placed in a cell has that cell as parent and is deleted by Qt; one never placed, as
    // in label-only mode, is deleted here.
    if (m_view && !m_view->parent())
        delete m_view.data();
}

void VLToolbarItem::setImage(const QImage& image) {
    m_image = image;
    if (auto* icon = qobject_cast<BigIconView*>(m_view.data()))
        icon->setImage(image);
}

void VLToolbarItem::setView(QWidget* view) {
    m_view = view;
    if (auto* icon = qobject_cast<BigIconView*>(view)) {
        if (!m_image.isNull())
            icon->setImage(m_image);
        // The callback keeps a bare pointer to this item, so the item must live for as long as the
        // view can call it.
        icon->setAction([this] { sendAction(); });
    }
}

void VLToolbarItem::setAction(std::function<void()> action) { m_action = std::move(action); }

void VLToolbarItem::sendAction() const {
    if (m_action)
        m_action();
}

struct VLToolbar::Entry {
    std::unique_ptr<VLToolbarItem> item; // null for a flexible space
    QString identifier;
    QPointer<QAction> action;
    QPointer<QWidget> widget;
    VLToolbarItemCell* cell = nullptr;
};

VLToolbar::VLToolbar(const QString& identifier, QWidget* parent) : QToolBar(parent), m_identifier(identifier) {
    setObjectName(identifier);
    setMovable(false);
    setFloatable(false);
    setContextMenuPolicy(Qt::PreventContextMenu);
    // The button that shows the items a narrow window has no room for.
    if (auto* more = findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(accessibleString("MoreToolbarItems"));
}

// Defined here because destroying the entries needs the complete Entry type.
VLToolbar::~VLToolbar() = default;

void VLToolbar::setDisplayMode(DisplayMode mode) {
    if (mode == m_displayMode)
        return;
    m_displayMode = mode;
    rebuild();
}

void VLToolbar::setDelegate(VLToolbarDelegate* delegate) {
    m_delegate = delegate;
    rebuild();
}

void VLToolbar::rebuild() {
    // Widgets go before the entries are cleared, since each cell holds a reference to its entry's
    // item. Deleting a cell takes the placed view along, which nulls the item's pointer and
    // prevents a second delete.
    for (const auto& e : m_entries) {
        if (e->action)
            removeAction(e->action);
        delete e->widget.data();
    }
    m_entries.clear();
    m_selectable.clear();
    if (!m_delegate)
        return;
    m_selectable = m_delegate->toolbarSelectableItemIdentifiers(*this);
    for (const QString& identifier : m_delegate->toolbarDefaultItemIdentifiers(*this)) {
        auto entry = std::make_unique<Entry>();
        entry->identifier = identifier;
        if (identifier == kFlexibleSpaceItemIdentifier) {
            auto* space = new QWidget(this);
            space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            entry->widget = space;
            entry->action = addWidget(space);
        } else {
            entry->item = m_delegate->toolbarItemForItemIdentifier(*this, identifier, true);
            // An identifier the delegate has no item for leaves no entry, so itemIdentifiers()
            // omits it.
            if (!entry->item)
                continue;
            entry->cell = new VLToolbarItemCell(*entry->item, m_displayMode != DisplayMode::LabelOnly,
                                                m_displayMode != DisplayMode::IconOnly, this);
            entry->cell->setSelectable(m_selectable.contains(identifier));
            entry->widget = entry->cell;
            entry->action = addWidget(entry->cell);
        }
        m_entries.push_back(std::move(entry));
    }
    refreshSelection();
}

void VLToolbar::setSelectedItemIdentifier(const QString& identifier) {
    // An identifier that is absent or not selectable is stored all the same; it marks no cell
    // until a rebuild makes it match.
    m_selected = identifier;
    refreshSelection();
}

void VLToolbar::refreshSelection() {
    for (const auto& e : m_entries)
        if (e->cell)
            e->cell->setSelected(!m_selected.isEmpty() && e->identifier == m_selected &&
                                 m_selectable.contains(e->identifier));
}

QStringList VLToolbar::itemIdentifiers() const {
    QStringList out;
    for (const auto& e : m_entries)
        out << e->identifier;
    return out;
}

VLToolbarItem* VLToolbar::itemWithIdentifier(const QString& identifier) const {
    for (const auto& e : m_entries)
        if (e->identifier == identifier)
            return e->item.get();
    return nullptr;
}

void VLToolbar::setVisible(bool visible) {
    // Read before the base call, which can change it; hiding an already hidden bar then compares
    // equal and posts nothing.
    const bool wasHidden = isHidden();
    QToolBar::setVisible(visible);
    // Only a change the user can see is told; setting up a bar in a hidden window is not.
    if (wasHidden == isHidden() || !window() || !window()->isVisible())
        return;
    NotificationCenter::defaultCenter().post(visible ? QString(kShowNotification) : QString(kHideNotification));
}

} // namespace hrl
