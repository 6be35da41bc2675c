#include "DesktopEntry.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hrl {

namespace {
// An entry is a few lines; a file far past that is not one, and is not read whole.
constexpr qint64 kMaxEntryBytes = 1 << 20;
// Runs the program named after it: the Exec value's first word when the program's own path
// cannot be (launchers look that word up before they read "%%" as "%").
constexpr auto kLauncher = QLatin1String("/usr/bin/env");

// The file's bytes when it is a regular file of a sane size. Opened without blocking, so a
// FIFO under an entry's name is refused rather than waited on.
std::optional<QByteArray> readEntryFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    std::optional<QByteArray> bytes;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxEntryBytes) {
        // One byte more than its size: a file that grows while it is read is refused.
        QByteArray read(qsizetype(st.st_size) + 1, Qt::Uninitialized);
        qsizetype total = 0;
        ssize_t n = 1;
        while (total < read.size() && (n = ::read(fd, read.data() + total, size_t(read.size() - total))) != 0) {
            if (n > 0)
                total += n;
            else if (errno != EINTR)
                break;
        }
        if (n >= 0 && total <= st.st_size)
            bytes = read.left(total);
    }
    ::close(fd);
    return bytes;
}
} // namespace

std::optional<DesktopEntry> readDesktopEntry(const QString& path) {
    const std::optional<QByteArray> bytes = readEntryFile(path);
    if (!bytes)
        return std::nullopt;
    DesktopEntry entry;
    bool inGroup = false, seen = false;
    for (const QByteArray& raw : bytes->split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            seen |= inGroup;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!inGroup || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        // The first of a repeated key counts.
        if (!entry.values.contains(key))
            entry.values.insert(key, unescapeDesktopString(line.mid(eq + 1).trimmed()));
    }
    if (!seen)
        return std::nullopt;
    return entry;
}

QString escapeDesktopString(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString unescapeDesktopString(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar n = value.at(++i);
        switch (n.unicode()) {
        case 's':
            out += u' ';
            break;
        case 'n':
            out += u'\n';
            break;
        case 't':
            out += u'\t';
            break;
        case 'r':
            out += u'\r';
            break;
        case '\\':
            out += u'\\';
            break;
        default:
            out += c;
            out += n; // kept for the Exec quoting rules
        }
    }
    return out;
}

QString desktopExecLine(const QString& program, const QStringList& arguments) {
    QStringList words{program};
    if (program.contains(u'%'))
        words.prepend(kLauncher);
    QStringList quoted;
    for (const QString& arg : words + arguments) {
        QString q = QStringLiteral("\"");
        for (QChar c : arg) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                q += u'\\';
            q += c;
        }
        q += u'"';
        quoted << q;
    }
    return escapeDesktopString(quoted.join(u' ')).replace(u'%', QLatin1String("%%"));
}

std::optional<QStringList> splitDesktopExec(const QString& exec) {
    QStringList args;
    QString current;
    bool inArg = false, quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (c == u'%' && i + 1 < exec.size()) {
            // "%%" is a percent sign; any other field code stands for nothing here.
            if (exec.at(++i) == u'%') {
                current += u'%';
                inArg = true;
            }
            continue;
        }
        if (quoted) {
            if (c == u'\\' && i + 1 < exec.size()) {
                current += exec.at(++i);
            } else if (c == u'"') {
                quoted = false;
            } else {
                current += c;
            }
            continue;
        }
        if (c == u' ' || c == u'\t') {
            if (inArg)
                args << current;
            current.clear();
            inArg = false;
        } else if (c == u'"') {
            quoted = inArg = true;
        } else {
            current += c;
            inArg = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArg)
        args << current;
    return args;
}

QString execProgram(const QStringList& arguments) {
    if (arguments.size() > 1 && arguments.first() == kLauncher)
        return arguments.at(1);
    return arguments.value(0);
}

} // namespace hrl
