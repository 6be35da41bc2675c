// The palette's menus: a face's format, clocks and weather pop-ups, and the background's
// menu of the palette's own settings.
#include "ClocksPalette.h"

#include "PaletteMenu.h"
#include "PaletteOwner.h"
#include "PalettePrefs.h"

#include "faces/ClockView.h"
#include "faces/LabelImage.h"
#include "model/ClockRecord.h"
#include "model/ClocksList.h"
#include "model/DateAndTimeFormats.h"
#include "model/DefaultsKeys.h"
#include "model/OperatingSystem.h"
#include "model/Preferences.h"
#include "platform/bundles/Bundle.h"
#include "platform/text/FinderCompare.h"
#include "platform/text/TextFormat.h"

#include <QContextMenuEvent>
#include <QIcon>
#include <QPixmap>
#include <algorithm>
#include <cmath>

namespace hrl {

using palette_prefs::boolPref;
using palette_prefs::intPref;

namespace {

using Command = void (ClocksPalette::*)();

// The system's desktop window level; any other desktop level is above the desktop icons.
constexpr qint64 kSystemDesktopWindowLevel = -2147483623;
// Keep these ascending: updateFontSizeSubmenu places an unlisted size before the first larger one.
constexpr int kFontSizes[] = {9,  10, 11, 12, 13, 14, 16, 18, 20,
                              24, 28, 32, 36, 40, 48, 56, 64, 72};
// Marks the one opacity item outside the fixed steps, so that updateOpacitySubmenu can find and
// drop it; the other items there read as tag 0.
constexpr qint64 kExtraOpacityTag = -1;

QString L(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
}
// Items of the palette's menu are looked up by this string as their represented object, so the key
// doubles as the item's identity there.
QString rep(QLatin1String key) {
    return QString(key);
}

QAction* newItem(QMenu& menu, const QString& title, qint64 tag = 0, const QVariant& object = {}) {
    // The menu owns the action from here on but does not show it until it is inserted, so a caller
    // can attach a submenu first.
    auto* item = new QAction(title, &menu);
    setMenuItemTag(item, tag);
    if (object.isValid())
        setMenuItemRepresentedObject(item, object);
    return item;
}

// Inserted before the item at `index`, appended when there is none.
QAction* insertAt(QMenu& menu, int index, QAction* item) {
    menu.insertAction(menu.actions().value(index, nullptr), item);
    return item;
}

// The command is connected once the item is in its menu, so that a PaletteMenu records the
// choice first.
QAction* insertItem(QMenu& menu, int index, const QString& title, ClocksPalette* palette,
                    Command command, qint64 tag = 0, const QVariant& object = {}) {
    QAction* item = insertAt(menu, index, newItem(menu, title, tag, object));
    QObject::connect(item, &QAction::triggered, palette, command);
    return item;
}

QAction* addItem(QMenu& menu, const QString& title, ClocksPalette* palette, Command command,
                 qint64 tag = 0, const QVariant& object = {}) {
    // The index equals the number of items, one past the last, so the item is appended.
    return insertItem(menu, int(menu.actions().size()), title, palette, command, tag, object);
}

QAction* addHeading(QMenu& menu, const QString& title) {
    QAction* item = menu.addAction(title);
    item->setEnabled(false);
    return item;
}

QAction* separatorItem(QMenu& menu, qint64 tag = 0) {
    // Built without entering the menu, so the caller can insert it at a chosen index, which
    // QMenu::addSeparator does not offer.
    auto* item = new QAction(&menu);
    item->setSeparator(true);
    setMenuItemTag(item, tag);
    return item;
}

void setOn(QAction* item, bool on) {
    // Passing false still has an effect: checkOnly skips items that are not checkable, so the
    // choices of a setting are prepared this way before one of them is checked.
    item->setCheckable(true);
    item->setChecked(on);
}

void removeItem(QAction* item) {
    // An action does not own its submenu, so the submenu is deleted separately. Deleting the
    // action takes it out of its menu at once, and the items after it move up by one.
    if (QMenu* submenu = item->menu())
        submenu->deleteLater();
    delete item;
}

QAction* withSubmenu(QAction* item, QMenu* submenu) {
    item->setMenu(submenu);
    return item;
}

// The check mark on the item whose represented object is the value.
void checkMatching(QMenu& menu, const QVariant& value, const QAction* apart = nullptr) {
    // With no match this stays null and checkOnly clears the items it manages, so a value outside
    // the list shows no check mark.
    QAction* chosen = nullptr;
    for (QAction* item : menu.actions())
        if (!chosen && sameRepresentedObject(menuItemRepresentedObject(item), value))
            chosen = item;
    checkOnly(menu, chosen, apart);
}

void checkTag(QMenu& menu, qint64 tag) {
    checkOnly(menu, itemWithTag(menu, tag));
}

QString labelName(const Array& labels, qsizetype position) {
    return Bundle::mainBundle().localizedString(labels.value(position).value(field::Name).string(),
                                                QStringLiteral("Label"));
}

} // namespace

void ClocksPalette::_selectedItemInfo(const MenuItemValues& item) {
    // Commands take no parameters, so the values of the triggered item are left in these members
    // before its command runs.
    m_selectedMenuItemTag = item.tag;
    m_selectedMenuItemRepresentedObject = item.representedObject;
}

QMenu* ClocksPalette::paletteSubmenu(const QString& representedObject) const {
    // The result is null until paletteMenu has created the menu, and also when the item is absent
    // or has no submenu. The submenu updates return early on null.
    QAction* item =
        m_paletteMenu ? itemWithRepresentedObject(*m_paletteMenu, representedObject) : nullptr;
    return item ? item->menu() : nullptr;
}

// ---- A face's pop-ups ----

void ClocksPalette::formatMenu(QMenu& menu, qint64 i) {
    // Recorded before the range check, so an index outside the list is stored too, although the
    // menu then stays empty.
    m_highlightedClockIndex = i;
    // This has to come before the first item is added, because items already in the menu are not
    // reported.
    PaletteMenu::reportChoices(menu);
    if (i < 0 || i >= clocks().numClocks())
        return;
    const Dict clock = clocks().clockAtIndex(i);
    // The lambda hides the namespace of the same name for plain uses only. In key::Labels further
    // down, the name before the colons still finds the namespace.
    auto key = [&clock](QLatin1String k) { return clock.value(k).boolValue(); };
    const bool beats = key(field::UseBeats);
    addHeading(menu, clocks().fullNameAtIndex(i));

    // A plain QMenu is enough here, since the toggles carry neither a tag nor an object to report.
    // They are independent settings, so they are checked one by one and not grouped by checkOnly.
    auto* show = new QMenu(&menu);
    struct Toggle {
        const char* title;
        Command command;
        QLatin1String key;
    };
    const Toggle toggles[] = {
        {"Seconds", &ClocksPalette::_toggleSeconds, field::ShowSeconds},
        {"Weekday", &ClocksPalette::_toggleWeekday, field::ShowWeekday},
        {"Date", &ClocksPalette::_toggleDate, field::ShowDate},
        {"DateChange", &ClocksPalette::_toggleDateChange, field::ShowDateChange},
        {"LocalTimeOffset", &ClocksPalette::_toggleOffset, field::ShowOffset},
        {"UTCOffset", &ClocksPalette::_toggleUTCOffset, field::ShowUTCOffset},
    };
    for (const Toggle& t : toggles)
        setOn(addItem(*show, L(t.title), this, t.command), key(t.key));
    // This relies on Seconds being the first toggle. With beats on, seconds that are showing can
    // still be turned off, but hidden ones cannot be turned on.
    show->actions().front()->setEnabled(key(field::ShowSeconds) || !beats);
    const bool city = HRLClockIsCity(clock);
    if (city)
        setOn(addItem(*show, L("TimeZone"), this, &ClocksPalette::_toggleTimeZone),
              key(field::ShowTimeZone));
    // Only the title varies: alternate text wins over the city, and a clock that is no city gets
    // the abbreviation. The command and the ShowCity flag are the same in all three cases.
    const char* name = !clock.value(field::AlternateText).string().isEmpty()
                           ? "PopUpShowAlternateText"
                       : city ? "PopUpShowCity"
                              : "PopUpShowAbbreviation";
    setOn(addItem(*show, L(name), this, &ClocksPalette::_toggleCity), key(field::ShowCity));
    withSubmenu(menu.addAction(L("Show")), show);
    menu.addSeparator();

    auto* weekday = new PaletteMenu(&menu);
    setOn(addItem(*weekday, L("ShortFormat"), this, &ClocksPalette::_changeWeekdayFormat, 1),
          false);
    setOn(addItem(*weekday, L("FullFormat"), this, &ClocksPalette::_changeWeekdayFormat, 4), false);
    // The tags 1 and 4 are compared with the stored WeekdayStyle; another value leaves both
    // unchecked.
    checkTag(*weekday, clock.value(field::WeekdayStyle).integerValue());
    withSubmenu(menu.addAction(L("WeekdayFormat")), weekday);

    // Positions count in this submenu: the heading is item 0, the styles are 1 to 3, the separator
    // is 4 and the listed formats start at 5. Styles have tag 0 and a style number as object,
    // while formats have tag k + 1 and no object, which tells the two kinds apart.
    auto* date = new PaletteMenu(&menu);
    addHeading(*date, L("SystemSetting"));
    const char* styles[] = {"ShortFormat", "MediumFormat", "LongFormat"};
    for (int s = 1; s <= 3; ++s)
        setOn(
            addItem(*date, L(styles[s - 1]), this, &ClocksPalette::_changeDateFormat, 0, qint64(s)),
            false);
    const qsizetype dateFormats = gDateFormats ? gDateFormats->numFormats() : 0;
    if (dateFormats > 0) {
        date->addSeparator();
        for (qsizetype k = 0; k < dateFormats; ++k)
            setOn(addItem(*date, gDateFormats->localizedNameAtSortedFormatsIndex(k), this,
                          &ClocksPalette::_changeDateFormat, k + 1),
                  false);
    }
    const qint64 dateFormat = clock.value(field::DateFormat).integerValue();
    // The stored format is one more than its preferences index, whereas the tags follow the sorted
    // order, so checkTag would mark the wrong item. A stored 3 means preferences index 2; if that
    // sorts first, at 0, item 5 is checked. A stored 0, or no format list, checks the style
    // instead.
    if (dateFormat != 0 && gDateFormats)
        checkOnly(*date, date->actions().value(int(
                             5 + gDateFormats->sortedFormatsIndexForPrefsIndex(dateFormat - 1))));
    else
        checkMatching(*date, qint64(clock.value(field::DateStyle).integerValue()));
    withSubmenu(menu.addAction(L("DateFormat")), date);

    auto* time = new PaletteMenu(&menu);
    // With beats on, the submenu stays empty and its item is disabled below.
    if (!beats) {
        setOn(addItem(*time, L("SystemSetting"), this, &ClocksPalette::_changeTimeFormat, 0),
              false);
        const qsizetype timeFormats = gTimeFormats ? gTimeFormats->numFormats() : 0;
        if (timeFormats > 0) {
            time->addSeparator();
            for (qsizetype k = 0; k < timeFormats; ++k)
                setOn(addItem(*time, gTimeFormats->localizedNameAtSortedFormatsIndex(k), this,
                              &ClocksPalette::_changeTimeFormat, k + 1),
                      false);
        }
        // The system setting is item 0 and the separator item 1, so listed formats start at 2. A
        // stored 4 means preferences index 3; if that sorts at 1, item 3 is checked. A stored 0
        // selects the system setting.
        const qint64 timeFormat = clock.value(field::TimeFormat).integerValue();
        checkOnly(*time,
                  time->actions().value(
                      timeFormat != 0 && gTimeFormats
                          ? int(2 + gTimeFormats->sortedFormatsIndexForPrefsIndex(timeFormat - 1))
                          : 0));
    }
    withSubmenu(menu.addAction(L("TimeFormat")), time)->setEnabled(!beats);
    menu.addSeparator();

    auto* label = new PaletteMenu(&menu);
    setOn(addItem(*label, L("NoLabel"), this, &ClocksPalette::_changeLabel, 0), false);
    label->addSeparator();
    const Array labels = gPreferences->arrayForKey(key::Labels);
    // At most ten labels are offered, numbered from 1 because 0 stands for no label; label n is
    // entry n - 1 of the array.
    for (qint64 n = 1; n <= std::min<qint64>(10, labels.size()); ++n) {
        QAction* item =
            addItem(*label, labelName(labels, n - 1), this, &ClocksPalette::_changeLabel, n);
        if (const LabelImage* image = labelImageForLabel(n))
            item->setIcon(QIcon(QPixmap::fromImage(image->image())));
        setOn(item, false);
    }
    const qint64 n = clock.value(field::Label).integerValue();
    // The no-label item and the separator come first, so label 3 is item 4. A number past the
    // listed labels gives a null action and leaves all of them unchecked.
    checkOnly(*label, label->actions().value(n > 0 ? int(n + 1) : 0));
    withSubmenu(menu.addAction(L("Label")), label);
    menu.addSeparator();
    addItem(menu, L("EditClock"), this, &ClocksPalette::_editClock);
}

void ClocksPalette::clocksMenu(QMenu& menu, qint64 i) {
    m_highlightedClockIndex = i;
    PaletteMenu::reportChoices(menu);
    const ClocksList& list = clocks();
    const qsizetype visible = list.visibleClocks(), count = list.numClocks();
    if (i >= 0 && i < count)
        addHeading(menu, list.nameAtIndex(i, true, 0));
    // The tag tells the shared command which clock to act on: i here, and the clock's own position
    // k in the items below.
    addItem(menu, L("Hide"), this, &ClocksPalette::_showHideClock, i)->setEnabled(visible != 1);
    addItem(menu, L("HideOthers"), this, &ClocksPalette::_hideOthers)->setEnabled(visible != 1);
    // Disabled when no clock is hidden, since the two counts are then equal.
    addItem(menu, L("ShowAll"), this, &ClocksPalette::_showAll)->setEnabled(visible != count);
    menu.addSeparator();
    // The last visible clock cannot be hidden from here.
    for (qsizetype k = 0; k < count; ++k) {
        const bool shown = list.isVisibleAtIndex(k);
        addItem(menu,
                formatText(L(shown ? "HideClock" : "ShowClock"), {list.nameAtIndex(k, true, 0)}),
                this, &ClocksPalette::_showHideClock, k)
            ->setEnabled(!(visible == 1 && shown));
    }
}

void ClocksPalette::weatherMenu(QMenu& menu) {
    PaletteMenu::reportChoices(menu);
    addHeading(menu, L("ShowWeather"));
    // By name; of two cities with the same name, the earlier clock's comes first.
    std::vector<std::pair<QString, qint64>> cities;
    // The walk runs from the last clock to the first. A city used by several clocks is therefore
    // listed once, under the name its last clock gives it.
    QList<qint64> listed;
    for (qsizetype k = clocks().numClocks() - 1; k >= 0; --k) {
        const Dict& clock = clocks().clockAtIndex(k);
        const qint64 city = clock.value(field::Index).integerValue();
        // The value -1 is skipped because it is the tag of the all-cities item below.
        if (!HRLClockIsCity(clock) || city == -1 || listed.contains(city))
            continue;
        listed << city;
        const QString title = clocks().trueNameAtIndex(k);
        // A new title goes in front of equal ones, and this produces the tie order. If clocks 0
        // and 3 have different cities with the same name, clock 3 is inserted first and clock 0
        // then lands ahead of it.
        auto j = cities.begin();
        while (j != cities.end() && finderCompare(title, j->first) > 0)
            ++j;
        cities.insert(j, {title, city});
    }
    for (const auto& [title, city] : cities)
        addItem(menu, title, this, &ClocksPalette::_showWeather, city);
    if (!cities.empty()) {
        menu.addSeparator();
        addItem(menu, L("AllCities"), this, &ClocksPalette::_showWeather, -1);
    } else {
        // The disabled line keeps the menu from showing a title with nothing under it.
        addHeading(menu, L("NoCitiesAvailable"));
    }
}

// ---- The background's menu ----

namespace {

// This title and the four after it name what a click will switch to, not the present state: with
// style 1 the item reads DigitalClocks.
QString styleTitle() {
    return L(intPref(key::PaletteStyle) == 1 ? "DigitalClocks" : "AnalogClocks");
}
QString orientationTitle() {
    return L(boolPref(key::VerticalPalette) ? "DisplayClocksHorizontally"
                                            : "DisplayClocksVertically");
}
QString condenseTitle() {
    return L(boolPref(key::CondenseClocks) ? "ExpandClocks" : "CondenseClocks");
}
QString rotationTitle() {
    return L(boolPref(key::RotateClocksInPalette) ? "StopClocksRotation" : "RotateClocks");
}
QString backgroundTitle() {
    return L(boolPref(key::PaletteDarkBackground) ? "DarkTextOnLightBackground"
                                                  : "LightTextOnDarkBackground");
}

QAction* speedItem(QMenu& menu, ClocksPalette* palette) {
    auto* submenu = new PaletteMenu(&menu);
    for (int d = 1; d <= 15; ++d)
        setOn(addItem(*submenu, formatText(L("Second"), {double(d)}), palette,
                      &ClocksPalette::_changeDelayFromPalette, 0, double(d)),
              false);
    // The objects are whole seconds from 1 to 15, so a stored delay of 2.5 checks none of them.
    checkMatching(*submenu, gPreferences->doubleForKey(key::PaletteDelay));
    // The item is returned outside the menu because its place differs: paletteMenu appends it,
    // while updatePaletteMenu inserts it in the middle. The same goes for the effect and dial size
    // items.
    return withSubmenu(newItem(menu, L("RotationInterval"), 0, rep(key::PaletteDelay)), submenu);
}

QAction* effectItem(QMenu& menu, ClocksPalette* palette) {
    auto* submenu = new PaletteMenu(&menu);
    setOn(addItem(*submenu, L("NoEffect"), palette, &ClocksPalette::_changeEffectFromPalette, 0),
          false);
    // The tag -1 keeps the separator apart from NoEffect, which has tag 0.
    insertAt(*submenu, int(submenu->actions().size()), separatorItem(*submenu, -1));
    const char* effects[] = {"Fade", "SlideHorizontally", "SlideVertically"};
    for (int e = 1; e <= 3; ++e)
        setOn(addItem(*submenu, L(effects[e - 1]), palette,
                      &ClocksPalette::_changeEffectFromPalette, e),
              false);
    checkTag(*submenu, intPref(key::PaletteEffect));
    return withSubmenu(newItem(menu, L("TransitionEffect"), 0, rep(key::PaletteEffect)), submenu);
}

QAction* dialSizeItem(QMenu& menu, ClocksPalette* palette) {
    auto* submenu = new PaletteMenu(&menu);
    const std::pair<const char*, double> sizes[] = {
        {"Small", 0.6}, {"Medium", 0.8}, {"Large", 1.0}};
    for (const auto& [title, scale] : sizes)
        setOn(addItem(*submenu, L(title), palette, &ClocksPalette::_changeDialScaleFromPalette, 0,
                      scale),
              false);
    // The scales are fractions, so they are held as objects and compared with a small tolerance;
    // tags hold whole numbers only.
    checkMatching(*submenu, gPreferences->doubleForKey(key::PaletteDialScale));
    return withSubmenu(newItem(menu, L("DialSizeMenu"), 0, rep(key::PaletteDialScale)), submenu);
}

} // namespace

PaletteMenu* ClocksPalette::paletteMenu() {
    // The menu is built once and kept; later calls bring it in line with the current settings.
    if (m_paletteMenu) {
        updatePaletteMenu();
        return m_paletteMenu;
    }
    // Set before the items are built, since the submenu updates further down reach the menu
    // through this member.
    m_paletteMenu = new PaletteMenu(this);
    QMenu& menu = *m_paletteMenu;
    const qint64 style = intPref(key::PaletteStyle);
    // updatePaletteMenu finds items by the keys given here and places new ones relative to them,
    // so a change of key or order has to be made in both methods.
    addItem(menu, styleTitle(), this, &ClocksPalette::_changeStyleFromPalette, 0,
            rep(key::PaletteStyle));
    menu.addSeparator();
    addItem(menu, orientationTitle(), this, &ClocksPalette::_changeOrientationFromPalette, 0,
            rep(key::VerticalPalette));
    // Present for style 0 only, directly after the orientation item, where updatePaletteMenu puts
    // it back after a style change.
    if (style == 0)
        addItem(menu, condenseTitle(), this, &ClocksPalette::_condenseExpandFromPalette, 0,
                rep(key::CondenseClocks));
    addItem(menu, rotationTitle(), this, &ClocksPalette::_startStopRotationFromPalette, 0,
            rep(key::RotateClocksInPalette));
    menu.addSeparator();
    // These three entries, two items and a separator, come and go together; updatePaletteMenu
    // removes them as a block of exactly three.
    if (rotating()) {
        menu.addAction(speedItem(menu, this));
        menu.addAction(effectItem(menu, this));
        menu.addSeparator();
    }
    addItem(menu, backgroundTitle(), this, &ClocksPalette::_changeBackgroundFromPalette, 0,
            rep(key::PaletteDarkBackground));
    menu.addSeparator();

    auto* level = new PaletteMenu(&menu);
    setOn(addItem(*level, L("FloatingWindow"), this, &ClocksPalette::_changeLevelFromPalette, 0),
          false);
    setOn(addItem(*level, L("NormalWindow"), this, &ClocksPalette::_changeLevelFromPalette, 1),
          false);
    // The desktop window level affects the title alone; the tag is 2 either way.
    setOn(addItem(*level,
                  L(gPreferences->desktopWindowLevel() == kSystemDesktopWindowLevel
                        ? "Desktop"
                        : "DesktopIcons1"),
                  this, &ClocksPalette::_changeLevelFromPalette, 2),
          false);
    checkTag(*level, intPref(key::PaletteLevel));
    menu.addAction(withSubmenu(newItem(menu, L("Level"), 0, rep(key::PaletteLevel)), level));

    // The submenu goes into the menu while still empty, because updateFontSubmenu looks it up
    // there and fills it when it finds no items.
    menu.addAction(
        withSubmenu(newItem(menu, L("FontMenu"), 0, rep(key::PaletteFont)), new PaletteMenu(&menu)));
    updateFontSubmenu();

    auto* sizes = new PaletteMenu(&menu);
    for (int s : kFontSizes)
        setOn(addItem(*sizes, QString::number(s), this, &ClocksPalette::_changeFontSizeFromPalette,
                      s),
              false);
    menu.addAction(withSubmenu(newItem(menu, L("FontSize"), 0, rep(key::PaletteFontSize)), sizes));
    updateFontSizeSubmenu();

    if (style == 1)
        menu.addAction(dialSizeItem(menu, this));

    auto* opacity = new PaletteMenu(&menu);
    // The objects are percentages from 20 to 100, while the preference holds a fraction that
    // updateOpacitySubmenu multiplies by 100 before comparing.
    for (int p = 20; p <= 100; p += 10)
        setOn(addItem(*opacity, formatText(QStringLiteral("%.0f%%"), {double(p)}), this,
                      &ClocksPalette::_changeOpacityFromPalette, 0, double(p)),
              false);
    menu.addAction(withSubmenu(newItem(menu, L("OpacityMenu"), 0, rep(key::PaletteOpacity)), opacity));
    updateOpacitySubmenu();
    menu.addSeparator();

    addItem(menu, L(m_hidePaletteControls ? "ShowControls" : "HideControls"), this,
            &ClocksPalette::_toggleControlsFromPalette, 0, rep(key::HidePaletteControls));
    // The menu offers these commands only while the palette's own controls are hidden.
    if (m_hidePaletteControls)
        addPaletteControlsMenuItems();
    return m_paletteMenu;
}

void ClocksPalette::updatePaletteMenu() {
    QMenu& menu = *m_paletteMenu;
    // The lookup gives null for an absent item. Items that paletteMenu adds unconditionally are
    // used below without a check, so they must keep their keys; the optional ones are tested
    // first.
    auto item = [&menu](QLatin1String object) {
        return itemWithRepresentedObject(menu, QString(object));
    };
    auto index = [&menu](QLatin1String object) {
        return indexOfItemWithRepresentedObject(menu, QString(object));
    };
    const qint64 style = intPref(key::PaletteStyle);

    item(key::PaletteStyle)->setText(styleTitle());
    item(key::VerticalPalette)->setText(orientationTitle());
    // Three cases keep the item in step with the style: remove it when the style is no longer 0,
    // insert it when the style has become 0, otherwise refresh its title.
    if (QAction* condense = item(key::CondenseClocks); style != 0 && condense)
        removeItem(condense);
    else if (style == 0 && !condense)
        insertItem(menu, index(key::VerticalPalette) + 1, condenseTitle(), this,
                   &ClocksPalette::_condenseExpandFromPalette, 0, rep(key::CondenseClocks));
    else if (condense)
        condense->setText(condenseTitle());

    item(key::RotateClocksInPalette)->setText(rotationTitle());
    QAction* speed = item(key::PaletteDelay);
    if (rotating() && !speed) {
        // Two places on is just past the separator that follows the rotation item. Inserting at
        // one fixed index reverses the order, so the separator goes in first and the speed item
        // last. With rotation at 4, the result is speed at 6, effect at 7 and separator at 8.
        const int p = index(key::RotateClocksInPalette) + 2;
        insertAt(menu, p, separatorItem(menu));
        insertAt(menu, p, effectItem(menu, this));
        insertAt(menu, p, speedItem(menu, this));
    } else if (rotating()) {
        // The submenus are already there, so only their check marks are renewed.
        checkMatching(*speed->menu(), gPreferences->doubleForKey(key::PaletteDelay));
        checkTag(*item(key::PaletteEffect)->menu(), intPref(key::PaletteEffect));
    } else if (speed) {
        // The index is taken once and used three times: after each removal the next entry moves
        // into that place, so speed, effect and separator go in turn.
        const int at = index(key::PaletteDelay);
        for (int k = 0; k < 3; ++k)
            removeItem(menu.actions().at(at));
    }

    item(key::PaletteDarkBackground)->setText(backgroundTitle());
    checkTag(*item(key::PaletteLevel)->menu(), intPref(key::PaletteLevel));
    updateFontSubmenu();
    updateFontSizeSubmenu();

    // The dial size item exists for style 1 only. Inserting it at the opacity item's index puts it
    // right before that item, as in the first build.
    QAction* dial = item(key::PaletteDialScale);
    if (style == 1 && !dial)
        insertAt(menu, index(key::PaletteOpacity), dialSizeItem(menu, this));
    else if (style == 1)
        checkMatching(*dial->menu(), gPreferences->doubleForKey(key::PaletteDialScale));
    else if (dial)
        removeItem(dial);
    updateOpacitySubmenu();

    item(key::HidePaletteControls)
        ->setText(L(m_hidePaletteControls ? "ShowControls" : "HideControls"));
    // The control entries depend on clock counts and are rebuilt each time. Whatever follows the
    // show or hide item is removed until ClosePalette is gone, so ClosePalette must stay the last
    // entry, or those after it would be left behind.
    while (itemWithRepresentedObject(menu, QStringLiteral("ClosePalette")))
        removeItem(menu.actions().at(index(key::HidePaletteControls) + 1));
    if (m_hidePaletteControls)
        addPaletteControlsMenuItems();
}

void ClocksPalette::updateFontSubmenu() {
    QMenu* fonts = paletteSubmenu(QString(key::PaletteFont));
    if (!fonts)
        return;
    // The families are read once, when the submenu is first filled; later calls only move the
    // check mark.
    if (fonts->isEmpty()) {
        QStringList families = gPreferences->availableFontFamilies();
        std::sort(families.begin(), families.end(),
                  [](const QString& a, const QString& b) { return finderCompare(a, b) < 0; });
        // The desktop's own family is listed once, as the system font.
        const QString system = gPreferences->systemFontFamily();
        families.removeDuplicates();
        // Names that begin with a dot are left out as well.
        for (const QString& family : families)
            if (!family.startsWith(u'.') && family != system)
                addItem(*fonts, family, this, &ClocksPalette::_changeFontFromPalette);
        if (VLOperatingSystem::is10_9orLater()) {
            // Both insertions are at index 0, so the separator goes in first and the system font
            // ends up above it. Without other families there is nothing to separate.
            if (!fonts->isEmpty())
                insertAt(*fonts, 0, separatorItem(*fonts));
            insertItem(*fonts, 0, L("SystemFont"), this, &ClocksPalette::_changeFontFromPalette, 0,
                       system);
        }
        const QList<QAction*> items = fonts->actions();
        // Tags become final positions, separator included, once the list is complete. This works
        // although the items are already hooked up, because tags are read at the time of the
        // click.
        for (int k = 0; k < items.size(); ++k) {
            setMenuItemTag(items[k], k);
            if (!items[k]->isSeparator())
                items[k]->setCheckable(true);
        }
    }
    const QString stored = gPreferences->stringForKey(key::PaletteFont);
    QAction* chosen = nullptr;
    for (QAction* item : fonts->actions())
        if (!chosen && !item->isSeparator() && item->text() == stored)
            chosen = item;
    // The system font item shows a translated title, so a stored system family matches no text and
    // is found by its represented object instead.
    checkOnly(*fonts, chosen ? chosen : itemWithRepresentedObject(*fonts, stored));
}

void ClocksPalette::updateFontSizeSubmenu() {
    QMenu* sizes = paletteSubmenu(QString(key::PaletteFontSize));
    if (!sizes)
        return;
    const qint64 s = intPref(key::PaletteFontSize);
    // The extra size from the last update goes first; otherwise old sizes would pile up, and the
    // search below could stop at one.
    if (QAction* extra = itemWithRepresentedObject(*sizes, QStringLiteral("ExtraItem")))
        removeItem(extra);
    const QList<QAction*> items = sizes->actions();
    // Finds the first size not below the stored one. For 15 that is 16 at index 6, so 15 is
    // inserted there; for 80 there is none and the item is appended; for 16 the listed item serves
    // and nothing is added.
    const auto next = std::find_if(items.begin(), items.end(),
                                   [s](QAction* item) { return menuItemTag(item) >= s; });
    if (next == items.end() || menuItemTag(*next) > s)
        setOn(insertItem(*sizes, int(next - items.begin()), formatText(QStringLiteral("%ld"), {s}),
                         this, &ClocksPalette::_changeFontSizeFromPalette, s,
                         QStringLiteral("ExtraItem")),
              false);
    checkTag(*sizes, s);
}

void ClocksPalette::updateOpacitySubmenu() {
    QMenu* opacity = paletteSubmenu(QString(key::PaletteOpacity));
    if (!opacity)
        return;
    // Rounding gives a whole percentage, so 0.85 becomes 85 and can be compared exactly with the
    // listed steps.
    const double a = std::round(gPreferences->doubleForKey(key::PaletteOpacity) * 100);
    for (QAction* item : opacity->actions())
        if (!item->isSeparator() && menuItemTag(item) == kExtraOpacityTag) {
            removeItem(item);
            // One extra item at most exists, since each update removes the old one before adding
            // another.
            break;
        }
    // Fetched again, because the removal may have shifted the positions used for inserting.
    const QList<QAction*> items = opacity->actions();
    for (int k = 0; k < items.size(); ++k) {
        const QVariant p = menuItemRepresentedObject(items[k]);
        // Separators and the text item, whose object is a string, are passed over along with
        // smaller steps. For 85 the loop gets to 90 at index 7 and inserts 85% there; for 80 it
        // stops at the equal step without inserting.
        if (!isNumberObject(p) || p.toDouble() < a)
            continue;
        if (p.toDouble() > a)
            setOn(insertItem(*opacity, k, formatText(QStringLiteral("%.0f%%"), {a}), this,
                             &ClocksPalette::_changeOpacityFromPalette, kExtraOpacityTag, a),
                  false);
        break;
    }
    // Looked up after the insertion, which can shift the text item by one.
    const int text = indexOfItemWithRepresentedObject(*opacity, QString(key::OpaquePaletteText));
    // The text item is a switch of its own; inside the group, checking it would clear the chosen
    // percentage.
    checkMatching(*opacity, a, text >= 0 ? opacity->actions().at(text) : nullptr);
    // The text option is offered only below full opacity. It is created with its separator on
    // first need and reused while the opacity stays below 100.
    if (a < 100) {
        QAction* item = text >= 0 ? opacity->actions().at(text) : nullptr;
        if (!item) {
            opacity->addSeparator();
            item = addItem(*opacity, L("DontApplyToText"), this,
                           &ClocksPalette::_changeTextOpacityFromPalette, 0,
                           rep(key::OpaquePaletteText));
        }
        item->setText(L("DontApplyToText"));
        setOn(item, boolPref(key::OpaquePaletteText));
    } else if (text >= 0) {
        // The later entry is removed first, so the separator's index is still right: with text at
        // 10, item 10 goes and then item 9.
        removeItem(opacity->actions().at(text));
        removeItem(opacity->actions().at(text - 1));
    }
}

void ClocksPalette::addPaletteControlsMenuItems() {
    QMenu& menu = *m_paletteMenu;
    // The entries are appended, so the show or hide item must be the last one in the menu when
    // this is called.
    menu.addSeparator();
    const ClocksList& list = clocks();
    // Scrolling and resizing are left out while the clocks rotate or when fewer than two are
    // visible.
    if (!rotating() && list.visibleClocks() > 1) {
        const qsizetype n = _maxDisplayableClocks();
        const bool vert = vertical();
        // Scroll items appear when a visible clock lies outside the displayed range. With visible
        // clocks from 0 to 5 and 1 to 4 displayed, both ends lie outside.
        if (list.firstVisibleClock() < intPref(key::FirstDisplayedClock) ||
            intPref(key::LastDisplayedClock) < list.lastVisibleClock()) {
            addItem(menu, L(vert ? "ScrollUp" : "ScrollLeft"), this, &ClocksPalette::scrollClocksUp,
                    0, QStringLiteral("ScrollUp"));
            addItem(menu, L(vert ? "ScrollDown" : "ScrollRight"), this,
                    &ClocksPalette::scrollClocksDown, 0, QStringLiteral("ScrollDown"));
            menu.addSeparator();
        }
        auto* resize = new PaletteMenu(&menu);
        // When all visible clocks fit, the last choice is titled AllClocks in place of its number
        // but keeps the tag n. With four visible and n = 4, the tags are 1, 2, 3 and then 4 for
        // all; with n = 3 they are plainly 1 to 3.
        const bool all = n == list.visibleClocks();
        for (qsizetype k = 1; k <= (all ? n - 1 : n); ++k)
            setOn(addItem(*resize,
                          k == 1 ? L("OneClock") : formatText(L("MoreClocks"), {qint64(k)}), this,
                          &ClocksPalette::_resizePaletteFromMenu, k),
                  false);
        if (all)
            setOn(addItem(*resize, L("AllClocks"), this, &ClocksPalette::_resizePaletteFromMenu, n),
                  false);
        // The check mark goes to the number of clocks displayed now, or to none if that number is
        // not offered.
        checkTag(*resize, list.displayedClocks());
        menu.addAction(
            withSubmenu(newItem(menu, L("ResizeTo"), 0, QStringLiteral("ResizePalette")), resize));
    }
    // Keep this entry last, since updatePaletteMenu takes its removal as the sign that all control
    // entries are gone.
    addItem(menu, L("Close"), this, &ClocksPalette::_closePalette, 0,
            QStringLiteral("ClosePalette"));
}

// ---- Opening it ----

QMenu* ClocksPalette::menuForEvent(const QContextMenuEvent&) {
    // An owner, when set, supplies the menu in place of the palette itself.
    return m_owner ? m_owner->paletteMenu() : paletteMenu();
}

void ClocksPalette::contextMenuEvent(QContextMenuEvent* event) {
    // A face opens its own menus from the press.
    for (QWidget* w = childAt(event->pos()); w && w != this; w = w->parentWidget())
        if (qobject_cast<ClockView*>(w)) {
            // Accepted without opening anything, since an ignored context menu event would pass on
            // to the parent widget. The walk up the parents also catches a click on a child inside
            // a face.
            event->accept();
            return;
        }
    event->accept();
    // The menu is fetched at each request, so the palette's own one is brought up to date just
    // before it opens; exec returns when it closes.
    if (QMenu* menu = menuForEvent(*event))
        menu->exec(event->globalPos());
}

} // namespace hrl
