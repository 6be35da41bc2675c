/*
 * Reads property lists from disk and writes them back. A read takes a result already prepared for
 * the path if there is one, else loads the whole file and chooses the format by its first bytes;
 * the outcome travels in a FileRead. A write encodes to XML, parses that again as a check, and
 * only then replaces the file.
 */
#include "PropertyList.h"

#include "PropertyListReadAhead.h"

#include <QFile>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hrl::plist {

std::optional<Value> read(const QByteArray& bytes, QString* error) {
    // Bytes without this prefix, empty ones included, go to the XML reader, which reports them if
    // they are not XML.
    if (bytes.startsWith("bplist0"))
        return readBinary(bytes, error);
    return readXml(bytes, error);
}

FileRead readFileNow(const QString& path) {
    FileRead read;
    // Without O_NONBLOCK a FIFO at the path would block the open until a writer comes.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // ENOTDIR means a parent in the path is not a folder, so nothing can be there. Other
        // failures, such as a denied permission, leave found true, so the two cases can be told
        // apart.
        read.found = errno != ENOENT && errno != ENOTDIR;
        read.error = QString::fromLocal8Bit(std::strerror(errno));
        return read;
    }
    read.found = true;
    struct stat st {};
    // Asked of the open descriptor, not the path, so the answer concerns the very file that is
    // read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        read.error = QStringLiteral("not a regular file");
        ::close(fd);
        return read;
    }
    QByteArray bytes;
    // The size only saves reallocations; the loop below reads to the end even if the file has
    // grown.
    if (st.st_size > 0)
        bytes.reserve(qsizetype(st.st_size));
    char chunk[65536];
    // A read interrupted by a signal (EINTR) matches no branch and is tried again. Parsing waits
    // for the end of the file, so a failed read never yields a value from half the bytes.
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            bytes.append(chunk, qsizetype(n));
        } else if (n == 0) {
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

bool writeFile(const QString& path, const Value& value, QString* error) {
    QByteArray bytes;
    if (!encodeChecked(value, &bytes, error))
        return false;
    QSaveFile f(path);
    // commit() is what replaces the old file, so a failed open or a short write ends the chain
    // before it is touched.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    return true;
}

} // namespace hrl::plist
