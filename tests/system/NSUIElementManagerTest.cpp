/*
 * Checks how the NSUIElement value of a bundle's Info.plist, and of an overlay file read over it,
 * decides whether the dock icon shows, and where a new value is written. Each test builds a
 * Fixture in a temporary folder and takes managers from it. A manager keeps the visibility it
 * found at its start, so a second call of manager() plays the next launch. Writes go to the bundle
 * if it can be written and otherwise to the overlay; Python's plistlib reads results back as an
 * independent check.
 */
#include "system/NSUIElementManager.h"

#include "platform/plist/PropertyList.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace hrl;

namespace {

// Root passes every permission check; a read-only bundle is only read-only to this process
// once it has given up the capabilities that override file modes (for the rest of its life:
// each test runs in its own process under ctest).
void giveUpFileAccessOverride() {
    if (::geteuid() != 0)
        return;
    // Process 0 means the caller itself. Version 3 of the interface spreads the capability bits
    // over two 32-bit words, hence the array of two.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    ASSERT_EQ(::syscall(SYS_capget, &header, data), 0);
    // The word is cap / 32 and the bit cap % 32. These three are numbers 1, 2 and 3, so bits 1 to
    // 3 of the first word are cleared, and the other bits stay as capget gave them.
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        data[cap / 32].effective &= ~(1u << (cap % 32));
    ASSERT_EQ(::syscall(SYS_capset, &header, data), 0);
}

// `dir` comes first because the paths of the bundle and the overlay are built from it. The overlay
// is not created here; a test that wants one calls writeOverlay() before it makes a manager.
struct Fixture {
    QTemporaryDir dir;
    QString bundle = dir.path() + QStringLiteral("/Horalith.app");
    QString overlay = dir.path() + QStringLiteral("/config/Vellora/Horalith4/Info.plist");
    QString info() const { return bundle + QStringLiteral("/Contents/Info.plist"); }

    explicit Fixture(const Value& flag) {
        QDir().mkpath(bundle + QStringLiteral("/Contents"));
        Dict d{{"CFBundleIdentifier", "com.vellora.Horalith4"}};
        // A null flag leaves the key out, which is the case of a bundle that says nothing about
        // the icon.
        if (!flag.isNull())
            d.insert(QStringLiteral("NSUIElement"), flag);
        plist::writeFile(info(), d);
    }
    void writeOverlay(const Value& flag) {
        QDir().mkpath(QFileInfo(overlay).absolutePath());
        plist::writeFile(overlay, Dict{{"NSUIElement", flag}});
    }
    NSUIElementManager manager() const { return NSUIElementManager(bundle, overlay); }
    Value stored(const QString& path) const {
        return plist::readFile(path).value_or(Value()).value(QStringLiteral("NSUIElement"));
    }
};

// repr() keeps the type visible: the string gives '1' with its quotes, an integer 1, a missing key
// None. If Python fails, the answer is empty, as only standard output is read.
QString plistlibValue(const QString& path) {
    QProcess p;
    p.start(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral(
             "import plistlib, sys\n"
             "with open(sys.argv[1], 'rb') as f: print(repr(plistlib.load(f).get('NSUIElement')))"),
         path});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(NSUIElementManager, OnlyTheStringZeroShowsTheIcon) {
    // The type counts as well as the value: false and the integer 0 hide the icon just as a
    // missing key does. In the last row the integer in the overlay hides it although the bundle
    // alone would show it.
    const struct {
        Value bundle, overlay;
        bool visible;
    } rows[] = {
        {Value(), Value(), false},
        {"0", Value(), true},
        {"1", Value(), false},
        {false, Value(), false},
        {0, Value(), false},
        {true, Value(), false},
        // The overlay is read over the bundle.
        {"1", "0", true},
        {"0", "1", false},
        {"0", 0, false},
    };
    for (const auto& row : rows) {
        Fixture f(row.bundle);
        // A null overlay stands for no overlay file at all.
        if (!row.overlay.isNull())
            f.writeOverlay(row.overlay);
        const NSUIElementManager m = f.manager();
        EXPECT_EQ(m.applicationIconInDockIsVisible(), row.visible)
            << "bundle " << qPrintable(plist::writeXml(row.bundle)) << " overlay "
            << qPrintable(plist::writeXml(row.overlay));
        EXPECT_EQ(m.NSUIElement(), row.overlay.isNull() ? row.bundle : row.overlay);
    }
}

// The bundle says "0", so the icon shows only if the broken overlay is passed over; taken as a
// file without the key, it would hide the icon.
TEST(NSUIElementManager, ADamagedOverlayLeavesTheBundleInCharge) {
    Fixture f("0");
    QDir().mkpath(QFileInfo(f.overlay).absolutePath());
    QFile file(f.overlay);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<plist><dict><key>NSUIElement");
    file.close();
    EXPECT_TRUE(f.manager().applicationIconInDockIsVisible());
}

TEST(NSUIElementManager, AWritableBundleTakesTheWriteAndTheOverlayValueGoes) {
    Fixture f("0");
    f.writeOverlay("0");
    NSUIElementManager m = f.manager();
    // Puts the bundle folder's time back to 1000000 seconds after the epoch. Writing inside
    // Contents does not change the time of the folder above, so the later check passes only if the
    // write touches the bundle itself.
    const timespec longAgo[2] = {{1000000, 0}, {1000000, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(f.bundle).constData(), longAgo, 0);
    // One second of slack, as file times can be coarser than the clock.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    ASSERT_TRUE(m.infoPlistWritable());
    ASSERT_TRUE(m.setNSUIElement(QStringLiteral("1")));
    EXPECT_EQ(f.stored(f.info()), Value("1"));
    EXPECT_EQ(f.stored(f.info()).type(), Value::Type::String);
    // Left behind, the old "0" of the overlay would win over the "1" just written to the bundle.
    EXPECT_FALSE(QFileInfo::exists(f.overlay));
    EXPECT_GE(QFileInfo(f.bundle).lastModified(), before);
    // The launch-time state holds until the next launch; the next launch sees the file.
    EXPECT_TRUE(m.applicationIconInDockIsVisible());
    EXPECT_FALSE(f.manager().applicationIconInDockIsVisible());
    EXPECT_EQ(plistlibValue(f.info()), QStringLiteral("'1'"));
    // Other keys of the file survive.
    EXPECT_EQ(plist::readFile(f.info())->value(QStringLiteral("CFBundleIdentifier")),
              Value("com.vellora.Horalith4"));
}

TEST(NSUIElementManager, AReadOnlyBundleLeavesTheWriteToTheOverlay) {
    // Has to come before the permission checks; with the capabilities in force, root could write
    // the bundle whatever its mode.
    giveUpFileAccessOverride();
    Fixture f("1");
    QFile(f.info()).setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    // The bundle folder and Info.plist lose the write permission but Contents keeps it, so a
    // temporary file left there would show in the listing below.
    QFile(f.bundle).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile original(f.info());
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    const QDateTime modified = QFileInfo(f.bundle).lastModified();

    NSUIElementManager m = f.manager();
    // The first question is about the bundle alone, the second about either place, so the overlay
    // turns the answer to true.
    EXPECT_FALSE(m.bundleInfoPlistWritable());
    ASSERT_TRUE(m.infoPlistWritable());
    ASSERT_TRUE(m.setNSUIElement(QStringLiteral("0")));
    QFile after(f.info());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
    EXPECT_EQ(QFileInfo(f.bundle).lastModified(), modified);
    EXPECT_EQ(QDir(f.bundle + QStringLiteral("/Contents"))
                  .entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList{QStringLiteral("Info.plist")});
    // m still holds the "1" of its start; the new manager reads the overlay's "0" over the
    // bundle's "1".
    EXPECT_FALSE(m.applicationIconInDockIsVisible());
    EXPECT_TRUE(f.manager().applicationIconInDockIsVisible());
    EXPECT_EQ(plistlibValue(f.overlay), QStringLiteral("'0'"));
    EXPECT_EQ(plistlibValue(f.info()), QStringLiteral("'1'"));

    // Nowhere to write: neither place takes it.
    QFile(QFileInfo(f.overlay).absolutePath())
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The overlay file keeps its own mode; taking the write permission from its folder is enough
    // for the refusal.
    EXPECT_FALSE(f.manager().infoPlistWritable());
    EXPECT_FALSE(m.setNSUIElement(QStringLiteral("1")));
    EXPECT_EQ(plistlibValue(f.overlay), QStringLiteral("'0'"));
    // The permissions come back so that the temporary folder can be deleted: removing a file needs
    // write access to the folder around it.
    QFile(QFileInfo(f.overlay).absolutePath())
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile(f.bundle).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                   QFileDevice::ExeOwner);
}

// The other keys of a file that cannot be parsed could not be carried over, so the write is
// refused. It does not move to the overlay either, and the icon counts as hidden.
TEST(NSUIElementManager, AnInfoPlistThatDoesNotParseIsNotWritten) {
    Fixture f("0");
    QFile file(f.info());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not a property list");
    file.close();
    NSUIElementManager m = f.manager();
    EXPECT_FALSE(m.applicationIconInDockIsVisible());
    EXPECT_FALSE(m.setNSUIElement(QStringLiteral("1")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("not a property list"));
    EXPECT_FALSE(QFileInfo::exists(f.overlay));
}
