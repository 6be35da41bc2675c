/*
 * Moves and replaces whole folders so that the destination name receives a tree only by a rename,
 * once the tree is complete. Slow or fallible work, such as copying across file systems, happens
 * under a unique name in the destination's own folder. Failures before the final rename are undone
 * by removing that temporary tree.
 */
#include "platform/bundles/DirectoryMove.h"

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

// A sibling of path lies on the same file system, so a later rename between the two needs no copy:
// /apps/X.app with "new" gives /apps/X.app.new- and a fresh UUID.
QString besideName(const QString& path, const char* kind) {
    return path + QLatin1Char('.') + QLatin1String(kind) + QLatin1Char('-') +
           QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool renamePath(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool removePath(const QString& path) {
    const QFileInfo info(path);
    // isDir() is also true for a link to a folder. Such a link is removed as a file, which leaves
    // its target alone.
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    return QFile::remove(path);
}

// Needs a non-null error, and leaves a partial tree behind on failure for the caller to remove.
bool copyTree(const QString& from, const QString& to, QString* error) {
    if (!QDir().mkpath(to)) {
        *error = QStringLiteral("cannot create %1").arg(to);
        return false;
    }
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(info.filePath());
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
    // rename() would silently replace an empty folder at the destination, so existence is tested
    // beforehand.
    if (QFileInfo::exists(to)) {
        *error = QStringLiteral("%1 already exists").arg(to);
        return false;
    }
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    // Only a move across file systems is worth a copy; other errors, such as missing permission,
    // are reported at once.
    if (errno != EXDEV) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const QString partial = QFileInfo(to).absolutePath() + QStringLiteral("/.") +
                            QFileInfo(to).fileName() + QStringLiteral(".") +
                            QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!copyTree(from, partial, error) || std::rename(QFile::encodeName(partial).constData(),
                                                       QFile::encodeName(to).constData()) != 0) {
        // copyTree() writes its own reason, while a failed rename leaves only errno.
        if (error->isEmpty())
            *error = QString::fromLocal8Bit(std::strerror(errno));
        QDir(partial).removeRecursively();
        return false;
    }
    // The original goes last, once the new tree is in place. The result of the removal does not
    // change the answer.
    QDir(from).removeRecursively();
    return true;
}

bool replaceDirectory(const QString& from, const QString& to, QString* error,
                      const DirectoryMover& move) {
    QString reason;
    if (!error)
        error = &reason;
    const QFileInfo target(to);
    // exists() is false for a link whose target is gone, but the link still occupies the name, so
    // it is asked about as well.
    if (!target.exists() && !target.isSymLink())
        return move(from, to, error);
    const QString fresh = besideName(to, "new");
    // A failing mover has to clean up after itself, because fresh is not removed here.
    if (!move(from, fresh, error))
        return false;
    const QString aside = besideName(to, "old");
    // rename() cannot replace a folder that has contents, so the old tree is first moved out of
    // the way.
    if (!renamePath(to, aside)) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        removePath(fresh);
        return false;
    }
    if (!renamePath(fresh, to)) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        renamePath(aside, to);
        removePath(fresh);
        return false;
    }
    removePath(aside);
    return true;
}

} // namespace hrl
