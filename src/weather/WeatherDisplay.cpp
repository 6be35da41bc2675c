// The texts of the weather window: report headers, dates, counts and the sentence of each
// record string in the user's units.
#include "weather/WeatherController.h"

#include "model/DateTimePreferences.h"
#include "model/DefaultsKeys.h"
#include "model/LocationsBundle.h"
#include "platform/bundles/Bundle.h"
#include "platform/text/RtfWriter.h"
#include "platform/text/TextFormat.h"
#include "weather/WeatherKeys.h"

#include <unicode/simpletz.h>

namespace hrl {

namespace {

// The lookup table is fixed here, so the texts passed to loc double as keys of the weather table.
// Pieces of a stored record go through it too, which keeps the records themselves independent of
// the user's language.
QString loc(const QString& key) {
    return Bundle::mainBundle().localizedString(key, kWeatherTable);
}
QString loc(const char* key) {
    return loc(QString::fromUtf8(key));
}

// City and country names come from the locations bundle when one is loaded; otherwise the main
// bundle answers, so callers need no null test.
const Bundle& locationsBundle() {
    return gLocationsBundle ? *gLocationsBundle : Bundle::mainBundle();
}

// Field n of a split record, empty past its end.
QString fieldAt(const QStringList& f, qsizetype n) {
    // Lets a caller ask for a field before the length of the record has been checked.
    return n >= 0 && n < f.size() ? f[n] : QString();
}

// The fixed zone of a stored date's last five characters ("+0530"); nothing when they are
// not a sign and four digits.
std::unique_ptr<icu::TimeZone> zoneOfStoredDate(const QString& stored) {
    if (stored.size() < 5)
        return nullptr;
    const QStringView tail = QStringView(stored).right(5);
    for (qsizetype i = 1; i < 5; ++i)
        if (tail[i] < u'0' || tail[i] > u'9')
            return nullptr;
    // For "+0530" the hours are 5 and the minutes 30, which gives 5 * 3600 + 30 * 60 = 19800
    // seconds east of UTC.
    const int hours = (tail[1].unicode() - u'0') * 10 + (tail[2].unicode() - u'0');
    const int minutes = (tail[3].unicode() - u'0') * 10 + (tail[4].unicode() - u'0');
    const int seconds = (tail[0] == u'+' ? 1 : -1) * (hours * 3600 + minutes * 60);
    // ICU takes the raw offset in milliseconds, so 19800 seconds become 19800000. The zone has no
    // daylight saving rule: the stored offset already includes it.
    return std::make_unique<icu::SimpleTimeZone>(seconds * 1000, icu::UnicodeString(u"Report"));
}

} // namespace

// Fills the single %@ of the format with the stored date in the user's style. A text that does not
// parse as a date is put in as it stands, so the reader still sees what the record holds.
QString WeatherController::_reportDateStringForDate(const QString& stored,
                                                    const QString& format) const {
    const auto date = parseStoredDate(stored);
    if (!date)
        return formatText(format, {stored});
    // Style 1 alone passes the zone written in the stored date; the other styles pass null. The
    // pointer must outlive the formatting call below, hence the local owner.
    std::unique_ptr<icu::TimeZone> zone =
        m_dateAndTimeStyle == 1 ? zoneOfStoredDate(stored) : nullptr;
    return formatText(
        format, {m_service.stringForDateDateAndTimeStyle(*date, zone.get(), m_dateAndTimeStyle)});
}

QString WeatherController::_cityCountryDateStringForReport(const Dict& report) const {
    const QString city = locationsBundle().localizedString(report.value(field::City).string(),
                                                           QStringLiteral("City"));
    const QString country = report.value(field::Country).string();
    // Without a country the city stands alone, so no separator from the "CityCountry" format is
    // left dangling.
    QString text =
        country.isEmpty()
            ? city
            : formatText(
                  Bundle::mainBundle().localizedString(QStringLiteral("CityCountry")),
                  {city, locationsBundle().localizedString(country, QStringLiteral("Country"))});
    // A failed report gets no date in its header. One refused for its age carries the date in its
    // own "c" sentence, and the other failures have no report date to show.
    if (!report.contains(field::Error))
        text += _reportDateStringForDate(report.value(field::ReportDate).string(),
                                         loc(" - date and time of report: %@"));
    return text;
}

// One report has a text of its own; any other count, 0 included, goes through the "Reports"
// format. The count comes from m_reportsNum, which leaves out failed reports, so it can be smaller
// than the number of rows.
QString WeatherController::_reportsNumberString() const {
    if (m_reportsNum == 1)
        return loc("Report");
    return formatText(loc("Reports"), {qint64(m_reportsNum)});
}

// Turns one record into a sentence. The first letter picks the kind, the parts between bars are
// its fields, and the number of fields must match what WeatherReportParser writes. A record that
// fits no known form leaves the switch and is returned unchanged. The error flag is optional and
// is raised for the kinds "a", "o" and "c".
QString WeatherController::_displayStringForString(const QString& record, bool* error) const {
    if (error)
        *error = false;
    if (record.isEmpty())
        return record;
    const QStringList f = record.split(u'|');
    const QChar kind = record[0];
    const auto isOneOf = [](const QString& s, std::initializer_list<const char*> allowed) {
        for (const char* a : allowed)
            if (s == QLatin1String(a))
                return true;
        return false;
    };
    // The unit of a wind speed: the record's own knot word, else the chosen unit's name.
    const auto speedUnit = [&](qsizetype wordField) {
        // Unit 0 is knots, whose singular or plural word was chosen when the record was built; 1
        // to 3 index this table after subtracting one. The order must match the speeds in the
        // record: knots, mph, km/h, m/s.
        static const char* units[] = {"mph", "km/h", "m/s"};
        return m_windSpeedUnit == 0 ? loc(fieldAt(f, wordField)) : loc(units[m_windSpeedUnit - 1]);
    };
    const QString one = fieldAt(f, 1);
    switch (kind.unicode()) {
    case u's':
        // The rest of the record is used whole rather than field 1, so a station name that
        // contains a bar is not cut.
        if (record.size() < 2 || record[1] != u'|')
            break;
        return formatText(loc("weather station: %@"),
                          {record.mid(2) == QLatin1String("name not available")
                               ? loc("name not available")
                               : record.mid(2)});
    case u'a':
        if (f.size() != 1)
            break;
        if (error)
            *error = true;
        return loc("weather station indicator not available");
    case u'o':
        if (f.size() != 1)
            break;
        if (error)
            *error = true;
        return loc("weather report not available");
    case u'c':
        // Form "c|date", where the date is the stored text that _reportDateStringForDate parses
        // again for the user's style.
        if (f.size() != 2)
            break;
        if (error)
            *error = true;
        return _reportDateStringForDate(
            one, loc("recent weather report not available - date and time of last report: %@"));
    case u'w':
        if (f.size() == 2 && one == QLatin1String("calm"))
            return formatText(loc("wind: %@"), {loc(one)});
        // The speeds are in fields 2 to 5 and the knot word in field 6. From "w|variable at
        // %@|5|6|9|3|knots" unit 2 takes field 4 and gives "9 km/h".
        if (f.size() == 7 && one == QLatin1String("variable at %@"))
            return formatText(
                loc("wind: %@"),
                {formatText(loc(one), {fieldAt(f, m_windSpeedUnit + 2) + u' ' + speedUnit(6)})});
        // Sixteen fields: direction in 2 and 3, speeds in 4 to 7, knot word in 8, gust format in
        // 9, gust speeds in 10 to 13, gust knot word in 14, direction mark in 15. Fields 1, 9 and
        // 15 are compared with fixed texts first because they serve as lookup keys, and two of
        // them as formats.
        if (f.size() == 16 && one == QLatin1String("from the %@ at %@") &&
            isOneOf(f[9], {"", " gusting to %@"}) &&
            isOneOf(f[15], {"", " (direction variable)"})) {
            const QString direction = formatText(loc("WindDirection"), {loc(f[2]), f[3]});
            QString text =
                formatText(loc(one), {direction, f[m_windSpeedUnit + 4] + u' ' + speedUnit(8)});
            if (!f[9].isEmpty())
                text += formatText(loc(f[9]), {f[m_windSpeedUnit + 10] + u' ' + speedUnit(14)});
            if (!f[15].isEmpty())
                text += loc(f[15]);
            return formatText(loc("wind: %@"), {text});
        }
        break;
    case u'v':
        // Miles and their word are in fields 2 and 3, the metric pair in 4 and 5. "v|greater than
        // %@|7|miles|10|km" with unit 1 reads fields 4 and 5 and gives "greater than 10 km".
        if (f.size() == 6 && isOneOf(one, {"%@", "less than %@", "greater than %@"}))
            return formatText(loc("visibility: %@"),
                              {formatText(loc(one), {f[2 * m_visibilityUnit + 2] + u' ' +
                                                     loc(f[2 * m_visibilityUnit + 3])})});
        break;
    case u'y':
        if (f.size() == 2)
            return formatText(loc("sky conditions: %@"), {loc(one)});
        break;
    case u'r': {
        if (f.size() < 2)
            break;
        QString text;
        // Separators are fields of their own, so "r|light rain|, |mist" is translated piece by
        // piece and joined without further punctuation.
        for (qsizetype i = 1; i < f.size(); ++i)
            text += loc(f[i]);
        return formatText(loc("weather: %@"), {text});
    }
    case u't':
    case u'i':
    case u'l':
    case u'd': {
        // Fahrenheit comes first in these records and Celsius second: "t|77|25" gives 77 for unit
        // 0 and 25 for unit 1.
        if (f.size() != 3)
            break;
        const char* format = kind == u't'   ? "temperature: %@%@"
                             : kind == u'i' ? "heat index: %@%@"
                             : kind == u'l' ? "windchill: %@%@"
                                            : "dew point: %@%@";
        return formatText(loc(format), {f[m_temperatureUnit + 1],
                                        loc(m_temperatureUnit ? "Celsius" : "Fahrenheit")});
    }
    case u'h':
        if (f.size() == 2)
            return formatText(loc("relative humidity: %@"), {one});
        break;
    case u'p':
        // Inches of mercury are in field 1 and hectopascals in field 2, matching units 0 and 1.
        if (f.size() == 3)
            return formatText(loc("pressure: %@ %@"),
                              {f[m_pressureUnit + 1], loc(m_pressureUnit ? "hPa" : "inHg")});
        break;
    default:
        break;
    }
    return record;
}

// Writes one report as styled runs: header, body, then a blank line. With error set the body is
// the sentence of the Error field, even if the record also holds report lines, as one refused for
// its age does.
void WeatherController::_addReport(const Dict& report, StyledText& text, bool error) const {
    const StyledRun::Kind headerKind = error ? StyledRun::Error : StyledRun::Header;
    text.append({_cityCountryDateStringForReport(report), headerKind});
    text.append({QStringLiteral("\n"), headerKind});
    if (error) {
        text.append({_displayStringForString(report.value(field::Error).string()) + u'\n',
                     StyledRun::Error});
    } else {
        for (const Value& line : report.value(field::Report).array()) {
            bool lineError = false;
            const QString shown = _displayStringForString(line.string(), &lineError);
            // The style follows the single line, so an error record among good ones stands out;
            // its line break keeps the report style.
            text.append({shown, lineError ? StyledRun::Error : StyledRun::Report});
            text.append({QStringLiteral("\n"), StyledRun::Report});
        }
    }
    text.append({QStringLiteral("\n"), StyledRun::Report});
}

StyledText WeatherController::_attributedTextForReports(const QList<Dict>& reports) const {
    StyledText text;
    for (const Dict& r : reports)
        _addReport(r, text, r.contains(field::Error));
    return text;
}

// Plain text with the same layout as _addReport. A change to the order of lines or to the line
// breaks there has to be made here as well, or the two forms of the same reports will differ.
QString WeatherController::_stringForReports(const QList<Dict>& reports) const {
    QString text;
    for (const Dict& r : reports) {
        text += _cityCountryDateStringForReport(r) + u'\n';
        if (r.contains(field::Error)) {
            text += _displayStringForString(r.value(field::Error).string()) + u'\n';
        } else {
            for (const Value& line : r.value(field::Report).array())
                text += _displayStringForString(line.string()) + u'\n';
        }
        text += u'\n';
    }
    return text;
}

// The RTF is made from the styled text, so it needs no layout rules of its own.
QByteArray WeatherController::_RTFdataForReports(const QList<Dict>& reports) const {
    return rtfForStyledText(_attributedTextForReports(reports));
}

} // namespace hrl
