/*
 * Checks that a sealed bundle is accepted only with the right key, the right identifier and
 * unchanged contents. The fixture builds and seals a small update bundle with a new key for each
 * test; the main test then spoils one thing at a time and compares the status. Other tests cover
 * the static override of the trusted key, have openssl and a Python script confirm the seal
 * independently, and make sure that bundles with links get no digests. Whatever belongs in the
 * bundle has to be written before it is sealed.
 */
#include "platform/bundles/BundleSeal.h"

#include "SealedBundles.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace hrl;

namespace {

const QString kIdentifier = QStringLiteral("com.vellora.Horalith4.updates");

class BundleSealTest : public ::testing::Test {
public:
    // Sealing comes last because a file written afterwards counts as added. The table test calls
    // this again for each case, which replaces both the bundle and the key.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        key = test::makeSealingKey(dir.path());
        ASSERT_EQ(key.rawPublicKey.size(), 32);
        bundle = dir.filePath(QStringLiteral("Updates.bundle"));
        test::writeUpdateBundle(
            bundle, "Standard", "4.1.0", "4.0.0",
            {{QStringLiteral("Cities - Updates"), Array{Dict{{"Version", "4.1.0"}}}}});
        QDir().mkpath(bundle + "/Contents/Resources/en.lproj");
        write("Contents/Resources/en.lproj/City.strings", "<plist><dict/></plist>");
        ASSERT_TRUE(test::sealBundle(bundle, key));
    }
    // Takes a path relative to the bundle, whose folder must exist, and replaces any earlier
    // content. The file is closed when the function returns.
    void write(const QString& rel, const QByteArray& bytes) {
        QFile f(bundle + "/" + rel);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // Merges standard error into the returned text, so a failed check can print the tool's
    // complaint along with its output.
    QString run(const QString& program, const QStringList& args, int* code) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        p.waitForFinished(30000);
        *code = p.exitCode();
        return QString::fromUtf8(p.readAll());
    }

    QTemporaryDir dir;
    test::SealingKey key;
    QString bundle;
};

TEST_F(BundleSealTest, ChecksTheWholeBundleAgainstTheKeyAndIdentifier) {
    QTemporaryDir otherDir;
    const test::SealingKey otherKey = test::makeSealingKey(otherDir.path());
    struct Case {
        const char* what;
        std::function<void(BundleSealTest&)> change;
        // A plain function pointer, so the lambdas stored here can't capture; that is why the
        // other key is passed as an argument. The key is fetched through the fixture when the case
        // runs, since SetUp has made a new one by then.
        QByteArray (*publicKey)(const BundleSealTest&, const test::SealingKey&);
        QString identifier;
        BundleSeal::Status expected;
    };
    const auto ownKey = [](const BundleSealTest& t, const test::SealingKey&) {
        return t.key.rawPublicKey;
    };
    const auto theOtherKey = [](const BundleSealTest&, const test::SealingKey& other) {
        return other.rawPublicKey;
    };
    const auto noKey = [](const BundleSealTest&, const test::SealingKey&) { return QByteArray(); };
    const std::vector<Case> cases = {
        {"valid", [](BundleSealTest&) {}, ownKey, kIdentifier, BundleSeal::Status::Valid},
        {"a byte changed",
         [](BundleSealTest& t) {
             QFile f(t.bundle + "/Contents/Info.plist");
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             QByteArray b = f.readAll();
             // Flips the lowest bit of the middle byte, so the file keeps its size and only its
             // content can give the change away.
             b[b.size() / 2] = char(b[b.size() / 2] ^ 1);
             // Reading has moved the position to the end; without going back, the bytes would be
             // appended instead of overwritten.
             f.seek(0);
             f.write(b);
         },
         ownKey, kIdentifier, BundleSeal::Status::Altered},
        {"a file added", [](BundleSealTest& t) { t.write("Contents/Resources/extra.plist", "x"); },
         ownKey, kIdentifier, BundleSeal::Status::Altered},
        {"a file removed",
         [](BundleSealTest& t) {
             QFile::remove(t.bundle + "/Contents/Resources/en.lproj/City.strings");
         },
         ownKey, kIdentifier, BundleSeal::Status::Altered},
        {"a file made a symlink",
         [](BundleSealTest& t) {
             // The link leads to the very same bytes, so comparing content through it would find
             // no difference. The link itself has to count as a change.
             const QString path = t.bundle + "/Contents/Resources/en.lproj/City.strings";
             QFile::rename(path, t.dir.filePath("City.strings"));
             QFile::link(t.dir.filePath("City.strings"), path);
         },
         ownKey, kIdentifier, BundleSeal::Status::Altered},
        {"the seal tampered",
         [](BundleSealTest& t) {
             // Only the seal's own file grows by a line end, and the bundle's other files stay as
             // they were. The signature must therefore cover the exact bytes of that file.
             QFile f(BundleSeal::codeResourcesPath(t.bundle));
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write("\n");
         },
         ownKey, kIdentifier, BundleSeal::Status::BadSignature},
        {"the signature missing",
         [](BundleSealTest& t) { QFile::remove(BundleSeal::signaturePath(t.bundle)); }, ownKey,
         kIdentifier, BundleSeal::Status::Unsealed},
        {"another key", [](BundleSealTest&) {}, theOtherKey, kIdentifier,
         BundleSeal::Status::BadSignature},
        {"another identifier", [](BundleSealTest&) {}, ownKey,
         QStringLiteral("com.vellora.Horalith4"), BundleSeal::Status::WrongIdentifier},
        {"no key", [](BundleSealTest&) {}, noKey, kIdentifier, BundleSeal::Status::NoTrustedKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        // Removes the damage of the previous case, such as the added file, which a new SetUp alone
        // would leave in place.
        QDir(bundle).removeRecursively();
        SetUp();
        c.change(*this);
        EXPECT_EQ(BundleSeal::check(bundle, c.identifier, c.publicKey(*this, otherKey)), c.expected)
            << BundleSeal::describe(
                   BundleSeal::check(bundle, c.identifier, c.publicKey(*this, otherKey)))
                   .toStdString();
    }
}

TEST_F(BundleSealTest, UnsetBuildKeyRefusesEverything) {
    // Clearing the override brings back the key set by the build. The refusal is checked only if
    // that key is empty, so the test also passes in a build that has one.
    BundleSeal::setTrustedPublicKeyForTesting(std::nullopt);
    if (BundleSeal::trustedPublicKey().isEmpty()) {
        EXPECT_EQ(BundleSeal::check(bundle, kIdentifier), BundleSeal::Status::NoTrustedKey);
    }
    BundleSeal::setTrustedPublicKeyForTesting(key.rawPublicKey);
    EXPECT_EQ(BundleSeal::check(bundle, kIdentifier), BundleSeal::Status::Valid);
    // The override is static and would otherwise still hold this fixture's key in later tests.
    BundleSeal::setTrustedPublicKeyForTesting(std::nullopt);
}

TEST_F(BundleSealTest, SealAgreesWithOpensslAndHashlib) {
    int code = -1;
    const QString pub = dir.filePath("public.pem");
    run("openssl", {"pkey", "-in", key.pemPath, "-pubout", "-out", pub}, &code);
    ASSERT_EQ(code, 0);
    const QString out =
        run("openssl",
            {"pkeyutl", "-verify", "-pubin", "-inkey", pub, "-rawin", "-in",
             BundleSeal::codeResourcesPath(bundle), "-sigfile", BundleSeal::signaturePath(bundle)},
            &code);
    EXPECT_EQ(code, 0) << out.toStdString();
    EXPECT_TRUE(out.contains("Signature Verified Successfully")) << out.toStdString();
    const QString py =
        run("python3", {test::fixturePath("seal_reference.py"), bundle, kIdentifier}, &code);
    EXPECT_EQ(code, 0) << py.toStdString();
    EXPECT_EQ(py.trimmed(), "OK");
}

TEST_F(BundleSealTest, ToolRefusesBundlesWithLinks) {
    // Nothing exists at the link's target, so the refusal can't depend on what the link leads to.
    QFile::link(dir.filePath("elsewhere"), bundle + "/Contents/Resources/link");
    EXPECT_FALSE(BundleSeal::fileDigests(bundle));
    QString error;
    BundleSeal::fileDigests(bundle, &error);
    EXPECT_TRUE(error.contains("link")) << error.toStdString();
}

} // namespace
