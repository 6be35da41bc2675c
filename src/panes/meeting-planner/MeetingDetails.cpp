/*
 * Turns a run of planner rows into the text of one meeting and packs it for copying or dragging.
 * meetingDetails reads the copy options from the record, turns row numbers into a start and an
 * optional end, and has meetingLocationItem format one item for UTC and one for each usable city.
 * The finished details then go to meetingMimeData, which picks plain text or RTF. Both forms are
 * built from the same items, so the wording is settled before the format is chosen. Nothing is
 * kept between calls.
 */
#include "panes/meeting-planner/MeetingDetails.h"

#include "panes/meeting-planner/MeetingPlannerGrid.h"

#include "model/ClockRecord.h"
#include "model/ClockZone.h"
#include "model/DateTimePreferences.h"
#include "model/DefaultsKeys.h"
#include "model/LocationRecords.h"
#include "model/SystemLocation.h"
#include "platform/bundles/Bundle.h"
#include "platform/text/RtfWriter.h"
#include "platform/text/TextFormat.h"

#include <QFont>
#include <QFontDatabase>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>

namespace hrl {

namespace {

QString L(const char* key) { return Bundle::mainBundle().localizedString(QString::fromLatin1(key)); }

// The names are looked up in the locations bundle, with the field's name as the table. A city
// without a country returns its bare name, because the CityCountry pattern needs two values.
QString cityTitle(const Dict& city) {
    const QString name = HRLLocationsNamesBundle().localizedString(city.value(field::City).string(), field::City);
    const QString country = city.value(field::Country).string();
    if (country.isEmpty())
        return name;
    return formatText(L("CityCountry"), {name, HRLLocationsNamesBundle().localizedString(country, field::Country)});
}

// The transition text: the time of the change (with the abbreviation that ends there, or
// the offset without one) and its date.
QString transitionText(bool wasDST, int32_t offset, const QString& abbreviation, Date transition, qint64 style,
                       VLDateTimePreferences& s) {
    // The offset is the one in force before the change, so the change is told by the clock that
    // ends there. With an offset of -18000 seconds, a change at 07:00 UTC reads as two o'clock,
    // not three.
    const icu::SimpleTimeZone zone = HRLFixedOffsetZone(offset);
    const QString date = s.stringForDateDateFormat(transition, zone, 0, style);
    QString time = s.stringForDateTimeFormat(transition, zone, 0, false);
    time += u' ' + (abbreviation.isEmpty() ? s.offsetForDate(transition, zone, QStringLiteral("Z")) : abbreviation);
    // The state before the change picks the sentence: a place that was on daylight saving time
    // leaves it. Date style 4 uses the key ending in 2, the other styles the key ending in 1, so
    // four strings must exist.
    QString key = wasDST ? QStringLiteral("DaylightSavingTimeEnds") : QStringLiteral("DaylightSavingTimeStarts");
    key += style == 4 ? u'2' : u'1';
    return formatText(Bundle::mainBundle().localizedString(key), {time, date});
}

} // namespace

MeetingCopyOptions MeetingCopyOptions::fromRecord(const Dict& r) {
    MeetingCopyOptions o;
    o.richText = r.value(key::CopyTextFormat).integerValue() == 0;
    o.tabbed = r.value(key::CopyLayout).integerValue() == 1;
    const qint64 style = r.value(key::CopyDateFormat).integerValue();
    // A stored style outside 1 to 4, such as 0 or 7, falls back to 4, so the formatting code below
    // gets a style it can use.
    o.dateStyle = style >= 1 && style <= 4 ? style : 4;
    o.utc = r.value(field::CopyUTC).boolValue();
    o.timeZone = r.value(key::CopyTimeZone).boolValue();
    o.dst = r.value(key::CopyDaylightSavingTime).boolValue();
    return o;
}

MeetingLocationItem meetingLocationItem(const Dict* city, Date start, std::optional<Date> end,
                                        const MeetingCopyOptions& o, VLDateTimePreferences& s) {
    MeetingLocationItem item;
    const qint64 style = o.dateStyle;
    if (!city) {
        const icu::SimpleTimeZone utc = HRLFixedOffsetZone(0);
        item.title = HRLLocalizedAbbreviation(QStringLiteral("UTC"));
        const QString startText = s.stringForDateDateFormat(start, utc, 0, style) + u' ' +
                                  s.stringForDateTimeFormat(start, utc, 0, false);
        // Three shapes: a start alone, a range within one UTC day with the date given once, and a
        // range over midnight with the date repeated. 22:00 to 01:00 takes the last one.
        if (!end)
            item.dateTime = startText;
        else if (start.civilUTC().day == end->civilUTC().day)
            item.dateTime = startText + QStringLiteral(" - ") + s.stringForDateTimeFormat(*end, utc, 0, false);
        else
            item.dateTime = startText + QStringLiteral(" - ") + s.stringForDateDateFormat(*end, utc, 0, style) + u' ' +
                            s.stringForDateTimeFormat(*end, utc, 0, false);
        // UTC leaves without zone or daylight saving text, whatever the options ask for.
        return item;
    }

    item.title = cityTitle(*city);
    const CityZoneAt z1 = cityZoneAt(*city, start);
    const QString abbr1 = z1.isDST ? city->value(field::DTZ).string() : city->value(field::STZ).string();
    const icu::SimpleTimeZone zone1 = HRLFixedOffsetZone(z1.offset);
    const Value info = city->value(field::DSTInfo);
    // Tells a place that is merely outside its daylight saving period from one that has none.
    // Without a data value in the record the place counts as not observing it.
    const bool observes = info.isData() && dstInfo(info.data()).observes;
    std::optional<QString> dstText;
    if (o.dst) {
        if (z1.isDST)
            dstText = HRLBoolValue(city->value(field::DSTAllYearRound)) ? L("DSTAllYearRound2") : L("DSTInEffect2");
        else
            dstText = observes ? L("DSTNotInEffect2") : L("DSTNotUsed2");
    }

    const QString startDate = s.stringForDateDateFormat(start, zone1, 0, style);
    // The end state starts as a copy of the start state. A meeting without an end therefore shows
    // no offset change in the time zone text further down.
    CityZoneAt z2 = z1;
    QString abbr2 = abbr1;
    if (!end) {
        item.dateTime = startDate + u' ' + s.stringForDateTimeFormat(start, zone1, 0, false);
    } else {
        z2 = cityZoneAt(*city, *end);
        QString startTime, endTime;
        const icu::SimpleTimeZone zone2 = HRLFixedOffsetZone(z2.offset);
        // While the daylight saving state is the same at both ends, plain times are clear enough.
        // When it differs, both times carry their abbreviation, because a clock set back shows the
        // same local time twice, and the sentence about the change replaces the state text.
        if (z2.isDST == z1.isDST) {
            startTime = s.stringForDateTimeFormat(start, zone1, 0, false);
            endTime = s.stringForDateTimeFormat(*end, zone2, 0, false);
        } else {
            abbr2 = z2.isDST ? city->value(field::DTZ).string() : city->value(field::STZ).string();
            if (o.dst)
                dstText = transitionText(z1.isDST, z1.offset, abbr1, std::max(z1.begin, z1.end), style, s);
            startTime = s.stringForDateTimeFormat(start, zone1, 0, false, abbr1);
            endTime = s.stringForDateTimeFormat(*end, zone2, 0, false, abbr2);
        }
        // Adding the offset and reading the result as UTC gives the local civil day. With an
        // offset of 3600, 22:30 to 23:30 UTC becomes 23:30 to 00:30, so the end needs its own date
        // although the UTC day is the same.
        const bool sameDay = start.addingSeconds(z1.offset).civilUTC().day ==
                             end->addingSeconds(z2.offset).civilUTC().day;
        item.dateTime = startDate + u' ' + startTime + QStringLiteral(" - ");
        if (!sameDay)
            item.dateTime += s.stringForDateDateFormat(*end, zone2, 0, style) + u' ';
        item.dateTime += endTime;
    }

    if (o.timeZone) {
        const auto zoneText = [&](Date at, int32_t offset, const QString& abbreviation) {
            const QString utcOffset = s.offsetForDate(at, HRLFixedOffsetZone(offset), QStringLiteral("'UTC'Z"));
            return abbreviation.isEmpty() ? utcOffset : formatText(QStringLiteral("%@ (%@)"), {utcOffset, abbreviation});
        };
        QString text = zoneText(start, z1.offset, abbr1);
        // The second offset is added only when it differs from the first, so a meeting without a
        // change shows one offset rather than a range of two equal ones.
        if (end && z2.offset != z1.offset)
            text = formatText(QStringLiteral("%@ - %@"), {text, zoneText(*end, z2.offset, abbr2)});
        item.timeZone = text;
    }
    item.dstInfo = dstText;
    return item;
}

MeetingDetails meetingDetails(const Dict& record, const Array& cities, Date base, double interval, int firstRow,
                              int lastRow, VLDateTimePreferences& s) {
    MeetingDetails details;
    const MeetingCopyOptions o = MeetingCopyOptions::fromRecord(record);
    const Date start = base.addingSeconds(firstRow * interval);
    std::optional<Date> end;
    // The end is the end of the last slot, hence the added 1. With slots of 3600 seconds, rows 2
    // through 4 run from base + 7200 to base + 18000, three hours. A single row has no end, and so
    // gets neither a range nor a duration.
    if (lastRow > firstRow)
        end = base.addingSeconds((lastRow + 1) * interval);
    if (o.utc)
        details.locations << meetingLocationItem(nullptr, start, end, o, s);
    // Items follow the order of the stored positions. An entry that is not a number, lies out of
    // range or names something other than a dictionary is skipped, and the rest still appear.
    for (const Value& index : record.value(field::CityIndexes).array()) {
        const qint64 i = index.integerValue();
        if (index.isNumber() && i >= 0 && i < cities.size() && cities[i].isDict())
            details.locations << meetingLocationItem(&cities[i].dict(), start, end, o, s);
    }
    if (end)
        details.duration = formatText(L("Duration"), {meetingDurationString(end->secondsSince(start))});
    return details;
}

// Whole hours are taken off first and the rest is cut to whole minutes. 5400 gives one hour and 30
// minutes, 7200 gives hours alone, and 59 gives no part at all. One and more than one use separate
// strings.
QString meetingDurationString(double x) {
    const qint64 h = qint64(std::trunc(x / 3600));
    const qint64 m = qint64(std::trunc((x - 3600.0 * h) / 60));
    QStringList parts;
    if (h > 1)
        parts << formatText(L("MoreHours"), {h});
    else if (h == 1)
        parts << L("OneHour");
    if (m > 1)
        parts << formatText(L("MoreMinutes"), {m});
    else if (m == 1)
        parts << L("OneMinute");
    return parts.join(u' ');
}

namespace {

// The fields of one place in order.
QStringList fieldsOf(const MeetingLocationItem& item) {
    // Title and date are present in each item, the other two only when set. The UTC item thus has
    // two fields even where the cities have four.
    QStringList f{item.title, item.dateTime};
    if (item.timeZone)
        f << *item.timeZone;
    if (item.dstInfo)
        f << *item.dstInfo;
    return f;
}

} // namespace

QString meetingPlainText(const MeetingDetails& d, bool tabbed) {
    QString out;
    if (tabbed) {
        for (const MeetingLocationItem& item : d.locations)
            out += fieldsOf(item).join(u'\t') + u'\n';
        if (d.duration)
            out += *d.duration + u'\n';
        return out;
    }
    // Puts the empty line before a place rather than after it, so the text neither starts nor ends
    // with one. The duration below follows the same rule and stands alone when there are no
    // places.
    bool first = true;
    for (const MeetingLocationItem& item : d.locations) {
        if (!first)
            out += u'\n';
        first = false;
        for (const QString& f : fieldsOf(item))
            out += f + u'\n';
    }
    if (d.duration) {
        if (!first)
            out += u'\n';
        out += *d.duration + u'\n';
    }
    return out;
}

void meetingRichText(QTextDocument& document, const MeetingDetails& d, bool tabbed) {
    document.clear();
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(12);
    QTextCharFormat plain;
    plain.setFont(font);
    plain.setForeground(QColor(Qt::black));
    QTextCharFormat bold = plain;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat gray = plain;
    gray.setForeground(QColor(Qt::gray));
    QTextCursor cursor(&document);
    // A line break is a new block of the document.
    const auto put = [&](const QString& text, const QTextCharFormat& format) {
        // Splitting "a" plus a line break yields "a" and an empty piece. The empty piece opens a
        // new block, so the next call continues on a fresh line.
        const QStringList lines = text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                cursor.insertBlock(QTextBlockFormat(), format);
            cursor.insertText(lines[i], format);
        }
    };
    if (tabbed) {
        // The tabbed layout reuses the plain text as it is, so titles are not bold and secondary
        // fields are not grey here.
        put(meetingPlainText(d, true), plain);
    } else {
        bool first = true;
        for (const MeetingLocationItem& item : d.locations) {
            if (!first)
                put(QStringLiteral("\n"), plain);
            first = false;
            put(item.title + u'\n', bold);
            put(item.dateTime + u'\n', plain);
            if (item.timeZone)
                put(*item.timeZone + u'\n', gray);
            if (item.dstInfo)
                put(*item.dstInfo + u'\n', gray);
        }
        if (d.duration) {
            if (!first)
                put(QStringLiteral("\n"), plain);
            put(*d.duration + u'\n', gray);
        }
    }
}

// Returns a new object that the caller must take over, for example by handing it to the clipboard
// or to a drag.
QMimeData* meetingMimeData(const MeetingDetails& details, const MeetingCopyOptions& options) {
    auto* data = new QMimeData;
    if (!options.richText) {
        data->setText(meetingPlainText(details, options.tabbed));
        return data;
    }
    QTextDocument document;
    meetingRichText(document, details, options.tabbed);
    data->setData(QStringLiteral("text/rtf"), rtfFromDocument(document));
    data->setText(document.toPlainText());
    return data;
}

} // namespace hrl
