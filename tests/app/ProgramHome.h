#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>
#include <functional>

namespace hrl::test {

// A private home for one run of the real program: its settings folder and a private runtime
// folder for its instance socket. The program is the build's, or the one HRL_PROGRAM names
// (the sanitizer build, say).
struct ProgramHome {
    ProgramHome() {
        QDir().mkpath(config());
        QDir().mkpath(dir.filePath("runtime"));
        QFile::setPermissions(dir.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    static QString program() {
        const QString given = qEnvironmentVariable("HRL_PROGRAM");
        return given.isEmpty() ? QStringLiteral(HRL_EXECUTABLE) : given;
    }
    QString config() const { return dir.filePath(".config"); }
    QString settings() const { return config() + "/com.vellora.Horalith4.plist"; }
    // What was moved aside, a FIFO or a folder included.
    QStringList aside() const {
        return QDir(config()).entryList({"com.vellora.Horalith4.plist.corrupt-*"}, QDir::AllEntries | QDir::System);
    }

    QString socket() const { return dir.filePath("runtime/com.vellora.Horalith4.instance"); }

    // Starts the program in this home; `adjust` changes its environment first.
    void start(QProcess& p, const std::function<void(QProcessEnvironment&)>& adjust = {}) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", dir.path());
        env.insert("XDG_CONFIG_HOME", config());
        env.insert("XDG_DATA_HOME", dir.filePath(".local/share"));
        env.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        if (adjust)
            adjust(env);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program(), {});
        ASSERT_TRUE(p.waitForStarted(10000));
    }
    // Up and listening for later starts (its settings are loaded and repaired by then).
    bool waitUntilRunning(int milliseconds = 10000) const {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < milliseconds) {
            if (QFileInfo::exists(socket()))
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    // Starts the program, waits until it serves later starts, and quits it with SIGTERM; the
    // output when something went wrong, a sanitizer's report included.
    ::testing::AssertionResult runOnce() const {
        QProcess p;
        start(p);
        if (p.state() == QProcess::NotRunning)
            return ::testing::AssertionFailure() << "did not start";
        waitUntilRunning(20000);
        QThread::msleep(300);
        ::kill(pid_t(p.processId()), SIGTERM);
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished();
            return ::testing::AssertionFailure() << "did not quit on SIGTERM: " << p.readAll().toStdString();
        }
        const QByteArray output = p.readAll();
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || output.contains("Sanitizer") ||
            output.contains("runtime error:"))
            return ::testing::AssertionFailure() << "exit " << p.exitCode() << ": " << output.toStdString();
        return ::testing::AssertionSuccess();
    }

    void write(const QByteArray& bytes) const {
        QFile f(settings());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
};

} // namespace hrl::test
