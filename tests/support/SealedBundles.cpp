/*
 * Makes update bundles for tests and seals them by running openssl and the sealing tool as child
 * processes. A test gets a key from makeSealingKey(), fills a directory with writeUpdateBundle()
 * and passes both to sealBundle(). A failing program or file write is reported as a GoogleTest
 * failure where it happens.
 */
#include "SealedBundles.h"

#include "platform/plist/PropertyList.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

namespace hrl::test {

namespace {

// Success needs a normal exit with code 0 within 30 seconds; a program that cannot be started
// fails as well.
QString run(const QString& program, const QStringList& args, bool* ok) {
    QProcess p;
    p.start(program, args);
    *ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!*ok)
        ADD_FAILURE() << qPrintable(program) << " failed: " << p.readAllStandardError().constData();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

SealingKey makeSealingKey(const QString& directory) {
    SealingKey key;
    key.pemPath = QDir(directory).filePath(QStringLiteral("throwaway-ed25519.pem"));
    bool ok = false;
    run(QStringLiteral("openssl"), {"genpkey", "-algorithm", "ed25519", "-out", key.pemPath}, &ok);
    // The tool's output is decoded from hex, two digits to a byte. If openssl failed, the public
    // key stays empty although pemPath is set.
    if (ok)
        key.rawPublicKey = QByteArray::fromHex(
            run(QStringLiteral(HRL_SEAL_TOOL), {"--public-key", key.pemPath}, &ok).toLatin1());
    return key;
}

bool sealBundle(const QString& bundle, const SealingKey& key, const QString& identifier) {
    bool ok = false;
    run(QStringLiteral(HRL_SEAL_TOOL), {"--key", key.pemPath, "--identifier", identifier, bundle},
        &ok);
    return ok;
}

void writeUpdateBundle(const QString& bundle, const QString& type, const QString& version,
                       const QString& minAppVersion, const QMap<QString, Value>& resources) {
    QDir().mkpath(bundle + QStringLiteral("/Contents/Resources"));
    Dict info{{QStringLiteral("com.vellora.Horalith.LocationsType"), type},
              {QStringLiteral("com.vellora.Horalith.LocationsVersion"), version}};
    if (!minAppVersion.isEmpty())
        info.insert(QStringLiteral("com.vellora.Horalith.MinAppVersion"), minAppVersion);
    // ASSERT_TRUE leaves only this function, which must therefore return void; the calling test
    // goes on.
    ASSERT_TRUE(plist::writeFile(bundle + QStringLiteral("/Contents/Info.plist"), info));
    // A resource keyed "Cities" becomes Contents/Resources/Cities.plist.
    for (auto it = resources.cbegin(); it != resources.cend(); ++it)
        ASSERT_TRUE(plist::writeFile(bundle + QStringLiteral("/Contents/Resources/") + it.key() +
                                         QStringLiteral(".plist"),
                                     it.value()));
}

} // namespace hrl::test
