// Test main shared by every suite: an offscreen QApplication and a throw-away home, so no
// test reads or writes the developer's own settings.
#include "TestEnvironment.h"

#include "platform/bundles/Bundle.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Declared before the application, so the directory is removed only after the application is
    // gone.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/horalith-test-XXXXXX"));
    if (!home.isValid())
        return 2;
    const QString root = home.path();
    for (const char* sub : {"/.config", "/.local/share", "/.cache", "/runtime"})
        QDir().mkpath(root + QLatin1String(sub));
    // The runtime directory must be accessible to its owner alone, or Qt warns about its
    // permissions.
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The environment must be complete before QApplication is built, since Qt picks its platform
    // plugin then.
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/.cache")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (root + QStringLiteral("/runtime")).toUtf8());
    // A platform that is already set is kept, which lets a run inside an X11 session use xcb.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    hrl::Bundle::setMainBundlePath(hrl::test::buildBundlePath());
    return RUN_ALL_TESTS();
}
