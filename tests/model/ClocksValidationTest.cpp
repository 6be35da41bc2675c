/*
 * Feeds damaged or outdated clock records to the clock validation and checks what ends up stored.
 * The tests write an array or dictionary under a defaults key, call a validator directly and read
 * the same key back, so the preferences object is the only channel between input and result. The
 * tables that clocks point into are passed as arguments; std::nullopt in place of a table means it
 * was reloaded, so positions stored for it no longer count.
 */
#include "model/DefaultsKeys.h"
#include "model/LocationRecords.h"
#include "model/Preferences.h"
#include "model/RegisteredDefaults.h"

#include "platform/plist/UserDefaults.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hrl;

namespace {

class ClocksValidation : public ::testing::Test {
protected:
    // The declaration order matters: the defaults need the directory's path and the preferences
    // need the defaults. Destruction runs in reverse, so the temporary directory is removed last.
    QTemporaryDir dir;
    UserDefaults defaults{QStringLiteral("com.vellora.Horalith4"), dir.path()};
    HRLPreferences prefs{defaults};

    static Value loc(int gmtDelta) { return Value::fromData(dataWithMachineLoc({1 << 28, 1 << 27, gmtDelta})); }
    static Dict cityClock(int index, bool visible = true) {
        return Dict{{"IsCityIndex", true}, {"Index", index}, {"City", "Copied"}, {"Loc", loc(3600)},
                    {"Visible", visible}, {"DateStyle", 2}, {"WeekdayStyle", 4}};
    }
    static Dict zoneClock(int index, bool visible) {
        return Dict{{"IsCityIndex", false}, {"Index", index}, {"City", "UTC"}, {"Visible", visible},
                    {"DateStyle", 1}, {"WeekdayStyle", 1}};
    }
    Array clocks() const { return prefs.arrayForKey(key::Clocks); }
};

// Positions 0 and 1 are valid for city clocks; the tests use 7 as a position outside the table.
const Array kCities{Dict{{"City", "Paris"}, {"STZ", "CET"}, {"DTZ", "CEST"}},
                    Dict{{"City", "Kiritimati"}, {"STZ", "LINT"}, {"DTZ", ""}, {"DSTAllYearRound", false}}};

} // namespace

TEST_F(ClocksValidation, ClocksAreCompletedFromTheirCities) {
    Dict withExtras = cityClock(0);
    withExtras.insert("DSTInfo2", Array{});
    withExtras.insert("DSTAllYearRound", true);
    Dict hiddenInDock = cityClock(1, false);
    // DateStyle 7 must come back as 1 and Label 11 as 0. DateFormat 3 falls back to 0 because the
    // date formats are passed as std::nullopt below.
    hiddenInDock.insert("DateStyle", 7);
    hiddenInDock.insert("Label", 11);
    hiddenInDock.insert("DateFormat", 3);
    prefs.setArray(key::Clocks, Array{withExtras, hiddenInDock});
    prefs._validateClocks(kCities, Array{}, std::nullopt, Array{});

    const Array c = clocks();
    ASSERT_EQ(c.size(), 2);
    EXPECT_EQ(c[0].value("STZ"), Value("CET"));
    EXPECT_EQ(c[0].value("DTZ"), Value("CEST"));
    EXPECT_FALSE(c[0].dict().contains("DSTInfo2"));        // Paris has no extra rules
    EXPECT_FALSE(c[0].dict().contains("DSTAllYearRound"));
    EXPECT_EQ(c[0].value("Time Zone"), Value(""));
    EXPECT_EQ(c[0].value("ShowTimeZone"), Value(false));
    EXPECT_EQ(c[0].value("VisibleInDock"), Value(true));
    EXPECT_EQ(c[1].value("VisibleInMenuBar"), Value(false)); // takes "Visible"
    EXPECT_EQ(c[1].value("Label"), Value(0));
    EXPECT_EQ(c[1].value("DateFormat"), Value(0));         // the date formats were reloaded
    EXPECT_EQ(c[1].value("DateStyle"), Value(1));
}

TEST_F(ClocksValidation, APositionOutsideItsTableKeepsTheClockWithoutLocation) {
    // Index 7 lies beyond the two cities and index 3 beyond the empty zone table. Both tables are
    // present, so the clocks stay and merely lose their position; a table passed as std::nullopt
    // would remove them.
    prefs.setArray(key::Clocks, Array{cityClock(7), zoneClock(3, true)});
    prefs._validateClocks(kCities, Array{}, Array{}, Array{});
    const Array c = clocks();
    ASSERT_EQ(c.size(), 2);
    for (const Value& clock : c) {
        EXPECT_EQ(clock.value("Index"), Value(-1));
        EXPECT_EQ(clock.value("STZ"), Value(""));
    }
    // Name and location were copied into the clock itself, so they survive the lost position.
    EXPECT_EQ(c[0].value("City"), Value("Copied"));
    EXPECT_EQ(c[0].value("Loc"), loc(3600));
}

TEST_F(ClocksValidation, ReloadedTablesDropTheirClocksAndThePaletteNeverStartsEmpty) {
    prefs.setInteger(key::FirstDisplayedClock, 0);
    // The one visible clock is the city clock, which goes away with the reloaded cities. Two
    // hidden zone clocks remain, and the first of them has to become visible.
    prefs.setArray(key::Clocks, Array{cityClock(0, true), zoneClock(0, false), zoneClock(1, false)});
    prefs._validateClocks(std::nullopt, Array{Dict(), Dict()}, Array{}, Array{});
    Array c = clocks();
    ASSERT_EQ(c.size(), 2);
    EXPECT_EQ(c[0].value("Visible"), Value(true));
    EXPECT_EQ(c[1].value("Visible"), Value(false));
    EXPECT_TRUE(defaults.persistentValueForKey(key::FirstDisplayedClock).isNull());

    // Also when nothing was removed.
    prefs.setArray(key::Clocks, Array{zoneClock(0, false), zoneClock(1, false)});
    prefs._validateClocks(kCities, Array{Dict(), Dict()}, Array{}, Array{});
    EXPECT_EQ(clocks().at(0).value("Visible"), Value(true));
}

TEST_F(ClocksValidation, NoClockLeftMakesTheFirstClock) {
    // Neither entry survives: the city clock loses its table, and the string is not a dictionary.
    prefs.setArray(key::Clocks, Array{cityClock(0), "junk"});
    prefs._validateClocks(std::nullopt, Array{}, Array{}, Array{});
    const Array c = clocks();
    ASSERT_EQ(c.size(), 1);
    // No cities stored at all: this computer's own location, no city.
    EXPECT_EQ(c[0].value("City"), Value("N/A"));
    EXPECT_EQ(c[0].value("Index"), Value(-1));
    EXPECT_EQ(c[0].value("IsCityIndex"), Value(true));
    EXPECT_EQ(c[0].value("DSTInfo").data().size(), 32);
    EXPECT_EQ(c[0].value("Loc").data().size(), 12);
    EXPECT_EQ(c[0].value("ShowCity"), Value(true)); // from the template of new clocks
}

TEST_F(ClocksValidation, TheTemplateOfNewClocksIsRepaired) {
    prefs.setDict(key::DefaultClockFormat, Dict{{"DateFormat", 2}, {"TimeFormat", 3}, {"Label", -1},
                                               {"DateStyle", 4}, {"WeekdayStyle", 2}, {"Visible", false}});
    prefs._validateDefaultClockFormat(std::nullopt, Array{});
    // Repaired values, and the keys the damaged template lacked from the factory template.
    Dict expected = HRLDefaultClockFormat();
    // The first element spells out its pair type so that the list's element type can be deduced;
    // the bare braces after it convert to that type. TimeFormat 3 and Visible false are expected
    // unchanged, which shows that sound values are not reset along with the damaged ones.
    for (const auto& [k, v] : {std::pair<const char*, Value>{"DateFormat", 0}, {"TimeFormat", 3}, {"Label", 0},
                               {"DateStyle", 1}, {"WeekdayStyle", 1}, {"Visible", false}})
        expected.insert(k, v);
    EXPECT_EQ(prefs.dictForKey(key::DefaultClockFormat), expected);
}
