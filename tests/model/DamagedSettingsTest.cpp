// Settings files whose every value has the wrong type: the start-up repair must neither crash
// nor leave anything that a second start would still have to repair.
#include "model/DefaultsKeys.h"
#include "model/LocationRecords.h"
#include "model/Preferences.h"
#include "model/RegisteredDefaults.h"

#include "platform/plist/Date.h"
#include "platform/plist/PropertyList.h"
#include "platform/plist/UserDefaults.h"

#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace hrl;

namespace {

// Stored keys that have to be named here because allKeysWith otherwise walks just the registered
// defaults. A key found in neither place is not damaged by these tests.
const QStringList kUnregistered{"Cities", "Time Zones", "DSTRules", "DSTRules_AllYearRound", "Clocks",
                                "DateFormats", "TimeFormats", "LocationsVersions", "LeftTimeConverterTable",
                                "RightTimeConverterTable", "NewTimeConverterDate", "CheckForUpdates_v2_Last",
                                "CheckForUpdates_v2_NewVersion", "TimeConverterDate", "UseDesktopIconsLevel",
                                "MenuOptionsKey", "ShowPaletteColumnKey"};

// A value of another kind than `v`.
Value wrongKind(const Value& v) {
    // The replacement must differ in kind from the original: collections become strings, strings
    // become arrays and data becomes a number. Whatever remains, such as numbers, gets an array.
    switch (v.type()) {
    case Value::Type::Array: case Value::Type::Dict: return Value("not a collection");
    case Value::Type::String: return Value(Array{1, 2});
    case Value::Type::Data: return Value(7);
    default: return Value(Array{"not a number"});
    }
}

// One record that mixes the keys of several kinds of record, so it can stand in any array or
// dictionary. Its data values are one or two bytes long, too short for an encoded rule or
// location.
Dict damagedRecord() {
    return Dict{{"City", 5}, {"Index", "x"}, {"IsCityIndex", "YES"}, {"Loc", Value::fromData("ab")},
                {"DSTInfo", Value::fromData("c")}, {"DSTInfo2", "x"}, {"Visible", Array()}, {"Name", Dict()},
                {"Interval", "x"}, {"Order", "x"}, {"SortIndex", "y"}, {"Color", Value::fromData("z")},
                {"Time Zone", 3}, {"Info", Value::fromData("d")}, {"STZ", Array()}, {"Station", 9},
                {"FormatPattern", 4}, {"CityIndexes", "x"}, {"WeekdayStyle", "w"}};
}

// Builds a whole settings file by asking `make` for a value for each key. Unregistered keys have
// no default to show their kind, so an empty array is passed as the sample, and `make` treats them
// all as arrays.
Dict allKeysWith(const std::function<Value(const QString&, const Value&)>& make) {
    Dict file;
    const Dict& registered = HRLRegisteredDefaults();
    for (auto it = registered.cbegin(); it != registered.cend(); ++it)
        file.insert(it.key(), make(it.key(), it.value()));
    for (const QString& k : kUnregistered)
        file.insert(k, make(k, Value(Array())));
    return file;
}

// Runs the start-up repair twice on the same file and requires that the second run changes
// nothing. The function returns void because the ASSERT macros need that; a failed one leaves this
// function, not the calling test.
void startTwiceAndCompare(const Dict& file) {
    QTemporaryDir dir;
    // The file name has to match the domain name given to UserDefaults below, or the damaged
    // values would not be read.
    ASSERT_TRUE(plist::writeFile(dir.filePath("com.vellora.Horalith4.plist"), file));
    Dict afterFirst;
    {
        // The inner scope destroys the first pair of objects before the second pair is created, so
        // the second start works from what the first one saved and not from its memory.
        UserDefaults defaults(QStringLiteral("com.vellora.Horalith4"), dir.path());
        HRLPreferences prefs(defaults);
        prefs.updateAndValidate();
        ASSERT_TRUE(prefs.saveToDefaults());
        afterFirst = defaults.persistentDomain();
        const Array clocks = prefs.clocks();
        ASSERT_FALSE(clocks.isEmpty());
        for (const Value& c : clocks)
            EXPECT_TRUE(c.isDict());
        // Valid records alone are not enough: at least one clock must also be visible after the
        // repair.
        EXPECT_TRUE(std::any_of(clocks.cbegin(), clocks.cend(), [](const Value& c) { return c.value("Visible").boolValue(); }));
    }
    UserDefaults defaults(QStringLiteral("com.vellora.Horalith4"), dir.path());
    HRLPreferences prefs(defaults);
    prefs.updateAndValidate();
    // Taken without a call to saveToDefaults, so it shows what the second repair itself wrote.
    const Dict afterSecond = defaults.persistentDomain();
    // This loop finds values that the second start changed or added; the loop after it finds keys
    // that the second start removed.
    for (auto it = afterSecond.cbegin(); it != afterSecond.cend(); ++it)
        EXPECT_TRUE(afterFirst.value(it.key()) == it.value())
            << it.key().toStdString() << " still changes: " << plist::writeXml(afterFirst.value(it.key())).toStdString()
            << " then " << plist::writeXml(it.value()).toStdString();
    for (auto it = afterFirst.cbegin(); it != afterFirst.cend(); ++it)
        EXPECT_TRUE(afterSecond.contains(it.key())) << it.key().toStdString() << " is removed by the second start";
}

} // namespace

TEST(DamagedSettings, EveryKeyOfTheWrongKind) {
    startTwiceAndCompare(allKeysWith([](const QString&, const Value& v) { return wrongKind(v); }));
}

TEST(DamagedSettings, CollectionsOfDamagedRecords) {
    // Here the containers keep their proper kind, so the repair gets past the outer type check and
    // has to deal with what is inside.
    startTwiceAndCompare(allKeysWith([](const QString&, const Value& v) {
        // A damaged dictionary stands beside a string, a number and data, so both bad fields and
        // elements that are no records at all are met in one array.
        if (v.isArray())
            return Value(Array{damagedRecord(), "junk", 3, Value::fromData("e")});
        if (v.isDict())
            return Value(withValue(damagedRecord(), "Temperature", "hot"));
        // Data stays data but shrinks to a single byte, which tests the check of its length
        // instead of its type.
        return v.isData() ? Value::fromData("x") : wrongKind(v);
    }));
}

// Values each repaired once and stored in a form that the repair itself would change again.
TEST(DamagedSettings, ARepairIsDoneInOneStart) {
    const Value noDST = Value::fromData(dataWithDSTInfo(DSTInfo{}));
    // In the first file, taking A out of the seasonal rules leaves B at position 0 with a stored
    // Index of 1, so the position has to be corrected in the same start. The third file's result
    // is repaired to -5, which is where the second file begins; a repair that stopped there would
    // leave work for the next start.
    const Dict files[] = {
        // An all-year rule stored among the seasonal ones, before one of them.
        {{"DSTRules", Array{Dict{{"Name", "A"}, {"DSTInfo", noDST}, {"DSTAllYearRound", true}, {"Index", 0}},
                            Dict{{"Name", "B"}, {"DSTInfo", noDST}, {"Index", 1}}}},
         {"DSTRules_AllYearRound", Array{Dict{{"Name", "C"}, {"DSTInfo", noDST}, {"DSTAllYearRound", true}}}}},
        // A result that says no check is valid, with the date of a check.
        {{"CheckForUpdates_v2_Result", -5}, {"CheckForUpdates_v2_Last", Date(0)},
         {"CheckForUpdates_v2_NewVersion", "99.0"}, {"CheckForUpdates_v2_NewLocationsVersion", "99.0"}},
        // A result that disagrees with the versions becomes -5.
        {{"CheckForUpdates_v2_Result", 0}, {"CheckForUpdates_v2_Last", Date(0)},
         {"CheckForUpdates_v2_NewVersion", "99.0"}, {"CheckForUpdates_v2_NewLocationsVersion", "99.0"}},
    };
    for (const Dict& file : files) {
        // The trace prints the input file with a failure, since the messages of the shared check
        // name just the key and its values.
        SCOPED_TRACE(plist::writeXml(file).toStdString());
        startTwiceAndCompare(file);
    }
}
