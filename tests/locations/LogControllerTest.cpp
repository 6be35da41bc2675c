/*
 * Checks the update log: how its raw lists are cleaned up, and how LogController turns them into a
 * summary, a detailed text and one of its views. The fixture gives each controller the same
 * preferences and a modal runner that only counts. A test fills logData first and then calls
 * showLog, which sorts the lists, builds the text and picks the view. Progress calls come before
 * showLog, and the menu switches are used after it, when they sort the lists again.
 */
#include "TestEnvironment.h"

#include "locations/LogController.h"
#include "model/DefaultsKeys.h"
#include "model/LocationRecords.h"
#include "model/Preferences.h"
#include "platform/bundles/Bundle.h"
#include "platform/plist/UserDefaults.h"

#include <QAction>
#include <QMenu>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace hrl;

namespace {

// Qt puts this character into a document's text where an inline object sits, so in the plain text
// it shows where an in-use mark was drawn.
const QChar kMark(QChar::ObjectReplacementCharacter);

// Takes degrees and stores fractions in which 1.0 is 90 degrees, for longitude as well as
// latitude: 72.8 degrees becomes about 0.809.
Value loc(double lat, double lon) {
    return Value::fromData(dataWithMachineLoc({doubleToFract(lat / 90.0), doubleToFract(lon / 90.0), 0}));
}

Dict city(const char* name, const char* country, const char* uuid, bool inUse = false) {
    return {{"City", name}, {"Country", country}, {"UUID", uuid}, {"InUse", inUse}};
}

Dict zone(const char* name, const char* abbreviation, const char* uuid, bool inUse = false) {
    return {{"Time Zone", name}, {"Abbreviation", abbreviation}, {"UUID", uuid}, {"InUse", inUse}};
}

Dict rule(const char* name, const char* uuid) { return {{"Name", name}, {"UUID", uuid}}; }

QStringList names(const Array& items, const char* key = "City") {
    QStringList result;
    for (const Value& item : items)
        result << item[QLatin1String(key)].string();
    return result;
}

class LogTest : public ::testing::Test {
protected:
    // Declaration order matters: the defaults need the directory's path and the preferences need
    // the defaults, and they are destroyed the other way round.
    QTemporaryDir dir;
    UserDefaults defaults{QStringLiteral("com.vellora.Horalith4"), dir.path()};
    HRLPreferences preferences{defaults};
    const Bundle& bundle = Bundle::mainBundle();
    int modalRuns = 0;

    // Each controller shares the fixture's preferences, so a second one sees the switches stored
    // by the first. With a duration of 0 the window has its final size at once.
    std::unique_ptr<LogController> make(qsizetype total = 3) {
        auto controller = std::make_unique<LogController>(total, preferences, bundle);
        controller->setResizeDuration(0);
        controller->setModalRunner([this](LogController&) { ++modalRuns; });
        return controller;
    }
    static QString text(const LogController& controller) { return controller.details()->document()->toPlainText(); }
};

} // namespace

// The UUID links entries across lists. Added wins over edited and replaced, and replaced wins over
// edited. A rule both deleted and added has come back, so it leaves all lists; "Back by name"
// shows that an equal name is enough, as its UUIDs "new" and "old" differ.
TEST_F(LogTest, CleanupDropsWhatAnotherListAccountsFor) {
    LogData data = makeLogData();
    data[logkey::AddedCities] = {city("Added", "X", "a"), city("Added and replaced", "X", "ar")};
    data[logkey::EditedCities] = {city("Added", "X", "a"), city("Edited", "X", "e"), city("Replaced", "X", "r")};
    data[logkey::ReplacedCities] = {withValue(city("Replaced", "X", "r"), "OldCity", "Replaced"),
                                    withValue(city("Added and replaced", "X", "ar"), "OldCity", "Added and replaced")};
    data[logkey::AddedTimeZones] = {zone("Zone A", "ZA", "za")};
    data[logkey::EditedTimeZones] = {zone("Zone A", "ZA", "za"), zone("Zone E", "ZE", "ze")};
    data[logkey::AddedRules] = {rule("Back by UUID", "u1"), rule("Back by name", "new"), rule("New", "n")};
    data[logkey::EditedRules] = {rule("New", "n"), rule("Back by UUID", "u1"), rule("Edited", "e")};
    data[logkey::DeletedRules] = {rule("Back by UUID", "u1"), rule("Back by name", "old"), rule("Gone", "g")};
    cleanupLogData(data, {});
    EXPECT_EQ(names(data[logkey::AddedCities]), (QStringList{"Added", "Added and replaced"}));
    EXPECT_EQ(names(data[logkey::EditedCities]), QStringList{"Edited"});
    EXPECT_EQ(names(data[logkey::ReplacedCities]), QStringList{"Replaced"});
    EXPECT_EQ(names(data[logkey::EditedTimeZones], "Time Zone"), QStringList{"Zone E"});
    EXPECT_EQ(names(data[logkey::AddedRules], "Name"), QStringList{"New"});
    EXPECT_EQ(names(data[logkey::EditedRules], "Name"), QStringList{"Edited"});
    EXPECT_EQ(names(data[logkey::DeletedRules], "Name"), QStringList{"Gone"});
}

// The summary has a fixed order of cities, time zones and rules, with "No change" for an untouched
// kind. Rules are entered as B, A and must come out sorted.
TEST_F(LogTest, OnlyRulesChanged) {
    auto log = make();
    log->logData()[logkey::AddedRules] = {rule("Rule B", "b"), rule("Rule A", "a")};
    log->logData()[logkey::DeletedRules] = {rule("Rule C", "c")};
    log->showLog();
    EXPECT_EQ(modalRuns, 1);
    EXPECT_EQ(log->currentView(), log->logView());
    EXPECT_EQ(log->summary(), (QStringList{"No change", "No change", "2 added, 1 deleted"}));
    EXPECT_EQ(text(*log), "DST rules added (2)\nRule A\nRule B\n\nDST rules deleted (1)\nRule C\n");
    // The in-use switch has no purpose when no location is in use. The count below could not show
    // this alone, since the menu in DetailsWithInUseMarksAndCoordinates has two actions as well.
    EXPECT_FALSE(log->actionsMenu()->actions().contains(log->listUsedFirstItem()));
    EXPECT_EQ(log->actionsMenu()->actions().size(), 2);
    const QTextBlock first = log->details()->document()->firstBlock();
    EXPECT_EQ(first.blockFormat().lineHeight(), 16.0);
    EXPECT_EQ(first.blockFormat().lineHeightType(), int(QTextBlockFormat::FixedHeight));
    // The bold font may be set on the block or on its first piece of text; either is accepted.
    EXPECT_TRUE(first.charFormat().font().bold() || first.begin().fragment().charFormat().font().bold());
}

TEST_F(LogTest, DetailsWithInUseMarksAndCoordinates) {
    // 29.999 degrees is 29° 59.94′, and the minutes round to 60, which must carry over to 30° 0′.
    // A negative longitude is shown as a positive number with W.
    EXPECT_EQ(logCoordinates(doubleToFract(29.999 / 90), doubleToFract(-0.5 / 90), bundle),
              QString::fromUtf8("30° 0′ N, 0° 30′ W"));
    auto log = make();
    LogData& data = log->logData();
    data[logkey::AddedCities] = {city("Newtown", "", "n")};
    data[logkey::EditedCities] = {city("Paris", "France", "p", true), city("Lyon", "France", "l")};
    // Names and place are the same before and after, so the line for Bombay leaves out the
    // coordinates. The city below moves, so both its places are written out.
    Dict same = city("Bombay", "India", "b", true);
    same.insert("OldCity", "Bombay");
    same.insert("OldCountry", "India");
    same.insert("Loc", loc(19, 72.8));
    same.insert("OldLoc", loc(19, 72.8));
    Dict moved = city("Astana", "Kazakhstan", "k");
    moved.insert("OldCity", "Almaty");
    moved.insert("OldCountry", "Kazakhstan");
    moved.insert("Loc", loc(51.1667, 71.4333));
    moved.insert("OldLoc", loc(43.25, 76.95));
    data[logkey::ReplacedCities] = {same, moved};
    // With an empty new name the abbreviation stands alone, without parentheses.
    Dict renamed = zone("", "XST", "x", true);
    renamed.insert("OldTimeZone", "Old Zone");
    renamed.insert("OldAbbreviation", "OST");
    data[logkey::ReplacedTimeZones] = {renamed};
    log->showLog();
    // The in-use number covers all lists of a kind: Paris from the changed cities and Bombay from
    // the replaced ones make 2.
    EXPECT_EQ(log->summary(),
              (QStringList{"1 added, 2 changed, 2 replaced (2 in use)", "1 replaced (1 in use)", "No change"}));
    // Lists of one kind are parted by one empty line, different kinds by three. A single arg call
    // fills every %1.
    const QString expected = QString::fromUtf8(
        "Cities added (1)\nNewtown\n\n"
        "Cities changed (2)\nLyon, France\nParis, France %1\n\n"
        "Cities replaced (2)\n"
        "Almaty, Kazakhstan (43° 15′ N, 76° 57′ E) → Astana, Kazakhstan (51° 10′ N, 71° 26′ E)\n"
        "Bombay, India → Bombay, India %1\n\n\n\n"
        "Time zones replaced (1)\nOld Zone (OST) → XST %1\n").arg(kMark);
    EXPECT_EQ(text(*log), expected);
    // Both switches are offered while a location is in use.
    EXPECT_TRUE(log->actionsMenu()->actions().contains(log->listUsedFirstItem()));
    EXPECT_EQ(log->actionsMenu()->actions().size(), 2);
}

// Sorting by name gives Austin, Berlin, Cork; by country it gives Germany, Ireland, USA, so Austin
// moves last. Listing used ones first then lifts Austin to the top, with the others still in
// country order. Each trigger stores its switch right away and reorders logData itself, not just
// the text.
TEST_F(LogTest, SwitchesResortAndPersist) {
    auto log = make();
    log->logData()[logkey::EditedCities] = {city("Berlin", "Germany", "1"), city("Austin", "USA", "2", true),
                                            city("Cork", "Ireland", "3")};
    log->showLog();
    const auto order = [&] { return names(log->logData()[logkey::EditedCities]); };
    EXPECT_EQ(order(), (QStringList{"Austin", "Berlin", "Cork"}));
    log->sortCitiesByCountryItem()->trigger();
    EXPECT_TRUE(preferences.boolForKey(key::SortCitiesByCountryInLog));
    EXPECT_EQ(order(), (QStringList{"Berlin", "Cork", "Austin"}));
    EXPECT_TRUE(text(*log).contains("Berlin, Germany\nCork, Ireland\nAustin, USA"));
    log->listUsedFirstItem()->trigger();
    EXPECT_TRUE(preferences.boolForKey(key::ListUsedFirstInLog));
    EXPECT_EQ(order(), (QStringList{"Austin", "Berlin", "Cork"}));
    log->sortCitiesByCountryItem()->trigger();
    EXPECT_FALSE(preferences.boolForKey(key::SortCitiesByCountryInLog));
    EXPECT_EQ(log->summary()[0], "3 changed (1 in use)");

    // The next log starts from the stored switches.
    auto next = make();
    // Starts from the state left above: used first is on and sorting by country is off again.
    next->logData()[logkey::EditedCities] = {city("Berlin", "Germany", "1"), city("Austin", "USA", "2", true)};
    next->showLog();
    EXPECT_TRUE(next->listUsedFirstItem()->isChecked());
    EXPECT_FALSE(next->sortCitiesByCountryItem()->isChecked());
}

// A controller opens on its progress view, with the total as the indicator's maximum. The name
// replaces %@ in the format. With empty log data, showLog changes to the small no-change panel but
// still runs modally once.
TEST_F(LogTest, ProgressThenTheNoChangePanel) {
    auto log = make(2);
    EXPECT_EQ(log->currentView(), log->progressView());
    EXPECT_EQ(log->progressIndicator()->maximum(), 2);
    log->setTitle("Updating cities");
    log->setDetails("Paris, France", "Adding %@...");
    log->incrementProgressIndicator();
    EXPECT_EQ(log->progressTitle(), "Updating cities");
    EXPECT_EQ(log->progressDetails(), "Adding Paris, France...");
    EXPECT_EQ(log->progressIndicator()->value(), 1);
    log->showLog();
    EXPECT_EQ(log->currentView(), log->noChangeView());
    // The window takes the panel's size immediately because of the zero resize duration. It has no
    // close button, so onLogOK is what dismisses it here.
    EXPECT_EQ(log->window()->size(), log->noChangeView()->size());
    EXPECT_FALSE(log->window()->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(modalRuns, 1);
    log->onLogOK();
    EXPECT_FALSE(log->window()->isVisible());
}
