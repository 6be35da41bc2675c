/*
 * Fills a temporary folder by running a Python script on the first call of shared(), then serves
 * its files to the suites of one test process. A failed run stops nothing by itself: suites assert
 * ok() first, because bytes() and expected() answer with empty data when a file is missing.
 */
#pragma once

#include "TestEnvironment.h"

#include <QByteArray>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace hrl::test {

// The old preference files written once per process by tests/fixtures/old_preferences.py,
// and the reference decodings it wrote beside them.
class OldPreferenceFiles {
public:
    static OldPreferenceFiles& shared() {
        static OldPreferenceFiles files;
        return files;
    }
    bool ok() const { return m_ok; }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString folder() const { return m_dir.path(); }
    QByteArray bytes(const QString& name) const {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QJsonObject expected() const {
        return QJsonDocument::fromJson(bytes(QStringLiteral("expected.json"))).object();
    }

private:
    OldPreferenceFiles() {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("python3"),
                {fixturePath(QStringLiteral("old_preferences.py")), m_dir.path()});
        // A failed start, a run longer than 30 seconds, a crash and a nonzero exit code all count
        // as failure.
        m_ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (!m_ok)
            qWarning("old_preferences.py: %s", p.readAll().constData());
    }
    QTemporaryDir m_dir;
    bool m_ok = false;
};

} // namespace hrl::test
