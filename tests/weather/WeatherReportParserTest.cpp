// The decoded-METAR parser: each kind of line as a table of values and the record strings
// they give, the station and time lines, the service's own files, and a seeded mutation
// fuzz that calls every getter on damaged texts.
#include "QtPrinters.h"
#include "TestEnvironment.h"

#include "weather/WeatherReportParser.h"

#include <QFile>
#include <gtest/gtest.h>
#include <random>

namespace hrl {
namespace {

// A text of the service's layout with one "Key: value" line.
QString withLine(const QString& line) {
    // Station line and time line come first, as in the service's files, and the tested line
    // follows. Several lines can be passed at once if they are joined by line breaks.
    return QStringLiteral("Somewhere, Nowhere (KXYZ) 41-59N 087-54W 201M\n"
                          "Dec 17, 2013 - 07:50 AM EST / 2013.12.17 1250 UTC\n") +
           line + QStringLiteral("\nob: KXYZ 171250Z\ncycle: 12\n");
}

QString fixture(const char* name) {
    // Latin-1 turns each byte into one character, so no content can fail to decode. A file that
    // cannot be opened is reported by name.
    QFile f(test::fixturePath(QStringLiteral("metar/") + QString::fromLatin1(name)));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return QString::fromLatin1(f.readAll());
}

using Getter = std::optional<QString> (WeatherReportParser::*)() const;

// One line, the getter to call on it and the record string it must give. No record means that the
// getter has to return nothing.
struct Case {
    const char* line;
    Getter getter;
    std::optional<const char*> record;
};

void checkCases(std::initializer_list<Case> cases) {
    // The same parser takes every line in turn, so a value left over from the text before would
    // show up as a wrong result.
    WeatherReportParser parser;
    for (const Case& c : cases) {
        parser.setString(withLine(QString::fromUtf8(c.line)));
        const auto got = (parser.*c.getter)();
        if (c.record)
            EXPECT_EQ(got.value_or("<none>"), QString::fromUtf8(*c.record)) << c.line;
        else
            EXPECT_FALSE(got.has_value()) << c.line << " gave " << got->toStdString();
    }
}

TEST(WeatherReportParser, Winds) {
    // After the sentence form come the direction, the degrees and the speed in knots, mph, km/h
    // and m/s. For 20 KT that is 20, the 23 MPH of the text, 37.04 rounded to 37 and 10.29 rounded
    // to 10. Seven more fields hold the gusts and the "direction variable" note and stay empty
    // without them, so the number of fields is fixed. A speed of 1 KT keeps a decimal, 0.5 m/s,
    // and takes the singular "knot".
    const Getter w = &WeatherReportParser::wind;
    checkCases({
        {"Wind: Calm:0", w, "w|calm"},
        {"Wind: from the NNE (030 degrees) at 10 MPH (9 KT):0", w,
         "w|from the %@ at %@|NNE|30|9|10|17|5|knots|||||||"},
        {"Wind: from the W (270 degrees) at 23 MPH (20 KT) gusting to 35 MPH (30 KT) (direction "
         "variable):0",
         w,
         "w|from the %@ at %@|W|270|20|23|37|10|knots| gusting to %@|30|35|56|15|knots| (direction "
         "variable)"},
        {"Wind: from the S (180 degrees) at 1 MPH (1 KT):0", w,
         "w|from the %@ at %@|S|180|1|1|2|0.5|knot|||||||"},
        {"Wind: Variable at 6 MPH (5 KT):0", w, "w|variable at %@|5|6|9|3|knots"},
        {"Wind: from the XYZ (030 degrees) at 10 MPH (9 KT):0", w,
         std::nullopt}, // not a compass point
        {"Wind: from the N (361 degrees) at 10 MPH (9 KT):0", w, std::nullopt}, // above 360
        {"Wind: from the N (3x0 degrees) at 10 MPH (9 KT):0", w, std::nullopt},
        {"Wind: from the N (000 degrees) at 0 MPH (0 KT):0", w, std::nullopt}, // no speed
        {"Wind: from the N (010 degrees) at 10 MPH:0", w, std::nullopt},       // no knots
        {"Wind: blowing:0", w, std::nullopt},
    });
}

TEST(WeatherReportParser, Visibilities) {
    // Both forms of the distance are stored. 1 1/2 miles are 2.41 km, written 2.4, and 1/4 mile is
    // 402 m, written 400 m. "Greater than 7" gives a plain 10 km where the conversion would be
    // 11.3. 1/10000 mile is only 0.16 m, so it becomes "less than" 1 m and not zero. Anything up
    // to one mile here takes the singular.
    const Getter v = &WeatherReportParser::visibility;
    checkCases({
        {"Visibility: 1 1/2 mile(s):0", v, "v|%@|1 1/2|miles|2.4|km"},
        {"Visibility: 3/4 mile(s):0", v, "v|%@|3/4|mile|1.2|km"},
        {"Visibility: 10 mile(s):0", v, "v|%@|10|miles|16.1|km"},
        {"Visibility: less than 1/4 mile(s):0", v, "v|less than %@|1/4|mile|400|m"},
        {"Visibility: 1/32 mile(s):0", v, "v|%@|1/32|mile|50|m"},
        {"Visibility: greater than 7 mile(s):0", v, "v|greater than %@|7|miles|10|km"},
        {"Visibility: 1/10000 mile(s):0", v, "v|less than %@|1/10000|mile|1|m"},
        {"Visibility: 0 mile(s):0", v, std::nullopt},
        {"Visibility: 1/0 mile(s):0", v, std::nullopt},
        {"Visibility: 1/2 1/2 mile(s):0", v, std::nullopt},
        {"Visibility: 10 km:0", v, std::nullopt},
    });
    EXPECT_FLOAT_EQ(WeatherReportParser::_milesForString("10"), 10);
    EXPECT_FLOAT_EQ(WeatherReportParser::_milesForString("3/4"), 0.75);
    EXPECT_FLOAT_EQ(WeatherReportParser::_milesForString("1 1/2"), 1.5);
    // Zero is the answer for a text that is not a whole number, a fraction or one of each. That is
    // also why a visibility of 0 miles counts as missing.
    EXPECT_FLOAT_EQ(WeatherReportParser::_milesForString("1 1 1/2"), 0);
}

TEST(WeatherReportParser, SkyAndWeatherGroups) {
    // Separators and the vicinity note are fields of their own. An unknown phenomenon disappears
    // together with its separator, so "fog; frogs; thunder" keeps two entries, and a line with
    // nothing known gives no record. The cumulonimbus phrase contains a comma itself and must be
    // matched whole before the line is split at commas.
    const Getter y = &WeatherReportParser::skyConditions;
    const Getter r = &WeatherReportParser::weather;
    checkCases({
        {"Sky conditions: Mostly Cloudy", y, "y|mostly cloudy"},
        {"Sky conditions: cloudy", y, std::nullopt},
        {"Weather: light rain; mist in the vicinity", r, "r|light rain|, |mist| in the vicinity"},
        {"Weather: Heavy Snow, blowing snow", r, "r|heavy snow|, |blowing snow"},
        {"Weather: cumulonimbus clouds, towering cumulus clouds observed", r,
         "r|cumulonimbus clouds, towering cumulus clouds observed"},
        {"Weather: fog; frogs; thunder in the vicinity", r, "r|fog|, |thunder| in the vicinity"},
        {"Weather: frogs; toads in the vicinity", r, std::nullopt},
    });
    EXPECT_EQ(WeatherReportParser::weatherPhenomena().size(), 132);
    QStringList unique = WeatherReportParser::weatherPhenomena();
    // removeDuplicates() returns how many entries it took out, so zero means that no phrase is
    // listed twice.
    EXPECT_EQ(unique.removeDuplicates(), 0);
}

TEST(WeatherReportParser, TemperaturesHumidityAndPressure) {
    using P = WeatherReportParser;
    // Both units have to be present and numeric, because the record stores the two values as the
    // service gave them. Inches of mercury are written with two decimals, 30 as 30.00, while
    // hectopascals keep their own form.
    checkCases({
        {"Temperature: 59 F (15 C)", &P::temperature, "t|59|15"},
        {"Temperature: -4 F (-20 C)", &P::temperature, "t|-4|-20"},
        {"Temperature: 54.5 F (12.5 C)", &P::temperature, "t|54.5|12.5"},
        {"Temperature: 59 F", &P::temperature, std::nullopt},
        {"Temperature: warm (15 C)", &P::temperature, std::nullopt},
        {"Heat index: 80 F (27 C)", &P::heatIndex, "i|80|27"},
        {"Windchill: -10 F (-23 C)", &P::windchill, "l|-10|-23"},
        {"Dew Point: 50 F (10 C)", &P::dewPoint, "d|50|10"},
        {"Relative Humidity: 72%", &P::relativeHumidity, "h|72%"},
        {"Pressure (altimeter): 30.01 in. Hg (1016 hPa)", &P::pressure, "p|30.01|1016"},
        {"Pressure (altimeter): 30 in. Hg (1015.9 hPa)", &P::pressure, "p|30.00|1015.9"},
        {"Pressure (altimeter): high", &P::pressure, std::nullopt},
    });
}

TEST(WeatherReportParser, NumbersPastTheFloatRangeAreMissingFields) {
    using P = WeatherReportParser;
    // A float ends near 3.4e38. 1e39 is past that at once; 3e38 fits, but 3e38 knots are 5.6e38
    // km/h, and 3e38 plus 3e38 miles overflow in the sum. Each of these has to give a missing
    // field, not an infinity written into the record.
    checkCases({
        {"Temperature: 1e39 F (15 C)", &P::temperature, std::nullopt},
        {"Temperature: 59 F (-4e38 C)", &P::temperature, std::nullopt},
        {"Dew Point: 50 F (1e400 C)", &P::dewPoint, std::nullopt},
        {"Pressure (altimeter): 30.01 in. Hg (9e99 hPa)", &P::pressure, std::nullopt},
        {"Wind: from the N (010 degrees) at 10 MPH (1e39 KT):0", &P::wind, std::nullopt},
        // In range, but not once turned into km/h.
        {"Wind: from the N (010 degrees) at 10 MPH (3e38 KT):0", &P::wind, std::nullopt},
        {"Wind: Variable at 1e39 MPH (5 KT):0", &P::wind, std::nullopt},
        {"Visibility: 1e39 mile(s):0", &P::visibility, std::nullopt},
        {"Visibility: 3e38/1e-9 mile(s):0", &P::visibility, std::nullopt},
        {"Visibility: 3e38 mile(s):0", &P::visibility, std::nullopt},
        {"Visibility: 3e38 3e38/1 mile(s):0", &P::visibility, std::nullopt},
    });
}

TEST(WeatherReportParser, StationTimeAndRepeatedKeys) {
    WeatherReportParser parser;
    parser.setString(fixture("KORD.TXT"));
    EXPECT_EQ(parser.stationForICAOIndicator("KORD").value_or(""),
              "s|Chicago O'Hare International Airport, IL, United States");
    // The code in the station line has to match the one asked for, so an answer for a different
    // station is not accepted.
    EXPECT_FALSE(parser.stationForICAOIndicator("KMDW")); // another station's report
    ASSERT_TRUE(parser.reportDate());
    // The time comes from the UTC part behind the slash; the local time in front of it is not
    // used.
    EXPECT_EQ(*parser.reportDate(), Date::fromCivilUTC(2013, 12, 17, 12, 50));

    // The phrase is recognised in any mix of cases and for any code, as it names no station
    // itself.
    parser.setString("sTaTiOn NaMe NoT aVaIlAbLe\n");
    EXPECT_EQ(parser.stationForICAOIndicator("ABCD").value_or(""), "s|name not available");
    // No name stands in front of the code, so there is nothing to record.
    parser.setString("(KORD) starts with the code\n");
    EXPECT_FALSE(parser.stationForICAOIndicator("KORD"));

    // In turn: no UTC at the end, no slash, a month 13 with a day 45, a colon inside the time, and
    // nothing behind the slash.
    for (const char* line : {"Dec 17, 2013 - 07:50 AM EST / 2013.12.17 1250", "no slash at all",
                             "x / 2013.13.45 1250 UTC", "x / 2013.12.17 12:50 UTC", "x / "}) {
        parser.setString(QStringLiteral("A (KORD)\n") + line + u'\n');
        EXPECT_FALSE(parser.reportDate()) << line;
    }

    // When a key is repeated, the later line replaces the earlier one.
    parser.setString(withLine("Temperature: 59 F (15 C)\nTemperature: 60 F (16 C)"));
    EXPECT_EQ(parser.temperature().value_or(""), "t|60|16");
    // An empty key, a colon without a space after it and an empty value: such lines are passed
    // over without disturbing the rest.
    parser.setString(withLine(": no key\nKey:0\nshort: "));
    EXPECT_FALSE(parser.wind());
}

TEST(WeatherReportParser, ServiceFiles) {
    WeatherReportParser parser;
    parser.setString(fixture("KDEN.TXT"));
    EXPECT_EQ(parser.visibility().value_or(""), "v|greater than %@|7|miles|10|km");
    EXPECT_EQ(parser.heatIndex().value_or(""), "i|80|27");
    EXPECT_FALSE(parser.weather());
    parser.setString(fixture("ZZZZ.TXT"));
    EXPECT_EQ(parser.stationForICAOIndicator("ZZZZ").value_or(""), "s|name not available");
    EXPECT_EQ(parser.wind().value_or(""), "w|calm");
    EXPECT_EQ(parser.windchill().value_or(""), "l|-10|-23");
    parser.setString(fixture("BIRK.TXT"));
    // The text has none of these four fields, and each getter has to say so by itself.
    for (Getter g : {&WeatherReportParser::wind, &WeatherReportParser::visibility,
                     &WeatherReportParser::temperature, &WeatherReportParser::pressure})
        EXPECT_FALSE((parser.*g)());
}

TEST(WeatherReportParser, NumberTexts) {
    EXPECT_EQ(weatherNumberText(15), "15");
    EXPECT_EQ(weatherNumberText(-4), "-4");
    EXPECT_EQ(weatherNumberText(12.5f), "12.5");
    EXPECT_EQ(weatherNumberText(1016), "1016");
    // Seven significant digits are kept and the rest is filled with zeros, with no exponent: the
    // float nearest to 123456789 is 123456792, and it is written as 123456800.
    EXPECT_EQ(weatherNumberText(123456789.0f), "123456800");
}

// Damaged texts: every getter on each of them, none may crash or hang.
TEST(WeatherReportParser, SeededMutationFuzz) {
    const QByteArray seeds[] = {fixture("KORD.TXT").toLatin1(), fixture("KDEN.TXT").toLatin1(),
                                fixture("ZZZZ.TXT").toLatin1(), fixture("BIRK.TXT").toLatin1()};
    // Pieces the parser looks for, so that damage lands on its decisions. "|" and "%@" have a
    // meaning in the record strings, and 0xff is a byte outside ASCII.
    const QByteArray tokens[] = {": ",        " KT",        " MPH", "(",  ")",  " / ", " UTC",
                                 " degrees",  " mile",      "/",    " (", "; ", ", ",  "from the ",
                                 "variable ", "less than ", "\n",   "|",  "%@", "\xff"};
    // A fixed seed and a generator whose sequence the standard defines give the same 3000 texts on
    // each run, so a failure can be repeated.
    std::mt19937 random(20261219);
    WeatherReportParser parser;
    const Getter getters[] = {&WeatherReportParser::wind,
                              &WeatherReportParser::visibility,
                              &WeatherReportParser::skyConditions,
                              &WeatherReportParser::weather,
                              &WeatherReportParser::temperature,
                              &WeatherReportParser::heatIndex,
                              &WeatherReportParser::windchill,
                              &WeatherReportParser::dewPoint,
                              &WeatherReportParser::relativeHumidity,
                              &WeatherReportParser::pressure};
    for (int round = 0; round < 3000; ++round) {
        QByteArray text = seeds[random() % std::size(seeds)];
        const int edits = 1 + int(random() % 8);
        // The test for an empty text protects the modulo below: a removal or a cut at position 0
        // can leave nothing, and the remaining edits are then dropped.
        for (int e = 0; e < edits && !text.isEmpty(); ++e) {
            const qsizetype at = qsizetype(random() % quint32(text.size()));
            switch (random() % 5) {
            case 0:
                text[at] = char(random() % 256);
                break;
            case 1:
                text.insert(at, tokens[random() % std::size(tokens)]);
                break;
            case 2:
                // Up to 11 bytes go; a length reaching past the end is cut to what is there.
                text.remove(at, qsizetype(random() % 12));
                break;
            case 3:
                text.truncate(at);
                break;
            default:
                // Doubles up to 39 bytes in place, which can repeat keys, brackets and numbers.
                text.insert(at, text.mid(at, qsizetype(random() % 40)));
                break;
            }
        }
        parser.setString(QString::fromLatin1(text));
        for (Getter g : getters)
            (void)(parser.*g)();
        (void)parser.reportDate();
        (void)parser.stationForICAOIndicator("KORD");
        (void)parser.stationForICAOIndicator("");
    }
    // Nothing is compared. Reaching this point without a crash or a hang is the whole result.
    SUCCEED();
}

} // namespace
} // namespace hrl
