#include "platform/time/HostTimeZoneWatcher.h"

#include "PrivateBus.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hrl;

namespace {

// A stand-in for /etc: a "localtime" link into the zone files, swapped the way timedated
// swaps it, and a detector that reads the zone from the link as ICU reads the real one.
class HostTimeZoneWatcherTest : public ::testing::Test {
protected:
    QTemporaryDir etc;
    QString localtime = etc.filePath(QStringLiteral("localtime"));
    QString busAddress = QStringLiteral("unix:path=/nonexistent/horalith-bus");
    int reports = 0;

    void link(const QString& zone) {
        const QString tmp = etc.filePath(QStringLiteral(".localtime.new"));
        QFile::remove(tmp);
        ASSERT_TRUE(QFile::link(QStringLiteral("/usr/share/zoneinfo/") + zone, tmp));
        ASSERT_EQ(::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(localtime).constData()), 0);
    }
    std::unique_ptr<HostTimeZoneWatcher> makeWatcher() {
        HostTimeZoneWatcher::Options o;
        o.busAddress = busAddress;
        o.localtimePath = localtime;
        o.detectZoneId = [this] {
            return QFile::symLinkTarget(localtime).section(QStringLiteral("zoneinfo/"), 1);
        };
        auto w = std::make_unique<HostTimeZoneWatcher>(std::move(o));
        w->setTimeZoneChangeHandler([this] { ++reports; });
        return w;
    }
};

} // namespace

TEST_F(HostTimeZoneWatcherTest, ASwappedLocaltimeLinkIsOneChange) {
    link(QStringLiteral("Europe/Paris"));
    const auto watcher = makeWatcher();

    QFile other(etc.filePath(QStringLiteral("hostname")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("box\n");
    other.close();
    test::settle();
    EXPECT_EQ(reports, 0); // something else in the directory

    link(QStringLiteral("America/New_York"));
    EXPECT_TRUE(test::waitUntil([&] { return reports > 0; }));
    test::settle();
    EXPECT_EQ(reports, 1);

    link(QStringLiteral("Asia/Tokyo")); // the link is watched again after the swap
    EXPECT_TRUE(test::waitUntil([&] { return reports > 1; }));
    test::settle();
    EXPECT_EQ(reports, 2);
}

TEST_F(HostTimeZoneWatcherTest, TimedatedAnnouncesTheZone) {
    test::PrivateBus bus;
    if (!bus.isRunning())
        GTEST_SKIP() << bus.error().toStdString();
    busAddress = bus.address();
    link(QStringLiteral("Europe/Paris"));
    test::BusPeer timedated(bus.address(), QStringLiteral("org.freedesktop.timedate1"));
    ASSERT_TRUE(timedated.isRegistered());
    const auto watcher = makeWatcher();

    auto announce = [&](const QVariantMap& changed, const QStringList& invalidated) {
        ASSERT_TRUE(timedated.emitSignal(QStringLiteral("/org/freedesktop/timedate1"),
                                         QStringLiteral("org.freedesktop.DBus.Properties"),
                                         QStringLiteral("PropertiesChanged"),
                                         {QStringLiteral("org.freedesktop.timedate1"), changed,
                                          invalidated}));
    };
    // Another property, or the zone it already has: nothing to tell.
    announce({{QStringLiteral("NTP"), true}}, {});
    announce({{QStringLiteral("Timezone"), QStringLiteral("Europe/Paris")}}, {});
    test::settle();
    EXPECT_EQ(reports, 0);

    // The link changes first and timedated's notice follows: still one change (the file
    // watch may see it first; whichever comes second finds nothing new).
    link(QStringLiteral("Asia/Tokyo"));
    announce({{QStringLiteral("Timezone"), QStringLiteral("Asia/Tokyo")}}, {});
    EXPECT_TRUE(test::waitUntil([&] { return reports > 0; }));
    test::settle();
    EXPECT_EQ(reports, 1);
}

TEST(HostTimeZone, ResetReadsTheHostZoneAfresh) {
    // ICU reads TZ before /etc/localtime.
    const QByteArray saved = qgetenv("TZ");
    HostTimeZoneWatcher::Options o;
    o.busAddress = QStringLiteral("unix:path=/nonexistent/horalith-bus");
    HostTimeZoneWatcher watcher(std::move(o));
    qputenv("TZ", "Pacific/Auckland");
    watcher.resetSystemTimeZone();
    icu::UnicodeString id;
    watcher.systemTimeZone()->getID(id);
    EXPECT_EQ(id, icu::UnicodeString(u"Pacific/Auckland"));
    if (saved.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
    watcher.resetSystemTimeZone();
}
