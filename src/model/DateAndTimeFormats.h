#pragma once

#include "platform/plist/Value.h"

#include <QString>
#include <QStringList>

namespace hrl {

class HRLPreferences;

// DateFormatRecord: a dictionary with "Name", "Index", "FormatPattern" and "CalendarFormat"
// (strings), "Separator", "Order" (0 MDY, 1 DMY, 2 YMD, 3 MYD, 4 DYM, 5 YDM) and the switches
// "LeadingZeroForDay", "LeadingZeroForMonth", "LeadingZerosForDayOfYear", "ShowDayOfYear",
// "ShowYear", "ShowCentury".
//
// TimeFormatRecord: "Name", "Index", "FormatPattern" and "CalendarFormat" (each two
// patterns: hours and minutes, then with seconds), "Separator", "Cycle" (1 = 12-hour),
// "NoonAndMidnight" (12-hour: hours 1..12 when non-zero, else 0..11), "Midnight" (24-hour:
// hours 1..24 when non-zero, else 0..23), "UseLeadingZero" and "NSAMPMDesignation" (the two
// texts of the AM/PM field, which ends every pattern).

// One of the user's lists of named formats, in preference order, with a view sorted by
// localized name. A clock names a format by its preference position plus one.
class DateAndTimeFormats {
public:
    enum class Kind { Date, Time };

    static DateAndTimeFormats initWithDateFormats(const Array& formats, HRLPreferences& prefs);
    // Time formats written by older versions are brought up to date first (and saved when
    // any changed).
    static DateAndTimeFormats initWithTimeFormats(const Array& formats, HRLPreferences& prefs);

    Kind kind() const { return m_kind; }
    qsizetype numFormats() const { return m_formats.size(); }
    // An empty record for a position outside the list.
    Dict formatAtPrefsIndex(qsizetype index) const;
    Dict formatAtSortedFormatsIndex(qsizetype index) const;
    QString nameAtPrefsIndex(qsizetype index) const;
    QString localizedNameAtPrefsIndex(qsizetype index) const;
    QString localizedNameAtSortedFormatsIndex(qsizetype index) const;
    // -1 for a position outside the list.
    qsizetype prefsIndexForSortedFormatsIndex(qsizetype sortedIndex) const;
    qsizetype sortedFormatsIndexForPrefsIndex(qsizetype index) const;
    // The lowest "Index" no format uses.
    qint64 newIndex() const;

    // These change the list only; saveFormatsForKey stores it. Positions outside the list
    // are ignored.
    void addFormat(const Dict& format);
    void replaceFormatAtIndex(qsizetype index, const Dict& format);
    void removeFormatAtIndex(qsizetype index);
    void saveFormatsForKey(const QString& key) const;

    const Array& formats() const { return m_formats; }

private:
    DateAndTimeFormats(Kind kind, const Array& formats, HRLPreferences& prefs);
    void sortFormats();
    // Rewrites the hour code of old 12-hour formats with hours 0..11; true when any changed.
    bool migrateTimeFormats();

    Kind m_kind;
    HRLPreferences* m_prefs;
    Array m_formats;
    Array m_sortedFormats;
};

// The time and date format lists of the running program, made at opening.
extern DateAndTimeFormats* gTimeFormats;
extern DateAndTimeFormats* gDateFormats;

// A format's "Name" shown to the user: its text in the main bundle's table "Region", else
// the name itself.
QString HRLLocalizedFormatName(const Dict& format);
// By localized name (Finder order), then by "Index": -1, 0 or +1.
int HRLCompareFormatsByName(const Dict& a, const Dict& b);

// The pattern a date format's settings describe: a Unicode date pattern, or the same in
// percent codes. An "Order" outside 0..5 gives an empty pattern.
QString HRLDateFormatPattern(const Dict& settings, bool unicode);
// A separator as pattern text. In a Unicode pattern every ASCII letter is a field letter and
// an apostrophe opens a quote, so a separator holding either is quoted as a whole (a lone
// apostrophe is written doubled); a percent sign is doubled in percent codes.
QString patternSeparator(const QString& separator, bool unicode);
// The two patterns of a time format's settings: [hours and minutes, with seconds].
QStringList HRLTimeFormatPatterns(const Dict& settings, bool unicode);

} // namespace hrl
