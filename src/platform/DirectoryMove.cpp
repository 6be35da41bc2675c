/*
 * Tries a single rename first; only when that reports two different file systems does copyTree
 * run, and its result is then renamed too. The source is not touched until that second rename has
 * succeeded, so a failed copy costs only the partial tree, which is removed.
 */
#include "DirectoryMove.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace hrl {

namespace {

bool copyTree(const QString& from, const QString& to, QString* error) {
    if (!QDir().mkpath(to)) {
        *error = QStringLiteral("cannot create %1").arg(to);
        return false;
    }
    // Without Hidden and System, dot files and special entries would be passed over in silence and
    // then lost with the source.
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(info.filePath());
        // A link or a device stops the whole move: QFile::copy would copy what a link points to,
        // not the link.
        if (info.isSymLink() || (!info.isDir() && !info.isFile())) {
            *error = QStringLiteral("not a plain file or folder: %1").arg(info.filePath());
            return false;
        }
        if (info.isDir() ? !QDir().mkpath(target) : !QFile::copy(info.filePath(), target)) {
            *error = QStringLiteral("cannot copy %1").arg(info.filePath());
            return false;
        }
    }
    return true;
}

} // namespace

bool moveDirectory(const QString& from, const QString& to, QString* error) {
    QString reason;
    if (!error)
        error = &reason;
    // rename() may replace an empty folder, so it cannot be relied on to refuse an existing `to`.
    if (QFileInfo::exists(to)) {
        *error = QStringLiteral("%1 already exists").arg(to);
        return false;
    }
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (errno != EXDEV) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Lying in the same folder as `to`, the copy can be put in place by a plain rename; the UUID
    // keeps its name clear of other partial copies.
    const QString partial = QFileInfo(to).absolutePath() + QStringLiteral("/.") +
                            QFileInfo(to).fileName() + QStringLiteral(".") +
                            QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!copyTree(from, partial, error) || std::rename(QFile::encodeName(partial).constData(),
                                                       QFile::encodeName(to).constData()) != 0) {
        if (error->isEmpty())
            *error = QString::fromLocal8Bit(std::strerror(errno));
        QDir(partial).removeRecursively();
        return false;
    }
    QDir(from).removeRecursively();
    return true;
}

} // namespace hrl
