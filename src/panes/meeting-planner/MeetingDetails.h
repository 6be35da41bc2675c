#pragma once

#include "platform/plist/Date.h"
#include "platform/plist/Value.h"

#include <QList>
#include <QString>
#include <optional>

class QMimeData;
class QTextDocument;

namespace hrl {

class VLDateTimePreferences;

// What a meeting (a run of grid rows) looks like in each place: a title, the local date and
// time range, and for cities optionally the UTC offset with abbreviation and the DST state
// or the DST change during the meeting. A meeting of two or more rows ends with its
// duration line.
struct MeetingLocationItem {
    QString title;
    QString dateTime;
    std::optional<QString> timeZone;
    std::optional<QString> dstInfo;
    bool operator==(const MeetingLocationItem&) const = default;
};

struct MeetingDetails {
    QList<MeetingLocationItem> locations;
    std::optional<QString> duration; // the duration line
};

// The copy options of the planner's record.
struct MeetingCopyOptions {
    bool richText = true;  // "CopyTextFormat" 0
    bool tabbed = false;   // "CopyLayout" 1
    qint64 dateStyle = 4;  // "CopyDateFormat"
    bool utc = false;      // "CopyUTC"
    bool timeZone = true;  // "CopyTimeZone"
    bool dst = true;       // "CopyDaylightSavingTime"
    static MeetingCopyOptions fromRecord(const Dict& record);
};

// The details of the meeting from slot `firstRow` through `lastRow` of a grid that starts at
// `base` with slots of `interval` seconds, for the cities at "CityIndexes" of `record`
// (positions outside `cities` are left out).
MeetingDetails meetingDetails(const Dict& record, const Array& cities, Date base, double interval, int firstRow,
                              int lastRow, VLDateTimePreferences& service);

// One place's item: a city record, or none for UTC; `end` none for a one-slot meeting.
MeetingLocationItem meetingLocationItem(const Dict* city, Date start, std::optional<Date> end,
                                        const MeetingCopyOptions& options, VLDateTimePreferences& service);

// "1 hour 30 minutes"; the empty string under a minute.
QString meetingDurationString(double seconds);

// The text of the details, one field per line (an empty line between places) or one line of
// tab-separated fields per place.
QString meetingPlainText(const MeetingDetails& details, bool tabbed);
// The same as styled text: bold titles, grey secondary lines, 12-point system font.
void meetingRichText(QTextDocument& document, const MeetingDetails& details, bool tabbed);
// What Copy, a drag or a double-click hands out: plain text only, or RTF with its
// characters as plain text.
QMimeData* meetingMimeData(const MeetingDetails& details, const MeetingCopyOptions& options);

} // namespace hrl
