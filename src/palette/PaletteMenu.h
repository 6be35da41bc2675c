#pragma once

#include <QMenu>
#include <QPointer>
#include <QVariant>

namespace hrl {

class ClocksPalette;

// What a palette menu item carries besides its title, kept in the action's data: a tag and
// a represented object (a defaults key, a number, or nothing).
struct MenuItemValues {
    qint64 tag = 0;
    QVariant representedObject;
};

MenuItemValues menuItemValues(const QAction* item);
qint64 menuItemTag(const QAction* item);
QVariant menuItemRepresentedObject(const QAction* item);
void setMenuItemTag(QAction* item, qint64 tag);
void setMenuItemRepresentedObject(QAction* item, const QVariant& object);
// A represented object that is a number (not a string that reads as one).
bool isNumberObject(const QVariant& object);
// Strings equal as strings, numbers as numbers; nothing equals an invalid variant.
bool sameRepresentedObject(const QVariant& a, const QVariant& b);
// The menu's first item with that represented object (or tag); null and -1 when none.
QAction* itemWithRepresentedObject(const QMenu& menu, const QVariant& object);
int indexOfItemWithRepresentedObject(const QMenu& menu, const QVariant& object);
QAction* itemWithTag(const QMenu& menu, qint64 tag);
// The menu's checkable items (but `apart`, a setting of its own) as the choices of one
// setting, `chosen` on (none when null).
void checkOnly(QMenu& menu, const QAction* chosen, const QAction* apart = nullptr);

// A menu whose choices the palette learns of before their commands run: every item added
// tells the palette that existed when the menu was made its tag and represented object on
// `triggered`, ahead of the command connected after it was added. Made while no palette
// exists, it tells nobody.
class PaletteMenu : public QMenu {
    Q_OBJECT
public:
    explicit PaletteMenu(QWidget* parent = nullptr);

    // An ordinary menu (a face's pop-up) reports the items added to it from now on.
    static void reportChoices(QMenu& menu);

protected:
    void actionEvent(QActionEvent* event) override;

private:
    QPointer<ClocksPalette> m_palette;
};

} // namespace hrl

Q_DECLARE_METATYPE(hrl::MenuItemValues)
