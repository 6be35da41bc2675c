// The real program on every kind of damaged settings file the tests know, and on records of
// the wrong shape: it starts on the factory settings (the damaged file kept aside) or on what
// can be read, and quits on SIGTERM with nothing to report. Run once more against the
// sanitizer build (HRL_PROGRAM), where reading freed memory fails at once.
#include "BinaryPlistFixtures.h"
#include "DamagedSettingsFiles.h"
#include "ProgramHome.h"

#include "platform/plist/PropertyList.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace hrl;

TEST(DamagedSettingsStart, EachDamagedFileIsKeptAsideAndTheProgramStartsAndQuits) {
    struct Case {
        QByteArray what;
        std::function<bool(const QString& path)> make;
    };
    QList<Case> cases;
    const auto bytes = [](QByteArray b) {
        return [b](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.write(b) == b.size();
        };
    };
    for (const auto& c : test::malformedSettingsFiles())
        cases.append({c.what, bytes(c.bytes)});
    cases.append({"cut short", bytes("<?xml version=\"1.0\"?><plist><dict><key>Clocks</key><arr")});
    cases.append({"expanding without end", bytes(test::bplist::doublingArrays(40))});
    cases.append({"a FIFO", [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }});
    cases.append({"a folder", [](const QString& path) { return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0; }});
    for (const Case& c : cases) {
        test::ProgramHome home;
        ASSERT_TRUE(c.make(home.settings())) << c.what.constData();
        EXPECT_TRUE(home.runOnce()) << c.what.constData();
        EXPECT_EQ(home.aside().size(), 1) << c.what.constData();
    }
}

// Records the program reads at start, as a hand-edited file may hold them: empty, or of
// another type. The main window shows the planner, so that it is built and torn down too.
TEST(DamagedSettingsStart, RecordsOfTheWrongShapeStartAndQuitCleanly) {
    const struct {
        const char* key;
        Value value;
    } cases[] = {
        {"MeetingPlanners", Array{}},      {"MeetingPlanners", "x"},      {"MeetingPlanners", Array{"x"}},
        {"MeetingPlanners", Array{Dict{{"CityIndexes", "x"}}}},          {"Clocks", Array{}},
        {"Clocks", "x"},                    {"Labels", "x"},               {"Cities", "x"},
        {"DateFormats", Array{1}},          {"WeatherReports", Dict{}},
    };
    for (const auto& c : cases) {
        test::ProgramHome home;
        ASSERT_TRUE(plist::writeFile(home.settings(),
                                     Value(Dict{{"SLAAccepted", true},
                                                {"CheckForUpdatesAlertShown", true},
                                                {"ShowPaneWindow", true},
                                                {"Pane", "MeetingPlanner"},
                                                {QString::fromLatin1(c.key), c.value}})));
        EXPECT_TRUE(home.runOnce()) << c.key;
        EXPECT_TRUE(home.aside().isEmpty()) << c.key;
    }
}
