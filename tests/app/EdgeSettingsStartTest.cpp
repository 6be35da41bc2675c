// The real program on settings files at the edges of what the settings file carries: a
// binary file whose shared objects expand without end is refused at once, and one holding
// unpaired surrogates, control characters, a date that is not finite and integers beyond
// 64 bits keeps every other setting and starts the same way twice.
#include "BinaryPlistFixtures.h"
#include "TestEnvironment.h"

#include "platform/PropertyList.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <cmath>
#include <csignal>

using namespace hrl;
using namespace hrl::test::bplist;

namespace {

struct Home {
    Home() {
        QDir().mkpath(config());
        QDir().mkpath(dir.filePath("runtime"));
        QFile::setPermissions(dir.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString config() const { return dir.filePath(".config"); }
    QString settings() const { return config() + "/com.vellora.Horalith4.plist"; }
    QStringList aside() const { return QDir(config()).entryList({"com.vellora.Horalith4.plist.corrupt-*"}); }

    // Starts the program, waits until it serves later starts (its settings are loaded and
    // repaired by then), and quits it with SIGTERM; the output when something went wrong.
    ::testing::AssertionResult runOnce() const {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", dir.path());
        env.insert("XDG_CONFIG_HOME", config());
        env.insert("XDG_DATA_HOME", dir.filePath(".local/share"));
        env.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(HRL_EXECUTABLE), {});
        if (!p.waitForStarted(10000))
            return ::testing::AssertionFailure() << "did not start";
        QElapsedTimer t;
        t.start();
        while (!QFileInfo::exists(dir.filePath("runtime/com.vellora.Horalith4.instance")) && t.elapsed() < 10000)
            QThread::msleep(20);
        QThread::msleep(300);
        ::kill(pid_t(p.processId()), SIGTERM);
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished();
            return ::testing::AssertionFailure() << "did not quit on SIGTERM: " << p.readAll().toStdString();
        }
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return ::testing::AssertionFailure() << "exit " << p.exitCode() << ": " << p.readAll().toStdString();
        return ::testing::AssertionSuccess();
    }

    void write(const QByteArray& bytes) const {
        QFile f(settings());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
};

} // namespace

TEST(EdgeSettingsStart, AFileThatExpandsWithoutEndIsMovedAsideAndTheProgramRuns) {
    Home home;
    const QByteArray bytes = doublingArrays(40);
    home.write(bytes);
    ASSERT_TRUE(home.runOnce());
    ASSERT_EQ(home.aside().size(), 1);
    QFile kept(home.config() + "/" + home.aside().first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), bytes);
}

TEST(EdgeSettingsStart, UnusualValuesKeepTheOtherSettingsAndASecondStartChangesThemNot) {
    Home home;
    home.write(binaryFile({
        dictObject({1, 2, 3, 4, 5, 6, 7}, {8, 8, 9, 10, 11, 12, 13}),
        asciiObject("SLAAccepted"), asciiObject("CheckForUpdatesAlertShown"), asciiObject("EdgeText"),
        asciiObject("EdgeKey\x01"), asciiObject("EdgeDate"), asciiObject("EdgeMin"), asciiObject("Pane"),
        boolObject(true),
        utf16Object({u'a', 0xD800, u'b'}),
        asciiObject("x\ry"),
        dateObject(std::nan("")),
        integerObject(std::numeric_limits<qint64>::min()),
        asciiObject("MeetingPlanner"),
    }));
    ASSERT_TRUE(home.runOnce());
    EXPECT_TRUE(home.aside().isEmpty());
    const auto first = plist::readFile(home.settings());
    ASSERT_TRUE(first);
    const QString r(QChar(0xFFFD));
    EXPECT_EQ(first->value("SLAAccepted"), Value(true));
    EXPECT_EQ(first->value("Pane"), Value("MeetingPlanner"));
    EXPECT_EQ(first->value("EdgeText"), Value(QStringLiteral("a") + r + QStringLiteral("b")));
    EXPECT_EQ(first->value(QStringLiteral("EdgeKey") + r), Value("x\ry"));
    EXPECT_TRUE(first->value("EdgeDate").isNull());
    EXPECT_EQ(first->value("EdgeMin"), Value(std::numeric_limits<qint64>::min()));

    ASSERT_TRUE(home.runOnce());
    EXPECT_TRUE(home.aside().isEmpty());
    const auto second = plist::readFile(home.settings());
    ASSERT_TRUE(second);
    for (const QString& key : {QStringLiteral("SLAAccepted"), QStringLiteral("Pane"), QStringLiteral("EdgeText"),
                               QStringLiteral("EdgeKey") + r, QStringLiteral("EdgeMin")})
        EXPECT_EQ(second->value(key), first->value(key)) << key.toStdString();
}
