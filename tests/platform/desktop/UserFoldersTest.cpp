/*
 * Checks documentsFolder() in two steps that must stay in order: first without a named folder,
 * then with XDG_DOCUMENTS_DIR written to user-dirs.dirs.
 */
#include "platform/desktop/UserFolders.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace hrl {
namespace {

// The test's own HOME: a documents folder the desktop names, or none.
TEST(UserFolders, SavesStartInTheDesktopsDocumentsFolderElseAtHome) {
    const QDir home = QDir::home();
    const QString userDirs = home.filePath(".config/user-dirs.dirs");
    // Deletes a real Documents folder with its contents, so HOME must be a throwaway one.
    QDir(home.filePath("Documents")).removeRecursively();
    EXPECT_EQ(documentsFolder(), QDir::homePath()) << "no documents folder yet";

    home.mkpath("Dokumente");
    home.mkpath(".config");
    QFile dirs(userDirs);
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    // Closing flushes the line before documentsFolder() looks for it.
    dirs.close();
    EXPECT_EQ(documentsFolder(), home.filePath("Dokumente"));
    QFile::remove(userDirs);
    QDir(home.filePath("Dokumente")).removeRecursively();
}

} // namespace
} // namespace hrl
