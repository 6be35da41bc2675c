// The bundle's built-in "DateFormats" and "TimeFormats" are generated from the settings
// below with the program's own pattern builders, so patterns and switches always agree.
// Regenerate the committed files after a change here with
//   HRL_WRITE_BUILTIN_FORMATS=1 build/tests/model_tests --gtest_filter='BuiltInFormats.*'
#include "model/DateAndTimeFormats.h"
#include "model/DefaultsKeys.h"
#include "platform/bundles/Bundle.h"
#include "platform/plist/PropertyList.h"

#include <gtest/gtest.h>

using namespace hrl;

namespace {

// The order is 0 for month first, 1 for day first and 2 for year first. With dayOfYear set, the
// day number replaces month and day, as in "yyyy-DDD"; with showYear off, the pattern is "M/d"
// even though century is true.
struct DateFormatSettings {
    const char* name;
    int order;
    const char* separator;
    bool dayZero, monthZero, century, showYear, dayOfYear;
};

// The cycle is 1 for 12 hours and 2 for 24. In the 12-hour cycle noonAndMidnight chooses between
// "h" (1) and "K" (0); in the 24-hour cycle midnight chooses between "HH" (0) and "kk" (1).
struct TimeFormatSettings {
    const char* name;
    int cycle, noonAndMidnight, midnight;
    bool leadingZero;
    const char* separator;
    const char* am;
    const char* pm;
};

// In preference order; "Index" is the position.
constexpr DateFormatSettings kDateFormats[] = {
    {"Month/Day/Year", 0, "/", false, false, true, true, false},
    {"Day/Month/Year", 1, "/", true, true, true, true, false},
    {"Day.Month.Year", 1, ".", true, true, true, true, false},
    {"Year-Month-Day (ISO 8601)", 2, "-", true, true, true, true, false},
    {"Year/Month/Day", 2, "/", true, true, true, true, false},
    {"Month/Day", 0, "/", false, false, true, false, false},
    {"Year-Day of Year", 2, "-", true, true, true, true, true},
};

// The 24-hour rows have empty designations, yet their first pattern still ends in "a", as in
// "HH:mma". A new row also needs a text in "Region", an expected pattern at the same position in
// the test, and regenerated files.
constexpr TimeFormatSettings kTimeFormats[] = {
    {"12-Hour", 1, 1, 0, false, ":", " AM", " PM"},
    {"24-Hour", 2, 1, 0, true, ":", "", ""},
    {"12-Hour, Lowercase", 1, 1, 0, false, ":", " am", " pm"},
    {"12-Hour from 0", 1, 0, 0, false, ":", " AM", " PM"},
    {"24-Hour to 24", 2, 1, 1, true, ":", "", ""},
    {"24-Hour with Periods", 2, 1, 0, true, ".", "", ""},
};

// The index follows the table, so moving or inserting a row renumbers the ones after it and
// changes the committed file.
Array builtInDateFormats() {
    Array formats;
    int index = 0;
    for (const DateFormatSettings& s : kDateFormats) {
        Dict f{{field::Name, s.name},
               {field::Index, index++},
               {field::Separator, s.separator},
               {field::Order, s.order},
               {field::LeadingZeroForDay, s.dayZero},
               {field::LeadingZeroForMonth, s.monthZero},
               {field::LeadingZerosForDayOfYear, true},
               {field::ShowDayOfYear, s.dayOfYear},
               {field::ShowYear, s.showYear},
               {field::ShowCentury, s.century}};
        // The builders read the switches from the dictionary, so these must be in place before
        // either pattern is added. The flag selects which of the two notations is built from the
        // same settings.
        f.insert(field::FormatPattern, HRLDateFormatPattern(f, true));
        f.insert(field::CalendarFormat, HRLDateFormatPattern(f, false));
        formats << Value(f);
    }
    return formats;
}

Array builtInTimeFormats() {
    Array formats;
    int index = 0;
    for (const TimeFormatSettings& s : kTimeFormats) {
        Dict f{{field::Name, s.name},
               {field::Index, index++},
               {field::Separator, s.separator},
               {field::Cycle, s.cycle},
               {field::NoonAndMidnight, s.noonAndMidnight},
               {field::Midnight, s.midnight},
               {field::UseLeadingZero, s.leadingZero},
               {field::AMPMDesignation, QStringList{QString::fromUtf8(s.am), QString::fromUtf8(s.pm)}}};
        // Unlike the date builder, this one gives a list of patterns for one format; the test
        // below compares only the first.
        f.insert(field::FormatPattern, HRLTimeFormatPatterns(f, true));
        f.insert(field::CalendarFormat, HRLTimeFormatPatterns(f, false));
        formats << Value(f);
    }
    return formats;
}

// The path leads into the source tree, fixed when the test is compiled, and not into the built
// application bundle.
QString sourceResource(const QString& name) {
    return QStringLiteral(HRL_SOURCE_DIR "/resources/") + name + QStringLiteral(".plist");
}

// Failed assertions in this helper leave only the helper, so the calling test still goes on to its
// other checks.
void checkCommitted(const QString& name, const Array& generated) {
    // Only the presence of the variable counts: setting it to 0 or to nothing writes the files as
    // well. The file is then read back, so a regenerating run also checks that the values survive
    // being written.
    if (qEnvironmentVariableIsSet("HRL_WRITE_BUILTIN_FORMATS")) {
        QString error;
        ASSERT_TRUE(plist::writeFile(sourceResource(name), Value(generated), &error)) << error.toStdString();
    }
    QString error;
    const std::optional<Value> committed = plist::readFile(sourceResource(name), &error);
    ASSERT_TRUE(committed) << error.toStdString();
    EXPECT_EQ(*committed, Value(generated))
        << name.toStdString() << " differs from its settings: regenerate it (see the top of this file)";
    // The copy in the application bundle is the one the program loads.
    EXPECT_EQ(Bundle::mainBundle().propertyListResource(name), Value(generated)) << name.toStdString();
}

// Every built-in name has its text in the table "Region".
void checkNamesLocalized(const Array& formats) {
    // The strings table is read with the same property list reader, and its keys are the names
    // exactly as stored in the formats.
    const std::optional<Value> table = plist::readFile(QStringLiteral(HRL_SOURCE_DIR "/resources/en.lproj/Region.strings"));
    ASSERT_TRUE(table && table->isDict());
    // A missing name does not end the loop, so one run reports every name without a text.
    for (const Value& f : formats)
        EXPECT_TRUE(table->dict().contains(f[field::Name].string())) << f[field::Name].string().toStdString();
}

} // namespace

TEST(BuiltInFormats, DateFormatsAreWhatTheirSettingsBuild) {
    const Array formats = builtInDateFormats();
    checkCommitted(QStringLiteral("DateFormats"), formats);
    checkNamesLocalized(formats);
    const QStringList expected{"M/d/yyyy", "dd/MM/yyyy", "dd.MM.yyyy", "yyyy-MM-dd", "yyyy/MM/dd", "M/d", "yyyy-DDD"};
    // Patterns are matched by position, so the expected list must have an entry for each settings
    // row, in table order; a longer table would index past its end.
    for (qsizetype i = 0; i < formats.size(); ++i)
        EXPECT_EQ(formats[i][field::FormatPattern].string(), expected[i]);
}

TEST(BuiltInFormats, TimeFormatsAreWhatTheirSettingsBuild) {
    const Array formats = builtInTimeFormats();
    checkCommitted(QStringLiteral("TimeFormats"), formats);
    checkNamesLocalized(formats);
    // The hour part shows the switches at work: "12-Hour from 0" has noonAndMidnight 0 and gives
    // "K", while "24-Hour to 24" has midnight 1 and a leading zero and gives "kk".
    const QStringList expected{"h:mma", "HH:mma", "h:mma", "K:mma", "kk:mma", "HH.mma"};
    for (qsizetype i = 0; i < formats.size(); ++i)
        EXPECT_EQ(formats[i][field::FormatPattern].at(0).string(), expected[i]);
}
