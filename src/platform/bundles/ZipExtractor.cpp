/*
 * Unpacks a zip archive into an existing folder on a worker thread and reports back through queued
 * signals. extract() reads the archive twice: a first pass vets each entry's name, type and
 * declared size without writing, and a second checks again while unpacking and counts the real
 * bytes. Both passes read through callbacks on a Source, which is where cancelling takes effect in
 * the middle of an entry. start() launches the worker, and wait() must collect it before another
 * run can start; the destructor cancels first and then waits.
 */
#include "platform/bundles/ZipExtractor.h"

#include "platform/process/SharedLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace hrl {

namespace {

// libarchive, opened on the first extraction.
#define HRL_ARCHIVE_FUNCTIONS(X)                                                                  \
    X(archive_entry_filetype) X(archive_entry_hardlink) X(archive_entry_pathname)                 \
    X(archive_entry_pathname_utf8) X(archive_entry_set_pathname_utf8) X(archive_entry_set_perm)   \
    X(archive_entry_size) X(archive_entry_size_is_set) X(archive_entry_symlink)                   \
    X(archive_error_string) X(archive_read_data) X(archive_read_free) X(archive_read_new)         \
    X(archive_read_next_header) X(archive_read_open1) X(archive_read_set_callback_data)           \
    X(archive_read_set_read_callback) X(archive_read_set_seek_callback)                           \
    X(archive_read_set_skip_callback) X(archive_read_support_format_zip) X(archive_set_error)     \
    X(archive_write_close) X(archive_write_data) X(archive_write_disk_new)                        \
    X(archive_write_disk_set_options) X(archive_write_finish_entry) X(archive_write_free)         \
    X(archive_write_header)

HRL_LIBRARY_FUNCTIONS(ArchiveApi, libarchive, "libarchive.so.13", HRL_ARCHIVE_FUNCTIONS)

struct Source {
    QFile file;
    // Both pointers are borrowed and are followed without a null test, so they must be set before
    // the archive is opened and must outlive it.
    const std::atomic_bool* cancelled = nullptr;
    const std::function<void(qint64)>* chunkRead = nullptr;
    // libarchive gets a pointer into this buffer, so a block is good only until the next read
    // overwrites it.
    QByteArray buffer = QByteArray(int(ZipExtractor::kChunkSize), Qt::Uninitialized);
};

// Returns the number of bytes read, 0 at the end of the file and -1 on failure. The flag is tested
// for each block, so cancelling does not have to wait for the current entry to end.
la_ssize_t readChunk(struct archive* a, void* data, const void** block) {
    auto* source = static_cast<Source*>(data);
    if (*source->cancelled) {
        libarchive().archive_set_error(a, ECANCELED, "cancelled");
        return -1;
    }
    const qint64 n = source->file.read(source->buffer.data(), source->buffer.size());
    if (n < 0) {
        libarchive().archive_set_error(a, EIO, "cannot read the archive");
        return -1;
    }
    *block = source->buffer.constData();
    // The count is of archive bytes read, not of unpacked bytes. Because the reader also seeks,
    // the sum need not equal the file's size. The vetting pass supplies an empty function, hence
    // the test.
    if (n > 0 && *source->chunkRead)
        (*source->chunkRead)(n);
    return n;
}

la_int64_t seekSource(struct archive*, void* data, la_int64_t offset, int whence) {
    auto* source = static_cast<Source*>(data);
    qint64 target = offset;
    if (whence == SEEK_CUR)
        target += source->file.pos();
    else if (whence == SEEK_END)
        target += source->file.size();
    // In a file of 1000 bytes, an offset of -22 from the end gives 978; an offset of -1001 gives
    // -1 and is refused.
    if (target < 0 || !source->file.seek(target))
        return ARCHIVE_FATAL;
    return target;
}

la_int64_t skipSource(struct archive*, void* data, la_int64_t request) {
    auto* source = static_cast<Source*>(data);
    const qint64 target = std::min<qint64>(source->file.pos() + request, source->file.size());
    // Computed before seek() changes the position. At 900 of 1000 bytes a request for 300 stops at
    // 1000 and reports 100. A result of 0 tells libarchive that nothing was skipped.
    const qint64 skipped = target - source->file.pos();
    return source->file.seek(target) ? skipped : 0;
}

// An entry name that stays inside the destination: relative, no "..", nothing empty.
bool isSafeName(const QString& name) {
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QChar(0)))
        return false;
    // Empty parts are dropped, so the closing slash of a folder entry such as "a/b/" is accepted.
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return false;
    // Only a whole component counts: "a/../b" is refused, while "a..b" is an ordinary name.
    return std::none_of(parts.begin(), parts.end(),
                        [](const QString& p) { return p == QLatin1String(".."); });
}

QString lastError(struct archive* a, const char* fallback) {
    // libarchive returns null when it has recorded no message, so the caller's fallback stands in.
    const char* text = libarchive().archive_error_string(a);
    return QString::fromUtf8(text ? text : fallback);
}

QString entryName(const ArchiveApi& lib, struct archive_entry* entry) {
    // This is null when the stored name cannot be given as UTF-8; the name in its other form is
    // then used. If there is no name at all the result is empty, which isSafeName() refuses.
    const char* raw = lib.archive_entry_pathname_utf8(entry);
    return QString::fromUtf8(raw ? raw : lib.archive_entry_pathname(entry));
}

// A name every later step can reach by path: short enough and shallow enough to move
// anywhere the bundle goes, no component past the file system's limit.
bool isReachableName(const QString& root, const QString& name, const ZipLimits& limits) {
    const QByteArray bytes = name.toUtf8();
    // Lengths are counted in UTF-8 bytes, as the system counts them, and PATH_MAX includes the
    // closing zero. With a limit of 4096 and a root of 20 bytes, a name of 4074 fits (20 + 1 +
    // 4074 = 4095) and one of 4075 does not.
    if (bytes.size() > limits.maxNameBytes || root.toUtf8().size() + 1 + bytes.size() >= PATH_MAX)
        return false;
    const QList<QByteArray> parts = bytes.split('/');
    // "a/b/" splits into three parts, the last one empty, and has a depth of 2.
    const qint64 depth =
        std::count_if(parts.begin(), parts.end(), [](const QByteArray& p) { return !p.isEmpty(); });
    return depth <= limits.maxDepth &&
           std::none_of(parts.begin(), parts.end(),
                        [](const QByteArray& p) { return p.size() > NAME_MAX; });
}

// Why an entry may not be unpacked; empty when it may.
QString refusal(const ArchiveApi& lib, struct archive_entry* entry, const QString& root,
                const ZipLimits& limits) {
    const QString name = entryName(lib, entry);
    if (!isSafeName(name))
        return QStringLiteral("refused entry name: %1").arg(name);
    if (!isReachableName(root, name, limits))
        return QStringLiteral("refused entry path, too long or too deep: %1").arg(name.left(200));
    const mode_t type = lib.archive_entry_filetype(entry);
    // A hard link can carry the type of a regular file, so link targets are asked for separately
    // from the type.
    if ((type != AE_IFREG && type != AE_IFDIR) || lib.archive_entry_hardlink(entry) ||
        lib.archive_entry_symlink(entry))
        return QStringLiteral("refused entry type: %1").arg(name);
    // A zip entry may come without a size in its header. It passes here, and the running count in
    // extract() holds it to the same limit.
    if (lib.archive_entry_size_is_set(entry) && lib.archive_entry_size(entry) > limits.maxEntrySize)
        return QStringLiteral("entry too large: %1").arg(name);
    return {};
}

// One reading of the archive from its start; `error` says why it did not open.
struct Pass {
    Pass(const ArchiveApi& lib, const QString& archivePath, const std::atomic_bool& cancelled,
         const std::function<void(qint64)>& chunkRead)
        : in(lib.archive_read_new(), lib.archive_read_free) {
        source.file.setFileName(archivePath);
        source.cancelled = &cancelled;
        source.chunkRead = &chunkRead;
        if (!source.file.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("cannot open the archive: %1").arg(source.file.errorString());
            return;
        }
        lib.archive_read_support_format_zip(in.get());
        lib.archive_read_set_read_callback(in.get(), readChunk);
        lib.archive_read_set_seek_callback(in.get(), seekSource);
        lib.archive_read_set_skip_callback(in.get(), skipSource);
        // The callbacks receive this address as their data, so the Pass must stay where it is
        // while the archive is open.
        lib.archive_read_set_callback_data(in.get(), &source);
        if (lib.archive_read_open1(in.get()) != ARCHIVE_OK)
            error = QStringLiteral("not a zip archive: %1").arg(lastError(in.get(), "unreadable"));
    }

    Source source;
    // Declared after source and so destroyed before it: the archive is closed while its file and
    // buffer still exist.
    std::unique_ptr<struct archive, decltype(ArchiveApi::archive_read_free)> in;
    QString error;
};

} // namespace

ZipExtractor::ZipExtractor(const QString& archivePath, const QString& destination, QObject* parent)
    : QObject(parent), m_archive(archivePath), m_destination(destination) {}

ZipExtractor::~ZipExtractor() {
    // Without the flag, wait() would block until the whole archive had been unpacked.
    cancel();
    wait();
}

bool ZipExtractor::isRunning() const {
    return m_thread && m_thread->isRunning();
}

// Blocks the calling thread until the worker has ended, then clears the pointer, which is what
// allows start() to run again.
void ZipExtractor::wait() {
    if (!m_thread)
        return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}

void ZipExtractor::start() {
    // The pointer is tested, not whether the thread still runs: after a finished run, start() does
    // nothing until wait() has been called.
    if (m_thread)
        return;
    m_cancelled = false;
    QPointer<ZipExtractor> self(this);
    const QString archive = m_archive, destination = m_destination;
    const ZipLimits limits = m_limits;
    // The worker touches only its copies and the cancel flag; the flag outlives it because
    // the destructor waits for the thread.
    m_thread = QThread::create([self, this, archive, destination, limits] {
        QString error;
        const bool ok = extract(
            archive, destination, limits, m_cancelled,
            [self](qint64 n) {
                // Queued to the object's own thread, so listeners never run on the worker. The
                // thread that owns the object needs a running event loop to receive the signals.
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, n] {
                        if (self)
                            Q_EMIT self->chunkExtracted(n);
                    },
                    Qt::QueuedConnection);
            },
            &error);
        // Posted after the last chunk notice to the same object, so the outcome arrives behind all
        // progress signals.
        QMetaObject::invokeMethod(
            self.data(),
            [self, ok, error] {
                if (!self)
                    return;
                if (ok)
                    Q_EMIT self->finished();
                else
                    Q_EMIT self->failed(error);
            },
            Qt::QueuedConnection);
    });
    m_thread->start();
}

bool ZipExtractor::extract(const QString& archivePath, const QString& destination,
                           const ZipLimits& limits, const std::atomic_bool& cancelled,
                           const std::function<void(qint64)>& chunkRead, QString* error) {
    // A cancelled read surfaces in libarchive as an ordinary read error, so once the flag is set
    // the reason becomes "cancelled" whichever step failed.
    const auto fail = [error, &cancelled](const QString& reason) {
        if (error)
            *error = cancelled ? QStringLiteral("cancelled") : reason;
        return false;
    };
    // Links in the destination's own path would trip the writer's link check.
    const QString root = QFileInfo(destination).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist, so the caller must have created
    // the destination.
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return fail(QStringLiteral("the destination folder does not exist"));

    const ArchiveApi& lib = libarchive();
    if (!lib.error.isEmpty())
        return fail(lib.error);

    // First every entry is vetted, so that a refused one leaves nothing behind: the writer
    // would reach a name past the path limit by changing the process's directory, and
    // nothing after it could reach what it wrote.
    {
        // Pass keeps the address of this function, so it needs a named object that lives as long
        // as the scan. Being empty, it keeps this pass out of the progress count.
        const std::function<void(qint64)> quiet;
        Pass scan(lib, archivePath, cancelled, quiet);
        if (!scan.error.isEmpty())
            return fail(scan.error);
        qint64 entries = 0;
        for (;;) {
            struct archive_entry* entry = nullptr;
            const int r = lib.archive_read_next_header(scan.in.get(), &entry);
            if (r == ARCHIVE_EOF)
                break;
            if (cancelled)
                return fail(QStringLiteral("cancelled"));
            // Warnings count as damage too: only a plain ARCHIVE_OK lets an entry through.
            if (r != ARCHIVE_OK)
                return fail(QStringLiteral("damaged archive: %1")
                                .arg(lastError(scan.in.get(), "bad entry")));
            // Folders count as entries as well. With a limit of 3, the fourth header is the one
            // that fails.
            if (++entries > limits.maxEntries)
                return fail(QStringLiteral("more than %1 entries").arg(limits.maxEntries));
            if (const QString why = refusal(lib, entry, root, limits); !why.isEmpty())
                return fail(why);
        }
    }

    // From here on files are written, and a failure leaves those already unpacked in the
    // destination for the caller to discard.
    Pass pass(lib, archivePath, cancelled, chunkRead);
    if (!pass.error.isEmpty())
        return fail(pass.error);
    std::unique_ptr<struct archive, decltype(lib.archive_write_free)> out(
        lib.archive_write_disk_new(), lib.archive_write_free);
    // Names are checked before they are joined to the destination, which makes them
    // absolute: the writer checks ".." and links on the joined path.
    lib.archive_write_disk_set_options(out.get(), ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                      ARCHIVE_EXTRACT_SECURE_SYMLINKS);

    // Runs over the whole archive, while written starts again with each entry, so many small
    // entries are also held to a limit.
    qint64 total = 0;
    QByteArray buffer(int(kChunkSize), Qt::Uninitialized);
    struct archive* in = pass.in.get();
    for (;;) {
        struct archive_entry* entry = nullptr;
        const int r = lib.archive_read_next_header(in, &entry);
        if (r == ARCHIVE_EOF)
            break;
        if (cancelled)
            return fail(QStringLiteral("cancelled"));
        if (r != ARCHIVE_OK)
            return fail(QStringLiteral("damaged archive: %1").arg(lastError(in, "bad entry")));
        // The second reading must not bring what the first did not vet.
        if (const QString why = refusal(lib, entry, root, limits); !why.isEmpty())
            return fail(why);
        // Taken as a copy before the entry's path is replaced, so error messages show the name as
        // the archive has it.
        const QString name = entryName(lib, entry);
        const mode_t type = lib.archive_entry_filetype(entry);
        lib.archive_entry_set_pathname_utf8(entry,
                                            (root + QLatin1Char('/') + name).toUtf8().constData());
        // The modes stored in the archive are dropped: folders get 0755 and files 0644, so no
        // unpacked file is executable until someone makes it so.
        lib.archive_entry_set_perm(entry, type == AE_IFDIR ? 0755 : 0644);
        if (lib.archive_write_header(out.get(), entry) != ARCHIVE_OK)
            return fail(
                QStringLiteral("cannot write %1: %2").arg(name, lastError(out.get(), "refused")));
        qint64 written = 0;
        for (;;) {
            const la_ssize_t n = lib.archive_read_data(in, buffer.data(), size_t(buffer.size()));
            if (n == 0)
                break;
            if (n < 0)
                return fail(
                    QStringLiteral("damaged entry %1: %2").arg(name, lastError(in, "bad data")));
            // Declared sizes can lie: the caps hold on what is actually unpacked.
            written += n;
            total += n;
            // Tested before the block is written, so data past the limit never reaches the disk.
            // With a limit of 100 and blocks of 64, the second block makes 128 and fails with only
            // 64 bytes written.
            if (written > limits.maxEntrySize)
                return fail(QStringLiteral("entry too large: %1").arg(name));
            if (total > limits.maxTotalSize)
                return fail(QStringLiteral("archive unpacks to more than %1 bytes")
                                .arg(limits.maxTotalSize));
            // A short write is a failure too, not a reason to try the rest again.
            if (lib.archive_write_data(out.get(), buffer.constData(), size_t(n)) != n)
                return fail(QStringLiteral("cannot write %1: %2")
                                .arg(name, lastError(out.get(), "write failed")));
        }
        if (lib.archive_write_finish_entry(out.get()) != ARCHIVE_OK)
            return fail(QStringLiteral("cannot write %1: %2")
                            .arg(name, lastError(out.get(), "write failed")));
    }
    // Closing completes work that libarchive puts off until the end, so its result decides
    // success; the free call made by out's deleter could not report an error.
    if (lib.archive_write_close(out.get()) != ARCHIVE_OK)
        return fail(lastError(out.get(), "cannot finish writing"));
    return true;
}

} // namespace hrl
