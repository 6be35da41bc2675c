// The evaluation of an update list, one case per decision, each recorded outcome then run
// through the start-up validation of the update keys.
#include "UpdateFixture.h"

#include "model/ApplicationInfo.h"
#include "update/UpdateEvaluation.h"

namespace hrl {
namespace {

// The program under test uses locations of type kOurs; kOther stands for a type it cannot load as
// its own data, which is what separates the "latest type" cases from the "older type" ones.
const QString kOurs = QStringLiteral("Horalith4");
const QString kOther = QStringLiteral("Horalith5");
// The decision cases use the real system version of the machine, so these limits lie far apart:
// the first is met and the second is not, whatever system runs the tests.
constexpr const char* kRuns = "1.0";
constexpr const char* kNeedsNewer = "999.0";

// The version is part of both addresses, so an address found in the outcome tells which item it
// was taken from.
Dict app(const QString& version, const QString& type, const char* minSystem) {
    return {{"AppVersion", version},
            {"LocationsType", type},
            {"DownloadURL", "https://example.org/download/" + version},
            {"ReleaseNotesURL", "https://example.org/notes/" + version},
            {"MinSystemVersion", minSystem}};
}

// An entry stored under its own type's key needs no LocationsType, since the key already says it.
// The entry "type_latest" does need one, so callers pass the type for it.
Dict loc(const QString& version, const QString& type = {}) {
    Dict d{{"LocationsVersion", version},
           {"DownloadURLs",
            Array{Dict{{"DownloadURL", "https://example.org/loc/" + version + ".zip"},
                       {"DownloadURL_sl", "https://example.org/loc/" + version + "_sl.zip"}}}}};
    // Without a type the key is left out altogether instead of being stored empty.
    if (!type.isEmpty())
        d.insert("LocationsType", type);
    return d;
}

// `latest`: the "type_latest" item (its type given), `ours`: our own entry, if any.
UpdateList list(const QList<Dict>& apps, const Dict& latest,
                const std::optional<Dict>& ours = std::nullopt) {
    // The order of apps is kept. The cases with two applications put the newest release first.
    Array a;
    for (const Dict& d : apps)
        a << d;
    Dict locations{{"type_latest", latest}};
    if (ours)
        locations.insert(kOurs, *ours);
    const std::optional<UpdateList> l =
        UpdateList::fromValue(Dict{{"Application", a}, {"Locations", locations}});
    // A bad table entry is reported here and then replaced by a small valid list, so that the
    // remaining cases still run. The fallback is built and dereferenced on each call, needed or
    // not, and must therefore stay valid itself.
    EXPECT_TRUE(l);
    return l.value_or(
        *UpdateList::fromValue(Dict{{"Application", Array{app("1", kOther, "")}},
                                    {"Locations", Dict{{"type_latest", loc("1", kOther)}}}}));
}

class UpdateEvaluationRows : public test::UpdateFixture {};

// Each case goes through two stages: the evaluation of the list, then the start-up validation of
// the settings such an outcome would leave behind. The second stage keeps a consistent record and
// turns a contradictory one into -5.
TEST_F(UpdateEvaluationRows, EachCaseOfTheDecisionAndWhatStartUpValidationKeeps) {
    const QString appV = HRLApplicationVersion();
    const QString sysV = HRLSystemVersionString();
    const QString locV = prefs.locationsVersion();
    // The expected values below are written for application and locations 4.0.0, so the test stops
    // here if the environment reports anything else.
    ASSERT_EQ(appV, "4.0.0");
    ASSERT_EQ(locV, "4.0.0");
    using O = UpdateEvaluation::Outcome;
    // row identifies the branch of the decision and code is the result stored for the user's
    // settings; several rows share a code. validated is that code after the start-up validation.
    struct Case {
        const char* what;
        UpdateList list;
        int row, code;
        QString newV, newLoc, minSys;
        QStringList urls;
        O outcome;
        int validated;
    };
    // These lists are compared with the keys of the outcome in order, so the names have to stay in
    // alphabetical order.
    const QStringList H{"DownloadURL", "ReleaseNotesURL"};
    const QStringList notes{"ReleaseNotesURL"};
    const QStringList locs{"DownloadURLs"};
    // An update that can be installed here carries its download address. One that needs a newer
    // system carries the release notes but no application download.
    const QStringList locsAndH{"DownloadURL", "DownloadURLs", "ReleaseNotesURL"};
    const QStringList locsAndNotes{"DownloadURLs", "ReleaseNotesURL"};
    // The codes read as follows: 0 nothing new, 1 data, 2 data and application, 3 the same but the
    // application needs a newer system, 4 application, 5 application that needs a newer system, 6
    // application that brings newer data of another type, 7 the same with a newer system needed.
    // For example, with our entry at 3.9 and application 5.0 of the other type, latest data 5.0 is
    // above 4.0.0 and gives 6, while 3.0 is not and gives 4. Version 4.0 counts as equal to 4.0.0.
    const Case cases[] = {
        {"no entry for our type",
         list({app("5.0", kOther, kRuns)}, loc("5.0", kOther)),
         1,
         0,
         appV,
         locV,
         "",
         {},
         O::UpToDate,
         0},
        {"latest type, newer data, no newer app",
         list({app("4.0.0", kOurs, kRuns)}, loc("4.1", kOurs)), 2, 1, appV, "4.1", "", locs,
         O::Locations, 1},
        {"latest type, newer data and app", list({app("4.2", kOurs, kRuns)}, loc("4.1", kOurs)), 3,
         2, "4.2", "4.1", "", locsAndH, O::Locations, 2},
        {"latest type, newer data, app needs newer system",
         list({app("4.2", kOurs, kNeedsNewer)}, loc("4.1", kOurs)), 4, 3, "4.2", "4.1", kNeedsNewer,
         locsAndNotes, O::Locations, 3},
        {"latest type, same data, no newer app",
         list({app("4.0.0", kOurs, kRuns)}, loc("4.0", kOurs)),
         5,
         0,
         appV,
         locV,
         "",
         {},
         O::UpToDate,
         0},
        {"latest type, same data, newer app", list({app("4.2", kOurs, kRuns)}, loc("4.0", kOurs)),
         6, 4, "4.2", locV, "", H, O::Application, 4},
        {"latest type, same data, app needs newer system",
         list({app("4.2", kOurs, kNeedsNewer)}, loc("4.0", kOurs)), 7, 5, "4.2", locV, kNeedsNewer,
         notes, O::Application, 5},
        {"older type, our data newer, app of our type",
         list({app("4.2", kOurs, kRuns)}, loc("5.0", kOther), loc("3.9")), 8, 4, "4.2", locV, "", H,
         O::Application, 4},
        {"older type, our data newer, app brings newer data",
         list({app("5.0", kOther, kRuns)}, loc("5.0", kOther), loc("3.9")), 9, 6, "5.0", "5.0", "",
         H, O::Application, 6},
        {"older type, our data newer, app of older data",
         list({app("5.0", kOther, kRuns)}, loc("3.0", kOther), loc("3.9")), 10, 4, "5.0", locV, "",
         H, O::Application, 4},
        {"older type, our data newer, no app here, newer latest",
         list({app("5.0", kOther, kNeedsNewer)}, loc("5.0", kOther), loc("3.9")), 11, 7, "5.0",
         "5.0", kNeedsNewer, notes, O::Application, 7},
        {"older type, our data newer, no app here, older latest",
         list({app("5.0", kOther, kNeedsNewer)}, loc("3.0", kOther), loc("3.9")), 12, 5, "5.0",
         locV, kNeedsNewer, notes, O::Application, 5},
        {"older type, no app here",
         list({app("5.0", kOther, kNeedsNewer)}, loc("5.0", kOther), loc("4.1")), 13, 7, "5.0",
         "5.0", kNeedsNewer, notes, O::Application, 7},
        {"older type, newer data, app of our type",
         list({app("4.2", kOurs, kRuns)}, loc("5.0", kOther), loc("4.1")), 14, 2, "4.2", "4.1", "",
         locsAndH, O::Locations, 2},
        {"older type, same data, app of our type",
         list({app("4.2", kOurs, kRuns)}, loc("5.0", kOther), loc("4.0")), 15, 4, "4.2", locV, "",
         H, O::Application, 4},
        {"older type, app of the new type",
         list({app("5.0", kOther, kRuns)}, loc("5.0", kOther), loc("4.1")), 16, 6, "5.0", "5.0", "",
         H, O::Application, 6},
        {"older type, newer data, no newer app",
         list({app("4.0.0", kOurs, kRuns)}, loc("5.0", kOther), loc("4.1")), 17, 1, appV, "4.1", "",
         locs, O::Locations, 1},
        {"older type, same data, latest needs newer system",
         list({app("5.0", kOther, kNeedsNewer), app("3.9", kOurs, kRuns)}, loc("5.0", kOther),
              loc("4.0")),
         18, 7, "5.0", "5.0", kNeedsNewer, notes, O::Application, 7},
        // The newest release needs a newer system; an older one that runs here is offered.
        {"older usable version, same data",
         list({app("5.0", kOurs, kNeedsNewer), app("4.5", kOurs, kRuns)}, loc("4.0", kOurs)), 6, 4,
         "4.5", locV, "", H, O::Application, 4},
        {"older usable version, newer data",
         list({app("5.0", kOurs, kNeedsNewer), app("4.5", kOurs, kRuns)}, loc("4.1", kOurs)), 3, 2,
         "4.5", "4.1", "", locsAndH, O::Locations, 2},
        // Cases whose record contradicts itself: start-up validation drops them.
        {"this version listed, our data newer, older latest",
         list({app("4.0.0", kOurs, kRuns)}, loc("3.0", kOther), loc("3.9")), 12, 5, appV, locV,
         kRuns, notes, O::Application, -5},
        {"this version listed, our data newer, newer latest",
         list({app("4.0.0", kOurs, kRuns)}, loc("5.0", kOther), loc("3.9")), 11, 7, appV, "5.0",
         kRuns, notes, O::Application, -5},
        {"this version listed, same data",
         list({app("4.0.0", kOurs, kRuns)}, loc("5.0", kOther), loc("4.0")), 18, 7, appV, "5.0",
         kRuns, notes, O::Application, -5},
        {"app of the new type with older data",
         list({app("5.0", kOther, kRuns)}, loc("3.0", kOther), loc("4.1")), 16, 6, "5.0", "3.0", "",
         H, O::Application, -5},
        {"no app here, latest data older",
         list({app("5.0", kOther, kNeedsNewer)}, loc("3.0", kOther), loc("4.1")), 13, 7, "5.0",
         "3.0", kNeedsNewer, notes, O::Application, -5},
    };
    for (const Case& c : cases) {
        // The evaluation takes everything it needs as arguments and returns the outcome; the test
        // stores it in the settings itself, further down.
        const UpdateEvaluation e = evaluateUpdateList(c.list, appV, sysV, kOurs, locV);
        EXPECT_EQ(e.row, c.row) << c.what;
        EXPECT_EQ(e.code, c.code) << c.what;
        EXPECT_EQ(e.newVersion, c.newV) << c.what;
        EXPECT_EQ(e.newLocationsVersion, c.newLoc) << c.what;
        // The system requirement is recorded when the chosen application cannot run here, and also
        // in the contradictory cases that fall into those rows with an application that can.
        EXPECT_EQ(e.minSystemVersion, c.minSys) << c.what;
        EXPECT_EQ(e.URLs.keys(), c.urls) << c.what;
        EXPECT_EQ(e.outcome, c.outcome) << c.what;

        // All five keys are written for each case, so nothing of the case before can influence the
        // validation. The check time is the present, which keeps it from being a reason for
        // rejection.
        prefs.setObject(key::CheckForUpdates_v2_Last, now());
        prefs.setInteger(key::CheckForUpdates_v2_Result, e.code);
        prefs.setString(key::CheckForUpdates_v2_NewVersion, e.newVersion);
        prefs.setString(key::CheckForUpdates_v2_NewLocationsVersion, e.newLocationsVersion);
        // No requirement is stored as an empty value and not as an empty string.
        prefs.setObject(key::CheckForUpdates_v2_MinSystemVersion,
                        e.minSystemVersion.isEmpty() ? Value() : Value(e.minSystemVersion));
        // The validation rewrites the stored result in place, so it is read back from the
        // settings. Code 5 with new version 4.0.0 becomes -5, because the running version cannot
        // be an update; so does code 6 with new locations 3.0, which are older than the installed
        // 4.0.0.
        prefs._validateSoftwareUpdatePreferences();
        EXPECT_EQ(prefs.integerForKey(key::CheckForUpdates_v2_Result), c.validated) << c.what;
    }
}

// Version 5.0 needs system 999.0 and this one is 6.1.0, so 4.5 is the application on offer. Its
// addresses must be used, not those of the first item in the list.
TEST_F(UpdateEvaluationRows, TheOfferedAddressesComeFromTheChosenItems) {
    const UpdateEvaluation e = evaluateUpdateList(
        list({app("5.0", kOurs, kNeedsNewer), app("4.5", kOurs, kRuns)}, loc("4.1", kOurs)),
        "4.0.0", "6.1.0", kOurs, "4.0.0");
    EXPECT_EQ(e.URLs.value("DownloadURL").string(), "https://example.org/download/4.5");
    EXPECT_EQ(e.URLs.value("ReleaseNotesURL").string(), "https://example.org/notes/4.5");
    // The locations addresses come as an array of dictionaries, taken from the entry with the
    // newer data.
    EXPECT_EQ(e.URLs.value("DownloadURLs").at(0).value("DownloadURL").string(),
              "https://example.org/loc/4.1.zip");
}

// Each check changes one thing in a valid list and expects the whole list to be refused, so a
// single bad item is enough.
TEST(UpdateListShape, InvalidListsAreRejected) {
    const Dict good{{"Application", Array{app("4.2", kOurs, kRuns)}},
                    {"Locations", Dict{{"type_latest", loc("4.1", kOurs)}}}};
    // The unchanged list has to be accepted first, otherwise the rejections below would prove
    // nothing about the change they make.
    ASSERT_TRUE(UpdateList::fromValue(good));
    // Applies the change to a fresh copy and tells whether the result is still accepted. The
    // changes therefore do not add up from one check to the next.
    const auto without = [&](const std::function<void(Dict&)>& change) {
        Dict d = good;
        change(d);
        return UpdateList::fromValue(d).has_value();
    };
    // The top level has to be a dictionary, even if an array holds a valid one.
    EXPECT_FALSE(UpdateList::fromValue(Value(Array{good})));
    EXPECT_FALSE(without([](Dict& d) { d.insert("Application", Array{}); }));
    // The array is not empty here, but its item is a string and not a dictionary.
    EXPECT_FALSE(without([](Dict& d) { d.insert("Application", Array{"4.2"}); }));
    // These four keys are required in an application item. MinSystemVersion is not among them, as
    // it may be missing.
    for (const char* k : {"AppVersion", "LocationsType", "DownloadURL", "ReleaseNotesURL"})
        EXPECT_FALSE(without([k](Dict& d) {
            Dict a = app("4.2", kOurs, kRuns);
            a.remove(k);
            d.insert("Application", Array{a});
        })) << k;
    // An entry for our own type does not make up for a missing "type_latest".
    EXPECT_FALSE(without([](Dict& d) { d.insert("Locations", Dict{{kOurs, loc("4.1", kOurs)}}); }));
    // The latest entry is the one whose type cannot be told from its key, so it must name it.
    EXPECT_FALSE(without([](Dict& d) {
        d.insert("Locations", Dict{{"type_latest", loc("4.1")}});
    }));
    // The application names a type for which the list has no locations, neither as the latest nor
    // under its own key.
    EXPECT_FALSE(
        without([](Dict& d) { d.insert("Application", Array{app("4.2", kOther, kRuns)}); }));
    // A download needs both addresses; the one without DownloadURL_sl is refused.
    EXPECT_FALSE(without([](Dict& d) {
        Dict l = loc("4.1", kOurs);
        l.insert("DownloadURLs", Array{Dict{{"DownloadURL", "https://example.org/x.zip"}}});
        d.insert("Locations", Dict{{"type_latest", l}});
    }));
    // An empty array is refused as well, since it leaves no address to download from.
    EXPECT_FALSE(without([](Dict& d) {
        Dict l = loc("4.1", kOurs);
        l.insert("DownloadURLs", Array{});
        d.insert("Locations", Dict{{"type_latest", l}});
    }));
    // An application of another type is fine once that type has an entry of its own.
    EXPECT_TRUE(without([](Dict& d) {
        d.insert("Application", Array{app("5.0", kOther, kRuns)});
        // The added entry has no LocationsType and is accepted, because its key supplies the type.
        d.insert("Locations", Dict{{"type_latest", loc("4.1", kOurs)}, {kOther, loc("5.0")}});
    }));

    const UpdateList l = *UpdateList::fromValue(good);
    // The list has no key Horalith4; the entry is found because the latest one names that type. A
    // type the list does not know gives an empty result.
    EXPECT_EQ(l.locUpdateItemForType(kOurs)->value("LocationsVersion").string(), "4.1");
    EXPECT_FALSE(l.locUpdateItemForType(kOther));
}

} // namespace
} // namespace hrl
