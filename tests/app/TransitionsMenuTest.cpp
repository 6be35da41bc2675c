// The coming-DST-changes submenu: its time-left texts, its groups and its sentences.
#include "../model/ClocksListFixture.h"
#include "../model/DateTimeServiceFixture.h"

#include "app/TransitionsMenuController.h"
#include "model/DefaultsKeys.h"
#include "platform/bundles/Bundle.h"

#include <QAction>
#include <QMenu>

namespace hrl {
namespace {

using test::cityClock;
using test::kEURule;
using test::kUSRule;

// The service's texts in British English, 24-hour times.
class TransitionsMenu : public test::ClocksListFixture {
protected:
    // The parts handed over in `system` are moved into `service`, which then owns them; `prefs` is
    // only pointed to and must outlive it. The locale's id is set before the move, since the local
    // pointer is empty afterwards.
    TransitionsMenu() {
        DateTimeSystem system;
        auto locale = std::make_unique<test::FixedLocale>();
        locale->id = QStringLiteral("en_GB");
        system.locale = std::move(locale);
        system.timeZone = std::make_unique<test::FixedZone>();
        system.clock = std::make_unique<test::ClockSetter>();
        service = std::make_unique<VLDateTimePreferences>(std::move(system), &prefs);
        dateTime = service.get();
    }
    static Dict transitionIn(Date from, double seconds) {
        return Dict{{field::City, QStringLiteral("Paris")},
                    {field::TransitionDate, from.addingSeconds(seconds)}};
    }
    // Separators become "--", so one list comparison checks texts, order and grouping together.
    static QStringList texts(const QMenu& menu) {
        QStringList out;
        for (const QAction* a : menu.actions())
            out << (a->isSeparator() ? QStringLiteral("--") : a->text());
        return out;
    }
    std::unique_ptr<VLDateTimePreferences> service;
};

TEST_F(TransitionsMenu, TimeLeft) {
    TransitionsMenuController controller;
    const Date from = Date::fromCivilUTC(2025, 3, 1, 12);
    controller.setDate(from, 1);
    // The rows pin how the parts are cut. A week and three hours reads as days alone, while two
    // days still keep the hour and one day keeps its 30 minutes. Half a second must come out as 1
    // second, not 0.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {10 * 86400.0, "Paris: in 10 days"},
        {7 * 86400.0 + 3 * 3600, "Paris: in 7 days"},
        {86400.0 + 30 * 60, "Paris: in 1 day, 30 minutes"},
        {2 * 86400.0 + 3600 + 59, "Paris: in 2 days, 1 hour"}, // no seconds once days show
        {3 * 3600.0 + 60 + 5, "Paris: in 3 hours, 1 minute, 5 seconds"},
        {0.5, "Paris: in 1 second"},
        {0, "Paris: in 0 seconds"},
        {3600, "Paris: in 1 hour"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(controller._cityIntervalItemForTransition(transitionIn(from, c.seconds)),
                  QString::fromUtf8(c.text))
            << c.seconds;
}

TEST_F(TransitionsMenu, GroupsByMomentWithSentencesAndImages) {
    // Paris stands before Berlin here, yet the menu is expected to list Berlin first within their
    // shared moment, so the order given does not decide it.
    const auto clocks = make({cityClock("Paris", 0, 2.35, 3600, kEURule, "CET", "CEST"),
                              cityClock("Berlin", 1, 13.4, 3600, kEURule, "CET", "CEST"),
                              cityClock("New York", 2, -74, -18000, kUSRule, "EST", "EDT")});
    TransitionsMenuController controller(clocks.get(), service.get());
    QMenu menu;
    controller.attach(&menu);

    // Europe changes on 30 March at 01:00 UTC, 9 days and 13 hours after this date. New York has
    // been on summer time since 9 March, so its next change is the end on 2 November at 06:00 UTC,
    // 226 days and 18 hours away.
    controller.setDate(Date::fromCivilUTC(2025, 3, 20, 12), 1);
    // The signal is emitted by hand, so the menu is filled without a popup being opened.
    Q_EMIT menu.aboutToShow();
    EXPECT_EQ(texts(menu),
              (QStringList{"Berlin: in 9 days", "DST starts at 02:00 CET on 30/03/2025",
                           "Paris: in 9 days", "DST starts at 02:00 CET on 30/03/2025", "--",
                           "New York: in 226 days", "DST ends at 02:00 EDT on 02/11/2025"}));
    const QList<QAction*> items = menu.actions();
    // The image name travels in the action's data. It tells the state before the change: Berlin is
    // still on standard time, New York already on DST.
    EXPECT_EQ(items[0]->data().toString(), QStringLiteral("noDST_menu.icns"));
    EXPECT_FALSE(items[0]->icon().isNull());
    EXPECT_TRUE(items[1]->icon().isNull());
    EXPECT_EQ(items[5]->data().toString(), QStringLiteral("DST_menu.icns"));
    for (const QAction* a : items)
        EXPECT_TRUE(a->isSeparator() || !a->isEnabled())
            << a->text().toStdString(); // they only inform

    // Built again on each opening, from the last date and style given.
    controller.setDate(Date::fromCivilUTC(2025, 10, 20), 1);
    Q_EMIT menu.aboutToShow();
    // Asked for afresh, because `items` was taken from the earlier filling. The hour is the wall
    // time just before the clocks go back.
    EXPECT_EQ(menu.actions()[1]->text(), QStringLiteral("DST ends at 03:00 CEST on 26/10/2025"));
    // Same date as the first opening, so only the style differs.
    controller.setDate(Date::fromCivilUTC(2025, 3, 20, 12), 4);
    Q_EMIT menu.aboutToShow();
    EXPECT_EQ(menu.actions()[1]->text(),
              QStringLiteral("DST starts at 02:00 CET, Sunday, 30 March 2025"));
    EXPECT_EQ(menu.actions()[6]->text(),
              QStringLiteral("DST ends at 02:00 EDT, Sunday, 2 November 2025"));
}

TEST_F(TransitionsMenu, NoTransitionWithoutCitiesThatChange) {
    // Neither clock is given a DST rule, so the menu must hold one line and no separator.
    const auto clocks = make({test::zoneClock("UTC", 0, 0), cityClock("Tokyo", 1, 139.7, 32400)});
    TransitionsMenuController controller(clocks.get(), service.get());
    QMenu menu;
    controller.attach(&menu);
    controller.setDate(Date::fromCivilUTC(2025, 3, 20), 1);
    Q_EMIT menu.aboutToShow();
    EXPECT_EQ(texts(menu), QStringList{"No coming DST changes"});
}

TEST(TransitionsMenuTexts, EveryKeyHasItsEnglishText) {
    // A lookup that hands back the key itself counts as a missing text.
    for (const char* key : {"NoTransition", "CityInterval", "Separator", "OneDay", "MoreDays",
                            "OneHour", "MoreHours", "OneMinute", "MoreMinutes", "OneSecond",
                            "MoreSeconds", "DSTStarts1", "DSTStarts2", "DSTEnds1", "DSTEnds2"})
        EXPECT_NE(Bundle::mainBundle().localizedString(QString::fromLatin1(key)),
                  QString::fromLatin1(key))
            << key;
}

} // namespace
} // namespace hrl
