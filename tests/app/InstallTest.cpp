// cmake --install: the bundle under lib/horalith, the horalith link, a valid desktop entry
// and the icon.
#include "TestEnvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Installs the built tree into a temporary prefix with the real cmake and inspects what landed
// there. The link in bin has to resolve to the bundle's executable, and the resources, the nested
// restarter and the icons have to be in place. The desktop entry is checked last with the external
// validator, so a machine without that tool skips after the other checks have already run.
TEST(Install, LaysOutTheBundleTheLinkTheDesktopEntryAndTheIcon) {
    const QString cmake = QStandardPaths::findExecutable("cmake");
    if (cmake.isEmpty())
        GTEST_SKIP() << "cmake is not on the PATH";
    QTemporaryDir prefix;
    // The build directory is the parent of the bundle: for /b/Horalith.app this gives /b.
    const QString buildDir = QFileInfo(QStringLiteral(HRL_TEST_BUNDLE_DIR)).absolutePath();
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(cmake, {"--install", buildDir, "--prefix", prefix.path()});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();

    const QString bundle = prefix.filePath("lib/horalith/Horalith.app");
    const QFileInfo link(prefix.filePath("bin/horalith"));
    ASSERT_TRUE(link.isSymLink());
    // Both sides are made canonical because the temporary directory may itself lie behind a link.
    // A missing file has an empty canonical path, so the executable check below is needed to tell
    // two missing files from a match.
    EXPECT_EQ(QFileInfo(link.canonicalFilePath()).canonicalFilePath(),
              QFileInfo(bundle + "/Contents/MacOS/Horalith").canonicalFilePath());
    EXPECT_TRUE(QFileInfo(link.canonicalFilePath()).isExecutable());
    for (const char* file : {"/Contents/Info.plist", "/Contents/Resources/en.lproj/Localizable.strings",
                             "/Contents/Resources/en.lproj/Agreement.html", "/Contents/Resources/toolbarClocks.png",
                             "/Contents/Resources/HRL Restarter.app/Contents/Info.plist",
                             "/Contents/MacOS/libhrl_network.so"})
        EXPECT_TRUE(QFileInfo(bundle + file).isFile()) << file;
    EXPECT_TRUE(QFileInfo(bundle + "/Contents/Resources/HRL Restarter.app/Contents/MacOS/HRL Restarter").isExecutable());
    EXPECT_TRUE(QFileInfo(prefix.filePath("share/icons/hicolor/scalable/apps/com.vellora.Horalith4.svg")).isFile());
    EXPECT_TRUE(QFileInfo(prefix.filePath("share/icons/hicolor/256x256/apps/com.vellora.Horalith4.png")).isFile());

    const QString desktop = prefix.filePath("share/applications/com.vellora.Horalith4.desktop");
    ASSERT_TRUE(QFileInfo(desktop).isFile());
    const QString validate = QStandardPaths::findExecutable("desktop-file-validate");
    if (validate.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    QProcess check;
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(validate, {desktop});
    ASSERT_TRUE(check.waitForFinished(10000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
    // The validator can print warnings and still exit with 0, so its output has to be empty as
    // well.
    EXPECT_TRUE(check.readAll().trimmed().isEmpty());
}

} // namespace
