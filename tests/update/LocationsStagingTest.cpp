/*
 * Builds small sealed bundles with a throwaway key and takes them through signature checks,
 * staging and unzipping. The fixture makes the process trust that key, and each test seals bundles
 * in a work folder and passes them to the verifier or to stageLocationsBundle. The checks then
 * look at the error code and at what lies in the staging folder. The trusted key, the preferences
 * pointer and the user's data folder are shared by the whole process, so what a test sets there
 * must be undone before the next one. The unzipper test runs its own event loop, which a recording
 * delegate ends.
 */
#include "update/LocationsStaging.h"
#include "update/VLCodeSigningVerifier.h"
#include "update/VLUnZipper.h"

#include "model/LocationsBundleFit.h"
#include "model/LocationsUpdatePaths.h"
#include "model/Preferences.h"
#include "platform/bundles/BundleSeal.h"
#include "platform/plist/PropertyList.h"
#include "platform/plist/UserDefaults.h"

#include "SealedBundles.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace hrl;

namespace {

// The application bundle of the build says "Standard" and 4.0.0.
class LocationsStagingTest : public ::testing::Test {
protected:
    // The type is checked first because the verifier compares a bundle's type with that of the
    // running application, and the tests below write "Standard" into the bundles meant to pass.
    void SetUp() override {
        ASSERT_EQ(applicationLocationsType(), "Standard");
        key = test::makeSealingKey(keys.path());
        BundleSeal::setTrustedPublicKeyForTesting(key.rawPublicKey);
    }
    // The trusted key outlives the fixture object, so it is reset here. Removing the folder that
    // holds the staged bundle lets the next test start with nothing waiting.
    void TearDown() override {
        BundleSeal::setTrustedPublicKeyForTesting(std::nullopt);
        QDir(QFileInfo(stagedLocationsBundlePath("Standard")).absolutePath()).removeRecursively();
    }
    // Writes the bundle, replaces its version in Info.plist and seals it last, since an edit after
    // sealing would break the seal. The version is a Value so that a test can also store something
    // other than a string. Names must differ within a test, as all bundles share one work folder.
    QString sealed(const QString& name, const QString& type, const QString& minimum,
                   const QString& identifier = kLocationsUpdateIdentifier,
                   const Value& version = "4.1.0") {
        const QString path = work.filePath(name);
        test::writeUpdateBundle(path, type, "", minimum, {{"Cities - Updates", Array{}}});
        const QString info = path + "/Contents/Info.plist";
        Dict values = plist::readFile(info)->dict();
        values.insert(infokey::LocationsVersion, version);
        EXPECT_TRUE(plist::writeFile(info, values));
        EXPECT_TRUE(test::sealBundle(path, key, identifier));
        return path;
    }
    QString sealedVersion(const QString& name, const Value& version) {
        return sealed(name, "Standard", "4.0.0", kLocationsUpdateIdentifier, version);
    }

    QTemporaryDir keys, work;
    test::SealingKey key;
};

TEST_F(LocationsStagingTest, VerifierAndInfoChecksGiveTheirCodes) {
    struct Case {
        const char* what;
        QString path;
        int verifier; // 0: accepted
        int staging;
    };
    const QString good = sealed("Good.bundle", "Standard", "4.0.0");
    // Sealed just like the good one; only the name's ending differs.
    const QString notBundle = sealed("Good.folder", "Standard", "4.0.0");
    const QString otherId = sealed("OtherId.bundle", "Standard", "4.0.0", "com.vellora.Horalith4");
    const QString otherType = sealed("OtherType.bundle", "Lite", "4.0.0");
    const QString newer = sealed("Newer.bundle", "Standard", "4.1");
    const QString noMinimum = sealed("NoMinimum.bundle", "Standard", "");
    const QString altered = sealed("Altered.bundle", "Standard", "4.0.0");
    // Removed after sealing, so the contents no longer agree with the seal.
    QFile::remove(altered + "/Contents/Resources/Cities - Updates.plist");
    const Case cases[] = {
        {"valid", good, 0, 0},
        {"not a bundle", notBundle, kSignatureInvalid, kSignatureInvalid},
        {"other identifier", otherId, kSignatureInvalid, kSignatureInvalid},
        {"altered", altered, kSignatureInvalid, kSignatureInvalid},
        {"another type", otherType, kWrongLocationsData, kWrongLocationsData},
        {"a newer minimum", newer, 0, kWrongLocationsData},
        {"no minimum", noMinimum, 0, kWrongLocationsData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UpdateError error;
        EXPECT_EQ(VLCodeSigningVerifier::bundleUpdateCodeSignatureIsValidAtPath(c.path, &error),
                  c.verifier == 0);
        if (c.verifier) {
            EXPECT_EQ(error.code, c.verifier);
            EXPECT_EQ(error.domain, "VLSoftwareUpdateInstallationErrorDomain");
        }
        // The valid bundle is not staged here, because staging moves a bundle away and the checks
        // after the loop still need it at its path.
        if (c.staging) {
            // Cleared so that the code checked below comes from staging and not from the verifier
            // call above.
            error = {};
            EXPECT_FALSE(stageLocationsBundle(c.path, "Standard", "4.0.0", &error));
            EXPECT_EQ(error.code, c.staging);
            // A refused bundle stays where it was, and nothing appears in the staging folder.
            EXPECT_TRUE(QFileInfo::exists(c.path));
            EXPECT_FALSE(QFileInfo::exists(stagedLocationsBundlePath("Standard")));
        }
    }
    // A whole application: "….app" with an executable, sealed for the application's identifier.
    UpdateError error;
    EXPECT_FALSE(VLCodeSigningVerifier::appUpdateCodeSignatureIsValidAtPath(good, &error));
    EXPECT_EQ(error.code, kSignatureInvalid);
    const QString app = work.filePath("Horalith.app");
    QDir().mkpath(app + "/Contents/MacOS");
    ASSERT_TRUE(
        plist::writeFile(app + "/Contents/Info.plist", Dict{{"CFBundleExecutable", "Horalith"}}));
    EXPECT_FALSE(
        VLCodeSigningVerifier::appUpdateCodeSignatureIsValidAtPath(app, &error)); // no executable
    // An empty file is enough: the check wants the executable named in Info.plist to exist. It is
    // created before sealing so that the seal covers it.
    QFile exe(app + "/Contents/MacOS/Horalith");
    ASSERT_TRUE(exe.open(QIODevice::WriteOnly));
    exe.close();
    ASSERT_TRUE(test::sealBundle(app, key, HRL_BUNDLE_ID));
    EXPECT_TRUE(VLCodeSigningVerifier::appUpdateCodeSignatureIsValidAtPath(app, &error))
        << error.description.toStdString();

    BundleSeal::setTrustedPublicKeyForTesting(QByteArray());
    EXPECT_FALSE(VLCodeSigningVerifier::bundleUpdateCodeSignatureIsValidAtPath(good, &error));
    EXPECT_EQ(error.code, kSignatureInvalid);
}

TEST_F(LocationsStagingTest, StagingReplacesAWaitingBundleAndMakesMissingFolders) {
    const QString staged = stagedLocationsBundlePath("Standard");
    EXPECT_TRUE(staged.endsWith("/Vellora/Horalith4/Standard/ToBeInstalled/Updates.bundle"))
        << staged.toStdString();
    EXPECT_TRUE(staged.startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    UpdateError error;
    ASSERT_TRUE(stageLocationsBundle(sealed("First.bundle", "Standard", "4.0.0"), "Standard",
                                     "4.0.0", &error))
        << error.description.toStdString();
    // A file that belongs to the first bundle only. If staging merged the second bundle into the
    // folder instead of replacing it, this file would survive.
    QFile marker(staged + "/Contents/old-marker");
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    const QString second = sealed("Second.bundle", "Standard", "4.0.0");
    ASSERT_TRUE(stageLocationsBundle(second, "Standard", "4.0.0", &error))
        << error.description.toStdString();
    // The source is gone after success: staging moves the bundle and leaves no copy behind.
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_FALSE(QFileInfo::exists(staged + "/Contents/old-marker"));
    EXPECT_EQ(BundleSeal::check(staged, kLocationsUpdateIdentifier), BundleSeal::Status::Valid);
    // A type that would climb out of the data folder yields an empty path.
    EXPECT_TRUE(stagedLocationsBundlePath("../x").isEmpty());
    EXPECT_EQ(installationFailureMessageKey(kUnzipFailed), "UpdateFailedMessage2");
    EXPECT_EQ(installationFailureMessageKey(kDownloadFailed), "UpdateFailedMessage1");
}

// A bundle must be newer than all three sources: the application's 4.0.0, the installed 4.2 and
// the version in the settings. So 4.3 is refused when the settings say 4.4 and staged when they
// say 4.2, while an equal 4.2 is refused too.
TEST_F(LocationsStagingTest, OnlyABundleNewerThanTheDataInUseIsStaged) {
    // The application's own data is 4.0.0; an installed bundle and the settings may be newer.
    const QString installed = installedLocationsBundlePath("Standard");
    test::writeUpdateBundle(installed, "Standard", "4.2", "4.0.0");
    QTemporaryDir settings;
    UserDefaults defaults(QStringLiteral("com.vellora.Horalith4"), settings.path());
    HRLPreferences preferences(defaults);
    const struct {
        const char* what;
        Value version;
        QString settingsVersion;
        // The one case that stages comes last. Nothing clears the staging folder between cases, so
        // a refusal after it would still find a bundle there.
        bool staged;
    } cases[] = {
        {"older than the installed bundle", "4.1.5", "", false},
        {"the installed bundle's own", "4.2", "", false},
        {"below the application's own data", "3.9", "", false},
        {"not a string", 43, "", false},
        {"older than the settings say", "4.3", "4.4", false},
        {"newer than all", "4.3", "4.2", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        preferences.setLocationsVersion(c.settingsVersion);
        // Staging reads the settings through this global pointer. It is set only around the call
        // and cleared again, because the object it points to is local to this test.
        gPreferences = &preferences;
        UpdateError error;
        const QString bundle = sealedVersion(QStringLiteral("B%1.bundle").arg(++n), c.version);
        EXPECT_EQ(stageLocationsBundle(bundle, "Standard", "4.0.0", &error), c.staged);
        gPreferences = nullptr;
        EXPECT_EQ(QFileInfo::exists(stagedLocationsBundlePath("Standard")), c.staged);
        if (!c.staged) {
            EXPECT_EQ(error.code, kWrongLocationsData);
        }
        EXPECT_EQ(locationsBundleVersion(installed), "4.2");
    }
    // TearDown removes only the folder for waiting bundles, so the installed one has to be removed
    // here, or later tests would compare against its 4.2.
    QDir(QFileInfo(installed).absolutePath()).removeRecursively();
}

TEST_F(LocationsStagingTest, AFailedCopyKeepsTheBundleWaiting) {
    const QString staged = stagedLocationsBundlePath("Standard");
    UpdateError error;
    ASSERT_TRUE(
        stageLocationsBundle(sealedVersion("First.bundle", "4.1"), "Standard", "4.0.0", &error))
        << error.description.toStdString();
    // A copy to another file system that runs out of space.
    const auto fullDisk = [](const QString&, const QString&, QString* why) {
        *why = "No space left on device";
        return false;
    };
    // The second bundle is 4.2, newer than the waiting 4.1, so that the failure comes from the
    // copy and not from the version check.
    EXPECT_FALSE(stageLocationsBundle(sealedVersion("Second.bundle", "4.2"), "Standard", "4.0.0",
                                      &error, fullDisk));
    EXPECT_EQ(error.code, kCannotStage);
    EXPECT_TRUE(error.description.contains("No space left")) << error.description.toStdString();
    EXPECT_EQ(locationsBundleVersion(staged), "4.1");
    EXPECT_EQ(BundleSeal::check(staged, kLocationsUpdateIdentifier), BundleSeal::Status::Valid);
    // Hidden entries are listed as well, so a half-made copy under a temporary name would show up
    // beside the old bundle.
    EXPECT_EQ(QDir(QFileInfo(staged).absolutePath())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Updates.bundle"});
}

// Keeps what the unzipper reports and ends the test's event loop on either outcome. The lengths
// are added up, so each call counts as a further portion.
class RecordingZipperDelegate final : public VLUnZipperDelegate {
public:
    void zipperExtractedLength(VLUnZipper&, qint64 bytes) override { extracted += bytes; }
    void zipperDidFinish(VLUnZipper&) override {
        finished = true;
        loop.quit();
    }
    void zipperFailedToUnzipWithError(VLUnZipper&, const UpdateError& e) override {
        error = e;
        loop.quit();
    }
    qint64 extracted = 0;
    bool finished = false;
    UpdateError error;
    QEventLoop loop;
};

TEST_F(LocationsStagingTest, UnzipperUnpacksBesideTheArchiveOrFailsWith1005) {
    for (const char* kind : {"bundle", "dotdot", "truncated", "symlink"}) {
        SCOPED_TRACE(kind);
        QTemporaryDir folder;
        const QString zip = folder.filePath("update.zip");
        QStringList args{test::fixturePath("hostile_zips.py"), kind, zip};
        // Only this kind is given a bundle to pack; for the others the script gets just the kind
        // and the target path.
        if (QByteArray(kind) == "bundle")
            args << sealed("Updates.bundle", "Standard", "4.0.0");
        QProcess p;
        p.start("python3", args);
        ASSERT_TRUE(p.waitForFinished(30000) && p.exitCode() == 0);
        VLUnZipper zipper(zip);
        RecordingZipperDelegate delegate;
        zipper.setDelegate(&delegate);
        // Ends the loop if the unzipper never reports. The test then fails, since neither the
        // finished flag nor the expected code is set. The loop is also the timer's context, so a
        // late timeout is dropped once the delegate is gone.
        QTimer::singleShot(10000, &delegate.loop, &QEventLoop::quit);
        zipper.unzipOnSecondaryThread();
        delegate.loop.exec();
        if (QByteArray(kind) == "bundle") {
            EXPECT_TRUE(delegate.finished) << delegate.error.description.toStdString();
            EXPECT_GT(delegate.extracted, 0);
            // A valid seal on the unpacked bundle shows that the contents came through the archive
            // unchanged.
            EXPECT_EQ(
                BundleSeal::check(folder.filePath("Updates.bundle"), kLocationsUpdateIdentifier),
                BundleSeal::Status::Valid);
        } else {
            EXPECT_FALSE(delegate.finished);
            EXPECT_EQ(delegate.error.code, kUnzipFailed);
            EXPECT_FALSE(delegate.error.description.isEmpty());
        }
    }
}

} // namespace
