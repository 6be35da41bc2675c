/*
 * Runs the locations updater end to end on bundles and settings files written to temporary or
 * installed paths, then checks two of its helper operations alone. Small builders make table rows,
 * and the same builders make update records when given an operation string. A test calls reset,
 * stores its starting tables and version, writes a sealed bundle if it needs one, and calls
 * updateLocations. Results are read back from the preferences, the disk, gLocationsBundle and the
 * log data caught by the modal runner. Order matters: reset replaces the settings, so tables must
 * be stored after it, while the installed bundle, the recorded alerts and lastLog outlive it.
 */
#include "locations/LocationsUpdater.h"
#include "locations/LocationsUpdateOperations.h"
#include "locations/LogController.h"

#include "model/DefaultsKeys.h"
#include "model/LocationRecords.h"
#include "model/LocationsBundle.h"
#include "model/LocationsUpdatePaths.h"
#include "model/Preferences.h"
#include "platform/bundles/Bundle.h"
#include "platform/bundles/BundleSeal.h"
#include "platform/plist/PropertyList.h"
#include "platform/plist/UserDefaults.h"

#include "RecordingAlerts.h"
#include "SealedBundles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hrl;

namespace {

// The integers go into the record as raw machine units, not degrees, so the tests can compare
// latitudes as plain numbers such as 1 or 5.
Value loc(int lat, int lon, int gmt = 0) {
    return Value::fromData(dataWithMachineLoc({lat, lon, gmt}));
}

// Without `op` the result is a row as the settings store it; with `op` it gains an "Operation" key
// and serves as an update record. The daylight saving data is default-constructed, so cities made
// here differ only by name, country, place and operation.
Dict city(const QString& name, const QString& country, int lat, int lon, const QString& op = {}) {
    Dict c{{"City", name}, {"Country", country}, {"Loc", loc(lat, lon)},
           {"STZ", "S"},   {"DTZ", "D"},         {"DSTInfo", Value::fromData(dataWithDSTInfo({}))},
           {"Index", 0}};
    if (!op.isEmpty())
        c.insert("Operation", op);
    return c;
}

// The offset is written to location.gmtDelta inside the packed "Info" data. The zone test unpacks
// that field again to see whether an edit or a replacement arrived.
Dict zone(const QString& name, const QString& abbreviation, int offset, const QString& op = {}) {
    TimeZoneInfo info;
    info.location.gmtDelta = offset;
    info.user = 1;
    Dict z{{"Time Zone", name},
           {"Abbreviation", abbreviation},
           {"Info", Value::fromData(dataWithTimeZoneInfo(info))},
           {"Type", 0},
           {"Index", 0}};
    if (!op.isEmpty())
        z.insert("Operation", op);
    return z;
}

Dict rule(const QString& name, int offset, const QString& op = {}) {
    DSTInfo info;
    info.observes = 1;
    info.offset = offset;
    Dict r{{"Name", name}, {"DSTInfo", Value::fromData(dataWithDSTInfo(info))}, {"Index", 0}};
    if (!op.isEmpty())
        r.insert("Operation", op);
    return r;
}

// `kind` is the key the records are stored under, so it must match the table name the updater
// looks for, such as "Cities" beside "Cities - Updates".
Dict block(const QString& version, const QString& kind, const Array& records) {
    return Dict{{"Version", version}, {kind, records}};
}

// `lat` fills both coordinates. `index` is a position in the stored city table, which is why
// removing a city has to renumber clocks.
Dict cityClock(qint64 index, const QString& name, int lat = 0) {
    return Dict{{"Index", index}, {"IsCityIndex", true}, {"City", name}, {"Loc", loc(lat, lat)}};
}

QStringList names(const Array& table, const char* key = "City") {
    QStringList out;
    for (const Value& v : table)
        out << v.value(QString::fromLatin1(key)).string();
    return out;
}

QList<qint64> ints(const Array& a) {
    QList<qint64> out;
    for (const Value& v : a)
        out << v.integerValue();
    return out;
}

class LocationsUpdaterTest : public ::testing::Test {
protected:
    // The sealing key is made once per test and its public half installed as the trusted one, so
    // that whatever writeBundle seals is accepted. This has to come before any updater run.
    void SetUp() override {
        key = test::makeSealingKey(keys.path());
        BundleSeal::setTrustedPublicKeyForTesting(key.rawPublicKey);
        reset();
    }
    // gLocationsBundle may still point to a bundle held by the updater or to `app`, both of which
    // die with the fixture, so it is cleared first. The installed bundle lies outside the
    // fixture's temporary directories and would leak into the next test if its folder were not
    // removed here.
    void TearDown() override {
        gLocationsBundle = nullptr;
        BundleSeal::setTrustedPublicKeyForTesting(std::nullopt);
        QDir(QFileInfo(installedLocationsBundlePath("Standard")).absolutePath())
            .removeRecursively();
    }
    // Fresh settings, application bundle and updater.
    void reset(const QString& appV = "4.1", const QMap<QString, Value>& appResources = {}) {
        // Replacing the updater first drops the old one while the bundle and preferences it was
        // used with still exist. Preferences are then released before the defaults they refer to.
        updater = std::make_unique<LocationsUpdater>();
        preferences.reset();
        defaults.reset();
        settings = std::make_unique<QTemporaryDir>();
        defaults = std::make_unique<UserDefaults>(QStringLiteral("com.vellora.Horalith4"),
                                                  settings->path());
        preferences = std::make_unique<HRLPreferences>(*defaults);
        appDir = std::make_unique<QTemporaryDir>();
        test::writeUpdateBundle(appDir->filePath("Horalith.app"), "Standard", appV, "",
                                appResources);
        app = std::make_unique<Bundle>(appDir->filePath("Horalith.app"));
        updater->setApplicationBundle(app.get());
        updater->setApplicationVersion("4.5");
        // Counts the pauses instead of waiting. A run pauses once for each kind of table it
        // updates, so the counter also tells how many kinds were processed.
        updater->setPause([this](int) { ++pauses; });
        updater->setLogSetup([this](LogController& log) {
            log.setResizeDuration(0);
            // Takes the place of the modal dialog, which would block the test. The log data is
            // copied, so it can be examined after the run has ended.
            log.setModalRunner([this](LogController& shown) {
                ++logsShown;
                lastLog = shown.logData();
            });
        });
        logsShown = 0;
        pauses = 0;
    }
    void storeVersion(const QString& v) { defaults->setObject(key::LocationsVersions, Array{v}); }
    // An update bundle written at `path` (installed by default) and sealed.
    QString writeBundle(const QString& version, const QMap<QString, Value>& resources = {},
                        const QString& type = "Standard", QString path = {}) {
        if (path.isEmpty())
            path = installedLocationsBundlePath("Standard");
        // Any earlier bundle at the path goes first, so no file of it can end up under the new
        // seal. Sealing must be the last step, because a change made after it makes the updater
        // refuse the bundle, as TamperedBundlesAreRefused shows.
        QDir(path).removeRecursively();
        test::writeUpdateBundle(path, type, version, "4.0", resources);
        EXPECT_TRUE(test::sealBundle(path, key));
        return path;
    }
    // Opens the bundle anew from disk, so the answer shows what is really installed and not what
    // the updater holds in memory.
    QString installedVersion() const {
        return Bundle(installedLocationsBundlePath("Standard"))
            .objectForInfoDictionaryKey(infokey::LocationsVersion)
            .string();
    }

    QTemporaryDir keys;
    test::SealingKey key;
    // Members are destroyed in reverse order of declaration: the updater goes before the
    // application bundle it was given a pointer to, and the preferences before their defaults and
    // the settings directory.
    std::unique_ptr<QTemporaryDir> settings, appDir;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<HRLPreferences> preferences;
    std::unique_ptr<Bundle> app;
    std::unique_ptr<LocationsUpdater> updater;
    test::RecordingAlerts alerts;
    int logsShown = 0, pauses = 0;
    LogData lastLog;
};

// The version to reach is the bundle's if the bundle is accepted and newer than the application's
// data, otherwise the application's. The run returns true when the stored version is below that
// target. With application 4.3, bundle 4.2 and stored 4.0.0 the target is 4.3, so the bundle is
// deleted and 4.3 is recorded.
TEST_F(LocationsUpdaterTest, TheSixTargetCases) {
    struct Case {
        const char* what;
        QString bundleType, appV, bundleV, instV;
        // `kept` covers two things: the installed bundle is still on disk, and gLocationsBundle
        // points to it instead of to the application bundle. An empty `recorded` means the stored
        // version must stay as it was.
        bool result, kept;
        QString recorded;
    };
    const Case cases[] = {
        {"newer bundle, older data", "Standard", "4.1", "4.2", "4.0.0", true, true, "4.2"},
        {"newer bundle, data up to date", "Standard", "4.1", "4.2", "4.2", false, true, ""},
        {"bundle not newer than the application, older data", "Standard", "4.3", "4.2", "4.0.0",
         true, false, "4.3"},
        {"bundle not newer, data up to date", "Standard", "4.3", "4.2", "4.3", false, false, ""},
        {"rejected bundle, older data", "Lite", "4.1", "4.2", "4.0.0", true, false, "4.1"},
        {"rejected bundle, data up to date", "Lite", "4.1", "4.2", "4.1", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset(c.appV);
        storeVersion(c.instV);
        defaults->setObject(key::Cities, Array{});
        // Empty blocks: nothing to show, the version is still recorded.
        writeBundle(c.bundleV, {{"Cities - Updates", Array{block(c.bundleV, "Cities", {})}}},
                    c.bundleType);
        EXPECT_EQ(updater->updateLocations(*preferences), c.result);
        EXPECT_EQ(logsShown, 0);
        EXPECT_EQ(QFileInfo::exists(installedLocationsBundlePath("Standard")), c.kept);
        EXPECT_EQ(gLocationsBundle, c.kept ? updater->updateBundle() : app.get());
        // A second UserDefaults on the same directory reads the file itself, which proves the
        // version was written out and not just changed in memory.
        const Array versions =
            UserDefaults(QStringLiteral("com.vellora.Horalith4"), settings->path())
                .arrayForKey(key::LocationsVersions);
        EXPECT_EQ(versions.last().string(), c.recorded.isEmpty() ? c.instV : c.recorded);
        EXPECT_EQ(preferences->locationsVersion(), c.recorded.isEmpty() ? c.instV : c.recorded);
    }
}

// With a bundle whose first block is 4.1.2, the application contributes 4.0.5 and 4.1 but not
// 4.1.5, which is not below 4.1.2. The bundle then adds 4.1.2 and 4.2. Order is visible in the
// result, because each added city is appended to the table.
TEST_F(LocationsUpdaterTest, CollectsTheApplicationsBlocksBeforeTheBundlesAndSkipsWhatWasApplied) {
    const Array appBlocks{block("4.0.5", "Cities", {city("A405", "X", 1, 1, "A")}),
                          block("4.1", "Cities", {city("A41", "X", 2, 2, "A")}),
                          block("4.1.5", "Cities", {city("A415", "X", 3, 3, "A")})};
    const Array bundleBlocks{block("4.1.2", "Cities", {city("B412", "X", 4, 4, "A")}),
                             block("4.2", "Cities", {city("B42", "X", 5, 5, "A")})};
    // InstV < AppV: the application's blocks below the bundle's first, then the bundle's.
    reset("4.1.5", {{"Cities - Updates", appBlocks}});
    // An empty table has to be stored: without a "Cities" key the updater collects nothing for
    // that kind, as the last part of this test checks.
    defaults->setObject(key::Cities, Array{});
    writeBundle("4.2", {{"Cities - Updates", bundleBlocks}});
    EXPECT_TRUE(updater->updateLocations(*preferences));
    EXPECT_EQ(names(preferences->arrayForKey(key::Cities)),
              (QStringList{"A405", "A41", "B412", "B42"}));
    EXPECT_EQ(logsShown, 1);
    EXPECT_EQ(pauses, 1); // one kind
    EXPECT_EQ(lastLog[logkey::AddedCities].size(), 4);

    // AppV <= InstV < BundleV: only the bundle's blocks above InstV.
    reset("4.1.5", {{"Cities - Updates", appBlocks}});
    // Stored 4.1.5 equals the application's version and is above the bundle's 4.1.2 block, so B412
    // counts as applied already and only the 4.2 block remains.
    storeVersion("4.1.5");
    defaults->setObject(key::Cities, Array{});
    writeBundle("4.2", {{"Cities - Updates", bundleBlocks}});
    EXPECT_TRUE(updater->updateLocations(*preferences));
    EXPECT_EQ(names(preferences->arrayForKey(key::Cities)), (QStringList{"B42"}));

    // No update bundle: the application's blocks above InstV; no table, nothing collected.
    QDir(installedLocationsBundlePath("Standard")).removeRecursively();
    reset("4.1.5", {{"Cities - Updates", appBlocks}});
    // The comparison with the stored version is strict: the 4.0.5 block is skipped because 4.0.5
    // is already in place, leaving 4.1 and 4.1.5.
    storeVersion("4.0.5");
    defaults->setObject(key::Cities, Array{});
    EXPECT_TRUE(updater->updateLocations(*preferences));
    EXPECT_EQ(names(preferences->arrayForKey(key::Cities)), (QStringList{"A41", "A415"}));
    reset("4.1.5", {{"Cities - Updates", appBlocks}});
    // The run still returns true, since the version moves on, but it neither shows a log nor
    // creates the missing table.
    EXPECT_TRUE(updater->updateLocations(*preferences));
    EXPECT_EQ(logsShown, 0);
    EXPECT_FALSE(preferences->hasKey(key::Cities));
}

// Each case applies one record to a table holding Alpha at (1, 1) and Beta at (2, 2), with a clock
// on Alpha. An add matches an existing city by name, country and place, ignoring case; if only the
// name or only the place is taken, the record is dropped. A malformed or unknown operation changes
// nothing, yet the run still returns true.
TEST_F(LocationsUpdaterTest, CityOperations) {
    struct Case {
        const char* what;
        Dict record;
        QStringList cities; // names after
        const char* list;   // log list that gains an item, or nullptr
        int clockLat;       // the clock of city 0 afterwards
    };
    // A replace operation names the old city as "R;country;name;latitude;longitude". A "-" or an
    // empty field stands for the record's own value: "R;-;;1;1" on a record for Alpha, X at (6, 6)
    // finds Alpha, X at (1, 1) and moves it. When all four fields are the record's own, as in
    // "R;-;;-;", nothing is replaced and the result is logged as an edit.
    const Case cases[] = {
        {"add a new city",
         city("Nova", "X", 9, 9, "A"),
         {"Alpha", "Beta", "Nova"},
         "AddedCities",
         1},
        {"add an existing one edits it",
         city("alpha", "x", 1, 1, "A"),
         {"Alpha", "Beta"},
         "EditedCities",
         1},
        {"add of a known name elsewhere does nothing",
         city("Alpha", "X", 7, 7, "A"),
         {"Alpha", "Beta"},
         nullptr,
         1},
        {"add at a known place does nothing",
         city("Other", "Y", 2, 2, "A"),
         {"Alpha", "Beta"},
         nullptr,
         1},
        {"edit", city("Alpha", "X", 1, 1, "E"), {"Alpha", "Beta"}, "EditedCities", 1},
        {"edit of an unknown city", city("Gamma", "X", 1, 1, "E"), {"Alpha", "Beta"}, nullptr, 1},
        {"replace in place",
         city("Alpha Nova", "X", 5, 5, "R;X;Alpha;1;1"),
         {"Alpha Nova", "Beta"},
         "ReplacedCities",
         5},
        {"replace, same names moved",
         city("Alpha", "X", 6, 6, "R;-;;1;1"),
         {"Alpha", "Beta"},
         "ReplacedCities",
         6},
        {"replace with the wrong field count",
         city("Alpha Nova", "X", 5, 5, "R;X;Alpha;1"),
         {"Alpha", "Beta"},
         nullptr,
         1},
        {"replace with a non-numeric latitude",
         city("Alpha Nova", "X", 5, 5, "R;X;Alpha;north;1"),
         {"Alpha", "Beta"},
         nullptr,
         1},
        {"replace of its own identity keeps it",
         city("Alpha", "X", 1, 1, "R;-;;-;"),
         {"Alpha", "Beta"},
         "EditedCities",
         1},
        {"an unknown operation", city("Nova", "X", 9, 9, "Z"), {"Alpha", "Beta"}, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset("4.1", {{"Cities - Updates", Array{block("4.1", "Cities", {c.record})}}});
        Dict alpha = city("Alpha", "X", 1, 1);
        // Gives Alpha a key that no update record carries, to check below that an edit or
        // replacement drops it instead of merging it into the new row.
        alpha.insert("DSTInfo2", Array{Value::fromData(dataWithDSTInfo({}))});
        defaults->setObject(key::Cities, Array{alpha, city("Beta", "X", 2, 2)});
        defaults->setObject(key::Clocks, Array{cityClock(0, "Alpha", 1)});
        EXPECT_TRUE(updater->updateLocations(*preferences));
        const Array cities = preferences->arrayForKey(key::Cities);
        EXPECT_EQ(names(cities), c.cities);
        // Log items are told apart by "UUID", but that key must not reach the stored table.
        for (const Value& v : cities)
            EXPECT_FALSE(v.dict().contains("UUID"));
        // Goes through every log list, so an item landing in a second or wrong list fails the case
        // as well as a missing one.
        for (const QString& list : logDataKeys())
            EXPECT_EQ(lastLog.value(list).size(), c.list && list == QLatin1String(c.list) ? 1 : 0)
                << list.toStdString();
        // The clock holds its own copy of the city's place, so a replacement must update the clock
        // too: latitude 1 becomes 5 for "replace in place".
        const Dict clock = preferences->clocks().at(0).dict();
        EXPECT_EQ(machineLoc(clock.value("Loc").data()).latitude, c.clockLat);
        if (c.list && QByteArray(c.list) != "AddedCities") {
            EXPECT_FALSE(cities.at(0).dict().contains("DSTInfo2")); // the record has none
            EXPECT_TRUE(lastLog.value(c.list).at(0).value("InUse").boolValue());
        }
        if (QByteArray(c.what) == "replace in place") {
            EXPECT_EQ(clock.value("City").string(), "Alpha Nova");
        }
        // reset leaves lastLog alone, so without the clear a case whose run shows no log would be
        // judged on the items of the case before it.
        logsShown = 0;
        lastLog.clear();
    }
}

// Zones and rules go through the same run. "R;Gone Time;GNT" identifies the old zone by name and
// abbreviation; "R;bad" has too few fields and is ignored. Adding the existing rule "Kept" edits
// it to 1800, and the later record with operation "X" must not turn that into 1200.
TEST_F(LocationsUpdaterTest, ZoneAndRuleOperations) {
    const Array zoneRecords{zone("Nova Time", "NVT", 3600, "A"), zone("Old Time", "OLT", 7200, "E"),
                            zone("Renamed Time", "RNT", -3600, "R;Gone Time;GNT"),
                            zone("X", "Y", 0, "R;bad")};
    const Array ruleRecords{rule("Fresh", 3600, "A"), rule("Kept", 1800, "A"),
                            rule("Doomed", 0, "D"), rule("Kept", 1200, "X")};
    reset("4.1", {{"Time Zones - Updates", Array{block("4.1", "Time Zones", zoneRecords)}},
                  {"DSTRules - Updates", Array{block("4.1", "DSTRules", ruleRecords)}}});
    defaults->setObject(key::TimeZones,
                        Array{zone("Old Time", "OLT", 0), zone("Gone Time", "GNT", 0)});
    // The clock points to zone position 1, "Gone Time", and for a zone clock "City" holds the
    // abbreviation. After the replacement it must read "RNT" and carry the new offset.
    defaults->setObject(key::Clocks,
                        Array{Dict{{"Index", 1}, {"IsCityIndex", false}, {"City", "GNT"}}});
    preferences->saveDSTRules(Array{rule("Kept", 3600), rule("Doomed", 3600)});
    EXPECT_TRUE(updater->updateLocations(*preferences));
    const Array zones = preferences->arrayForKey(key::TimeZones);
    // A replacement keeps the old row's position while an added zone goes to the end, so "Renamed
    // Time" stands before "Nova Time" although its record came later.
    EXPECT_EQ(names(zones, "Time Zone"), (QStringList{"Old Time", "Renamed Time", "Nova Time"}));
    EXPECT_EQ(timeZoneInfo(zones.at(0).value("Info").data()).location.gmtDelta, 7200);
    const Dict clock = preferences->clocks().at(0).dict();
    EXPECT_EQ(clock.value("City").string(), "RNT");
    EXPECT_EQ(machineLoc(clock.value("Loc").data()).gmtDelta, -3600);
    const Array rules = preferences->dstRules().value();
    EXPECT_EQ(names(rules, "Name"), (QStringList{"Kept", "Fresh"}));
    EXPECT_EQ(dstInfo(rules.at(0).value("DSTInfo").data()).offset, 1800);
    EXPECT_EQ(pauses, 2); // two kinds
    EXPECT_EQ(lastLog[logkey::AddedTimeZones].size(), 1);
    EXPECT_EQ(lastLog[logkey::EditedTimeZones].size(), 1);
    EXPECT_EQ(lastLog[logkey::ReplacedTimeZones].size(), 1);
    EXPECT_TRUE(lastLog[logkey::ReplacedTimeZones].at(0).value("InUse").boolValue());
    EXPECT_EQ(lastLog[logkey::AddedRules].size(), 1);
    EXPECT_EQ(lastLog[logkey::EditedRules].size(), 1);
    EXPECT_EQ(lastLog[logkey::DeletedRules].size(), 1);
}

// "Old" at 1 is removed in favour of "New", which slides from 3 to 2; B goes from 2 to 1 and C
// from 4 to 3. Stored positions therefore map as 0 to 0, 1 to 2, 2 to 1, 3 to 2 and 4 to 3, and
// everything that refers to a city by position has to follow.
TEST_F(LocationsUpdaterTest, MergingAReplacedCityRenumbersEveryStoredPosition) {
    // The record renames "Old" (position 1) into the existing "New" (position 3).
    reset("4.1", {{"Cities - Updates",
                   Array{block("4.1", "Cities", {city("New", "X", 3, 3, "R;X;Old;1;1")})}}});
    defaults->setObject(key::Cities,
                        Array{city("A", "X", 0, 0), city("Old", "X", 1, 1), city("B", "X", 2, 2),
                              city("New", "X", 3, 3), city("C", "X", 4, 4)});
    defaults->setObject(key::Clocks,
                        Array{cityClock(1, "Old"), cityClock(2, "B"), cityClock(3, "New"),
                              cityClock(4, "C"), Dict{{"Index", 1}, {"IsCityIndex", false}}});
    // The two converter sides start with the same index 1 but refer to different tables. Only the
    // left one, set to "Cities", may change to 2; the right one counts time zones and stays at 1.
    defaults->setObject(key::LeftTimeConverterTable, Dict{{"Contents", "Cities"}});
    defaults->setObject(key::LeftTimeConverterIndex, 1);
    defaults->setObject(key::RightTimeConverterTable, Dict{{"Contents", "Time Zones"}});
    defaults->setObject(key::RightTimeConverterIndex, 1);
    defaults->setObject(key::MeetingPlanners, Array{Dict{{"CityIndexes", Array{1, 3, 4}}},
                                                    Dict{{"CityIndexes", Array{0}}}});
    defaults->setObject(key::FavoriteCities, Array{3, 1, 0});
    EXPECT_TRUE(updater->updateLocations(*preferences));

    EXPECT_EQ(names(preferences->arrayForKey(key::Cities)), (QStringList{"A", "B", "New", "C"}));
    const Array clocks = preferences->clocks();
    QList<qint64> indexes;
    for (const Value& c : clocks)
        indexes << c.value("Index").integerValue();
    EXPECT_EQ(indexes, (QList<qint64>{2, 1, 2, 3, 1})); // the zone clock is untouched
    EXPECT_EQ(clocks.at(0).value("City").string(), "New");
    EXPECT_EQ(machineLoc(clocks.at(0).value("Loc").data()).latitude, 3);
    EXPECT_EQ(preferences->integerForKey(key::LeftTimeConverterIndex), 2);
    EXPECT_EQ(preferences->integerForKey(key::RightTimeConverterIndex), 1);
    const Array planners = preferences->arrayForKey(key::MeetingPlanners);
    // Positions 1, 3 and 4 become 2, 2 and 3, and the repeated 2 is dropped. The favorites 3, 1, 0
    // shrink to 2, 0 in the same way, keeping their order.
    EXPECT_EQ(ints(planners.at(0).value("CityIndexes").array()), (QList<qint64>{2, 3}));
    EXPECT_EQ(ints(planners.at(1).value("CityIndexes").array()), (QList<qint64>{0}));
    EXPECT_EQ(ints(preferences->arrayForKey(key::FavoriteCities)), (QList<qint64>{2, 0}));
    ASSERT_EQ(lastLog[logkey::ReplacedCities].size(), 1);
    EXPECT_EQ(lastLog[logkey::ReplacedCities].at(0).value("OldCity").string(), "Old");
    EXPECT_TRUE(lastLog[logkey::ReplacedCities].at(0).value("InUse").boolValue());
}

// A failed move must leave the installed 4.2 working and in use, tell the user, and keep the
// staged 4.3 for another attempt. The second half is that attempt.
TEST_F(LocationsUpdaterTest, InstallsTheStagedBundleAndKeepsTheOldOneWhenTheMoveFails) {
    writeBundle("4.2");
    const QString staged = stagedLocationsBundlePath("Standard");
    writeBundle("4.3", {}, "Standard", staged);
    updater->setDirectoryMover([](const QString&, const QString&, QString* error) {
        *error = "disk full";
        return false;
    });
    updater->updateLocations(*preferences);
    EXPECT_EQ(installedVersion(), "4.2");
    EXPECT_TRUE(QFileInfo::exists(staged)); // tried again at the next start
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts.at(0).title,
              "CompletionFailed"); // the application bundle has no strings here
    EXPECT_EQ(gLocationsBundle, updater->updateBundle());

    // The new updater no longer has the failing mover, while both bundles are still on disk, so
    // this acts as the next start of the application.
    reset();
    EXPECT_TRUE(updater->updateLocations(*preferences));
    EXPECT_EQ(installedVersion(), "4.3");
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(staged).absolutePath()));
    EXPECT_EQ(preferences->locationsVersion(), "4.3");
    // Hidden entries are listed too, so that a backup or temporary folder left by the move would
    // be noticed.
    const QStringList leftovers =
        QDir(QFileInfo(installedLocationsBundlePath("Standard")).absolutePath())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(leftovers, QStringList{"Updates.bundle"});
}

// Changing a file and removing one are both tried after sealing. In each case the updater falls
// back to the next acceptable data: the application's own 4.1 for an installed bundle, the
// installed 4.2 for a staged one.
TEST_F(LocationsUpdaterTest, TamperedBundlesAreRefused) {
    // Installed, then altered: not acceptable, discarded, the application's data used.
    const QString installed = writeBundle("4.2");
    QFile f(installed + "/Contents/Resources/Cities.plist");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<plist><array/></plist>");
    f.close();
    EXPECT_TRUE(updater->updateLocations(*preferences));
    EXPECT_EQ(preferences->locationsVersion(), "4.1");
    EXPECT_FALSE(QFileInfo::exists(installed));
    EXPECT_EQ(gLocationsBundle, app.get());

    // Staged, then altered: removed with the alert, the installed one kept.
    reset();
    writeBundle("4.2");
    const QString staged =
        writeBundle("4.3", {}, "Standard", stagedLocationsBundlePath("Standard"));
    QFile::remove(staged + "/Contents/Info.plist");
    updater->updateLocations(*preferences);
    EXPECT_FALSE(QFileInfo::exists(staged));
    EXPECT_EQ(installedVersion(), "4.2");
    // reset does not clear the alerts, so a total of one also shows that discarding the installed
    // bundle in the first half raised none.
    EXPECT_EQ(alerts.alerts.size(), 1);
}

TEST_F(LocationsUpdaterTest, AStagedBundleNotNewerThanTheDataInUseChangesNothing) {
    // The application's data is 4.1; 4.3 is installed and in use.
    const struct {
        const char* what;
        Value version;
    } cases[] = {
        {"older than the installed one", "4.2"},
        {"the installed one's own", "4.3"},
        {"below the application's own data", "4.0.5"},
        {"a version that is not a string", 44},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        alerts.alerts.clear();
        writeBundle("4.3");
        storeVersion("4.3");
        const QString staged = stagedLocationsBundlePath("Standard");
        QDir(staged).removeRecursively();
        // writeUpdateBundle takes the version as text and cannot write the number 44, so the
        // version is put into Info.plist afterwards. Sealing follows that edit; otherwise the
        // bundle would be refused for its seal and the version check would not be reached.
        test::writeUpdateBundle(staged, "Standard", "", "4.0");
        Dict info = plist::readFile(staged + "/Contents/Info.plist")->dict();
        info.insert(infokey::LocationsVersion, c.version);
        ASSERT_TRUE(plist::writeFile(staged + "/Contents/Info.plist", info));
        ASSERT_TRUE(test::sealBundle(staged, key));
        EXPECT_FALSE(updater->updateLocations(*preferences));
        EXPECT_FALSE(QFileInfo::exists(staged));
        EXPECT_EQ(installedVersion(), "4.3");
        EXPECT_EQ(preferences->locationsVersion(), "4.3");
        EXPECT_EQ(gLocationsBundle, updater->updateBundle());
        // Needed beside the line before, which would also hold if both pointers were null.
        EXPECT_NE(updater->updateBundle(), nullptr);
        EXPECT_TRUE(alerts.alerts.isEmpty());
    }
}

// Saving is held while the tables change, so the settings file never shows a half-finished update.
// The pause hook looks at the state in mid-run, when no file may exist yet; afterwards the hold is
// gone and nothing is pending.
TEST_F(LocationsUpdaterTest, SettingsReachTheFileOnceAfterTheRun) {
    reset("4.1",
          {{"Cities - Updates", Array{block("4.1", "Cities", {city("Nova", "X", 9, 9, "A")})}}});
    defaults->setObject(key::Cities, Array{});
    // Both start with the value the test does not expect, so the test fails if the pause hook is
    // never called.
    bool heldDuringRun = false, fileDuringRun = true;
    updater->setPause([&](int) {
        heldDuringRun = defaults->isAutoSaveHeld();
        fileDuringRun = QFile::exists(defaults->filePath());
    });
    EXPECT_TRUE(updater->updateLocations(*preferences));
    EXPECT_TRUE(heldDuringRun);
    EXPECT_FALSE(fileDuringRun);
    EXPECT_FALSE(defaults->isAutoSaveHeld());
    EXPECT_FALSE(defaults->hasPendingChanges());
    UserDefaults reread(QStringLiteral("com.vellora.Horalith4"), settings->path());
    EXPECT_EQ(names(reread.arrayForKey(key::Cities)), QStringList{"Nova"});
}

// A second item with the same UUID is not appended and its other values are ignored, but its
// "InUse" is carried over once it is true.
TEST(LocationsUpdateOperations, OneItemPerUUIDKeepsInUse) {
    Array list;
    LocationsUpdateOperations::addItem(Dict{{"UUID", "u"}, {"InUse", false}, {"City", "first"}},
                                       list);
    LocationsUpdateOperations::addItem(Dict{{"UUID", "u"}, {"InUse", true}, {"City", "second"}},
                                       list);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.at(0).value("City").string(), "first");
    EXPECT_TRUE(list.at(0).value("InUse").boolValue());
}

} // namespace

// The name shown depends on the kind: city and country, zone and abbreviation, or the plain rule
// name. A city without a country gives just "Paris", with no trailing comma.
TEST(LocationsUpdateOperations, ProgressNamesUseTheApplicationsFormats) {
    QTemporaryDir dir;
    test::writeUpdateBundle(dir.filePath("Updates.bundle"), "Standard", "4.1", "4.0");
    const Bundle update(dir.filePath("Updates.bundle")); // no strings of its own
    const Bundle& strings = Bundle::mainBundle();
    EXPECT_EQ(LocationsUpdateOperations::displayName("Cities", city("Paris", "France", 0, 0),
                                                     update, strings),
              "Paris, France");
    EXPECT_EQ(
        LocationsUpdateOperations::displayName("Cities", city("Paris", "", 0, 0), update, strings),
        "Paris");
    EXPECT_EQ(LocationsUpdateOperations::displayName("Time Zones", zone("Nova Time", "NVT", 0),
                                                     update, strings),
              "Nova Time (NVT)");
    EXPECT_EQ(LocationsUpdateOperations::displayName("DSTRules", rule("EU", 3600), update, strings),
              "EU");
}
