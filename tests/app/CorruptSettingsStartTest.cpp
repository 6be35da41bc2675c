// Starts the real program on a settings file that does not parse: it must start on the
// factory settings, keep the bad file aside, and quit cleanly when asked.
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <csignal>

TEST(ProgramStart, ACorruptSettingsFileIsKeptAsideAndDefaultsApply) {
    QTemporaryDir home;
    const QString config = home.filePath(".config");
    QDir().mkpath(config);
    const QString file = config + "/com.vellora.Horalith4.plist";
    const QByteArray garbage("<?xml version=\"1.0\"?><plist><dict><key>Clocks</key><arr");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(garbage);
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", config);
    env.insert("XDG_DATA_HOME", home.filePath(".local/share"));
    env.insert("XDG_RUNTIME_DIR", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(HRL_EXECUTABLE), {});
    ASSERT_TRUE(p.waitForStarted(10000));

    // The warning that names the file aside is the sign that the settings were loaded.
    QByteArray output;
    for (int i = 0; i < 100 && !output.contains("moved to"); ++i) {
        p.waitForReadyRead(100);
        output += p.readAll();
    }
    EXPECT_TRUE(output.contains("moved to")) << output.toStdString();
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(10000)) << "the program did not quit on SIGTERM";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << (output + p.readAll()).toStdString();

    const QStringList aside = QDir(config).entryList({"com.vellora.Horalith4.plist.corrupt-*"});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(config + "/" + aside.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), garbage);
}
