// Seals a locations update bundle with the maker's Ed25519 key (a PEM file kept outside the
// repository), or prints the key's public half for the build setting.
#include "platform/bundles/BundleSeal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <memory>

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Gives exit status 2 for a malformed command line, while fail() gives 1 for work that was tried
// and did not succeed, so a calling script can tell them apart.
int usage() {
    std::fputs("usage: hrl_seal_bundle --key KEY.pem --identifier ID BUNDLE\n"
               "       hrl_seal_bundle --public-key KEY.pem\n",
               stderr);
    return 2;
}

int fail(const QString& message) {
    std::fprintf(stderr, "hrl_seal_bundle: %s\n", qPrintable(message));
    return 1;
}

// Returns null alike for a file that won't open, one that won't parse and a key of another type,
// so main needs a single test and has one message for all three.
Key readPrivateKey(const QString& path) {
    Key key(nullptr, EVP_PKEY_free);
    if (FILE* f = std::fopen(QFile::encodeName(path).constData(), "r")) {
        // With no passphrase callback given, OpenSSL falls back to its own, which asks on the
        // terminal if the PEM is encrypted.
        key.reset(PEM_read_PrivateKey(f, nullptr, nullptr, nullptr));
        std::fclose(f);
    }
    // The fixed 32-byte public key and 64-byte signature sizes below hold only for Ed25519, so
    // other key types are dropped here.
    if (key && EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        key.reset();
    return key;
}

// size goes in as the buffer's capacity and comes back as the length written; anything but 32
// yields an empty array, which main treats as failure.
QByteArray rawPublicKey(EVP_PKEY* key) {
    QByteArray raw(32, Qt::Uninitialized);
    size_t size = size_t(raw.size());
    if (EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(raw.data()), &size) !=
            1 ||
        size != 32)
        return {};
    return raw;
}

QByteArray sign(EVP_PKEY* key, const QByteArray& message) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    QByteArray signature(64, Qt::Uninitialized);
    size_t size = size_t(signature.size());
    // The digest argument is null because Ed25519 does its own hashing, and OpenSSL offers it only
    // through the one-shot EVP_DigestSign, not through update calls.
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key) != 1 ||
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(message.constData()),
                       size_t(message.size())) != 1 ||
        size != 64)
        return {};
    return signature;
}

// QSaveFile writes to a temporary file and replaces the target at commit(), so a short write
// returns false before that and leaves an existing file as it was.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString keyPath, identifier, bundle;
    bool printPublic = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // When key options repeat, the last one sets both the path and the mode. One given as the
        // final argument has no value and falls through to usage().
        if ((a == QLatin1String("--key") || a == QLatin1String("--public-key")) &&
            i + 1 < args.size()) {
            printPublic = a == QLatin1String("--public-key");
            keyPath = args[++i];
        } else if (a == QLatin1String("--identifier") && i + 1 < args.size()) {
            identifier = args[++i];
        } else if (!a.startsWith(QLatin1String("--")) && bundle.isEmpty()) {
            bundle = a;
        } else {
            return usage();
        }
    }
    if (keyPath.isEmpty() || (!printPublic && (identifier.isEmpty() || bundle.isEmpty())))
        return usage();
    const Key key = readPrivateKey(keyPath);
    if (!key)
        return fail(QStringLiteral("%1 is not an Ed25519 private key in PEM form").arg(keyPath));
    if (printPublic) {
        const QByteArray raw = rawPublicKey(key.get());
        if (raw.isEmpty())
            return fail(QStringLiteral("cannot read the public key"));
        std::printf("%s\n", raw.toHex().constData());
        return 0;
    }

    bundle = QDir(bundle).absolutePath();
    QString error;
    const auto digests = hrl::BundleSeal::fileDigests(bundle, &error);
    if (!digests)
        return fail(error);
    const QByteArray resources = hrl::BundleSeal::codeResources(identifier, *digests);
    // The signature covers exactly the bytes written out below, so resources must not change
    // between here and writeFile.
    const QByteArray signature = sign(key.get(), resources);
    if (signature.isEmpty())
        return fail(QStringLiteral("signing failed"));
    const QString sealDir = QFileInfo(hrl::BundleSeal::codeResourcesPath(bundle)).absolutePath();
    // The directory has to exist first, since QSaveFile does not create it; mkpath also succeeds
    // when it is already there.
    if (!QDir().mkpath(sealDir) ||
        !writeFile(hrl::BundleSeal::codeResourcesPath(bundle), resources) ||
        !writeFile(hrl::BundleSeal::signaturePath(bundle), signature))
        return fail(QStringLiteral("cannot write the seal into %1").arg(sealDir));
    std::printf("sealed %lld files of %s\n", static_cast<long long>(digests->size()),
                qPrintable(bundle));
    return 0;
}
