#include "update/LocationsStaging.h"
#include "update/VLCodeSigningVerifier.h"
#include "update/VLUnZipper.h"

#include "model/LocationsUpdatePaths.h"
#include "platform/BundleSeal.h"
#include "platform/PropertyList.h"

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
    void SetUp() override {
        ASSERT_EQ(applicationLocationsType(), "Standard");
        key = test::makeSealingKey(keys.path());
        BundleSeal::setTrustedPublicKeyForTesting(key.rawPublicKey);
    }
    void TearDown() override {
        BundleSeal::setTrustedPublicKeyForTesting(std::nullopt);
        QDir(QFileInfo(stagedLocationsBundlePath("Standard")).absolutePath()).removeRecursively();
    }
    QString sealed(const QString& name, const QString& type, const QString& minimum,
                   const QString& identifier = kLocationsUpdateIdentifier) {
        const QString path = work.filePath(name);
        test::writeUpdateBundle(path, type, "4.1.0", minimum, {{"Cities - Updates", Array{}}});
        EXPECT_TRUE(test::sealBundle(path, key, identifier));
        return path;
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
    const QString notBundle = sealed("Good.folder", "Standard", "4.0.0");
    const QString otherId = sealed("OtherId.bundle", "Standard", "4.0.0", "com.vellora.Horalith4");
    const QString otherType = sealed("OtherType.bundle", "Lite", "4.0.0");
    const QString newer = sealed("Newer.bundle", "Standard", "4.1");
    const QString noMinimum = sealed("NoMinimum.bundle", "Standard", "");
    const QString altered = sealed("Altered.bundle", "Standard", "4.0.0");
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
        if (c.staging) {
            error = {};
            EXPECT_FALSE(stageLocationsBundle(c.path, "Standard", "4.0.0", &error));
            EXPECT_EQ(error.code, c.staging);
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
    QFile marker(staged + "/Contents/old-marker");
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    const QString second = sealed("Second.bundle", "Standard", "4.0.0");
    ASSERT_TRUE(stageLocationsBundle(second, "Standard", "4.0.0", &error))
        << error.description.toStdString();
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_FALSE(QFileInfo::exists(staged + "/Contents/old-marker"));
    EXPECT_EQ(BundleSeal::check(staged, kLocationsUpdateIdentifier), BundleSeal::Status::Valid);
    EXPECT_TRUE(stagedLocationsBundlePath("../x").isEmpty());
    EXPECT_EQ(installationFailureMessageKey(kUnzipFailed), "UpdateFailedMessage2");
    EXPECT_EQ(installationFailureMessageKey(kDownloadFailed), "UpdateFailedMessage1");
}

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
        if (QByteArray(kind) == "bundle")
            args << sealed("Updates.bundle", "Standard", "4.0.0");
        QProcess p;
        p.start("python3", args);
        ASSERT_TRUE(p.waitForFinished(30000) && p.exitCode() == 0);
        VLUnZipper zipper(zip);
        RecordingZipperDelegate delegate;
        zipper.setDelegate(&delegate);
        QTimer::singleShot(10000, &delegate.loop, &QEventLoop::quit);
        zipper.unzipOnSecondaryThread();
        delegate.loop.exec();
        if (QByteArray(kind) == "bundle") {
            EXPECT_TRUE(delegate.finished) << delegate.error.description.toStdString();
            EXPECT_GT(delegate.extracted, 0);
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
