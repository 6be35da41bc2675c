/*
 * Turns the text of one decoded weather answer into short records: a letter for the kind, then
 * fields parted by bars, with measured values already worked out in the units on offer and words
 * left as lookup keys. setString files the lines in one dictionary, and the other queries read
 * from it, so it has to run first for every new answer. A missing line, or one that cannot be
 * read, gives no record. The number and order of fields are an agreement with
 * WeatherController::_displayStringForString, which checks them before it builds a sentence.
 */
#include "weather/WeatherReportParser.h"

#include "platform/text/IcuText.h"

#include <cmath>
#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace hrl {

namespace {

constexpr auto CI = Qt::CaseInsensitive;

// The first two lines have no label, so they are filed under made-up keys. These contain capitals,
// while labels from the text are stored in lower case, so no label can take their place.
const QString kStationLineKey = QStringLiteral("ABC station name XYZ");
const QString kTimeLineKey = QStringLiteral("ABC time XYZ");

// A decimal number at the start of `s` (leading white space skipped): sign, digits, an
// optional fraction and exponent; nothing without a digit or past the float range.
std::optional<float> scanDecimal(QStringView s) {
    qsizetype i = 0;
    while (i < s.size() && s[i].isSpace())
        ++i;
    const qsizetype start = i;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    qsizetype digits = 0;
    while (i < s.size() && s[i] >= u'0' && s[i] <= u'9')
        ++i, ++digits;
    if (i < s.size() && s[i] == u'.') {
        ++i;
        while (i < s.size() && s[i] >= u'0' && s[i] <= u'9')
            ++i, ++digits;
    }
    // A sign or a point alone is not a number, while ".5" and "5." are, since digits on both sides
    // of the point are counted.
    if (!digits)
        return std::nullopt;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < s.size() && (s[j] == u'+' || s[j] == u'-'))
            ++j;
        // The exponent is taken only if a digit follows it: "5e3" is 5000, but "5 east" without
        // its space would still read as 5.
        if (j < s.size() && s[j] >= u'0' && s[j] <= u'9') {
            while (j < s.size() && s[j] >= u'0' && s[j] <= u'9')
                ++j;
            i = j;
        }
    }
    bool ok = false;
    const double v = s.mid(start, i - start).toString().toDouble(&ok);
    // Narrowed before the test, so a value such as 1e39, which fits a double but not a float, is
    // refused.
    const float f = float(v);
    if (!ok || !std::isfinite(f))
        return std::nullopt;
    return f;
}

// The number at the start of the text, 0 when there is none.
float floatValue(QStringView s) {
    // For quantities where 0 is of no use, such as speeds and distances: callers test for more
    // than 0. Temperatures use scanDecimal itself, because 0 is a proper reading there.
    return scanDecimal(s).value_or(0.0f);
}

// km/h and m/s: held as a float; from 1 on rounded to the nearest integer.
float roundedSpeed(double value) {
    // 5 knots are 9.26 km/h and become 9, while 1 knot is 0.5143 m/s and is kept, as rounding
    // would distort so small a value.
    const float f = float(value);
    return f >= 1.0f ? std::round(f) : f;
}

// Below 1 one decimal is shown, so 0.5143 gives "0.5". From 1 on roundedSpeed has already made the
// value whole.
QString speedText(float f) {
    return f < 1.0f ? QString::number(double(f), 'f', 1) : weatherNumberText(f);
}

} // namespace

QString weatherNumberText(float value) {
    if (!std::isfinite(value))
        return QString::number(double(value));
    QString s = QString::number(double(value), 'g', 7);
    if (!s.contains(u'e'))
        return s;
    // Whole numbers and tiny fractions are written out in full, as decimal text.
    const int exponent = int(std::floor(std::log10(std::fabs(double(value)))));
    // Large values are cut to seven digits and filled up with zeros. For 12345678 the exponent is
    // 7, the mantissa 1234568, and one zero makes "12345680".
    if (exponent >= 7) {
        const double mantissa = std::round(double(value) / std::pow(10.0, exponent - 6));
        return QString::number(mantissa, 'f', 0) + QString(exponent - 6, u'0');
    }
    // The number of decimals is chosen so that seven significant digits remain. For 0.00001234 the
    // exponent is -5, which gives 11 decimals, "0.00001234000", and the zeros at the end are then
    // cut.
    s = QString::number(double(value), 'f', 6 - exponent);
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        // The point goes only after the zeros, when no decimals are left.
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    return s;
}

// The compass points accepted in a wind line, compared with case. The same texts are stored in the
// record and later serve as lookup keys.
const QStringList& WeatherReportParser::windDirections() {
    static const QStringList points{"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
                                    "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};
    return points;
}

// Compared with the whole value in lower case, so entries here must be lower case too.
const QStringList& WeatherReportParser::skyConditionNames() {
    static const QStringList conditions{"clear",         "mostly clear", "partly cloudy",
                                        "mostly cloudy", "overcast",     "obscured"};
    return conditions;
}

// The phrases that weather() accepts; anything else in a weather line is left out of the record.
// The list is built once, on first use. Entries must be in lower case, because the text is lowered
// before the comparison.
const QStringList& WeatherReportParser::weatherPhenomena() {
    static const QStringList phrases = [] {
        QStringList list;
        // Adds three entries for one base: "rain" gives "rain", "light rain" and "heavy rain".
        const auto graded = [&list](const char* base) {
            const QString b = QString::fromLatin1(base);
            list << b << QStringLiteral("light ") + b << QStringLiteral("heavy ") + b;
        };
        for (const char* b : {"drizzle",
                              "freezing drizzle",
                              "rain",
                              "rain showers",
                              "rain with thunder",
                              "freezing rain",
                              "snow",
                              "low drifting snow",
                              "blowing snow",
                              "snow showers",
                              "snow with thunder",
                              "snow grains",
                              "snow grains with thunder",
                              "ice crystals",
                              "ice pellets",
                              "ice pellets showers",
                              "ice pellets with thunder",
                              "hail",
                              "hail showers",
                              "hail with thunder",
                              "small hail and/or snow pellets",
                              "small hail and/or snow pellets showers",
                              "small hail and/or snow pellets with thunder"})
            graded(b);
        list << QStringLiteral("precipitation");
        for (const char* b :
             {"mist", "fog", "shallow fog", "partial fog", "patches of fog", "freezing fog",
              "smoke", "volcanic ash", "widespread dust", "low drifting widespread dust",
              "blowing widespread dust", "sand", "low drifting sand", "blowing sand", "haze"})
            graded(b);
        // These have no general grades. The few heavy forms that exist are written out, so "light
        // sandstorm" is not recognised.
        for (const char* p :
             {"spray", "well developed dust or sand whirls", "squalls", "funnel cloud",
              "tornado/waterspout", "tornado", "waterspout", "sandstorm", "heavy sandstorm",
              "duststorm", "heavy duststorm", "thunder", "showers", "cumulonimbus clouds observed",
              "towering cumulus clouds observed",
              "cumulonimbus clouds, towering cumulus clouds observed", "lightning observed"})
            list << QString::fromLatin1(p);
        return list;
    }();
    return phrases;
}

// Prepares the date reader. If ICU cannot make the formatter, the pointer stays null and
// reportDate gives nothing, so the controller then accepts no answer as a report.
WeatherReportParser::WeatherReportParser() {
    UErrorCode status = U_ZERO_ERROR;
    m_dateFormatter = std::make_unique<icu::SimpleDateFormat>(
        icu::UnicodeString(u"yyyy.MM.dd HHmm"), icu::Locale("en_US"), status);
    if (U_FAILURE(status)) {
        m_dateFormatter.reset();
        return;
    }
    status = U_ZERO_ERROR;
    // The calendar is fixed as Gregorian in GMT, so the dates are read without regard to the
    // machine's own calendar or zone.
    auto calendar = std::make_unique<icu::GregorianCalendar>(*icu::TimeZone::getGMT(),
                                                             icu::Locale("en_US"), status);
    // adoptCalendar takes ownership, hence the release. The zone is set again below, which also
    // covers the case in which this calendar could not be made.
    if (U_SUCCESS(status))
        m_dateFormatter->adoptCalendar(calendar.release());
    m_dateFormatter->setTimeZone(*icu::TimeZone::getGMT());
    // Strict reading refuses a month 13 instead of rolling it over into the next year.
    m_dateFormatter->setLenient(false);
}

// Defined where the ICU formatter is a complete type, as its unique_ptr needs in order to delete
// it.
WeatherReportParser::~WeatherReportParser() = default;

// Replaces what was held before, so readings of an earlier answer cannot show through where the
// new one lacks a line.
void WeatherReportParser::setString(const QString& text) {
    m_reportDict.clear();
    const QStringList lines = text.split(u'\n');
    if (!lines.isEmpty())
        m_reportDict.insert(kStationLineKey, lines[0]);
    if (lines.size() > 1)
        m_reportDict.insert(kTimeLineKey, lines[1]);
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QString& l = lines[i];
        const qsizetype colon = l.indexOf(QLatin1String(": "));
        // A line needs a label before the first ": " and some text after it. "Wind: calm" is filed
        // as "wind" with the value "calm"; other lines are skipped. Values keep their case.
        if (colon > 0 && colon < l.size() - 2)
            m_reportDict.insert(l.left(colon).toLower(), l.mid(colon + 2));
    }
}

// Gives "s|name" if the first line names the requested station. "Oslo (ENGM) 60N" with the code
// ENGM gives "s|Oslo"; with another code it gives nothing.
std::optional<QString> WeatherReportParser::stationForICAOIndicator(const QString& code) const {
    if (!has(kStationLineKey))
        return std::nullopt;
    const QString first = line(kStationLineKey);
    // This answer has no name or code to compare, so it is accepted for whatever station was
    // asked. The controller knows the text after the bar and translates it.
    if (first.compare(QLatin1String("Station name not available"), CI) == 0)
        return QStringLiteral("s|name not available");
    const qsizetype at = first.indexOf(QStringLiteral(" (") + code + u')');
    // Position 0 would mean an empty name, which is refused like a missing code.
    if (at > 0)
        return QStringLiteral("s|") + first.left(at);
    return std::nullopt;
}

// Reads the UTC half of the time line. From "Jan 05, 2024 - 10:51 AM EST / 2024.01.05 1551 UTC"
// the part after the slash and before " UTC" is "2024.01.05 1551".
std::optional<Date> WeatherReportParser::reportDate() const {
    if (!has(kTimeLineKey) || !m_dateFormatter)
        return std::nullopt;
    QString s = line(kTimeLineKey);
    const qsizetype slash = s.indexOf(QLatin1String(" / "));
    if (slash < 0 || slash >= s.size() - 3)
        return std::nullopt;
    s = s.mid(slash + 3);
    const qsizetype utc = s.indexOf(QLatin1String(" UTC"), 0, CI);
    if (utc < 0)
        return std::nullopt;
    s.truncate(utc);
    const icu::UnicodeString text = toIcu(s);
    icu::ParsePosition position(0);
    const UDate parsed = m_dateFormatter->parse(text, position);
    // The whole text must be used up; a date followed by anything else is refused.
    if (position.getErrorIndex() >= 0 || position.getIndex() != text.length())
        return std::nullopt;
    return Date::fromUDate(parsed);
}

// Builds the five speed fields from the first knots and miles figures between from and to. "at 10
// MPH (9 KT)" gives "9|10|17|5|knots". For the wind itself the range is the whole value, as its
// speed comes before any gust; for a gust it starts at "gusting to ".
std::optional<QString>
WeatherReportParser::_speedForWindReport(const QString& value, qsizetype from, qsizetype to) const {
    const QStringView range = QStringView(value).mid(from, to - from);
    const qsizetype kt = range.indexOf(QLatin1String(" KT"), 0, CI);
    if (kt < 0)
        return std::nullopt;
    const qsizetype ktAt = from + kt;
    // The number lies between the last bracket before " KT" and that mark. Position 0 is tested
    // separately because Qt takes a start of -1 as the last character of the string.
    const qsizetype paren = ktAt > 0 ? value.lastIndexOf(u'(', ktAt - 1) : -1;
    const float knots = floatValue(QStringView(value).mid(paren + 1, ktAt - paren - 1));
    if (!(knots > 0))
        return std::nullopt;
    const qsizetype mph = range.indexOf(QLatin1String(" MPH"), 0, CI);
    if (mph < 0)
        return std::nullopt;
    const qsizetype mphAt = from + mph;
    const qsizetype space = mphAt > 0 ? value.lastIndexOf(u' ', mphAt - 1) : -1;
    const float miles = floatValue(QStringView(value).mid(space + 1, mphAt - space - 1));
    if (!(miles > 0))
        return std::nullopt;
    // Both metric speeds come from the knots, not from the miles: 9 knots are 16.668 km/h, shown
    // as 17, and 4.6287 m/s, shown as 5.
    const float kmh = roundedSpeed(double(knots) * 1.852);
    const float ms = roundedSpeed(double(knots) * 0.5143);
    // Testing km/h is enough: the m/s value is smaller than the knots, which are finite already.
    if (!std::isfinite(kmh))
        return std::nullopt;
    return weatherNumberText(knots) + u'|' + weatherNumberText(miles) + u'|' + speedText(kmh) +
           u'|' + speedText(ms) + u'|' +
           (knots == 1.0f ? QStringLiteral("knot") : QStringLiteral("knots"));
}

// From "from the NNW (330 degrees) at ..." makes "NNW|330". The caller has checked the opening
// words, so the point starts at position 9 and runs to the next space.
std::optional<QString> WeatherReportParser::_directionForWindReport(const QString& value) const {
    constexpr qsizetype kPrefix = 9; // "from the "
    if (value.size() <= kPrefix)
        return std::nullopt;
    const qsizetype space = value.indexOf(u' ', kPrefix);
    if (space < 0)
        return std::nullopt;
    const QString point = value.mid(kPrefix, space - kPrefix);
    if (!windDirections().contains(point))
        return std::nullopt;
    const qsizetype degrees = value.indexOf(QLatin1String(" degrees"), 0, CI);
    if (degrees < 3)
        return std::nullopt;
    int d = 0;
    // Exactly the three characters before " degrees" are read, and all must be digits. "050" gives
    // 50, so leading zeros do not reach the record.
    for (qsizetype i = degrees - 3; i < degrees; ++i) {
        if (value[i] < u'0' || value[i] > u'9')
            return std::nullopt;
        d = d * 10 + (value[i].unicode() - u'0');
    }
    if (d > 360)
        return std::nullopt;
    return point + u'|' + QString::number(d);
}

// Calm is looked for first and anywhere in the line, since it has no speed to read. The other two
// forms are told apart by how they begin and need a readable speed.
std::optional<QString> WeatherReportParser::wind() const {
    if (!has(QStringLiteral("wind")))
        return std::nullopt;
    const QString value = line(QStringLiteral("wind"));
    if (value.contains(QLatin1String("calm"), CI))
        return QStringLiteral("w|calm");
    if (value.startsWith(QLatin1String("variable "), CI)) {
        const auto speed = _speedForWindReport(value, 0, value.size());
        if (!speed)
            return std::nullopt;
        // Seven fields in all, the number by which the controller recognises this form.
        return QStringLiteral("w|variable at %@|") + *speed;
    }
    if (!value.startsWith(QLatin1String("from the "), CI))
        return std::nullopt;
    const auto direction = _directionForWindReport(value);
    const auto speed = _speedForWindReport(value, 0, value.size());
    if (!direction || !speed)
        return std::nullopt;
    const QString mark = value.contains(QLatin1String("(direction variable)"), CI)
                             ? QStringLiteral(" (direction variable)")
                             : QString();
    const QString head = QStringLiteral("w|from the %@ at %@|") + *direction + u'|' + *speed;
    const qsizetype gust = value.indexOf(QLatin1String("gusting to "), 0, CI);
    // Without a gust, seven bars leave fields 9 to 14 empty and put the mark in field 15, so the
    // record has sixteen fields with or without a gust.
    if (gust < 0)
        return head + QStringLiteral("|||||||") + mark;
    // Starting at "gusting to " skips the main speed. If the gust cannot be read the whole wind
    // line is given up, rather than shown as if there were none.
    const auto gustSpeed = _speedForWindReport(value, gust, value.size());
    if (!gustSpeed)
        return std::nullopt;
    return head + QStringLiteral("| gusting to %@|") + *gustSpeed + u'|' + mark;
}

// Reads a whole number, a fraction or both: "3" gives 3, "1/4" gives 0.25 and "1 3/4" gives 1.75.
// The result 0 means that the text has none of these forms.
float WeatherReportParser::_milesForString(const QString& text) {
    const QStringList parts = text.split(u' ');
    const auto fraction = [](const QString& s) -> float {
        const QStringList ab = s.split(u'/');
        if (ab.size() != 2)
            return 0;
        const float a = floatValue(ab[0]), b = floatValue(ab[1]);
        // Both parts must be above 0, which also rules out a division by zero.
        return a > 0 && b > 0 && std::isfinite(a / b) ? a / b : 0;
    };
    if (parts.size() == 1) {
        const QStringList pieces = parts[0].split(u'/');
        if (pieces.size() == 1)
            return floatValue(pieces[0]);
        return fraction(parts[0]);
    }
    if (parts.size() == 2) {
        // A fraction may come only second, so "1/2 3" is refused.
        if (parts[0].contains(u'/'))
            return 0;
        const float whole = floatValue(parts[0]);
        const float f = fraction(parts[1]);
        return whole > 0 && f > 0 && std::isfinite(whole + f) ? whole + f : 0;
    }
    return 0;
}

// Keeps the miles as the text had them, so "1 1/2" is still shown as a fraction, and adds a
// rounded metric value: "v|%@|1 1/2|miles|2.4|km".
std::optional<QString> WeatherReportParser::visibility() const {
    if (!has(QStringLiteral("visibility")))
        return std::nullopt;
    const QString value = line(QStringLiteral("visibility"));
    // This form has a fixed round counterpart; converting 7 miles would give 11.3 km.
    if (value.startsWith(QLatin1String("greater than 7 mile(s)"), CI))
        return QStringLiteral("v|greater than %@|7|miles|10|km");
    const qsizetype mile = value.indexOf(QLatin1String(" mile"), 0, CI);
    if (mile < 0)
        return std::nullopt;
    QString format = QStringLiteral("%@");
    qsizetype prefix = 0;
    if (value.startsWith(QLatin1String("less than "), CI)) {
        format = QStringLiteral("less than %@");
        // The length of the words just matched, blank included, so that the number starts right
        // after them.
        prefix = 10;
    } else if (value.startsWith(QLatin1String("greater than "), CI)) {
        format = QStringLiteral("greater than %@");
        prefix = 13;
    }
    // In "less than mile" the blank before "mile" is also the last character of the prefix, so no
    // number lies between them.
    if (mile < prefix)
        return std::nullopt;
    const QString milesText = value.mid(prefix, mile - prefix);
    const float miles = _milesForString(milesText);
    if (!(miles > 0))
        return std::nullopt;
    // A quarter of a mile is 1609 * 0.25 = 402.25 metres, which the steps below round to 400.
    float metres = float(1609.0 * double(miles));
    if (!std::isfinite(metres))
        return std::nullopt;
    QString metric, unit;
    if (metres < 1.0f) {
        // Under a metre the metric value would round to 0 or 1, so a limit is given instead. The
        // record has one format for both units, so the miles are then shown with "less than" too.
        format = QStringLiteral("less than %@");
        metric = QStringLiteral("1");
        unit = QStringLiteral("m");
    } else {
        // Tens of metres are rounded to the nearest ten and hundreds to the nearest hundred.
        if (metres >= 10.0f && metres < 100.0f)
            metres = std::round(metres / 10.0f) * 10.0f;
        else if (metres >= 100.0f && metres < 1000.0f)
            metres = std::round(metres / 100.0f) * 100.0f;
        // Tested again after rounding: 0.6 miles are 965.4 metres, rounded to 1000, and must be
        // shown as "1.0" km rather than "1000" m.
        if (metres < 1000.0f) {
            metric = QString::number(double(metres), 'f', 0);
            unit = QStringLiteral("m");
        } else {
            metric = QString::number(double(metres) / 1000.0, 'f', 1);
            unit = QStringLiteral("km");
        }
    }
    // One mile and fractions of a mile take the singular.
    const QString word = miles > 1.0f ? QStringLiteral("miles") : QStringLiteral("mile");
    return QStringLiteral("v|") + format + u'|' + milesText + u'|' + word + u'|' + metric + u'|' +
           unit;
}

// The whole value has to be one of the known names; a line with additions gives no record.
std::optional<QString> WeatherReportParser::skyConditions() const {
    if (!has(QStringLiteral("sky conditions")))
        return std::nullopt;
    const QString value = line(QStringLiteral("sky conditions")).toLower();
    if (!skyConditionNames().contains(value))
        return std::nullopt;
    return QStringLiteral("y|") + value;
}

// Breaks the line into groups at "; " and phrases at ", ", and keeps the known ones. "Light rain;
// mist in the vicinity" gives "r|light rain|, |mist| in the vicinity", where the separators and
// the vicinity are fields to be translated separately.
std::optional<QString> WeatherReportParser::weather() const {
    if (!has(QStringLiteral("weather")))
        return std::nullopt;
    static const QString kCombined =
        QStringLiteral("cumulonimbus clouds, towering cumulus clouds observed");
    static const QString kVicinity = QStringLiteral(" in the vicinity");
    const QStringList& phrases = weatherPhenomena();
    QString record = QStringLiteral("r");
    for (const QString& group : line(QStringLiteral("weather")).split(QLatin1String("; "))) {
        // This phrase contains ", " itself, so it must be recognised before the group is split
        // there.
        if (group.compare(kCombined, CI) == 0) {
            record += QStringLiteral("|, |") + kCombined;
            continue;
        }
        for (const QString& part : group.split(QLatin1String(", "))) {
            if (part.endsWith(kVicinity, CI)) {
                // The ending is taken off before the lookup, so the list needs no second form of
                // each phrase.
                const QString phrase = part.left(part.size() - kVicinity.size()).toLower();
                if (phrases.contains(phrase))
                    record += QStringLiteral("|, |") + phrase + u'|' + kVicinity;
            } else {
                const QString phrase = part.toLower();
                if (phrases.contains(phrase))
                    record += QStringLiteral("|, |") + phrase;
            }
        }
    }
    // Still the bare letter: no phrase was recognised.
    if (record.size() == 1)
        return std::nullopt;
    // Each phrase was added with a separator in front. Removing three characters after the letter
    // turns "r|, |rain" into "r|rain", so the text does not begin with a comma.
    return record.remove(1, 3);
}

// Splits "77 F (25 C)" at the bracket and gives "77|25", Fahrenheit first as the controller
// expects. The Celsius figure is taken from the text, not converted.
std::optional<QString> WeatherReportParser::_temperatureForKey(const QString& key) const {
    if (!has(key))
        return std::nullopt;
    const QStringList parts = line(key).split(QLatin1String(" ("));
    if (parts.size() != 2)
        return std::nullopt;
    // A missing number is told apart from 0 here, because 0 is an ordinary temperature.
    const auto f = scanDecimal(parts[0]), c = scanDecimal(parts[1]);
    if (!f || !c)
        return std::nullopt;
    return weatherNumberText(*f) + u'|' + weatherNumberText(*c);
}

// This and the next three readings differ only in the label and in the letter that tells the
// controller which sentence to build.
std::optional<QString> WeatherReportParser::temperature() const {
    const auto t = _temperatureForKey(QStringLiteral("temperature"));
    return t ? std::optional(QStringLiteral("t|") + *t) : std::nullopt;
}

std::optional<QString> WeatherReportParser::heatIndex() const {
    const auto t = _temperatureForKey(QStringLiteral("heat index"));
    return t ? std::optional(QStringLiteral("i|") + *t) : std::nullopt;
}

std::optional<QString> WeatherReportParser::windchill() const {
    const auto t = _temperatureForKey(QStringLiteral("windchill"));
    return t ? std::optional(QStringLiteral("l|") + *t) : std::nullopt;
}

std::optional<QString> WeatherReportParser::dewPoint() const {
    const auto t = _temperatureForKey(QStringLiteral("dew point"));
    return t ? std::optional(QStringLiteral("d|") + *t) : std::nullopt;
}

// The value is passed on as written, percent sign included, with no check that it is a number.
std::optional<QString> WeatherReportParser::relativeHumidity() const {
    if (!has(QStringLiteral("relative humidity")))
        return std::nullopt;
    return QStringLiteral("h|") + line(QStringLiteral("relative humidity"));
}

// "30.10 in. Hg (1019 hPa)" gives "p|30.10|1019". Both figures have to be present.
std::optional<QString> WeatherReportParser::pressure() const {
    const QString key = QStringLiteral("pressure (altimeter)");
    if (!has(key))
        return std::nullopt;
    const QStringList parts = line(key).split(QLatin1String(" ("));
    if (parts.size() != 2)
        return std::nullopt;
    const auto inches = scanDecimal(parts[0]), hpa = scanDecimal(parts[1]);
    if (!inches || !hpa)
        return std::nullopt;
    // Inches are written with two fixed decimals, since weatherNumberText would shorten 30.10 to
    // "30.1".
    return QStringLiteral("p|") + QString::number(double(*inches), 'f', 2) + u'|' +
           weatherNumberText(*hpa);
}

} // namespace hrl
