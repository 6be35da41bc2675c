// Round trips through the settings file, checked by Python's plistlib as an independent
// reader and writer (tests/fixtures/plist_reference.py holds the same sample).
#include "TestEnvironment.h"

#include "platform/plist/PropertyList.h"
#include "platform/plist/UserDefaults.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hrl;

namespace {

// Must stay equal to the sample in the Python script, as each side checks what the other wrote. A
// change here needs the same change there.
Dict sample() {
    QByteArray data;
    // Twenty times five bytes make 100, or 136 base64 characters, enough for a writer to break
    // them over lines.
    for (int i = 0; i < 20; ++i)
        data.append(QByteArray::fromHex("000102feff"));
    return Dict{
        {"BoolYes", true},
        {"BoolNo", false},
        {"Integer", -42},
        {"IntegerMax", std::numeric_limits<qint64>::max()},
        {"IntegerMin", std::numeric_limits<qint64>::min()},
        {"Real", 3.25},
        {"RealTiny", -1e-300},
        {"RealWhole", 5.0},
        {"String", QString::fromUtf8("h\u00e9llo <&> \"\u00fc\" \U0001F600 \t end")},
        {"Empty", ""},
        {"Data", Value::fromData(data)},
        {"Date999", Date::fromCivilUTC(999, 12, 31, 10)},
        {"Date2100", Date::fromCivilUTC(2100, 1, 1)},
        {"DateEpoch", Date(0)},
        {"Array", Array{1, "two", Array{3.5, false}, Dict{{"k", "v"}}}},
        {"Dict", Dict{{"Nested", Dict{{"Deep", true}}}, {"Key With Spaces", 7}}},
        {"EmptyArray", Array()},
        {"EmptyDict", Dict()},
    };
}

// Returns the script's exit code, or -1 if it could not start, ran over 30 seconds or crashed. In
// the first two cases `output` stays untouched.
int runReference(const QStringList& args, QString* output = nullptr) {
    QProcess p;
    // Brings a Python traceback, which goes to standard error, into the text shown on failure.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("python3"),
            QStringList{test::fixturePath(QStringLiteral("plist_reference.py"))} + args);
    if (!p.waitForFinished(30000))
        return -1;
    if (output)
        *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

TEST(PropertyListReference, PlistlibReadsWhatTheDefaultsFileHolds) {
    QTemporaryDir dir;
    {
        UserDefaults defaults(QStringLiteral("test.domain"), dir.path());
        const Dict s = sample();
        for (auto it = s.cbegin(); it != s.cend(); ++it)
            defaults.setObject(it.key(), it.value());
        // The script reads the file from disk, so the values must be saved before it runs.
        ASSERT_TRUE(defaults.synchronize());
    }
    QString out;
    // The script does the comparing and gives its verdict as the exit code, 0 for a match.
    EXPECT_EQ(runReference({QStringLiteral("check"), dir.filePath(QStringLiteral("test.domain.plist"))}, &out), 0)
        << out.toStdString();
}

TEST(PropertyListReference, DefaultsReadWhatPlistlibWrites) {
    for (const char* form : {"xml", "binary"}) {
        SCOPED_TRACE(form);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("test.domain.plist"));
        QString out;
        ASSERT_EQ(runReference({QStringLiteral("write"), QLatin1String(form), file}, &out), 0)
            << out.toStdString();
        // Created only after the script has written the file, so that it loads those contents.
        UserDefaults defaults(QStringLiteral("test.domain"), dir.path());
        EXPECT_TRUE(defaults.corruptFileMovedTo().isEmpty());
        const Dict s = sample();
        // The loop below looks up only the sample's keys; comparing the key lists also catches
        // entries that should not be there.
        EXPECT_EQ(defaults.persistentDomain().keys(), s.keys());
        for (auto it = s.cbegin(); it != s.cend(); ++it)
            EXPECT_EQ(defaults.objectForKey(it.key()), it.value()) << it.key().toStdString();
    }
}
