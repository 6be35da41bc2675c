/*
 * Stores a tag and a represented object in an action's data, finds and checks menu items by them,
 * and hands them to the clocks palette when an item is triggered. Items are hooked at the moment
 * they enter a menu, through actionEvent in a PaletteMenu or through an event filter in a plain
 * QMenu. Qt runs slots in the order they were connected, so a command must be connected after its
 * item is added if the palette is to hear of the choice first.
 */
#include "PaletteMenu.h"

#include "ClocksPalette.h"

#include <QActionEvent>
#include <QActionGroup>
#include <cmath>

namespace hrl {

namespace {

void reportTo(QAction* item, ClocksPalette* palette) {
    if (!palette)
        return;
    // The values are read when the item is triggered, so a tag set after the item was added still
    // counts. With the palette as context, the connection ends when the palette is destroyed.
    QObject::connect(item, &QAction::triggered, palette,
                     [palette, item] { palette->_selectedItemInfo(menuItemValues(item)); });
}

// Reports the items added to a menu that is not a PaletteMenu.
class ChoiceReporter : public QObject {
public:
    // The menu is the reporter's parent and deletes it.
    ChoiceReporter(QMenu& menu, ClocksPalette* palette) : QObject(&menu), m_palette(palette) {
        menu.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ActionAdded)
            reportTo(static_cast<QActionEvent*>(event)->action(), m_palette);
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<ClocksPalette> m_palette;
};

} // namespace

MenuItemValues menuItemValues(const QAction* item) {
    // An action that is null, has no data or has data of another type reads as tag 0 with an
    // invalid object.
    const QVariant data = item ? item->data() : QVariant();
    return data.canConvert<MenuItemValues>() &&
                   data.metaType() == QMetaType::fromType<MenuItemValues>()
               ? data.value<MenuItemValues>()
               : MenuItemValues{};
}

qint64 menuItemTag(const QAction* item) {
    return menuItemValues(item).tag;
}
QVariant menuItemRepresentedObject(const QAction* item) {
    return menuItemValues(item).representedObject;
}

void setMenuItemTag(QAction* item, qint64 tag) {
    // The whole struct is read, changed and written back, so the represented object survives.
    MenuItemValues v = menuItemValues(item);
    v.tag = tag;
    item->setData(QVariant::fromValue(v));
}

void setMenuItemRepresentedObject(QAction* item, const QVariant& object) {
    MenuItemValues v = menuItemValues(item);
    v.representedObject = object;
    item->setData(QVariant::fromValue(v));
}

bool isNumberObject(const QVariant& object) {
    return object.isValid() && object.metaType() != QMetaType::fromType<QString>() &&
           object.canConvert<double>();
}

bool sameRepresentedObject(const QVariant& a, const QVariant& b) {
    if (!a.isValid() || !b.isValid())
        return false;
    const bool aString = a.metaType() == QMetaType::fromType<QString>();
    const bool bString = b.metaType() == QMetaType::fromType<QString>();
    if (aString || bString)
        return aString && bString && a.toString() == b.toString();
    bool okA = false, okB = false;
    // Number types may differ: a qint64 3 matches a double 3.0.
    const double x = a.toDouble(&okA), y = b.toDouble(&okB);
    return okA && okB && std::abs(x - y) < 1e-9;
}

QAction* itemWithRepresentedObject(const QMenu& menu, const QVariant& object) {
    const int i = indexOfItemWithRepresentedObject(menu, object);
    return i < 0 ? nullptr : menu.actions().at(i);
}

int indexOfItemWithRepresentedObject(const QMenu& menu, const QVariant& object) {
    const QList<QAction*> items = menu.actions();
    for (int i = 0; i < items.size(); ++i)
        if (sameRepresentedObject(menuItemRepresentedObject(items[i]), object))
            return i;
    return -1;
}

QAction* itemWithTag(const QMenu& menu, qint64 tag) {
    for (QAction* item : menu.actions())
        if (!item->isSeparator() && menuItemTag(item) == tag)
            return item;
    return nullptr;
}

void checkOnly(QMenu& menu, const QAction* chosen, const QAction* apart) {
    // One group per menu: its items show as the choices of one setting.
    auto* group = menu.findChild<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly);
    // Later calls find this group again. The optional policy lets no item be checked, as a null
    // choice needs.
    if (!group) {
        group = new QActionGroup(&menu);
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    }
    for (QAction* item : menu.actions())
        if (item->isCheckable() && item != apart) {
            group->addAction(item);
            item->setChecked(item == chosen);
        }
}

PaletteMenu::PaletteMenu(QWidget* parent) : QMenu(parent), m_palette(gClocksPalette) {}

void PaletteMenu::reportChoices(QMenu& menu) {
    // A PaletteMenu already reports its own items and would report them twice.
    if (!qobject_cast<PaletteMenu*>(&menu))
        new ChoiceReporter(menu, gClocksPalette);
}

void PaletteMenu::actionEvent(QActionEvent* event) {
    if (event->type() == QEvent::ActionAdded)
        reportTo(event->action(), m_palette);
    QMenu::actionEvent(event);
}

} // namespace hrl
