// The real program: a refused agreement saves nothing, and a second start hands over to
// the running program instead of starting twice.
#include "ProgramHome.h"
#include "TestEnvironment.h"

#include "model/LocationRecords.h"
#include "platform/plist/Date.h"
#include "platform/plist/PropertyList.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>
#include <unistd.h>

namespace {

using Program = hrl::test::ProgramHome;

TEST(ProgramInstance, AQuitDuringTheAgreementSavesNothing) {
    Program program;
    QProcess p;
    program.start(p);
    ASSERT_TRUE(program.waitUntilRunning());
    QThread::msleep(300);
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    EXPECT_FALSE(QFileInfo::exists(program.settings()));
}

TEST(ProgramInstance, ASecondStartHandsOverAndEnds) {
    Program program;
    ASSERT_TRUE(hrl::plist::writeFile(program.settings(),
                                      hrl::Value(hrl::Dict{{"SLAAccepted", true}, {"CheckForUpdatesAlertShown", true},
                                                           {"Pane", "MeetingPlanner"}})));
    QProcess first;
    program.start(first);
    ASSERT_TRUE(program.waitUntilRunning());

    QProcess second;
    program.start(second);
    ASSERT_TRUE(second.waitForFinished(5000)) << "the second start kept running";
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    // Up and serving its event loop: nothing of its start, nor the reopen, used the network,
    // so its library and Qt Network's stack are not loaded.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(first.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_TRUE(mapped.contains("libQt6Core")) << "the maps are read";
    EXPECT_FALSE(mapped.contains("libQt6Network"));
    EXPECT_FALSE(mapped.contains("libhrl_network"));

    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAll().toStdString();
    // The main window was open on the stored pane and is remembered so.
    const auto saved = hrl::plist::readFile(program.settings());
    ASSERT_TRUE(saved);
    EXPECT_NE(saved->value("ShowPaneWindow"), hrl::Value(false));
    EXPECT_EQ(saved->value("Pane").string(), "MeetingPlanner");
    EXPECT_FALSE(QFileInfo::exists(program.socket())) << "the socket goes with the program";
}

// Settings that the start-up repair used to change again at every start: after the first
// start has repaired them, a second start finds nothing to do.
TEST(ProgramInstance, ASecondStartOfARepairedFileChangesNothing) {
    using namespace hrl;
    Program program;
    const Value noDST = Value::fromData(QByteArray(32, 0));
    ASSERT_TRUE(plist::writeFile(
        program.settings(),
        Value(Dict{{"SLAAccepted", true}, {"CheckForUpdatesAlertShown", true}, {"Pane", "MeetingPlanner"},
                   {"DSTRules", Array{Dict{{"Name", "All year"}, {"DSTInfo", noDST}, {"DSTAllYearRound", true}},
                                      Dict{{"Name", "Seasonal"}, {"DSTInfo", noDST}}}},
                   {"CheckForUpdates_v2_Result", -5}, {"CheckForUpdates_v2_Last", Date(0)}})));
    const auto startAndQuit = [&] {
        QProcess p;
        program.start(p);
        EXPECT_TRUE(program.waitUntilRunning());
        QThread::msleep(300);
        ::kill(pid_t(p.processId()), SIGTERM);
        EXPECT_TRUE(p.waitForFinished(10000)) << "the program did not quit on SIGTERM";
        EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
        const auto saved = plist::readFile(program.settings());
        return saved ? saved->dict() : Dict();
    };
    const Dict first = startAndQuit();
    EXPECT_EQ(first.value("Pane").string(), "MeetingPlanner");
    EXPECT_EQ(first.value("DSTRules").count(), 1);
    EXPECT_EQ(first.value("DSTRules_AllYearRound").count(), 1);
    EXPECT_FALSE(first.contains("CheckForUpdates_v2_Last"));
    const Dict second = startAndQuit();
    for (const QString& k : {QStringLiteral("DSTRules"), QStringLiteral("DSTRules_AllYearRound"),
                             QStringLiteral("CheckForUpdates_v2_Result"), QStringLiteral("Pane")})
        EXPECT_EQ(plist::writeXml(second.value(k)).toStdString(), plist::writeXml(first.value(k)).toStdString()) << k.toStdString();
    EXPECT_EQ(second.keys(), first.keys());
    EXPECT_EQ(QDir(program.config()).entryList({"*corrupt*"}), QStringList());
}

// Thousands of cities without their zone abbreviations: the first start completes them all
// (from the shipped cities or the countries' reference) and then runs as usual.
TEST(ProgramInstance, ManyCitiesWithoutZoneNamesAreRepairedAtStart) {
    using namespace hrl;
    Program program;
    const auto shipped = plist::readFile(hrl::test::buildBundlePath() + "/Contents/Resources/Cities.plist");
    ASSERT_TRUE(shipped && shipped->isArray());
    // Every other city moved a little, so that only its country's reference names its zones.
    Array cities;
    for (int i = 0; i < 30000; ++i) {
        Dict c = shipped->array().at(i % shipped->array().size()).dict();
        c.remove("STZ");
        c.remove("DTZ");
        if (i % 2) {
            MachineLocation loc = machineLoc(c.value("Loc").data());
            loc.latitude += 1;
            c.insert("Loc", Value::fromData(dataWithMachineLoc(loc)));
        }
        cities.append(c);
    }
    ASSERT_TRUE(plist::writeFile(program.settings(),
                                 Value(Dict{{"SLAAccepted", true}, {"CheckForUpdatesAlertShown", true},
                                            {"Pane", "MeetingPlanner"}, {"Cities", cities}})));
    const auto startAndQuit = [&] {
        QProcess p;
        program.start(p);
        EXPECT_TRUE(program.waitUntilRunning());
        // Asked to quit while it repairs: it finishes the repair, saves and ends.
        ::kill(pid_t(p.processId()), SIGTERM);
        EXPECT_TRUE(p.waitForFinished(30000)) << "the program did not quit on SIGTERM";
        EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
        const auto saved = plist::readFile(program.settings());
        return saved ? saved->dict() : Dict();
    };
    const Dict first = startAndQuit();
    EXPECT_EQ(first.value("Pane").string(), "MeetingPlanner");
    const Array repaired = first.value("Cities").array();
    ASSERT_EQ(repaired.size(), 30000);
    for (qsizetype i = 0; i < shipped->array().size(); i += 2)
        ASSERT_EQ(repaired.at(i).value("STZ"), shipped->array().at(i).value("STZ")) << i;
    for (qsizetype i = 1; i < repaired.size(); i += 2)
        ASSERT_TRUE(repaired.at(i).value("DTZ").isString()) << i;
    const Dict second = startAndQuit();
    EXPECT_TRUE(second.value("Cities") == first.value("Cities"));
    EXPECT_EQ(QDir(program.config()).entryList({"*corrupt*"}), QStringList());
}

// Another user made the socket's folder in the temporary directory first and listens there:
// the program must not hand its start over to them, nor listen where they can answer.
TEST(ProgramInstance, AFolderMadeByAnotherUserIsNotUsed) {
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to make a folder of another user";
    Program program;
    ASSERT_TRUE(hrl::plist::writeFile(program.settings(),
                                      hrl::Value(hrl::Dict{{"SLAAccepted", true}, {"CheckForUpdatesAlertShown", true},
                                                           {"Pane", "MeetingPlanner"}})));
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("horalith-%1").arg(::getuid()));
    ASSERT_TRUE(QDir().mkdir(dir));
    QLocalServer other;
    ASSERT_TRUE(other.listen(dir + "/com.vellora.Horalith4.instance"));
    ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 0700), 0);
    ASSERT_EQ(::chown(QFile::encodeName(dir).constData(), 65534, 65534), 0);

    QProcess p;
    program.start(p, [&](QProcessEnvironment& env) {
        env.remove("XDG_RUNTIME_DIR");
        env.insert("TMPDIR", tmp.path());
    });
    QByteArray output;
    for (int i = 0; i < 100 && !output.contains("single-instance") && p.state() == QProcess::Running; ++i) {
        p.waitForReadyRead(100);
        output += p.readAll();
    }
    EXPECT_TRUE(output.contains("belongs to user 65534")) << output.toStdString();
    ASSERT_EQ(p.state(), QProcess::Running) << "the start was handed to the other user";
    QThread::msleep(300);
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(10000)) << "the program did not quit on SIGTERM";
    EXPECT_EQ(p.exitCode(), 0) << (output + p.readAll()).toStdString();
    const auto saved = hrl::plist::readFile(program.settings());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->value("Pane").string(), "MeetingPlanner");
    EXPECT_EQ(QDir(program.config()).entryList({"*corrupt*"}), QStringList());
}

} // namespace
