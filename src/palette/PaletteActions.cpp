// The commands of the palette's menus: per-clock settings and visibility, weather, and the
// palette's own settings, each stored, applied and then announced.
#include "ClocksPalette.h"

#include "PaletteLevel.h"
#include "PaletteMenu.h"
#include "PaletteOwner.h"
#include "PalettePrefs.h"
#include "TransparentContentView.h"

#include "controls/ModifierFlags.h"
#include "faces/ClockView.h"
#include "model/ClockRecord.h"
#include "model/ClocksList.h"
#include "model/DateAndTimeFormats.h"
#include "model/DefaultsKeys.h"
#include "model/MessageNames.h"
#include "model/Preferences.h"
#include "platform/process/NotificationCenter.h"
#include "platform/time/TimeSource.h"

#include <QMouseEvent>
#include <cmath>

namespace hrl {

using palette_prefs::boolPref;
using palette_prefs::intPref;

namespace {

// Sort criteria whose order a clock's own settings can change: its name and its label.
constexpr qint64 kSortByName = 0;
constexpr qint64 kSortByLabel = 4;

} // namespace

// Gives no font when none is stored or the family is not available. The system family is tested
// separately, so it is accepted even if the list of families lacks it.
std::optional<QFont> ClocksPalette::_paletteFont() const {
    const QString family = gPreferences->stringForKey(key::PaletteFont);
    if (family.isEmpty() || (!gPreferences->availableFontFamilies().contains(family) &&
                             family != gPreferences->systemFontFamily()))
        return std::nullopt;
    QFont font(family);
    // Qt needs a pixel size above zero, so the stored size is rounded and held to at least 1: 12.6
    // becomes 13 and 0 becomes 1.
    font.setPixelSize(
        std::max(1, int(std::lround(gPreferences->doubleForKey(key::PaletteFontSize)))));
    return font;
}

void ClocksPalette::postPreferenceChanged(QLatin1String key) {
    // The message carries the key but not the value, so callers must have stored the new value
    // before they announce it.
    NotificationCenter::defaultCenter().post(
        QString(msg::PalettePreferencesChangedFromPalette), QString(msg::Object),
        Dict{{QString(msg::PreferenceKey), Value(QString(key))}});
}

void ClocksPalette::redisplay() {
    update();
    // The list of faces can hold null entries, hence the test.
    for (ClockView* face : facesByTag())
        if (face)
            face->update();
}

void ClocksPalette::applyLevel() {
    // Reads the level back from the preferences, so a new one has to be stored before this is
    // called.
    const qint64 level = intPref(key::PaletteLevel);
    applyPaletteLevel(*this, level);
    setShowOnAllDesktops(paletteOnAllDesktops(level, boolPref(key::ShowPaletteInAllSpaces)));
}

// ---- One clock ----

void ClocksPalette::_highlightedClockSetObject(const Value& value, const QString& key) {
    // Changes one field of the highlighted clock, sorts the list again if needed, saves it, lays
    // the palette out and announces the change. With an index outside the list nothing happens.
    ClocksList& list = clocks();
    if (m_highlightedClockIndex < 0 || m_highlightedClockIndex >= list.numClocks())
        return;
    Dict c = list.clockAtIndex(m_highlightedClockIndex);
    // Counted before the edit, because updateDisplayedClocksOnClockEdited below is given the count
    // as it was before the clock changed or moved.
    const qsizetype firstDisplayed = list.firstDisplayedClockCount();
    c.insert(key, value);
    list.replaceClockAtIndex(m_highlightedClockIndex, c);

    std::optional<std::vector<qsizetype>> order;
    // Sorting needs three things: the user keeps the clocks arranged, the criterion is the name or
    // the label, and the edit really left the list out of order. Otherwise order stays empty and
    // the announcement reports no reordering.
    if (boolPref(key::KeepClocksArranged) &&
        (list.clocksAreSortedBy(kSortByLabel) || list.clocksAreSortedBy(kSortByName)) &&
        !list.clocksAreSorted()) {
        const Dict edited = list.clockAtIndex(m_highlightedClockIndex);
        const QList<qsizetype> perm = list.sortClocks();
        order = std::vector<qsizetype>(perm.begin(), perm.end());
        // Sorting may move the clock, so it is looked up by its contents and the highlight follows
        // it: a clock edited at index 2 that sorts to the front is then at index 0. The callers
        // that make a second change rely on this.
        m_highlightedClockIndex = list.indexOfClock(edited);
    }
    list.saveClocks();

    withPrimaryDisplay([&] {
        if (rotating()) {
            // A rotating palette is updated through the one face with tag 0, which is set up
            // afresh with the edited clock.
            if (ClockView* f = viewWithTag(0)) {
                setUpFace(*f, m_highlightedClockIndex, false);
                f->setCheckSize(true);
            }
            refitRotatingClock(false);
        } else {
            // The tick is stopped while the faces are rebuilt and started again with newly
            // computed intervals, since a change such as showing seconds can alter how often they
            // must be redrawn. The date is refreshed first, so the new layout starts from the
            // current time.
            stopTick();
            m_paletteDate = now();
            if (order)
                list.updateDisplayedClocksOnClockEdited(m_highlightedClockIndex, m_numViews,
                                                        firstDisplayed);
            _updateWithNewMaxSizeByDisplayingClock(m_highlightedClockIndex, true, false);
            startTick(_setIntervalsAndCheckSize(), false);
        }
    });
    // The permutation goes along with the message, so that listeners can reorder what they hold in
    // the same way.
    postClocksChanged(false, bool(order), order);
}

void ClocksPalette::toggleClockKey(QLatin1String key) {
    // The index is checked here as well as in _highlightedClockSetObject, because the clock is
    // read before that method is reached.
    if (m_highlightedClockIndex < 0 || m_highlightedClockIndex >= clocks().numClocks())
        return;
    const bool on = clocks().clockAtIndex(m_highlightedClockIndex).value(key).boolValue();
    _highlightedClockSetObject(Value(!on), QString(key));
}

void ClocksPalette::_toggleSeconds() {
    toggleClockKey(field::ShowSeconds);
}
void ClocksPalette::_toggleWeekday() {
    toggleClockKey(field::ShowWeekday);
}
void ClocksPalette::_toggleDate() {
    toggleClockKey(field::ShowDate);
}
void ClocksPalette::_toggleDateChange() {
    toggleClockKey(field::ShowDateChange);
}
void ClocksPalette::_toggleOffset() {
    toggleClockKey(field::ShowOffset);
}
void ClocksPalette::_toggleUTCOffset() {
    toggleClockKey(field::ShowUTCOffset);
}
void ClocksPalette::_toggleTimeZone() {
    toggleClockKey(field::ShowTimeZone);
}
void ClocksPalette::_toggleCity() {
    toggleClockKey(field::ShowCity);
}

namespace {

// A menu position in name order as the clock stores it: the stored position plus one, 0 for
// the system's format.
qint64 storedFormat(qint64 tag, const DateAndTimeFormats* formats) {
    // Positions in the menu count from 1 and those in the sorted list from 0. Tag 3 looks up
    // sorted position 2, and if that is index 5 in the preferences, 6 is stored. Tag 0, or a
    // missing table, gives the tag back unchanged.
    return tag > 0 && formats ? formats->prefsIndexForSortedFormatsIndex(tag - 1) + 1 : tag;
}

} // namespace

void ClocksPalette::_changeWeekdayFormat() {
    if (m_highlightedClockIndex < 0 || m_highlightedClockIndex >= clocks().numClocks())
        return;
    // Choosing the value already set is ignored, which spares a save, a new layout and an
    // announcement.
    if (clocks().clockAtIndex(m_highlightedClockIndex).value(field::WeekdayStyle).integerValue() !=
        m_selectedMenuItemTag)
        _highlightedClockSetObject(Value(m_selectedMenuItemTag), QString(field::WeekdayStyle));
}

void ClocksPalette::_changeTimeFormat() {
    if (m_highlightedClockIndex < 0 || m_highlightedClockIndex >= clocks().numClocks())
        return;
    // The menu's order is by name and the stored one is not, so the tag must be converted before
    // it is compared or stored.
    const qint64 t = storedFormat(m_selectedMenuItemTag, gTimeFormats);
    if (clocks().clockAtIndex(m_highlightedClockIndex).value(field::TimeFormat).integerValue() != t)
        _highlightedClockSetObject(Value(t), QString(field::TimeFormat));
}

void ClocksPalette::_changeDateFormat() {
    if (m_highlightedClockIndex < 0 || m_highlightedClockIndex >= clocks().numClocks())
        return;
    const qint64 t = storedFormat(m_selectedMenuItemTag, gDateFormats);
    // The menu item's tag gives the date format and its represented object the date style; an item
    // without a number there means style 1.
    const qint64 s = isNumberObject(m_selectedMenuItemRepresentedObject)
                         ? m_selectedMenuItemRepresentedObject.toLongLong()
                         : 1;
    // Format and style are stored by separate calls, each of which saves, lays out and announces,
    // so a value that is already right is skipped.
    if (clocks().clockAtIndex(m_highlightedClockIndex).value(field::DateFormat).integerValue() != t)
        _highlightedClockSetObject(Value(t), QString(field::DateFormat));
    // The first change may have moved the clock: the index follows it.
    if (clocks().clockAtIndex(m_highlightedClockIndex).value(field::DateStyle).integerValue() != s)
        _highlightedClockSetObject(Value(s), QString(field::DateStyle));
}

void ClocksPalette::_changeLabel() {
    if (m_highlightedClockIndex < 0 || m_highlightedClockIndex >= clocks().numClocks())
        return;
    if (clocks().clockAtIndex(m_highlightedClockIndex).value(field::Label).integerValue() !=
        m_selectedMenuItemTag)
        _highlightedClockSetObject(Value(m_selectedMenuItemTag), QString(field::Label));
}

void ClocksPalette::_editClock() {
    if (m_owner)
        m_owner->editClockAtIndex(m_highlightedClockIndex);
}

// ---- Which clocks are shown ----

void ClocksPalette::_showHideClock() {
    ClocksList& list = clocks();
    // The tag is the index of the clock to switch, which need not be the highlighted one.
    const qint64 i = m_selectedMenuItemTag;
    if (i < 0 || i >= list.numClocks())
        return;
    // The state before the switch decides the direction: a clock that was visible is being hidden,
    // any other is being shown.
    const bool wasVisible = list.isVisibleAtIndex(i);
    list.setIsVisible(!wasVisible, i, QString(field::Visible));
    list.saveClocks();
    if (rotating()) {
        _showAndHideClocksByDisplayingClock(-1, wasVisible);
    } else if (wasVisible) {
        // The displayed range is brought up to date before the layout, which would otherwise work
        // with a range that still counts the hidden clock. The -1 on the next line names no clock
        // to bring into view.
        list.updateDisplayedClocksOnClockHidden(i, m_numViews);
        _showAndHideClocksByDisplayingClock(-1, true);
    } else {
        list.updateDisplayedClocksOnClockAddedShowed(i, m_numViews, false);
        // A clock just shown is passed on, so that the layout can bring it into view.
        _showAndHideClocksByDisplayingClock(i, false);
    }
}

void ClocksPalette::_hideOthers() {
    ClocksList& list = clocks();
    // The highlighted clock's own visibility is left as it is; the others are switched off one by
    // one and saved together after the loop.
    for (qsizetype k = 0; k < list.numClocks(); ++k)
        if (k != m_highlightedClockIndex)
            list.setIsVisible(false, k, QString(field::Visible));
    list.saveClocks();
    list.updateDisplayedClocksOnHideOthers(m_highlightedClockIndex);
    _showAndHideClocksByDisplayingClock(-1, true);
}

void ClocksPalette::_showAll() {
    ClocksList& list = clocks();
    for (qsizetype k = 0; k < list.numClocks(); ++k)
        list.setIsVisible(true, k, QString(field::Visible));
    list.saveClocks();
    list.updateDisplayedClocksOnShowAll();
    // The highlighted clock is passed on, so that it can stay in view among the many that may now
    // be shown.
    _showAndHideClocksByDisplayingClock(m_highlightedClockIndex, false);
}

void ClocksPalette::_showAndHideClocksByDisplayingClock(qint64 clock, bool clocksOrderChanged) {
    withPrimaryDisplay([&] {
        if (rotating()) {
            // Set before the refit, so that the rotating palette has it when the refit starts.
            m_clocksOrderChanged = clocksOrderChanged;
            refitRotatingClock(true);
        } else {
            relayOutAndRestartTick(clock, true);
        }
    });
    postClocksChanged(true, clocksOrderChanged, std::nullopt);
}

void ClocksPalette::_showWeather() {
    QList<qint64> cities;
    // Tag -1 stands for the cities of all clocks. Clocks that are not cities, those with index -1
    // and repeats are left out, so the indexes 5, 5, -1, 8 give 5 and 8, in the clocks' order.
    if (m_selectedMenuItemTag == -1) {
        for (const Dict& clock : clocks().clocks()) {
            const qint64 city = clock.value(field::Index).integerValue();
            if (HRLClockIsCity(clock) && city != -1 && !cities.contains(city))
                cities << city;
        }
    } else {
        cities << m_selectedMenuItemTag;
    }
    if (m_owner)
        m_owner->showWeatherForCities(cities);
}

// ---- The palette's settings ----

void ClocksPalette::_changeStyleFromPalette() {
    // Style 1 becomes 0 and any other stored number becomes 1.
    gPreferences->setInteger(key::PaletteStyle, intPref(key::PaletteStyle) == 1 ? 0 : 1);
    _changeStyle();
    postPreferenceChanged(key::PaletteStyle);
}

void ClocksPalette::_changeOrientationFromPalette() {
    gPreferences->setBool(key::VerticalPalette, !boolPref(key::VerticalPalette));
    changeOrientation();
    postPreferenceChanged(key::VerticalPalette);
}

void ClocksPalette::_condenseExpandFromPalette() {
    gPreferences->setBool(key::CondenseClocks, !boolPref(key::CondenseClocks));
    _changeDisplay(false, false);
    postPreferenceChanged(key::CondenseClocks);
}

void ClocksPalette::_startStopRotationFromPalette() {
    // The new state is worked out before the preference is written, and the range below is stored
    // before _startStopRotation runs.
    const bool rotate = !rotating();
    gPreferences->setBool(key::RotateClocksInPalette, rotate);
    if (!rotate) {
        // A palette that stops rotating shows a range of clocks again, and this sets it to reach
        // from the first visible clock to the last. With clocks 1, 3 and 4 visible the range is 1
        // to 4.
        gPreferences->setInteger(key::FirstDisplayedClock, clocks().firstVisibleClock());
        gPreferences->setInteger(key::LastDisplayedClock, clocks().lastVisibleClock());
    }
    _startStopRotation();
    postPreferenceChanged(key::RotateClocksInPalette);
}

void ClocksPalette::_changeDelayFromPalette() {
    // The delay comes from the menu item's represented object, and an item without a number there
    // is ignored.
    if (!isNumberObject(m_selectedMenuItemRepresentedObject))
        return;
    const double d = m_selectedMenuItemRepresentedObject.toDouble();
    if (d == gPreferences->doubleForKey(key::PaletteDelay))
        return;
    gPreferences->setDouble(key::PaletteDelay, d);
    // Only a rotating palette has a delay to follow.
    if (rotating())
        _updateRotatingClock();
    postPreferenceChanged(key::PaletteDelay);
}

void ClocksPalette::_changeEffectFromPalette() {
    if (m_selectedMenuItemTag == intPref(key::PaletteEffect))
        return;
    // The next rotation step reads it.
    gPreferences->setInteger(key::PaletteEffect, m_selectedMenuItemTag);
    postPreferenceChanged(key::PaletteEffect);
}

void ClocksPalette::_changeBackgroundFromPalette() {
    gPreferences->setBool(key::PaletteDarkBackground, !boolPref(key::PaletteDarkBackground));
    // The background alters no sizes, so repainting the palette and its faces is enough.
    redisplay();
    postPreferenceChanged(key::PaletteDarkBackground);
}

void ClocksPalette::_changeLevelFromPalette() {
    if (m_selectedMenuItemTag == intPref(key::PaletteLevel))
        return;
    gPreferences->setInteger(key::PaletteLevel, m_selectedMenuItemTag);
    applyLevel();
    postPreferenceChanged(key::PaletteLevel);
}

void ClocksPalette::_changeFontFromPalette() {
    QMenu* fonts = paletteSubmenu(QString(key::PaletteFont));
    // The tag is a position in the font submenu. value() gives null for a position outside the
    // list, so a stale tag ends at the test below.
    const QAction* item =
        fonts ? fonts->actions().value(int(m_selectedMenuItemTag), nullptr) : nullptr;
    if (!item || item->isSeparator())
        return;
    const QVariant object = menuItemRepresentedObject(item);
    // An item can carry the family name apart from its visible text; without one, the text is the
    // name.
    const QString name = object.isValid() ? object.toString() : item->text();
    if (name == gPreferences->stringForKey(key::PaletteFont))
        return;
    // The same rule as in _paletteFont, so a name that it would turn down is not stored.
    if (!gPreferences->availableFontFamilies().contains(name) &&
        name != gPreferences->systemFontFamily())
        return;
    gPreferences->setString(key::PaletteFont, name);
    _changeDisplay(true, false);
    postPreferenceChanged(key::PaletteFont);
}

void ClocksPalette::_changeFontSizeFromPalette() {
    if (m_selectedMenuItemTag == intPref(key::PaletteFontSize))
        return;
    gPreferences->setInteger(key::PaletteFontSize, m_selectedMenuItemTag);
    _changeDisplay(true, false);
    postPreferenceChanged(key::PaletteFontSize);
}

void ClocksPalette::_changeDialScaleFromPalette() {
    if (!isNumberObject(m_selectedMenuItemRepresentedObject))
        return;
    const double scale = m_selectedMenuItemRepresentedObject.toDouble();
    if (scale == gPreferences->doubleForKey(key::PaletteDialScale))
        return;
    gPreferences->setDouble(key::PaletteDialScale, scale);
    _changeDisplay(false, true);
    postPreferenceChanged(key::PaletteDialScale);
}

void ClocksPalette::_changeOpacityFromPalette() {
    if (!isNumberObject(m_selectedMenuItemRepresentedObject))
        return;
    // The menu gives percent and the preference holds a fraction: 85 is stored as 0.85.
    const double opacity = m_selectedMenuItemRepresentedObject.toDouble() / 100;
    // Compared with a small tolerance, because a fraction got by division need not match the
    // stored one to the last bit.
    if (std::abs(opacity - gPreferences->doubleForKey(key::PaletteOpacity)) < 1e-9)
        return;
    gPreferences->setDouble(key::PaletteOpacity, opacity);
    _changeOpacity();
    postPreferenceChanged(key::PaletteOpacity);
}

void ClocksPalette::_changeTextOpacityFromPalette() {
    gPreferences->setBool(key::OpaquePaletteText, !boolPref(key::OpaquePaletteText));
    redisplay();
    postPreferenceChanged(key::OpaquePaletteText);
}

void ClocksPalette::_toggleControlsFromPalette() {
    gPreferences->setBool(key::HidePaletteControls, !boolPref(key::HidePaletteControls));
    _toggleControls();
    postPreferenceChanged(key::HidePaletteControls);
}

void ClocksPalette::_toggleControls() {
    // The preference is copied into a member before any widget is touched, and the branch below
    // goes by that copy.
    m_hidePaletteControls = boolPref(key::HidePaletteControls);
    const bool vert = vertical();
    if (m_hidePaletteControls) {
        removeCloseBox();
        // While the palette rotates, the grip and the scrollers are left alone here and just the
        // close box comes or goes.
        if (!rotating()) {
            removeResize();
            removeScrollers();
        }
    } else {
        addOwnersCloseBox(vert);
        if (!rotating())
            addResize(this, vert);
    }
    // The widgets set the smallest face.
    m_clockMinSize = _clockMinSize();
    // Runs after the widgets and the smallest face size are settled, because the new placement
    // depends on both.
    replaceAfterDisplayChange();
}

void ClocksPalette::_resizePaletteFromMenu() {
    // A rotating palette has no number of clocks to choose, and choosing the present number
    // changes nothing.
    if (rotating() || m_selectedMenuItemTag == clocks().displayedClocks())
        return;
    // Here the tag is the wanted number of clocks. The range is updated before the layout below
    // reads LastDisplayedClock, so the end of the new range is what gets shown.
    clocks().updateDisplayedClocksOnResizePalette(m_selectedMenuItemTag);
    stopTick();
    m_paletteDate = now();
    withPrimaryDisplay([this] {
        _updateWithNewMaxSizeByDisplayingClock(intPref(key::LastDisplayedClock), true, true);
    });
    startTick(_setIntervalsAndCheckSize(), false);
}

void ClocksPalette::backgroundClicked(const QMouseEvent& release) {
    // The faces' geometry is in the content view's coordinates, so the release point is mapped
    // there before it is compared with them.
    const QPoint at = contentView()->mapFrom(this, release.position().toPoint());
    if (!contentView()->rect().contains(at))
        return;
    // A click on a face is not a click on the background, so it changes nothing here.
    for (ClockView* face : facesByTag())
        if (face && face->geometry().contains(at))
            return;
    const quint32 m = modifierFlags(release.modifiers()) & (modifier::kShift | modifier::kControl |
                                                            modifier::kOption | modifier::kCommand);
    // Shift alone switches the controls and any other combination the orientation. This pairs with
    // mousePressEvent, where Shift and Shift with kCommand are the presses that start no drag.
    if (m == modifier::kShift)
        _toggleControlsFromPalette();
    else
        _changeOrientationFromPalette();
}

void ClocksPalette::_closePalette() {
    if (m_owner)
        m_owner->closeClocksPalette();
}

} // namespace hrl
