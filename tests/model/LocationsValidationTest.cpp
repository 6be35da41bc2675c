/*
 * Exercises the checks and repairs of the stored city, time zone and daylight rule tables. The
 * fixture writes a small locations bundle into a temporary folder and publishes it through
 * gLocationsBundle, where the validation finds its resource tables and German names. A test
 * typically stores a table in the preferences, runs a validation and looks at both the returned
 * list and the one now stored. The global pointer has to be set before a validation runs.
 */
#include "model/DefaultsKeys.h"
#include "model/LocationRecords.h"
#include "model/LocationsBundle.h"
#include "model/Preferences.h"

#include "platform/bundles/Bundle.h"
#include "platform/plist/PropertyList.h"
#include "platform/plist/UserDefaults.h"

#include "RuleFixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hrl;

namespace {

// Degrees are divided by 90 because the record keeps fractions of a right angle; gmtDelta is in
// seconds east of Greenwich.
Value loc(double latDegrees, double lonDegrees, int gmtDelta) {
    return Value::fromData(dataWithMachineLoc({doubleToFract(latDegrees / 90.0), doubleToFract(lonDegrees / 90.0), gmtDelta}));
}

// Rules that differ only in offset let a test make two rules of one city disagree, for example
// 3600 against 1800.
DSTInfo euRule(int offset = 3600) { return test::dstRule({3600, 0, 1, 5, 3}, {7200, 0, 1, 5, 10}, offset); }
Value rule(const DSTInfo& r) { return Value::fromData(dataWithDSTInfo(r)); }
// The empty record has observes 0, which the validation takes as a city without daylight time.
Value noDST() { return rule(DSTInfo{}); }

// A locations bundle of our own: resource tables and German names.
class LocationsValidation : public ::testing::Test {
protected:
    // Declared first because the defaults are opened in its path; members are destroyed in
    // reverse, so the folder outlives them.
    QTemporaryDir dir;
    UserDefaults defaults{QStringLiteral("com.vellora.Horalith4"), dir.path()};
    HRLPreferences prefs{defaults};
    // Owned here, while gLocationsBundle holds a plain pointer to it.
    std::unique_ptr<Bundle> bundle;

    // The files are written before the Bundle is created on their folder, and the preferred
    // language is set before the bundle is published, so that lookups give German names.
    void SetUp() override {
        const QString res = dir.filePath("Locations.app/Contents/Resources");
        QDir().mkpath(res + "/de.lproj");
        plist::writeFile(res + "/Cities.plist", Array{
            Dict{{"City", "Cologne"}, {"Country", "Germany"}, {"Loc", loc(50.94, 6.96, 3600)},
                 {"STZ", "CET"}, {"DTZ", "CEST"}, {"DSTInfo", rule(euRule())}, {"Index", 0}, {"Station", "EDDK"}}});
        // The reference is keyed by country, then by STZ or DTZ, then by the offset in seconds
        // written as text. The daylight entry uses the total offset: -18000 + 3600 = -14400.
        plist::writeFile(res + "/TimeZoneReference.plist", Dict{
            {"United States", Dict{{"STZ", Dict{{"-18000", "EST"}}}, {"DTZ", Dict{{"-14400", "EDT"}}}}}});
        plist::writeFile(res + "/Time Zones.plist", Array{
            Dict{{"Time Zone", "Central European Summer Time"}, {"Abbreviation", "CEST"},
                 {"Info", Value::fromData(QByteArray(16, 0))}, {"Type", 1}, {"Index", 0}}});
        // Index 7 does not match the rule's position 0.
        plist::writeFile(res + "/DSTRules.plist", Array{
            Dict{{"Name", "European Union"}, {"DSTInfo", rule(euRule())}, {"Index", 7}}});
        plist::writeFile(res + "/de.lproj/City.strings", Dict{{"Cologne", "Köln"}});
        plist::writeFile(res + "/de.lproj/Country.strings", Dict{{"Germany", "Deutschland"}, {"United States", "Vereinigte Staaten"}});
        bundle = std::make_unique<Bundle>(dir.filePath("Locations.app"));
        bundle->setPreferredLanguages({"de"});
        gLocationsBundle = bundle.get();
    }
    // Runs before the fixture's members are destroyed, so the global does not outlive the bundle.
    void TearDown() override { gLocationsBundle = nullptr; }
};

} // namespace

TEST_F(LocationsValidation, MissingTablesAreLoadedFromTheLocationsBundle) {
    // With nothing stored, the call fills the table from the resources but returns no value. A
    // result comes only from checking a table that was already there, as the repeated call below
    // does.
    EXPECT_FALSE(prefs._validateCities());
    EXPECT_FALSE(prefs._validateTimeZones());
    prefs._validateDSTRules();
    EXPECT_EQ(prefs.arrayForKey(key::Cities).size(), 1);
    EXPECT_EQ(prefs.arrayForKey(key::TimeZones).size(), 1);
    EXPECT_EQ(prefs.arrayForKey(key::DSTRules).size(), 1);
    EXPECT_EQ(prefs._validateCities(), prefs.arrayForKey(key::Cities)); // a second start keeps them
    EXPECT_EQ(prefs.arrayForKey(key::Cities).at(0).value("Station"), Value("EDDK"));
}

// Each record takes another way to its zone names: a matching resource city, no source at all, the
// country's reference, or names of its own. The checks below go by position in the result, so
// changing the order of the records means changing the indexes.
TEST_F(LocationsValidation, AbbreviationsComeFromTheMatchingCityOrTheReference) {
    Dict extraRules{{"DSTInfo2", Array{rule(euRule(1800))}}};
    prefs.setArray(key::Cities, Array{
        // the resource city under its German names, same coordinates
        Dict{{"City", "Köln"}, {"Country", "Deutschland"}, {"Loc", loc(50.94, 6.96, 7200)}, {"DSTInfo", rule(euRule())}},
        // nothing matches and the country has no reference
        Dict{{"City", "Nowhere"}, {"Country", "Atlantis"}, {"Loc", loc(1, 2, 0)}, {"DSTInfo", noDST()}},
        // the reference of its country, by offset
        Dict{{"City", "Boston"}, {"Country", "United States"}, {"Loc", loc(42.36, -71.06, -18000)},
             {"DSTInfo", rule(euRule())}, {"DSTAllYearRound", true}},
        Dict{{"City", "Quito"}, {"Country", "Vereinigte Staaten"}, {"Loc", loc(0, -78, -18000)},
             {"DSTInfo", noDST()}, {"DSTAllYearRound", false}, {"STZ", "ECT"}},
        Dict{{"City", "Split"}, {"Country", "Croatia"}, {"Loc", loc(43.5, 16.4, 3600)}, {"STZ", "CET"},
             {"DTZ", "CEST"}, {"DSTInfo", rule(euRule())}, {"DSTInfo2", Array{rule(euRule(1800))}},
             {"Station", "ldsp"}},
        "not a city",
        Dict{{"Country", "No name"}, {"Loc", loc(0, 0, 0)}},
    });
    const auto cities = prefs._validateCities();
    ASSERT_TRUE(cities);
    ASSERT_EQ(cities->size(), 5); // the two malformed records are skipped
    // The match goes by localized names and coordinates: this record says 7200 where the resource
    // city says 3600, and still gets CET and CEST.
    EXPECT_EQ(cities->at(0).value("STZ"), Value("CET"));
    EXPECT_EQ(cities->at(0).value("DTZ"), Value("CEST"));
    // Where no source is found, the keys are written as empty strings, not left out.
    EXPECT_EQ(cities->at(1).value("STZ"), Value(""));
    EXPECT_EQ(cities->at(1).value("DTZ"), Value(""));
    EXPECT_EQ(cities->at(2).value("STZ"), Value("EST"));
    // Found under -14400, the standard offset of -18000 plus the rule's 3600.
    EXPECT_EQ(cities->at(2).value("DTZ"), Value("EDT"));
    EXPECT_FALSE(cities->at(2).dict().contains("DSTAllYearRound")); // conflicts with its rule
    // The city's own name wins, although the reference has EST for the same country and offset.
    // The country is given in German, which does not matter here because no lookup is needed.
    EXPECT_EQ(cities->at(3).value("STZ"), Value("ECT"));
    EXPECT_EQ(cities->at(3).value("DTZ"), Value(""));               // no DST: no daylight name
    EXPECT_EQ(cities->at(3).value("DSTAllYearRound"), Value(false)); // kept: no DST in its rule
    // The main rule shifts by 3600 and the extra one by 1800, so the whole DSTInfo2 key goes.
    EXPECT_FALSE(cities->at(4).dict().contains("DSTInfo2"));        // offsets disagree
    EXPECT_EQ(cities->at(4).value("Station"), Value(""));           // not a station code
    // The repaired list is also written back, so the return value and the preferences agree.
    EXPECT_EQ(prefs.arrayForKey(key::Cities), *cities);
}

// The repair takes the cities checked on the reading thread only while the table is the one
// that was read; a table replaced in between (an update of the locations) is checked itself.
TEST_F(LocationsValidation, CitiesCheckedAheadServeOnlyTheTableThatWasRead) {
    // Carries three defects at once: a flag that contradicts the rule, a bad station and an entry
    // that is no dictionary. Their repair shows in the result whichever way the check is reached.
    const Array read{Dict{{"City", "Split"}, {"Country", "Croatia"}, {"Loc", loc(43.5, 16.4, 3600)}, {"STZ", "CET"},
                          {"DTZ", "CEST"}, {"DSTInfo", rule(euRule())}, {"DSTAllYearRound", true},
                          {"Station", "ldsp"}},
                     "not a city"};
    // Has no Station at all, so the empty one expected below shows that this table went through
    // the check too.
    const Array replacement{Dict{{"City", "Quito"}, {"Country", "Ecuador"}, {"Loc", loc(0, -78, -18000)},
                                 {"STZ", "ECT"}, {"DTZ", ""}, {"DSTInfo", noDST()}}};
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced before the repair" : "as read");
        // checkStoredCitiesAhead returns a function that takes the dictionary just read. Calling
        // it here, before the table is set and repaired, plays the part of the reading thread.
        HRLPreferences::checkStoredCitiesAhead()(Dict{{"Cities", read}});
        // In the second round the stored table differs from the one checked ahead. Using the early
        // result then would bring Split back in place of Quito.
        prefs.setArray(key::Cities, replaced ? replacement : read);
        prefs.updateAndValidate();
        const Array cities = prefs.arrayForKey(key::Cities);
        ASSERT_EQ(cities.size(), 1);
        EXPECT_EQ(cities.at(0).value("City"), Value(replaced ? "Quito" : "Split"));
        EXPECT_EQ(cities.at(0).value("Station"), Value("")); // repaired either way
        EXPECT_FALSE(cities.at(0).dict().contains("DSTAllYearRound")) << "conflicts with its rule";
    }
    // A check that never ran (nothing was read ahead) does not hold the repair up.
    (void)HRLPreferences::checkStoredCitiesAhead();
    prefs.updateAndValidate();
    EXPECT_EQ(prefs.arrayForKey(key::Cities).size(), 1);
}

// Thousands of cities are checked in parts at once: the parts' results join in their order,
// the dropped records leave no hole and each city without zone names gets its own.
TEST_F(LocationsValidation, ALongListIsRepairedAsItsCitiesAlone) {
    // The middle record has no coordinates and is dropped, so every group of three shrinks to two.
    // The first city lacks zone names and needs the lookup, the last one brings its own.
    const Array pattern{Dict{{"City", "Köln"}, {"Country", "Deutschland"}, {"Loc", loc(50.94, 6.96, 3600)},
                             {"DSTInfo", rule(euRule())}},
                        Dict{{"City", "No coordinates"}},
                        Dict{{"City", "Quito"}, {"Country", "Ecuador"}, {"Loc", loc(0, -78, -18000)},
                             {"STZ", "ECT"}, {"DTZ", ""}, {"DSTInfo", noDST()}, {"Station", "seqm"}}};
    prefs.setArray(key::Cities, pattern);
    // Checking the pattern by itself gives the reference for the long list.
    const Array alone = prefs._validateCities().value_or(Array());
    ASSERT_EQ(alone.size(), 2);
    Array stored, expected;
    // 1201 groups make 3603 records, of which 2402 must remain. The odd total cannot split evenly
    // into two or four parts, and a part joined out of order would break the alternation of
    // cities.
    for (int i = 0; i < 1201; ++i) {
        stored += pattern;
        expected += alone;
    }
    prefs.setArray(key::Cities, stored);
    EXPECT_EQ(prefs._validateCities(), expected);
}

TEST_F(LocationsValidation, ShortRecordsAreCompletedToTheirSize) {
    prefs.setArray(key::Cities, Array{Dict{{"City", "Tiny"}, {"Country", "X"}, {"STZ", ""}, {"DTZ", ""},
                                           {"Loc", Value::fromData(QByteArray(3, 1))},
                                           {"DSTInfo", Value::fromData(QByteArray(5, 0))}}});
    const auto cities = prefs._validateCities();
    // Three bytes grow to the 12 of a location, and the five below to the 32 of a rule.
    EXPECT_EQ(cities->at(0).value("Loc").data().size(), 12);
    EXPECT_EQ(cities->at(0).value("DSTInfo").data().size(), 32);
}

// A stored Type is kept. Otherwise the matching resource zone decides, then the word Daylight in
// the name, and 0 remains for the rest.
TEST_F(LocationsValidation, ZoneTypesAreDerived) {
    prefs.setArray(key::TimeZones, Array{
        Dict{{"Time Zone", "Central European Summer Time"}, {"Abbreviation", "CEST"}, {"Info", Value::fromData(QByteArray(16, 0))}},
        Dict{{"Time Zone", "Pacific Daylight Time"}, {"Abbreviation", "PDT"}, {"Info", Value::fromData(QByteArray(16, 0))}},
        Dict{{"Time Zone", "Pacific Standard Time"}, {"Abbreviation", "PST"}, {"Info", Value::fromData(QByteArray(16, 0))}},
        Dict{{"Time Zone", "Kept"}, {"Abbreviation", "K"}, {"Info", Value::fromData(QByteArray(16, 0))}, {"Type", 0}},
    });
    const auto zones = prefs._validateTimeZones();
    ASSERT_EQ(zones->size(), 4);
    // This name does not contain Daylight, so the 1 can only have come from the resource table.
    EXPECT_EQ(zones->at(0).value("Type"), Value(1)); // from the resource zone
    EXPECT_EQ(zones->at(1).value("Type"), Value(1)); // "Daylight" in its name
    EXPECT_EQ(zones->at(2).value("Type"), Value(0));
    EXPECT_EQ(zones->at(3), prefs.arrayForKey(key::TimeZones).at(3));
}

// The two stored tables are numbered as one list, plain rules first: A goes from 5 to 0, B without
// an index gets 1, and C goes from 0 to 2.
TEST_F(LocationsValidation, RulesAreRenumberedInListOrder) {
    prefs.setArray(key::DSTRules, Array{Dict{{"Name", "A"}, {"DSTInfo", rule(euRule())}, {"Index", 5}},
                                        Dict{{"Name", "B"}, {"DSTInfo", rule(euRule())}}});
    prefs.setArray(key::DSTRules_AllYearRound,
                   Array{Dict{{"Name", "C"}, {"DSTInfo", noDST()}, {"DSTAllYearRound", true}, {"Index", 0}}});
    prefs._validateDSTRules();
    const Array rules = *prefs.dstRules();
    ASSERT_EQ(rules.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rules[i].value("Index"), Value(i));
    EXPECT_EQ(rules[2].value("Name"), Value("C"));
    // Renumbering joins the tables only for counting; the all-year rule stays under its own key.
    EXPECT_EQ(prefs.arrayForKey(key::DSTRules_AllYearRound).size(), 1);
}

TEST_F(LocationsValidation, UsesAndTags) {
    // The same Index field means a city or a time zone depending on IsCityIndex, so 2 counts for
    // cities and 1 for zones.
    prefs.setArray(key::Clocks, Array{Dict{{"IsCityIndex", true}, {"Index", 2}},
                                      Dict{{"IsCityIndex", false}, {"Index", 1}}});
    // Contents tells which table the converter's index points into. Without it the 4 set next
    // could not be assigned to cities.
    prefs.setDict(key::RightTimeConverterTable, Dict{{"Contents", "Cities"}});
    prefs.setInteger(key::RightTimeConverterIndex, 4);
    prefs.setArray(key::MeetingPlanners, Array{Dict{{"CityIndexes", Array{6}}}});
    prefs.setArray(key::FavoriteCities, Array{9});
    for (int n : {2, 4, 6})
        EXPECT_TRUE(prefs._isCityInUse(n)) << n;
    // 1 is used only as a zone, 9 only as a favorite, which does not count as use, and 0 nowhere.
    for (int n : {1, 9, 0})
        EXPECT_FALSE(prefs._isCityInUse(n)) << n;
    EXPECT_TRUE(prefs._isTimeZoneInUse(1));
    EXPECT_FALSE(prefs._isTimeZoneInUse(2));
    // The left converter now shows zones, which turns index 2 from unused into used.
    prefs.setDict(key::LeftTimeConverterTable, Dict{{"Contents", "Time Zones"}});
    prefs.setInteger(key::LeftTimeConverterIndex, 2);
    EXPECT_TRUE(prefs._isTimeZoneInUse(2));

    const Array tagged = HRLPreferences::_addUUIDToItems(Array{Dict{{"City", "A"}}, Dict{{"City", "B"}}});
    // 36 characters are 32 hex digits and four hyphens, so the text has no braces.
    EXPECT_EQ(tagged[0].value("UUID").string().size(), 36);
    EXPECT_NE(tagged[0].value("UUID"), tagged[1].value("UUID"));
    EXPECT_EQ(HRLPreferences::_removeUUIDFromItems(tagged), (Array{Dict{{"City", "A"}}, Dict{{"City", "B"}}}));
    // Either side may be the key or the translation, and case is ignored.
    EXPECT_TRUE(HRLPreferences::_localizedStringIsEqual("köln", "Cologne", "City", *bundle));
    EXPECT_TRUE(HRLPreferences::_localizedStringIsEqual("Cologne", "KÖLN", "City", *bundle));
    EXPECT_FALSE(HRLPreferences::_localizedStringIsEqual("Bonn", "Cologne", "City", *bundle));
}

TEST_F(LocationsValidation, ReferenceKeysNamingOneCountryResolveInKeyOrder) {
    const QString res = dir.filePath("Tie.app/Contents/Resources");
    QDir().mkpath(res + "/de.lproj");
    // Beta is listed before Alpha on purpose: a search in written order would find BBB. Both
    // countries translate to Gleich, so the city's country fits either one.
    plist::writeFile(res + "/TimeZoneReference.plist",
                     Dict{{"Beta", Dict{{"STZ", Dict{{"0", "BBB"}}}}}, {"Alpha", Dict{{"STZ", Dict{{"0", "AAA"}}}}}});
    plist::writeFile(res + "/de.lproj/Country.strings", Dict{{"Alpha", "Gleich"}, {"Beta", "Gleich"}});
    Bundle tie(dir.filePath("Tie.app"));
    tie.setPreferredLanguages({"de"});
    gLocationsBundle = &tie;
    prefs.setArray(key::Cities, Array{Dict{{"City", "X"}, {"Country", "Gleich"}, {"Loc", loc(0, 0, 0)}, {"DSTInfo", noDST()}}});
    // Alpha sorts first, and its entry for offset 0 is AAA.
    EXPECT_EQ(prefs._validateCities()->at(0).value("STZ"), Value("AAA"));
}
