#pragma once

#include "platform/plist/Date.h"
#include "platform/plist/Value.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace hrl {

class VLDateTimePreferences;

// Keys of the meeting planner's record (element 0 of "MeetingPlanners") and of its cells
// that no other part of the program uses.
namespace planner {
inline constexpr QLatin1String Date{"Date"};
inline constexpr QLatin1String UTCColumn{"utc"};
} // namespace planner

// Colour codes of a slot's local hour.
enum MeetingPlannerColor : int { DayColor = 0, MorningEveningColor = 1, NightColor = 2 };

// One cell of the grid. UTC cells leave `weekend` and `hasDST` false.
struct MeetingPlannerCellRecord {
    QString time;
    int color = DayColor;
    bool weekend = false;
    bool hasDST = false;
    bool operator==(const MeetingPlannerCellRecord&) const = default;
};

// The four hours at which morning, day, evening and night begin.
struct MeetingPlannerStartHours {
    int morning = 7, day = 8, evening = 18, night = 22;
    static MeetingPlannerStartHours fromRecord(const Dict& record);
};

// The colour code of an hour 0-23: an hour equal to a start hour belongs to the period
// that starts there.
int colorCodeForHour(int hour, const MeetingPlannerStartHours& hours);

// The mark of a cell whose local date differs from the first city's at the same instant:
// `secondsOfDay` is the cell's local time of day, `offsetDifference` its zone's offset minus
// the first city's. "+"/"++" one/two days after, "-"/"--" before; empty for the same day.
QString dateChangeString(int secondsOfDay, qint64 offsetDifference);

// Which slots of a grid have begun at `now` (their start strictly before it, or at it with
// `startingNowHasBegun`, as when a timer fires at a slot's start), and the start of the
// first one that has not (the moment to look again); none when all have begun.
struct BegunSlots {
    QList<bool> isPastDate;
    std::optional<Date> nextTimerDate;
};
BegunSlots begunSlots(Date base, int slotCount, double interval, Date now, bool startingNowHasBegun = false);

// The whole grid of a planned day: the start of slot 0 (the first city's local midnight),
// per column identifier ("utc", or a city's position as a decimal string) one cell per slot,
// and the begun slots. No base and no columns while the record has no "Date" or no city.
struct MeetingPlannerInfo {
    std::optional<Date> baseDate;
    QHash<QString, QList<MeetingPlannerCellRecord>> columns;
    BegunSlots slots;
    double interval = 3600;
    int slotCount() const { return int(slots.isPastDate.size()); }
};

// Computes the grid from the planner's record, the "Cities" table and the moment `now`,
// formatting with `service`. City positions outside the table give no column.
MeetingPlannerInfo calculateMeetingPlannerInfo(const Dict& record, const Array& cities, Date now,
                                               VLDateTimePreferences& service);

// The first city's local midnight of the day whose UTC calendar day holds `plannedDay`.
Date meetingPlannerBaseDate(Date plannedDay, const Dict& firstCity);

// A city's zone at an instant: whether DST is in effect and the offset east of UTC then.
struct CityZoneAt {
    bool isDST = false;
    int32_t offset = 0;
    Date begin, end; // the transitions around the instant
};
CityZoneAt cityZoneAt(const Dict& city, Date date);
int32_t cityGMTDelta(const Dict& city);
int32_t cityDSTOffset(const Dict& city);

// The three colours (day, morning or evening, night) of the grid's palettes.
using MeetingPlannerPalette = std::array<QColor, 3>;
MeetingPlannerPalette meetingPlannerColors(qint64 appearance, bool otherShadesOfBlue);
MeetingPlannerPalette meetingPlannerWeekendColors(const MeetingPlannerPalette& colors);
MeetingPlannerPalette meetingPlannerUTCColors();

} // namespace hrl
