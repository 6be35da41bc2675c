// The seal check of the installed locations bundle, done at every start: a bundle holding
// the shipped tables, strings and images, sealed with a throwaway key.
#include "BenchMain.h"
#include "platform/bundles/BundleSeal.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <memory>

using namespace hrl;

namespace {

// Copies the resource tree into a temporary bundle, seals it with a fresh Ed25519 key and times
// BundleSeal::check on the result. Sealing follows a fixed order: file digests, the resources
// document made from them, a signature over exactly those bytes, then both written to disk. The
// check gets just the path, this identifier and the raw public key, so the identifier must be the
// one the document was made with.
const QString kIdentifier = QStringLiteral("com.vellora.Horalith4.updates");

struct SealedBundle {
    QTemporaryDir dir;
    QString path;
    QByteArray publicKey;
    qint64 bytes = 0;
    qsizetype files = 0;
};

// The resources of the source tree copied into "Updates.bundle/Contents/Resources", sealed.
SealedBundle& sealedBundle() {
    // The benchmark library may call a benchmark function several times to settle the iteration
    // count. The static keeps the copying and key generation to the first call.
    static SealedBundle b = [] {
        SealedBundle s;
        s.path = s.dir.filePath(QStringLiteral("Updates.bundle"));
        const QString from = QStringLiteral(HRL_SOURCE_RESOURCES);
        QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // The relative path keeps subfolders: "<from>/a/b.plist" becomes
            // "Contents/Resources/a/b.plist".
            const QString to =
                s.path + QStringLiteral("/Contents/Resources/") + QDir(from).relativeFilePath(file);
            // QFile::copy does not create missing folders.
            QDir().mkpath(QFileInfo(to).absolutePath());
            QFile::copy(file, to);
            s.bytes += QFileInfo(file).size();
        }
        EVP_PKEY* key = nullptr;
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(ctx);
        EVP_PKEY_keygen(ctx, &key);
        EVP_PKEY_CTX_free(ctx);
        // Taken after the copy and before _CodeSignature exists, so the seal's own files are not
        // counted.
        const auto digests = BundleSeal::fileDigests(s.path);
        s.files = digests->size();
        const QByteArray resources = BundleSeal::codeResources(kIdentifier, *digests);
        QByteArray signature(64, Qt::Uninitialized);
        size_t size = 64;
        EVP_MD_CTX* md = EVP_MD_CTX_new();
        // Ed25519 hashes internally, so no digest is named and the whole document is signed in one
        // call.
        EVP_DigestSignInit(md, nullptr, nullptr, nullptr, key);
        EVP_DigestSign(md, reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(resources.constData()),
                       size_t(resources.size()));
        EVP_MD_CTX_free(md);
        s.publicKey = QByteArray(32, Qt::Uninitialized);
        // An in-out value: the buffer's capacity going in, the written length coming out.
        size = 32;
        EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(s.publicKey.data()),
                                    &size);
        EVP_PKEY_free(key);
        QDir().mkpath(s.path + QStringLiteral("/Contents/_CodeSignature"));
        // Both files are flushed and closed when the lambda returns, before the first check reads
        // them.
        QFile r(BundleSeal::codeResourcesPath(s.path)), g(BundleSeal::signaturePath(s.path));
        r.open(QIODevice::WriteOnly);
        r.write(resources);
        g.open(QIODevice::WriteOnly);
        g.write(signature);
        return s;
    }();
    return b;
}

void BM_LocationsBundleSealCheck(benchmark::State& state) {
    SealedBundle& b = sealedBundle();
    for (auto _ : state) {
        const BundleSeal::Status status = BundleSeal::check(b.path, kIdentifier, b.publicKey);
        // A failed check is reported as an error, so its time is not taken for that of a full
        // check.
        if (status != BundleSeal::Status::Valid)
            state.SkipWithError("the sealed bundle did not check");
        benchmark::DoNotOptimize(status);
    }
    state.counters["files"] = double(b.files);
    state.counters["MB"] = double(b.bytes) / 1e6;
}
BENCHMARK(BM_LocationsBundleSealCheck)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return hrl::bench::runBenchmarks(argc, argv);
}
