#include "platform/plist/PropertyList.h"

#include "platform/plist/PropertyListReadAhead.h"

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hrl::plist {

std::optional<Value> read(const QByteArray& bytes, QString* error) {
    if (bytes.startsWith("bplist0"))
        return readBinary(bytes, error);
    return readXml(bytes, error);
}

namespace {

constexpr qsizetype kReadSize = 65536;

// A settings file holding the locations tables is over a megabyte: the pages of its buffer are
// made in one call, which costs far less than a fault for each page as the read fills them.
void makePagesAtOnce(QByteArray& buffer) {
    constexpr qsizetype kWorthIt = 256 * 1024;
    if (buffer.size() < kWorthIt)
        return;
    const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    const uintptr_t from = (uintptr_t(buffer.data()) + page - 1) & ~(page - 1);
    const uintptr_t to = (uintptr_t(buffer.data()) + uintptr_t(buffer.size())) & ~(page - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
}

} // namespace

FileRead readFileNow(const QString& path) {
    FileRead read;
    // Without O_NONBLOCK a FIFO at the path would block the open until a writer comes.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        read.found = errno != ENOENT && errno != ENOTDIR;
        read.error = QString::fromLocal8Bit(std::strerror(errno));
        return read;
    }
    read.found = true;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        read.error = QStringLiteral("not a regular file");
        ::close(fd);
        return read;
    }
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    makePagesAtOnce(bytes);
    qsizetype got = 0;
    char more[kReadSize];
    for (;;) {
        // Past the size fstat gave, the read looks for the end (or the rest of a file that grew)
        // in a small buffer: the common end costs no growing of the whole one.
        const bool full = got == bytes.size();
        const ssize_t n = full ? ::read(fd, more, sizeof more)
                               : ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n > 0) {
            if (full)
                bytes.append(more, qsizetype(n));
            got += n;
        } else if (n == 0) {
            bytes.resize(got);
            read.value = plist::read(bytes, &read.error);
            break;
        } else if (errno != EINTR) {
            read.error = QString::fromLocal8Bit(std::strerror(errno));
            break;
        }
    }
    ::close(fd);
    return read;
}

FileRead readFileAt(const QString& path) {
    std::optional<FileRead> ahead = PropertyListReadAhead::take(path);
    return ahead ? std::move(*ahead) : readFileNow(path);
}

std::optional<Value> readFile(const QString& path, QString* error) {
    FileRead read = readFileAt(path);
    if (error && !read.value)
        *error = read.error;
    return std::move(read.value);
}

namespace {
// The XML bytes of `value`, checked by reading them back: what would not read back is never
// put in place of a file that does.
bool encodeChecked(const Value& value, QByteArray* bytes, QString* error) {
    if (!writeXml(value, bytes, error))
        return false;
    QString readError;
    if (checkXml(*bytes, &readError))
        return true;
    if (error)
        *error = QStringLiteral("what would be written does not read back (%1)").arg(readError);
    return false;
}
} // namespace

namespace {
QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// The file a path stands for: a link to the settings (kept with other dot files, say) stays
// a link and its target is replaced.
QByteArray finalTarget(const QString& path) {
    const QFileInfo info(path);
    return QFile::encodeName(info.isSymLink() ? info.symLinkTarget() : path);
}

// Writes `bytes` to a new file beside `target` and renames it over `target` once it is whole
// on the disk; `target` is never left half written. Plain system calls, so that a failure
// comes with its reason (QSaveFile answers a full disk with "Unknown error").
bool replaceFile(const QByteArray& target, const QByteArray& bytes, QString* error) {
    static std::atomic<unsigned> serial = 0;
    const QByteArray temporary =
        target + ".saving-" + QByteArray::number(qint64(::getpid())) + '-' + QByteArray::number(serial++);
    // The mode a new file gets from the umask, or the one the file had.
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = systemError();
        return false;
    }
    struct stat old {};
    bool ok = ::stat(target.constData(), &old) != 0 || ::fchmod(fd, old.st_mode & 07777) == 0;
    for (qsizetype done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n == 0 || errno != EINTR) {
            errno = n == 0 ? EIO : errno;
            ok = false;
        }
    }
    ok = ok && ::fsync(fd) == 0;
    if (!ok)
        *error = systemError();
    if (::close(fd) != 0 && ok) {
        *error = systemError();
        ok = false;
    }
    if (ok && ::rename(temporary.constData(), target.constData()) != 0) {
        *error = systemError();
        ok = false;
    }
    if (!ok)
        ::unlink(temporary.constData());
    return ok;
}
} // namespace

bool writeFile(const QString& path, const Value& value, QString* error) {
    QByteArray bytes;
    if (!encodeChecked(value, &bytes, error))
        return false;
    QString reason;
    if (replaceFile(finalTarget(path), bytes, &reason))
        return true;
    if (error)
        *error = reason;
    return false;
}

} // namespace hrl::plist
