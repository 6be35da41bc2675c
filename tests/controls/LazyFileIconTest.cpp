/*
 * Compares an icon that reads its file on first use with a QIcon loaded from the same file, by
 * size and by pixels. The sizes asked for are the image's own, a larger and a smaller one, each
 * also in the disabled look.
 */
#include "controls/LazyFileIcon.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hrl;

// Read on first use, the icon shows what an icon read at once shows, at every size asked.
TEST(LazyFileIcon, ShowsWhatTheFileShowsAndIsNullOnlyWithoutAFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("image.png");
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the image is saved.
        QPainter p(&image);
        p.fillRect(QRect(2, 3, 9, 7), QColor(200, 40, 90));
    }
    ASSERT_TRUE(image.save(path));
    QIcon eager;
    eager.addFile(path, QSize(16, 16));
    const QIcon lazy = lazyFileIcon(path, QSize(16, 16));
    EXPECT_FALSE(lazy.isNull());
    for (const QSize size : {QSize(16, 16), QSize(32, 32), QSize(8, 8)}) {
        EXPECT_EQ(lazy.actualSize(size), eager.actualSize(size));
        EXPECT_EQ(lazy.pixmap(size).toImage(), eager.pixmap(size).toImage());
        EXPECT_EQ(lazy.pixmap(size, QIcon::Disabled).toImage(), eager.pixmap(size, QIcon::Disabled).toImage());
    }
    // A missing file and an empty path both give a null icon at once.
    EXPECT_TRUE(lazyFileIcon(dir.filePath("missing.png")).isNull());
    EXPECT_TRUE(lazyFileIcon(QString()).isNull());
}
