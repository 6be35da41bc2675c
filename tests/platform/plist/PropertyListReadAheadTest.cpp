/*
 * Compares plist::readFileAt(), which takes a value read ahead when there is one, with
 * plist::readFileNow() as the reference for good, damaged and missing files.
 */
#include "platform/plist/PropertyList.h"
#include "platform/plist/PropertyListReadAhead.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hrl;

// A file read ahead reads as if read at once, is handed over once, and each file's value
// reaches `then` in the order given; files not read ahead are read when asked for.
TEST(PropertyListReadAhead, FilesReadAheadAreTakenOnceAsIfReadNow) {
    QTemporaryDir dir;
    const QString good = dir.filePath("good.plist"), damaged = dir.filePath("damaged.plist"),
                  missing = dir.filePath("missing.plist"), other = dir.filePath("other.plist");
    ASSERT_TRUE(plist::writeFile(good, Dict{{"A", Array{1, "x"}}}));
    ASSERT_TRUE(plist::writeFile(other, Dict{{"B", 2}}));
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The text stops inside the dictionary, so the file is found but yields an error.
    f.write("<plist><dict><key>x</key>");
    f.close();

    QStringList seen;
    {
        // `seen` is declared outside this scope because the callback refers to it, and is checked
        // once the object is destroyed.
        PropertyListReadAhead ahead({good, damaged, missing}, [&seen](const QString& path, const std::optional<Value>& v) {
            seen << QFileInfo(path).fileName() + (v ? QStringLiteral(" read") : QStringLiteral(" failed"));
        });
        for (const QString& path : {good, damaged, missing, other}) {
            SCOPED_TRACE(path.toStdString());
            const plist::FileRead now = plist::readFileNow(path);
            const plist::FileRead taken = plist::readFileAt(path);
            EXPECT_EQ(taken.found, now.found);
            EXPECT_EQ(taken.value, now.value);
            EXPECT_EQ(taken.error, now.error);
            // readFileAt() has used up the value, so nothing is left to take; for `other` there
            // never was one.
            EXPECT_FALSE(PropertyListReadAhead::take(path));
        }
    }
    EXPECT_EQ(seen, QStringList({"good.plist read", "damaged.plist failed", "missing.plist failed"}));
    // The comparisons above would also pass if both calls failed alike, so these pin the expected
    // results themselves.
    EXPECT_TRUE(plist::readFileNow(good).found);
    EXPECT_FALSE(plist::readFileNow(missing).found);
    EXPECT_FALSE(plist::readFileNow(damaged).error.isEmpty());
}
