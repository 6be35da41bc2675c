#pragma once

#include "ClockFormatters.h"
#include "LocationRecords.h"

#include "platform/plist/Color.h"
#include "platform/plist/Date.h"
#include "platform/plist/Value.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace hrl {

class HRLPreferences;
class TextMeasurer;
class Timer;
class VLDateTimePreferences;
struct Notification;

// The user's clocks, in display order, saved under "Clocks". A clock is a dictionary
// (ClockRecord): its place ("IsCityIndex", "Index" = position in "Cities" or "Time Zones",
// -1 for a city clock without a city), the location data copied from it ("City", "Loc",
// "DSTInfo", "DSTInfo2", "DSTAllYearRound", "STZ", "DTZ"), its DST state now ("HasDST",
// "Time Zone"), what it shows (the Show keys, "TimeFormat", "DateFormat", "DateStyle",
// "WeekdayStyle", "UseBeats", "AlternateText", "Label") and where ("Visible",
// "VisibleInDock", "VisibleInMenuBar").
//
// The list keeps every clock's DST state current with a one-shot timer at the earliest
// coming transition, follows the edits of cities, zones, formats and labels, and announces
// its changes with "Horalith Message Clocks Changed". Positions are signed; a position
// outside the list is a programming error, except where an operation says otherwise.
class ClocksList {
public:
    // Where this computer is (tests give a fixed place).
    using LocationSource = std::function<MachineLocation()>;
    // This computer's location as the system states it.
    static MachineLocation systemMachineLocation();

    // Made once at opening from the stored clocks; `locationsUpdated`: the locations data
    // was updated at this launch, so clocks without a city may find one now.
    // The texts are formatted by `dateTime` (the shared service when none is given).
    ClocksList(const Array& clocks, bool locationsUpdated, HRLPreferences& prefs,
               LocationSource location = systemMachineLocation, VLDateTimePreferences* dateTime = nullptr);
    ~ClocksList();
    ClocksList(const ClocksList&) = delete;
    ClocksList& operator=(const ClocksList&) = delete;

    // ---- Storage and editing (none of these saves) ----
    void saveClocks();
    qsizetype numClocks() const { return m_clocks.size(); }
    const Dict& clockAtIndex(qsizetype index) const { return m_clocks.at(index); }
    // -1 when no clock equals it.
    qsizetype indexOfClock(const Dict& clock) const { return m_clocks.indexOf(clock); }
    void addClock(const Dict& clock);
    void insertClock(const Dict& clock, qsizetype index);
    void replaceClockAtIndex(qsizetype index, const Dict& clock);
    void removeClockAtIndex(qsizetype index);
    const QList<Dict>& clocks() const { return m_clocks; }

    // ---- Per-clock values ----
    int32_t gmtDeltaAtIndex(qsizetype index) const;
    // None for "Label" 0, a label that does not exist or a colour that does not decode.
    std::optional<RGBA> labelColorAtIndex(qsizetype index) const;
    bool showSecondsAtIndex(qsizetype index) const;
    bool showDateChangeAtIndex(qsizetype index) const;
    bool showOffsetAtIndex(qsizetype index) const;
    bool showUTCOffsetAtIndex(qsizetype index) const;
    bool useBeatsAtIndex(qsizetype index) const;
    bool isVisibleAtIndex(qsizetype index) const;
    bool isVisibleInDockAtIndex(qsizetype index) const;
    bool isVisibleInMenuBarAtIndex(qsizetype index) const;
    qint64 timeFormatAtIndex(qsizetype index) const;
    bool showDateOrWeekdayAtIndex(qsizetype index) const;
    bool showDateOrWeekdayOrOffsetAtIndex(qsizetype index) const;
    bool showDateOrWeekdayOrDateChangeAtIndex(qsizetype index) const;
    bool showDateOrWeekdayOrDateChangeOrOffsetAtIndex(qsizetype index) const;
    // `key`: "Visible", "VisibleInDock" or "VisibleInMenuBar". Does not save.
    void setIsVisible(bool visible, qsizetype index, const QString& key);

    // ---- Visibility counts and navigation ----
    qsizetype visibleClocks() const { return m_visibleClocks; }
    qsizetype visibleClocksInDock() const { return m_visibleClocksInDock; }
    qsizetype visibleClocksInMenuBar() const { return m_visibleClocksInMenuBar; }
    // The first / last palette-visible clock; numClocks-1 / 0 when none is visible, and -1
    // for both when the list is empty.
    qsizetype firstVisibleClock() const;
    qsizetype lastVisibleClock() const;
    // The next (previous) position after (before) `index`, wrapping round, whose clock has
    // the flag; -1 when no clock has it. At most one turn round the list.
    qsizetype nextVisibleClockForIndex(qsizetype index) const;
    qsizetype nextVisibleClockInDockForIndex(qsizetype index) const;
    qsizetype nextVisibleClockInMenuBarForIndex(qsizetype index) const;
    qsizetype previousVisibleClockForIndex(qsizetype index) const;
    // From `index` (clamped into the list) forward or back, the position at which `count`
    // palette-visible clocks have been seen; the last (first) visible clock when the list
    // ends first.
    qsizetype visibleClockFromIndex(qsizetype index, qsizetype count, bool reverseDirection) const;
    // Palette-visible clocks among positions 0..index; 0 when index < 0.
    qsizetype visibleClocksCountForIndex(qsizetype index) const;

    // ---- The displayed window of a palette too small for all its clocks ----
    // ("FirstDisplayedClock" and "LastDisplayedClock"; -1 in either: all are displayed.
    // Left alone while "RotateClocksInPalette" is set.)
    qsizetype displayedClocks() const;
    qsizetype firstDisplayedClockCount() const;
    qsizetype lastDisplayedClockCount() const;
    void updateDisplayedClocksOnClockAddedShowed(qsizetype index, qsizetype displayedClocks, bool added);
    void updateDisplayedClocksOnClockEdited(qsizetype index, qsizetype displayedClocks,
                                            qsizetype firstDisplayedCount);
    void updateDisplayedClocksOnClockHidden(qsizetype index, qsizetype displayedClocks);
    void updateDisplayedClocksOnClocksDeleted(qsizetype firstDisplayedCount, qsizetype displayedClocks);
    void updateDisplayedClocksOnClocksRearranged(qsizetype firstDisplayedCount, qsizetype displayedClocks);
    void updateDisplayedClocksOnResizePalette(qsizetype clocksShown);
    void updateDisplayedClocksOnShowAll();
    void updateDisplayedClocksOnHideOthers(qsizetype index);

    // Widths supplied by the menu-bar item: 0 label image added to a digital text, 1 no
    // label image, 2 an analog item without text, 3 added to an analog item's text.
    void setStatusItemGeometry(double width, int slot);
    double statusItemGeometry(int slot) const { return m_statusItemGeometry.at(slot); }

    // ---- Ordering ("SortClocksBy") ----
    // Sorts in place; element i of the result is the old position of the clock now at i.
    QList<qsizetype> sortClocks();
    bool clocksAreSorted() const;
    // Whether the first or second criterion of "SortClocksBy" has this SortIndex.
    bool clocksAreSortedBy(qint64 sortIndex) const;

    // ---- Texts (a clock's zone is given as its offset in seconds east of UTC) ----
    // The time; with "ShowDateChange" and a date-change mark, the mark, a space and the time.
    QString timeAtIndex(qsizetype index, Date date, int32_t* zone = nullptr) const;
    // The seconds since midnight of the date in the clock's zone (0..86399), with the
    // date-change mark (empty for none) and, when the clock shows it, the UTC offset.
    int secondsAtIndex(qsizetype index, Date date, int32_t* zone = nullptr, QString* dateChange = nullptr,
                       QString* utcOffset = nullptr) const;
    // The name the clock shows: with `preferTimeZone` its zone abbreviation when that is all
    // it shows; else its alternate text or its city, cut to `abbreviateToChars` characters
    // when that is 1 or more.
    QString nameAtIndex(qsizetype index, bool preferTimeZone, qsizetype abbreviateToChars) const;
    // The alternate text with the city or abbreviation, such as "Office (Paris)".
    QString fullNameAtIndex(qsizetype index) const;
    // The localized city or zone name alone.
    QString trueNameAtIndex(qsizetype index) const;
    // The name, the clock separator and the time.
    QString nameAndTimeAtIndex(qsizetype index, Date date, bool preferTimeZone, qsizetype abbreviateToChars,
                               int32_t* zone = nullptr) const;
    // The Dock caption in `zone`; `isCity` tells whether it is a name.
    QString dockStringAtIndex(qsizetype index, Date date, int32_t zone, bool* isCity) const;
    // The local-time line of the clocks menus, as the MenuOptionsRecord `options` asks.
    QString localClockForDate(Date date, const Dict& options) const;
    // The clock sheet's preview of a record that is not in the list.
    QString previewClock(const Dict& clock, Date date) const;
    // The caption under an analog face (the face shows the time).
    QString analogClockAtIndex(qsizetype index, Date date) const;
    // The digital text; condensed, on two lines.
    QString digitalClockAtIndex(qsizetype index, Date date, bool condense) const;
    QString digitalClockAtIndex(qsizetype index, Date date, int32_t* zone, bool condense) const;
    QString digitalClock(const Dict& clock, Date date, int32_t* zone, bool condense) const;
    // The digital text, not condensed, marked when a DST change of the clock's city is less
    // than a week away.
    enum class Transition : bool { Hidden, Shown };
    QString digitalClockAtIndex(qsizetype index, Date date, Transition showTransition) const;

    // ---- Measures that keep the palette and the menu bar from changing size as the
    // digits change ----
    // The widest and the tallest text of the palette-visible clocks at positions
    // first..last.
    QSizeF maximumSizeForDate(Date date, qsizetype firstClock, qsizetype lastClock,
                              const TextMeasurer& measurer) const;
    // The widest menu-bar item, rounded up: the name and the time when `nameFormat`, else
    // the digital text (or analog caption); names cut to `numChars`.
    double maximumWidthForDate(Date date, bool nameFormat, qsizetype numChars, bool showLabel,
                               const TextMeasurer& measurer) const;

    // ---- DST state and transitions ----
    // Refreshes every clock's "HasDST" and "Time Zone" for now; the earliest coming
    // transition of all clocks.
    std::optional<Date> dstChangeDate();
    // Arms the one DST-change timer for that absolute date (none: nothing).
    void scheduleDSTChangeTimerAt(std::optional<Date> date);
    void removeDSTChangeTimer();
    // The date the timer is armed for; none when it is not armed.
    std::optional<Date> dstChangeTimerDate() const;
    // One DSTTransitionRecord per city of the clocks ({"City", "Time Zone", "HasDST",
    // "Offset", "TransitionDate"}), by date, offset and name; none when no city has one.
    std::optional<Array> dstTransitionsForDate(std::optional<Date> date) const;
    // Gives clocks without a city the city nearest to this computer; whether any changed.
    bool _fixNaClocks();

    // This computer's location as the list holds it (read at creation, refreshed when the
    // date and time change).
    const MachineLocation& machineLocation() const { return m_here; }
    const QString& clockSeparator() const { return m_separator; }

private:
    struct Fields;
    struct DigitWidths;
    // The pieces of one clock's texts at a date; a piece the clock does not show is empty.
    struct Pieces {
        QString time, weekday, date, dateChange, offset, utcOffset, zone, name;
        bool showsName = false, showsZone = false;
        int32_t zoneOffset = 0;
    };
    // A tick asks for several texts of each clock at the same date, so the pieces are kept
    // per position until the date, the clocks or the notified formats change.
    struct CachedPieces {
        Date date;
        quint64 generation = 0, serviceGeneration = 0;
        bool hasTime = false;
        Pieces pieces;
    };
    VLDateTimePreferences& dateTime() const;
    // The clock's formatters, made for its fields now.
    ClockFormatters& formattersFor(ClockFormatters& kept, const Fields& f) const;
    QString _timeForClock(const Fields& clock, Date date, ClockFormatters& formatters) const;
    QString _nameForClock(const Dict& clock, bool preferTimeZone, qsizetype abbreviateToChars) const;
    // "+", "++", "-" or "--" when the date in `zone` is ahead or behind the local date; empty
    // when it is the same.
    QString _dateChangeStringForDate(Date date, int32_t zone, int32_t localTimeOffset) const;
    QString _offsetStringForLocalTimeOffset(int32_t offset, qint64 timeFormat) const;
    // `name`: the clock's name when it is kept already.
    Pieces piecesForClock(const Dict& clock, const Fields& f, Date date, bool withTime,
                          ClockFormatters& formatters, const QString* name = nullptr) const;
    const Pieces& piecesAtIndex(qsizetype index, Date date, bool withTime) const;
    QString digitalText(const Pieces& p, bool condense) const;
    DigitWidths digitWidths(const TextMeasurer& measurer) const;
    double digitSlack(const Dict& clock, Date date, const DigitWidths& widths) const;

    // After every change of the clocks: recounts, and forgets the kept texts.
    void clocksChanged();
    bool flagAt(qsizetype index, QLatin1String key) const;
    qsizetype nextWithFlag(qsizetype index, QLatin1String key, int step) const;
    bool rotatingInPalette() const;
    std::optional<std::pair<qsizetype, qsizetype>> displayedWindow() const;
    void storeDisplayedWindow(qsizetype first, qsizetype last);
    void storeFirstDisplayedClock(qsizetype first);

    void observeNotifications();
    void _dstChangeTimerAction();
    void _updateClocksWithFirstDisplayedClockCount(qsizetype firstDisplayedCount,
                                                   qsizetype displayedClocks,
                                                   bool updateCurrentClockPreview);
    // Sorts when the clocks are kept arranged and out of order (saving and moving the
    // window), else saves; then announces the change.
    void saveSortedAndPost(qsizetype firstDisplayedCount, qsizetype displayedClocks,
                           std::optional<bool> updateCurrentClockPreview, bool sortAllowed);
    void postClocksChanged(const Dict& userInfo);
    // Gives every clock without a city the city nearest to `here` (or, when `fallback`,
    // `here` itself when no city is near). Whether any changed.
    bool attachNaClocks(const MachineLocation& here, bool fallback);

    void onDateTimePreferencesChanged(const Notification& n);
    void onDateTimeChanged(const Notification& n);
    void onWake(const Notification& n);
    void onCitiesAdded(const Notification& n);
    void onCityEdited(const Notification& n);
    void onCitiesDeleted(const Notification& n);
    void onTimeZoneEdited(const Notification& n);
    void onTimeZonesDeleted(const Notification& n);
    void onTimeFormatEdited(const Notification& n);
    void onTimeFormatsDeleted(const Notification& n);
    void onDateFormatEdited(const Notification& n);
    void onDateFormatsDeleted(const Notification& n);
    void onLabelColorChanged(const Notification& n);
    void onLabelStyleChanged(const Notification& n);
    void renumberAfterDeletedLocations(const Notification& n, bool cityClocks);
    void renumberAfterDeletedFormats(const Notification& n, QLatin1String formatKey);
    void postIfAnyClock(const std::function<bool(const Dict&)>& affected, bool withPreviewKey);

    HRLPreferences& m_prefs;
    QList<Dict> m_clocks;
    qsizetype m_visibleClocks = 0;
    qsizetype m_visibleClocksInDock = 0;
    qsizetype m_visibleClocksInMenuBar = 0;
    std::unique_ptr<Timer> m_dstChangeTimer;
    std::array<double, 4> m_statusItemGeometry{};
    QString m_separator;
    LocationSource m_location;
    VLDateTimePreferences* m_dateTime;
    MachineLocation m_here;
    mutable std::vector<CachedPieces> m_piecesCache;
    // What a clock's texts are made with and what does not change from tick to tick, per
    // position as the pieces.
    struct KeptTexts {
        quint64 fieldsGeneration = 0;
        std::shared_ptr<const Fields> fields;
        ClockFormatters formatters;
        quint64 namesGeneration = 0;
        struct Name {
            bool preferTimeZone;
            qsizetype abbreviateToChars;
            QString text;
        };
        std::vector<Name> names;
        quint64 transitionGeneration = 0;
        Date transitionFrom; // the next transition after this date is `nextTransition`
        std::optional<Date> nextTransition;
    };
    KeptTexts& keptAt(qsizetype index) const;
    const Fields& keptFields(qsizetype index) const;
    const QString& keptName(qsizetype index, bool preferTimeZone, qsizetype abbreviateToChars) const;
    std::optional<Date> nextTransitionAt(qsizetype index, Date date) const;
    mutable std::vector<KeptTexts> m_kept;
    // The seconds' texts the clocks' formatters share, by service and clocks generation, time
    // format and seconds shown.
    using SecondTextsKey = std::tuple<quint64, quint64, qint64, bool>;
    mutable std::map<SecondTextsKey, std::weak_ptr<ClockFormatters::SecondTexts>> m_secondTexts;
    quint64 m_textsGeneration = 1;
};

// The clock list of the running program, made at opening.
extern ClocksList* gClocksList;

} // namespace hrl
