/*
 * Writes outdated, out-of-range or contradictory settings, runs the preference validators on them
 * and checks what is left in storage. Most checks read the persistent layer, where a null means
 * that the validator removed the key and the registered default applies again. A few read through
 * the preferences object instead, to see the value the program would get. A validator may drop a
 * value, clamp it, fill in missing parts or move it to another key, and the expected values show
 * which. The tests share a fixture with a store in a temporary directory; the operating system
 * profile, however, is static and outlives the fixture.
 */
#include "model/ApplicationInfo.h"
#include "model/DefaultsKeys.h"
#include "model/OperatingSystem.h"
#include "model/Preferences.h"
#include "model/RegisteredDefaults.h"

#include "platform/plist/Color.h"
#include "platform/plist/UserDefaults.h"

#include <QTemporaryDir>
#include <unicode/gregocal.h>
#include <gtest/gtest.h>

using namespace hrl;

namespace {

// The order of the members matters: the store needs the path of the directory, and the preferences
// need the store. They are built from top to bottom and destroyed in reverse, so the directory
// outlives both users.
class SettingsValidation : public ::testing::Test {
protected:
    QTemporaryDir dir;
    UserDefaults defaults{QStringLiteral("com.vellora.Horalith4"), dir.path()};
    HRLPreferences prefs{defaults};

    // Reads past the registered defaults. Going through prefs would return the default for a
    // removed key and so hide the removal.
    Value user(const QString& key) const { return defaults.persistentValueForKey(key); }
    static Dict sort(int index) { return Dict{{"SortIndex", index}, {"Ascending", true}}; }
};

} // namespace

TEST_F(SettingsValidation, OldKeysAreRenamed) {
    defaults.setObject("MenuOptionsKey", "DockMenuOptions");
    // A stored false must move like any other value, so renaming has to ask whether the old key
    // exists and not whether its value is true.
    defaults.setObject("ShowDockColumnKey", false);
    prefs._renamePreferences();
    EXPECT_EQ(user("MenuOptions"), Value("DockMenuOptions"));
    EXPECT_EQ(user("ShowDockColumn"), Value(false));
    EXPECT_TRUE(user("MenuOptionsKey").isNull());
    EXPECT_TRUE(user("ShowPaletteColumn").isNull()); // nothing to rename: nothing written
}

TEST_F(SettingsValidation, PanesAndTables) {
    // No pane has this name, so the stored string is removed and not replaced with another one.
    prefs.setString(key::Pane, "Nowhere");
    prefs.setDict(key::CitiesTable, Dict{{"PrimarySortKey", "City"}, {"FirstColumnWidth", 120}});
    // Of these four entries the ones with SortIndex 1 and 2 survive, in their old order; the entry
    // with 7 in front of them and the one with 3 behind them go.
    prefs.setArray(key::SortClocksBy, Array{sort(7), sort(1), sort(2), sort(3)});
    prefs.setDict(key::RightTimeConverterTable, Dict{{"Contents", "Time Zones"}});
    // Left and right differ on purpose: the right index has a table state beside it and is kept,
    // while the left one has no table state and is removed.
    prefs.setInteger(key::RightTimeConverterIndex, 4);
    prefs.setInteger(key::LeftTimeConverterIndex, 3);
    prefs.setInteger(key::CopyDateFormat, 9);
    prefs.setArray(key::FavoriteCities, Array{1, 2});
    // A missing first argument says that the cities were reloaded, so stored positions in the city
    // list no longer hold. The empty array in second place says that the zones were not reloaded.
    prefs._validatePanesWithCities(std::nullopt, Array{});

    EXPECT_TRUE(user(key::Pane).isNull());
    // The column width is dropped from the stored state, while the sort key beside it is kept.
    EXPECT_EQ(user(key::CitiesTable), Value(Dict{{"PrimarySortKey", "City"}}));
    EXPECT_EQ(user(key::SortClocksBy), Value(Array{sort(1), sort(2)}));
    // The left table had no state: it gets the default one and loses its index.
    EXPECT_EQ(user(key::LeftTimeConverterTable),
              Value(Dict{{"Contents", "Cities"}, {"PrimarySortKey", "City"}, {"Ascending", true}}));
    EXPECT_TRUE(user(key::LeftTimeConverterIndex).isNull());
    EXPECT_EQ(user(key::RightTimeConverterIndex), Value(4)); // zones were not reloaded
    EXPECT_TRUE(user(key::CopyDateFormat).isNull());
    EXPECT_TRUE(user(key::FavoriteCities).isNull()); // the cities were reloaded

    // With a single unusable entry nothing is left to keep. The key is then removed instead of
    // being stored as an empty array, and reading it through prefs gives the default sort order,
    // SortIndex 0.
    prefs.setArray(key::SortClocksBy, Array{sort(9)});
    prefs._validatePanesWithCities(Array{}, Array{});
    EXPECT_TRUE(user(key::SortClocksBy).isNull());
    EXPECT_EQ(prefs.objectForKey(key::SortClocksBy), Value(Array{sort(0)}));
}

TEST_F(SettingsValidation, MeetingPlannersAreBroughtIntoRange) {
    // Three of these numbers must change and one must not: the interval 600 becomes 3600, the
    // morning hour 5 becomes 7 and the format 0 becomes 4, while the night hour 23 stays.
    prefs.setArray(key::MeetingPlanners, Array{Dict{{"CityIndexes", Array{3}}, {"Interval", 600},
                                                    {"MorningStartHour", 5}, {"NightStartHour", 23},
                                                    {"CopyDateFormat", 0}}});
    // The city list passed here is empty, yet the planner keeps its position 3. Positions are not
    // checked against the length of the list; they are given up when the list is reported as
    // reloaded, as in the second call.
    prefs._validatePanesWithCities(Array{}, Array{});
    Dict p = prefs.arrayForKey(key::MeetingPlanners).at(0).dict();
    EXPECT_EQ(p.value("CityIndexes"), Value(Array{3}));
    EXPECT_EQ(p.value("Interval"), Value(3600));
    EXPECT_EQ(p.value("MorningStartHour"), Value(7));
    EXPECT_EQ(p.value("NightStartHour"), Value(23));
    EXPECT_EQ(p.value("CopyDateFormat"), Value(4));
    // The planner itself survives the reload; its list of positions is emptied but stays in the
    // dictionary.
    prefs._validatePanesWithCities(std::nullopt, Array{});
    p = prefs.arrayForKey(key::MeetingPlanners).at(0).dict();
    EXPECT_EQ(p.value("CityIndexes"), Value(Array{})); // stale positions after a reload
}

TEST_F(SettingsValidation, PaletteDockAndMenuBarClamps) {
    struct Row { QLatin1String key; Value stored; Value expected; }; // null expected = removed
    // Two policies show in the rows. Quantities are clamped to the nearer limit: a PaletteDelay of
    // 0.5 becomes 1.0 and 20.0 becomes 15.0. Choices outside their set are removed: PaletteAnchor
    // 10 goes, 33 stays. Text stored for the delay ends at the lower limit, 1.0.
    const Row rows[] = {
        {key::PaletteAnchor, 10, Value()},        {key::PaletteAnchor, 33, 33},
        {key::PaletteLevel, 3, Value()},          {key::PaletteFontSize, 5, 8},
        {key::PaletteDialScale, 0.1, 0.6},        {key::PaletteDialScale, 1.5, 1.0},
        {key::PaletteEffect, -1, Value()},        {key::PaletteStyle, 2, Value()},
        {key::PaletteOpacity, 0.0, 0.2},          {key::PaletteDelay, 0.5, 1.0},
        {key::PaletteDelay, 20.0, 15.0},          {key::PaletteDelay, "abc", 1.0},
        {key::DockDelay, 16.0, 15.0},             {key::DockEffect, 4, Value()},
        {key::DockIconAction, 2, Value()},        {key::MenuBarMaxChars, -3, 1},
        {key::MenuBarMaxChars, 9, 4},             {key::MenuBarMaxChars, 2, 2},
        {key::MenuBarClockFormat, 2, Value()},    {key::MenuBarStyle, 1, 1},
        {key::MaxRecentDays, 5, Value()},         {key::MaxRecentDays, 14, 14},
        {key::ReportDateStyle, 0, Value()},       {key::LabelStyle, 3, Value()},
    };
    // Each row passes through all five validators, so the table need not say which one handles a
    // key, and a validator that disturbs another one's key fails the row.
    for (const Row& r : rows) {
        prefs.setObject(r.key, r.stored);
        prefs._validatePalettePreferences();
        prefs._validateDockPreferences();
        prefs._validateMenuBarPreferences();
        prefs._validateWeatherPreferences();
        prefs._validateLabelPreferences();
        EXPECT_EQ(user(r.key), r.expected) << r.key.data();
        // Clears the key before the next row. The read after the loop depends on it too: otherwise
        // the last stored MaxRecentDays, 14, would still answer there.
        prefs.removeObjectForKey(r.key);
    }
    // Nothing is stored any more, so this is the default.
    EXPECT_EQ(prefs.integerForKey(key::MaxRecentDays), 7);
}

TEST_F(SettingsValidation, MenuBarPositionDependsOnTheRelease) {
    prefs.setInteger(key::MenuBarPosition, 2);
    // The same stored 2 is valid under this profile and invalid under the newest one. The profile
    // has to be set before the validator runs, and the test leaves the newest one selected.
    VLOperatingSystem::setProfile(VLOperatingSystem::forRelease(11, 0));
    prefs._validateMenuBarPreferences();
    EXPECT_EQ(user(key::MenuBarPosition), Value(2));
    VLOperatingSystem::setProfile(VLOperatingSystem::newest());
    prefs._validateMenuBarPreferences();
    EXPECT_TRUE(user(key::MenuBarPosition).isNull());
}

TEST_F(SettingsValidation, OldShortcutsAndDesktopLevel) {
    prefs.setBool(key::UsePaletteShortcut, true);
    prefs._validatePalettePreferences(); // the registered shortcut (1018) is of the old form
    EXPECT_TRUE(user(key::UsePaletteShortcut).isNull());
    // The first validation removed the flag, so it has to be set again before the second case.
    prefs.setBool(key::UsePaletteShortcut, true);
    // A stored shortcut with these three entries takes precedence over the registered one, and the
    // flag survives.
    prefs.setDict(key::PaletteShortcut, Dict{{"Character", 107}, {"Modifiers", 2304}, {"VirtualKeyCode", 40}});
    prefs._validatePalettePreferences();
    EXPECT_EQ(user(key::UsePaletteShortcut), Value(true));

    // The old flag decides the window level in both directions: false gives the named constant,
    // true the other level expected below. The validator runs again after each change of the flag.
    prefs.setBool(key::UseDesktopIconsLevel, false);
    prefs._validatePalettePreferences();
    EXPECT_EQ(prefs.desktopWindowLevel(), HRLPreferences::kDesktopWindowLevel);
    prefs.setBool(key::UseDesktopIconsLevel, true);
    prefs._validatePalettePreferences();
    EXPECT_EQ(prefs.desktopWindowLevel(), -2147483602);
    EXPECT_EQ(user(key::UseDesktopIconsLevel), Value(true)); // the old key itself stays
}

TEST_F(SettingsValidation, MenuOptionSetsAreRepaired) {
    // An unknown name in place of a dictionary cannot be repaired, so the key is removed. The
    // dictionary below is repaired entry by entry.
    prefs.setString(key::MenuOptions, "Nothing");
    prefs.setDict(key::DockMenuOptions, Dict{{"WeekdayStyle", 2}, {"DateStyle", 0}, {"ClocksGroup", 3}});
    prefs._validateMenusPreferences();
    EXPECT_TRUE(user(key::MenuOptions).isNull());
    // Each of the three bad entries gets a valid value of its own (2 becomes 4, 0 becomes 1, 3
    // becomes 0), and the two entries that were missing are added.
    EXPECT_EQ(user(key::DockMenuOptions),
              Value(Dict{{"WeekdayStyle", 4}, {"DateStyle", 1}, {"ClocksGroup", 0},
                         {"ShowDSTTransitions", true}, {"TransitionDateStyle", 1}}));
    // This set was never stored by the test; the validator writes the whole default set for it.
    EXPECT_EQ(user(key::PaletteMenuOptions), Value(HRLDefaultMenuOptions())); // stored again
}

TEST_F(SettingsValidation, SevenLabelsBecomeTen) {
    // Takes the first seven default labels, so entries 7 to 9 of the result must come from the
    // validator.
    Array seven = HRLDefaultLabels().mid(0, 7);
    prefs.setArray(key::Labels, seven);
    prefs._validateLabelPreferences();
    const Array labels = prefs.arrayForKey(key::Labels);
    // Must stop the test on failure, because the lines below index the array up to 8.
    ASSERT_EQ(labels.size(), 10);
    // Positions count from 0 and names from 1, so position 7 holds "Label 8".
    EXPECT_EQ(labels[7].value("Name"), Value("Label 8"));
    EXPECT_EQ(decodeColor(labels[8].value("Color").data()), (RGBA{168 / 255.0, 219 / 255.0, 73 / 255.0, 1}));
    // The neighbours of seven show that the extension depends on exactly that size: six and eight
    // labels keep their number.
    for (int n : {6, 8}) {
        prefs.setArray(key::Labels, HRLDefaultLabels().mid(0, n));
        prefs._validateLabelPreferences();
        EXPECT_EQ(prefs.arrayForKey(key::Labels).size(), n);
    }
}

TEST_F(SettingsValidation, WeatherUnitsTakeTheRegisteredValues) {
    // One valid unit, one above its range, one below it, and no Pressure at all. The valid 1
    // stays; the other three end up as 0.
    prefs.setDict(key::Units, Dict{{"Temperature", 1}, {"WindSpeed", 7}, {"Visibility", -1}});
    prefs._validateWeatherPreferences();
    EXPECT_EQ(user(key::Units), Value(Dict{{"Temperature", 1}, {"WindSpeed", 0}, {"Visibility", 0}, {"Pressure", 0}}));
}

TEST_F(SettingsValidation, UpdateResultsMustAgreeWithTheVersions) {
    const QString app = HRLApplicationVersion();
    // The rows compare against the program's own version, so an empty one would make them
    // meaningless.
    ASSERT_FALSE(app.isEmpty());
    // Stores all four keys again for each row, because a row that ends in -5 has had some of them
    // removed.
    const auto setUp = [&](int result, const QString& newVersion, const QString& newLoc) {
        prefs.setObject(key::CheckForUpdates_v2_Last, Date(0));
        prefs.setInteger(key::CheckForUpdates_v2_Result, result);
        prefs.setString(key::CheckForUpdates_v2_NewVersion, newVersion);
        prefs.setString(key::CheckForUpdates_v2_NewLocationsVersion, newLoc);
    };
    // A null newVersion stands for the program's own version, that is, no newer program.
    struct Row { int result; const char* newVersion; const char* newLoc; int expected; };
    // The rows show 1 going with newer locations ("4.1"), 4 with a newer program ("99.0") and 2
    // with both. A stored 2 is reduced to the half that still holds: without a newer program it
    // becomes 1, without newer locations 4, and with neither -5. A stored 0 becomes -5 once the
    // locations version is newer.
    const Row rows[] = {
        {0, nullptr, "4.0.0", 0},      {0, nullptr, "4.1", -5},    {1, nullptr, "4.1", 1},
        {4, nullptr, "4.0.0", -5},     {4, "99.0", "4.0.0", 4},   {2, "99.0", "4.1", 2},
        {2, nullptr, "4.1", 1},        {2, "99.0", "4.0.0", 4},   {2, nullptr, "4.0.0", -5},
        {6, "99.0", "4.0.0", -5},      {3, nullptr, "4.1", -5},
    };
    for (const Row& r : rows) {
        setUp(r.result, r.newVersion ? QString::fromLatin1(r.newVersion) : app, QString::fromLatin1(r.newLoc));
        prefs._validateSoftwareUpdatePreferences();
        EXPECT_EQ(prefs.integerForKey(key::CheckForUpdates_v2_Result), r.expected)
            << r.result << " " << (r.newVersion ? r.newVersion : "app") << " " << r.newLoc;
        // Falling back to -5 also forgets the date of the last check and the version it found.
        if (r.expected == -5) {
            EXPECT_TRUE(user(key::CheckForUpdates_v2_Last).isNull());
            EXPECT_TRUE(user(key::CheckForUpdates_v2_NewVersion).isNull());
        }
    }
    // An unknown code drops the result itself; a skipped version at or below ours is dropped.
    setUp(12, app, "4.0.0");
    prefs.setString(key::CheckForUpdates_v2_SkipVersion, app);
    // This frequency is not accepted either and goes in the same pass.
    prefs.setInteger(key::CheckForUpdatesFrequency, 3);
    prefs._validateSoftwareUpdatePreferences();
    for (const QLatin1String k : {key::CheckForUpdates_v2_Result, key::CheckForUpdates_v2_Last,
                                  key::CheckForUpdates_v2_SkipVersion, key::CheckForUpdatesFrequency})
        EXPECT_TRUE(user(k).isNull()) << k.data();
}

TEST(SystemVersion, KernelReleasesReadAsThreeNumbers) {
    // Whatever follows the third number is cut off.
    EXPECT_EQ(HRLSystemVersionFromRelease("6.1.0-18-amd64"), "6.1.0");
    EXPECT_EQ(HRLSystemVersionFromRelease("5.15"), "5.15.0");
    EXPECT_EQ(HRLSystemVersionFromRelease("4.19.260+"), "4.19.260");
    EXPECT_EQ(HRLSystemVersionFromRelease("weird"), "0.0.0");
    // An empty part ends the reading, so the 3 behind it is not taken over and the rest is filled
    // with zeros.
    EXPECT_EQ(HRLSystemVersionFromRelease("6..3"), "6.0.0");
    EXPECT_EQ(HRLSystemVersionFromRelease("6.1.x"), "6.1.0");
    // The first number overflows and reads as 0, but it still consists of digits, so reading goes
    // on and the 2 is kept.
    EXPECT_EQ(HRLSystemVersionFromRelease("99999999999999999999.2"), "0.2.0");
    // The running kernel's version is not known here, so just the form is checked: two dots, three
    // parts.
    EXPECT_TRUE(HRLSystemVersionString().count(u'.') == 2);
}

TEST_F(SettingsValidation, TheOldConverterDateIsConvertedOnce) {
    // A year of three digits must be read as well, and the date lies before the calendar change of
    // 1582.
    prefs.setString(key::TimeConverterDate, "999-12-31 10:00:00 +0000");
    prefs._validatePanesWithCities(Array{}, Array{});
    EXPECT_TRUE(user(key::TimeConverterDate).isNull());
    ASSERT_TRUE(user(key::NewTimeConverterDate).isDate());
    // Writes the store to disk so that a second store on the same directory has to read the date
    // back. This covers the stored form of the date, not just the value in memory.
    ASSERT_TRUE(defaults.synchronize());
    UserDefaults reread(QStringLiteral("com.vellora.Horalith4"), dir.path());
    // Dates before 1582 are read in the Julian calendar, as every date shown to the user.
    UErrorCode status = U_ZERO_ERROR;
    // The calendar takes ownership of the time zone passed to it, and getGMT returns a shared
    // object, hence the clone.
    icu::GregorianCalendar calendar(icu::TimeZone::getGMT()->clone(), status);
    calendar.setTime(reread.objectForKey(key::NewTimeConverterDate).date().toUDate(), status);
    EXPECT_EQ(calendar.get(UCAL_YEAR, status), 999);
    EXPECT_EQ(calendar.get(UCAL_MONTH, status), UCAL_DECEMBER);
    EXPECT_EQ(calendar.get(UCAL_DATE, status), 31);
    EXPECT_EQ(calendar.get(UCAL_HOUR_OF_DAY, status), 10);
    EXPECT_TRUE(U_SUCCESS(status));

    // Without this the date converted above would still be there, and the checks for null below
    // would fail.
    prefs.removeObjectForKey(key::NewTimeConverterDate);
    // Text that cannot be read as a date is dropped with its old key, and no new date is written
    // for it.
    for (const char* bad : {"31.12.2020 10:00", "2020-99-99 nonsense"}) {
        prefs.setString(key::TimeConverterDate, bad);
        prefs._validatePanesWithCities(Array{}, Array{});
        EXPECT_TRUE(user(key::TimeConverterDate).isNull());
        EXPECT_TRUE(user(key::NewTimeConverterDate).isNull()) << bad;
    }
    // A stored date has no use while the converter sets the current time by itself, so the flag
    // alone is enough to remove it.
    prefs.setObject(key::NewTimeConverterDate, Date(5));
    prefs.setBool(key::AutomaticallySetCurrentDateTime, true);
    prefs._validatePanesWithCities(Array{}, Array{});
    EXPECT_TRUE(user(key::NewTimeConverterDate).isNull());
}
