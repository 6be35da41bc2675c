// Whether a staged locations update waits for installation, read from Info.plists that
// Python's plistlib wrote in both forms.
#include "UpdateFixture.h"

#include <QProcess>

namespace hrl {
namespace {

// The base class makes the defaults before this updater takes them, and the constructor hands over
// the fixture's facts, so each test starts with an updater that knows its version and locations
// type.
class LocationsReady : public test::UpdateFixture {
protected:
    VLSoftwareUpdater updater{defaults};
    LocationsReady() { updater.setFacts(facts()); }

    // The type in this path must be the one the fixture's facts report, or the updater would look
    // in another folder.
    QString infoPath() const {
        return stagedLocationsBundlePath(QStringLiteral("Horalith4")) +
               QStringLiteral("/Contents/Info.plist");
    }
    // Creates the missing folders first, as the script writes straight to the given path. The
    // ASSERT macros need a function returning void.
    void stageWithPython(const QString& format, const QString& json) {
        QDir().mkpath(QFileInfo(infoPath()).path());
        QProcess p;
        p.start("python3", {test::fixturePath("write_plist.py"), format, infoPath(), json});
        ASSERT_TRUE(p.waitForFinished(20000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    }
};

TEST_F(LocationsReady, OnlyAMatchingStagedBundleThisVersionMayUse) {
    const QString full =
        R"({"com.vellora.Horalith.LocationsVersion": "4.1", "com.vellora.Horalith.MinAppVersion": "4.0"})";
    struct Case {
        const char* what;
        const char* json; // nullptr: nothing staged
        const char* recorded;
        bool ready;
    };
    // An empty json stands for the full plist. Versions compare by value and not by text: "4.1" in
    // the plist matches a recorded "4.1.0", while "4.2" does not. A minimum of 4.0.0 is met, one
    // of 4.0.1 is not.
    const Case cases[] = {
        {"nothing staged", nullptr, "4.1.0", false},
        {"matches", "", "4.1.0", true},
        {"no version recorded", "", "", false},
        {"another version recorded", "", "4.2", false},
        {"not a dictionary", R"(["4.1", "4.0"])", "4.1", false},
        {"no minimum", R"({"com.vellora.Horalith.LocationsVersion": "4.1"})", "4.1", false},
        {"no version", R"({"com.vellora.Horalith.MinAppVersion": "4.0"})", "4.1", false},
        {"minimum newer",
         R"({"com.vellora.Horalith.LocationsVersion": "4.1", "com.vellora.Horalith.MinAppVersion": "4.0.1"})",
         "4.1", false},
        {"minimum equal",
         R"({"com.vellora.Horalith.LocationsVersion": "4.1", "com.vellora.Horalith.MinAppVersion": "4.0.0"})",
         "4.1", true},
    };
    for (const QString format : {"xml", "binary"}) {
        for (const Case& c : cases) {
            // Without this, "nothing staged" in the binary round would find the last XML plist,
            // whose 4.1 matches the recorded 4.1.0, and be ready.
            QFile::remove(infoPath());
            if (c.json)
                stageWithPython(format, *c.json ? QString::fromUtf8(c.json) : full);
            updater.setNewLocationsVersion(QString::fromLatin1(c.recorded));
            EXPECT_EQ(updater.locationsReadyToBeInstalled(), c.ready)
                << format.toStdString() << ": " << c.what;
        }
    }
}

TEST_F(LocationsReady, NoLocationsTypeOrAnUnreadableFileIsNotReady) {
    stageWithPython(
        "xml",
        R"({"com.vellora.Horalith.LocationsVersion": "4.1", "com.vellora.Horalith.MinAppVersion": "4.0"})");
    updater.setNewLocationsVersion("4.1");
    // Shows that the setup is ready, so each refusal below comes from the one thing changed before
    // it.
    ASSERT_TRUE(updater.locationsReadyToBeInstalled());
    ApplicationFacts none = facts();
    none.locationsType.clear();
    updater.setFacts(none);
    EXPECT_FALSE(updater.locationsReadyToBeInstalled());
    // The type is put back before the file is damaged, so that only the broken XML can cause the
    // next refusal.
    updater.setFacts(facts());
    QFile f(infoPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("<?xml version=\"1.0\"?><plist><dict><key>x</key>");
    f.close();
    EXPECT_FALSE(updater.locationsReadyToBeInstalled());
    // The staged path lies in the user's data folder.
    EXPECT_TRUE(infoPath().startsWith(qEnvironmentVariable("XDG_DATA_HOME") +
                                      "/Vellora/Horalith4/Horalith4/ToBeInstalled/"));
    EXPECT_EQ(installedLocationsBundlePath("Horalith4"),
              qEnvironmentVariable("XDG_DATA_HOME") +
                  "/Vellora/Horalith4/Horalith4/Updates.bundle");
}

} // namespace
} // namespace hrl
