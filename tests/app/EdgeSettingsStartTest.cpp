// The real program on settings files at the edges of what the settings file carries: a
// binary file whose shared objects expand without end is refused at once, and one holding
// unpaired surrogates, control characters, a date that is not finite and integers beyond
// 64 bits keeps every other setting and starts the same way twice.
#include "BinaryPlistFixtures.h"
#include "ProgramHome.h"

#include "platform/plist/PropertyList.h"

#include <QFile>
#include <gtest/gtest.h>
#include <cmath>

using namespace hrl;
using namespace hrl::test::bplist;

using Home = hrl::test::ProgramHome;

TEST(EdgeSettingsStart, AFileThatExpandsWithoutEndIsMovedAsideAndTheProgramRuns) {
    Home home;
    const QByteArray bytes = doublingArrays(40);
    home.write(bytes);
    ASSERT_TRUE(home.runOnce());
    ASSERT_EQ(home.aside().size(), 1);
    QFile kept(home.config() + "/" + home.aside().first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), bytes);
}

TEST(EdgeSettingsStart, UnusualValuesKeepTheOtherSettingsAndASecondStartChangesThemNot) {
    Home home;
    home.write(binaryFile({
        dictObject({1, 2, 3, 4, 5, 6, 7}, {8, 8, 9, 10, 11, 12, 13}),
        asciiObject("SLAAccepted"), asciiObject("CheckForUpdatesAlertShown"), asciiObject("EdgeText"),
        asciiObject("EdgeKey\x01"), asciiObject("EdgeDate"), asciiObject("EdgeMin"), asciiObject("Pane"),
        boolObject(true),
        utf16Object({u'a', 0xD800, u'b'}),
        asciiObject("x\ry"),
        dateObject(std::nan("")),
        integerObject(std::numeric_limits<qint64>::min()),
        asciiObject("MeetingPlanner"),
    }));
    ASSERT_TRUE(home.runOnce());
    EXPECT_TRUE(home.aside().isEmpty());
    const auto first = plist::readFile(home.settings());
    ASSERT_TRUE(first);
    const QString r(QChar(0xFFFD));
    EXPECT_EQ(first->value("SLAAccepted"), Value(true));
    EXPECT_EQ(first->value("Pane"), Value("MeetingPlanner"));
    EXPECT_EQ(first->value("EdgeText"), Value(QStringLiteral("a") + r + QStringLiteral("b")));
    EXPECT_EQ(first->value(QStringLiteral("EdgeKey") + r), Value("x\ry"));
    EXPECT_TRUE(first->value("EdgeDate").isNull());
    EXPECT_EQ(first->value("EdgeMin"), Value(std::numeric_limits<qint64>::min()));

    ASSERT_TRUE(home.runOnce());
    EXPECT_TRUE(home.aside().isEmpty());
    const auto second = plist::readFile(home.settings());
    ASSERT_TRUE(second);
    for (const QString& key : {QStringLiteral("SLAAccepted"), QStringLiteral("Pane"), QStringLiteral("EdgeText"),
                               QStringLiteral("EdgeKey") + r, QStringLiteral("EdgeMin")})
        EXPECT_EQ(second->value(key), first->value(key)) << key.toStdString();
}
