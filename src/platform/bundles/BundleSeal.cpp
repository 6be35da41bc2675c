/*
 * Checks that a bundle's files are exactly those its signed list names, and produces that list for
 * sealing. The check goes from the cheap to the costly: key size, presence and size of the seal
 * files, signature over the raw list, the list's shape and identifier, then a digest of each file
 * on disk. Each stage has its own status, and a later stage relies on the earlier ones having
 * passed. Sealing and checking share one directory walk and one rule for leaving out the seal
 * files, so both see the same set of relative paths.
 */
#include "platform/bundles/BundleSeal.h"

#include "platform/plist/PropertyList.h"
#include "platform/process/Logging.h"
#include "platform/process/SharedLibrary.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <openssl/evp.h>

#include <memory>

namespace hrl {

namespace {

// Bounds what is read into memory before the signature has been checked.
constexpr qint64 kMaxCodeResourcesSize = 16 * 1024 * 1024;
constexpr qsizetype kEd25519KeySize = 32;
constexpr qsizetype kEd25519SignatureSize = 64;

std::optional<QByteArray>& testKey() {
    static std::optional<QByteArray> key;
    return key;
}

QString relative(const QString& bundlePath, const QString& path) {
    return QDir(bundlePath).relativeFilePath(path);
}

bool isSealFile(const QString& rel) {
    return rel == QLatin1String("Contents/_CodeSignature/CodeResources") ||
           rel == QLatin1String("Contents/_CodeSignature/Signature");
}

std::optional<QByteArray> readSmallFile(const QString& path, qint64 limit) {
    const QFileInfo info(path);
    // isFile() looks through a link to its target, so the link itself has to be asked about
    // separately.
    if (info.isSymLink() || !info.isFile() || info.size() > limit)
        return std::nullopt;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

std::optional<QByteArray> sha256OfFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The device is read piece by piece, so a large file is not held whole in memory.
    if (!hash.addData(&f))
        return std::nullopt;
    return hash.result();
}

// The few libcrypto functions that check a signature, opened on the first check.
#define HRL_CRYPTO_FUNCTIONS(X)                                                                    \
    X(EVP_PKEY_new_raw_public_key) X(EVP_PKEY_free) X(EVP_MD_CTX_new) X(EVP_MD_CTX_free)           \
    X(EVP_DigestVerifyInit) X(EVP_DigestVerify)

HRL_LIBRARY_FUNCTIONS(CryptoApi, libcrypto, "libcrypto.so.3", HRL_CRYPTO_FUNCTIONS)

bool verifyEd25519(const QByteArray& message, const QByteArray& signature,
                   const QByteArray& rawKey) {
    const CryptoApi& lib = libcrypto();
    // Without the library no signature can be verified, so the caller gets the same false as for a
    // mismatch and only the log tells the two apart.
    if (!lib.error.isEmpty()) {
        qCWarning(lcPlatform) << "cannot check signatures:" << lib.error;
        return false;
    }
    std::unique_ptr<EVP_PKEY, decltype(lib.EVP_PKEY_free)> key(
        lib.EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                        reinterpret_cast<const unsigned char*>(rawKey.constData()),
                                        size_t(rawKey.size())),
        lib.EVP_PKEY_free);
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(lib.EVP_MD_CTX_free)> ctx(lib.EVP_MD_CTX_new(),
                                                                   lib.EVP_MD_CTX_free);
    // Ed25519 does its own hashing, so no digest is named here, and the whole message goes into
    // one verify call instead of a series of updates.
    if (!ctx || lib.EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only 1 means a match. A mismatch gives 0 and other errors can give a negative number, which
    // would pass for true if the result were used as a bool.
    return lib.EVP_DigestVerify(ctx.get(),
                                reinterpret_cast<const unsigned char*>(signature.constData()),
                                size_t(signature.size()),
                                reinterpret_cast<const unsigned char*>(message.constData()),
                                size_t(message.size())) == 1;
}

// Walks every entry under the bundle without following links; `visit` gets the relative
// path of each regular file and answers whether to go on. False when something other than
// a folder or a regular file is found.
template <typename Visit> bool walkFiles(const QString& bundlePath, QString* error, Visit visit) {
    QDirIterator it(bundlePath,
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString rel = relative(bundlePath, info.filePath());
        // isDir() and isFile() answer for a link's target, so a link to a regular file would pass
        // without its own test.
        if (info.isSymLink() || (!info.isDir() && !info.isFile())) {
            if (error)
                *error = QStringLiteral("not a plain file or folder: %1").arg(rel);
            return false;
        }
        // Folders are not passed to visit, since the seal names files only. A false from visit
        // ends the walk and leaves any message to the visitor.
        if (info.isFile() && !visit(rel, info.filePath()))
            return false;
    }
    return true;
}

} // namespace

QString BundleSeal::codeResourcesPath(const QString& bundlePath) {
    return bundlePath + QStringLiteral("/Contents/_CodeSignature/CodeResources");
}

QString BundleSeal::signaturePath(const QString& bundlePath) {
    return bundlePath + QStringLiteral("/Contents/_CodeSignature/Signature");
}

QByteArray BundleSeal::trustedPublicKey() {
    // A set value wins even when it is an empty array, so a test can also stage a build without a
    // key; nullopt brings back the built-in one.
    if (testKey())
        return *testKey();
    return QByteArray::fromHex(QByteArrayLiteral(HRL_UPDATE_PUBLIC_KEY));
}

void BundleSeal::setTrustedPublicKeyForTesting(const std::optional<QByteArray>& rawKey) {
    testKey() = rawKey;
}

BundleSeal::Status BundleSeal::check(const QString& bundlePath, const QString& identifier,
                                     const QByteArray& rawPublicKey) {
    // A key of any other length, an empty one included, ends the check before the disk is touched.
    if (rawPublicKey.size() != kEd25519KeySize)
        return Status::NoTrustedKey;
    const QFileInfo root(bundlePath);
    if (root.isSymLink() || !root.isDir())
        return Status::Unsealed;
    const auto resources = readSmallFile(codeResourcesPath(bundlePath), kMaxCodeResourcesSize);
    const auto signature = readSmallFile(signaturePath(bundlePath), kEd25519SignatureSize);
    // The read limit already turned away a signature of 65 bytes or more; this turns away one that
    // is too short.
    if (!resources || !signature || signature->size() != kEd25519SignatureSize)
        return Status::Unsealed;
    if (!verifyEd25519(*resources, *signature, rawPublicKey))
        return Status::BadSignature;
    // Only now, with the bytes known to be the maker's, is the list parsed.
    const auto manifest = plist::readXml(*resources);
    if (!manifest || !manifest->isDict() || !manifest->value(QStringLiteral("Files")).isDict())
        return Status::Unsealed;
    // An empty identifier is refused even if the list's own is empty too, so a caller that passes
    // none cannot get a match.
    if (manifest->value(QStringLiteral("Identifier")).string() != identifier ||
        identifier.isEmpty())
        return Status::WrongIdentifier;
    const Dict& files = manifest->value(QStringLiteral("Files")).dict();
    qsizetype matched = 0;
    const bool plain = walkFiles(bundlePath, nullptr, [&](const QString& rel, const QString& path) {
        // The list cannot hold its own digest, and the signature is made from the list afterwards,
        // so neither file can be named in it.
        if (isSealFile(rel))
            return true;
        const Value expected = files.value(rel);
        // A file the list does not name has no data value here, so it fails without being hashed.
        const auto digest = expected.isData() ? sha256OfFile(path) : std::nullopt;
        if (!digest || *digest != expected.data())
            return false;
        ++matched;
        return true;
    });
    // The walk shows that each file present is named, and the count shows that each named file is
    // present. If the list names 3 files and one was deleted, 2 match and the result is Altered.
    return plain && matched == files.size() ? Status::Valid : Status::Altered;
}

// The keys and digests made here are compared one by one in check(), so a change to the walk, the
// exclusions or the hash must be made for both.
std::optional<Dict> BundleSeal::fileDigests(const QString& bundlePath, QString* error) {
    Dict digests;
    const bool plain = walkFiles(bundlePath, error, [&](const QString& rel, const QString& path) {
        if (isSealFile(rel))
            return true;
        const auto digest = sha256OfFile(path);
        if (!digest) {
            if (error)
                *error = QStringLiteral("cannot read %1").arg(rel);
            return false;
        }
        digests.insert(rel, Value::fromData(*digest));
        return true;
    });
    if (!plain)
        return std::nullopt;
    return digests;
}

QByteArray BundleSeal::codeResources(const QString& identifier, const Dict& digests) {
    // These exact bytes are what gets signed and stored. Writing the list again in another layout
    // would break the signature even with equal contents.
    return plist::writeXml(
        Dict{{QStringLiteral("Identifier"), identifier}, {QStringLiteral("Files"), digests}});
}

QString BundleSeal::describe(Status status) {
    switch (status) {
    case Status::Valid:
        return QStringLiteral("valid");
    case Status::NoTrustedKey:
        return QStringLiteral("no trusted key is configured");
    case Status::Unsealed:
        return QStringLiteral("the seal is missing or malformed");
    case Status::BadSignature:
        return QStringLiteral("the signature does not match the trusted key");
    case Status::WrongIdentifier:
        return QStringLiteral("the seal is for another identifier");
    case Status::Altered:
        return QStringLiteral("the bundle's files differ from its seal");
    }
    // Reached only for a value that is none of the enumerators.
    return {};
}

} // namespace hrl
