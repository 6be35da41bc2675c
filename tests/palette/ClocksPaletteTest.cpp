#include "../faces/FaceFixture.h"

#include "palette/ClocksPalette.h"
#include "palette/PaletteLayout.h"
#include "palette/PaletteTick.h"

#include "faces/ClockView.h"
#include "model/DefaultsKeys.h"
#include "model/MessageNames.h"
#include "platform/Geometry.h"
#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QtEndian>

namespace hrl {
namespace {

using namespace palette_tick;

// 00:00:00 in UTC+1 is 23:00:00 UTC the day before.
Date beatsSeconds(int s) { return Date::fromCivilUTC(2024, 3, 4, 23, 0, 0).addingSeconds(s); }

TEST(PaletteTick, UnitIntervals) {
    const ClockTraits minutes{}, seconds{true}, beats{false, true};
    struct Case {
        const char* name;
        ClockTraits clock;
        Date at;
        double interval;
    } cases[] = {
        {"minute clock at 10:15:42", minutes, Date::fromCivilUTC(2024, 3, 5, 10, 15, 42), 18},
        {"minute clock 2 h east", {false, false, 7200}, Date::fromCivilUTC(2024, 3, 5, 10, 15, 59), 1},
        {"seconds", seconds, Date::fromCivilUTC(2024, 3, 5, 10, 15, 42), 1},
        {"beats at @000", beats, beatsSeconds(0), 87},
        {"beats at s = 86, not 0.4", beats, beatsSeconds(86), 1},
        {"beats at s = 87", beats, beatsSeconds(87), 86},
    };
    for (const Case& c : cases)
        EXPECT_EQ(unitInterval(c.clock, c.at), c.interval) << c.name;
}

TEST(PaletteTick, StaleFacesAndSizeChanges) {
    const Date d = Date::fromCivilUTC(2024, 3, 5, 10, 15, 42);
    EXPECT_TRUE(isStale({}, d.addingSeconds(-65), d));
    EXPECT_FALSE(isStale({}, d.addingSeconds(-59), d));
    EXPECT_FALSE(isStale({false, true}, d.addingSeconds(-86), d));
    EXPECT_TRUE(isStale({false, true}, d.addingSeconds(-87), d));

    const Date before = Date::fromCivilUTC(2024, 3, 5, 9, 59, 59), after = before.addingSeconds(1);
    EXPECT_TRUE(sizeMayChange({}, true, before, after, 0));
    EXPECT_FALSE(sizeMayChange({}, true, before, after, 1800)); // 10:29:59 -> 10:30:00
    // Analog faces change size only with a date or weekday, at the clock's midnight.
    const Date lateEvening = Date::fromCivilUTC(2024, 3, 5, 21, 59, 59);
    EXPECT_FALSE(sizeMayChange({}, false, lateEvening, lateEvening.addingSeconds(1), 7200));
    ClockTraits dated;
    dated.showDateOrWeekday = true;
    EXPECT_TRUE(sizeMayChange(dated, false, lateEvening, lateEvening.addingSeconds(1), 7200));
    EXPECT_FALSE(sizeMayChange(dated, false, lateEvening, lateEvening.addingSeconds(1), 0));
}

TEST(PaletteTick, EffectSteps) {
    EXPECT_EQ(intervalForEffect(1, 1), 0.03);
    EXPECT_EQ(intervalForEffect(1, 2), 0.04);
    EXPECT_EQ(intervalForEffect(1, 7), 0.05);
    EXPECT_EQ(intervalForEffect(3, 1), 0.04);
    EXPECT_EQ(intervalForEffect(2, 9), 0.04);
    // The first fire is a few milliseconds after the change, never before it.
    const Date d = Date::fromCivilUTC(2024, 3, 5, 10, 15, 42).addingSeconds(0.7);
    EXPECT_NEAR(firstFire(d, 18).secondsSince(Date::fromCivilUTC(2024, 3, 5, 10, 16, 0)), kTickLateness, 1e-6);
}

class ClocksPaletteTest : public test::FaceTest {
protected:
    ClocksPaletteTest() { time.source.setNow(Date::fromCivilUTC(2024, 3, 5, 10, 15, 42)); }

    ClocksPalette& palette(const QList<Dict>& records) {
        clocks(records);
        m_palette = std::make_unique<ClocksPalette>(nullptr, list.get(), service.get());
        return *m_palette;
    }
    std::unique_ptr<ClocksPalette> m_palette;
};

TEST_F(ClocksPaletteTest, FirstBuildLaysOutTheDisplayedWindowAndKeepsTheTopLeftCorner) {
    preferences.setString(key::PaletteFrame, QStringLiteral("{{100, 300}, {10, 10}}"));
    ClocksPalette& p = palette({utcClock(), utcClock(), utcClock()});
    EXPECT_EQ(preferences.integerForKey(key::FirstDisplayedClock), 0);
    EXPECT_EQ(preferences.integerForKey(key::LastDisplayedClock), 2);
    p.orderFront();
    ASSERT_EQ(p.numViews(), 3);
    std::vector<Size> sizes;
    for (qint64 tag = 0; tag < 3; ++tag) {
        EXPECT_EQ(p.viewWithTag(tag)->index(), tag);
        sizes.push_back({double(p.viewWithTag(tag)->width()), double(p.viewWithTag(tag)->height())});
    }
    const auto layout = palette_layout::layoutFaces(sizes, false, true);
    EXPECT_EQ(p.viewWithTag(1)->x(), int(layout.origins[1].x));
    const Rect frame = rectFromString(preferences.stringForKey(key::PaletteFrame)).value();
    EXPECT_EQ(frame.size, layout.window);
    EXPECT_EQ(frame.origin.x, 100);
    EXPECT_EQ(frame.maxY(), 310);
    EXPECT_FALSE(p.hasScrollers());
}

TEST_F(ClocksPaletteTest, AWindowTooWideForTheScreenIsTrimmedAndScrolls) {
    QList<Dict> many;
    for (int i = 0; i < 40; ++i)
        many << utcClock();
    ClocksPalette& p = palette(many);
    p.orderFront();
    const qint64 last = preferences.integerForKey(key::LastDisplayedClock);
    EXPECT_EQ(preferences.integerForKey(key::FirstDisplayedClock), 0);
    EXPECT_LT(last, 39);
    EXPECT_EQ(p.numViews(), last + 1);
    EXPECT_TRUE(p.hasScrollers());
    EXPECT_EQ(p._maxDisplayableClocks(), last + 1);

    p.scrollClocksUp(); // at the first clock: nothing
    EXPECT_EQ(preferences.integerForKey(key::FirstDisplayedClock), 0);
    p.scrollClocksDown();
    EXPECT_EQ(preferences.integerForKey(key::FirstDisplayedClock), 1);
    EXPECT_EQ(preferences.integerForKey(key::LastDisplayedClock), last + 1);
    EXPECT_EQ(p.viewWithTag(0)->index(), 1);
}

TEST_F(ClocksPaletteTest, TheTickFiresAtTheNextChangeShown) {
    ClocksPalette& p = palette({utcClock(), utcClock()});
    p.orderFront();
    EXPECT_EQ(p.tickInterval(), 18);
    time.source.advanceTo(Date::fromCivilUTC(2024, 3, 5, 10, 16, 0).addingSeconds(0.01));
    EXPECT_EQ(p.viewWithTag(0)->date(), Date::fromCivilUTC(2024, 3, 5, 10, 16, 0).addingSeconds(kTickLateness));
    EXPECT_EQ(p.tickInterval(), 60);
    // A face left a minute behind (after a sleep) is refreshed on the next second.
    p.viewWithTag(1)->setDate(now().addingSeconds(-65));
    EXPECT_EQ(p._setIntervalsAndCheckSize(), 1);
}

TEST_F(ClocksPaletteTest, OnlyFacesWhoseChangeIsDueGetTheNewDate) {
    ClocksPalette& p = palette({utcClock(true), utcClock()});
    p.orderFront();
    EXPECT_EQ(p.tickInterval(), 1);
    const std::optional<Date> minuteFace = p.viewWithTag(1)->date();
    time.source.advance(1.01);
    EXPECT_EQ(p.viewWithTag(0)->date(), Date::fromCivilUTC(2024, 3, 5, 10, 15, 43).addingSeconds(kTickLateness));
    EXPECT_EQ(p.viewWithTag(1)->date(), minuteFace);
    EXPECT_EQ(p.viewWithTag(1)->interval(), 17);
}

TEST_F(ClocksPaletteTest, NoFacesTicksHourly) {
    Dict hidden = utcClock();
    hidden.insert(field::Visible, false);
    ClocksPalette& p = palette({hidden});
    preferences.setInteger(key::FirstDisplayedClock, 0);
    preferences.setInteger(key::LastDisplayedClock, 0);
    p.orderFront();
    EXPECT_EQ(p.numViews(), 0);
    EXPECT_EQ(p.tickInterval(), 3600);
}

TEST_F(ClocksPaletteTest, RotationAdvancesAfterTheDelay) {
    preferences.setBool(key::RotateClocksInPalette, true);
    preferences.setDouble(key::PaletteDelay, 5);
    ClocksPalette& p = palette({utcClock(), utcClock(), utcClock()});
    p.orderFront();
    EXPECT_EQ(p.numViews(), 1);
    EXPECT_EQ(p.rotationClockIndex(), 0);
    EXPECT_EQ(p.tickInterval(), 5);
    time.source.advance(5.01);
    EXPECT_EQ(p.rotationClockIndex(), 1);
    EXPECT_EQ(p.viewWithTag(0)->index(), 1);
    time.source.advance(5);
    EXPECT_EQ(p.rotationClockIndex(), 2);
    // With the face's menu open at the moment of advance the same clock stays.
    p.viewWithTag(0)->highlight(true);
    time.source.advance(5);
    EXPECT_EQ(p.rotationClockIndex(), 2);
}

TEST_F(ClocksPaletteTest, RotationOfOneClockStillTicksAtItsNextMinute) {
    preferences.setBool(key::RotateClocksInPalette, true);
    ClocksPalette& p = palette({utcClock()});
    p.orderFront();
    EXPECT_EQ(p.tickInterval(), 18);
}

TEST_F(ClocksPaletteTest, ATransitionTakesTenSteps) {
    preferences.setBool(key::RotateClocksInPalette, true);
    preferences.setDouble(key::PaletteDelay, 1);
    preferences.setInteger(key::PaletteEffect, 1);
    ClocksPalette& p = palette({utcClock(), utcClock()});
    p.orderFront();
    time.source.advance(1.01);
    ASSERT_TRUE(p.effectRunning());
    EXPECT_EQ(p.effectInterval(), 0.03);
    int steps = 0;
    while (p.effectRunning() && steps < 20) {
        time.source.advance(0.03);
        ++steps;
    }
    EXPECT_EQ(steps, 10);
    EXPECT_EQ(p.viewWithTag(0)->effect(), 0);
    EXPECT_TRUE(p.viewWithTag(0)->oldImage().isNull());
}

TEST_F(ClocksPaletteTest, TakesOnlyOurOwnFacesDrops) {
    ClocksPalette& p = palette({utcClock(), utcClock()});
    p.orderFront();
    struct Case {
        const char* name;
        QByteArray data;
    } cases[] = {
        {"seven bytes", QByteArray(7, '\0')},
        {"index past the list", [] {
             QByteArray b(8, '\0');
             qToLittleEndian<qint64>(2, b.data());
             return b;
         }()},
        {"negative", QByteArray(8, '\xff')},
    };
    for (const Case& c : cases) {
        QMimeData mime;
        mime.setData(QStringLiteral("com.vellora.Horalith Clocks - Palette"), c.data);
        QDragEnterEvent enter(QPoint(20, 10), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&p, &enter);
        EXPECT_FALSE(enter.isAccepted()) << c.name;
    }
}

} // namespace
} // namespace hrl

namespace hrl {
namespace {

class PaletteClockDragTest : public ClocksPaletteTest {
protected:
    QMimeData mime;
    ClocksPalette& four() {
        QList<Dict> records;
        for (const char* name : {"A", "B", "Longer name C", "D"}) {
            Dict c = utcClock();
            c.insert(field::City, QString::fromLatin1(name));
            records << c;
        }
        ClocksPalette& p = palette(records);
        p.orderFront();
        return p;
    }
    void drag(ClocksPalette& p, qint64 index) {
        mime.setData(QStringLiteral("com.vellora.Horalith Clocks - Palette"), encodeClockIndex(index));
        p.clockDragBegan();
    }
    bool enter(ClocksPalette& p, QPoint at) {
        QDragEnterEvent e(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&p, &e);
        return e.isAccepted();
    }
    void moveTo(ClocksPalette& p, QPoint at) {
        QDragMoveEvent e(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&p, &e);
    }
    void leave(ClocksPalette& p) {
        QDragLeaveEvent e;
        QCoreApplication::sendEvent(&p, &e);
    }
    QStringList names() const {
        QStringList out;
        for (qsizetype i = 0; i < list->numClocks(); ++i)
            out << list->clockAtIndex(i).value(field::City).string();
        return out;
    }
};

TEST_F(PaletteClockDragTest, ReordersOnlyInTheBandNearTheGap) {
    ClocksPalette& p = four();
    const QRect b = p.viewWithTag(1)->geometry(), c = p.viewWithTag(2)->geometry();
    ASSERT_GT(c.width(), b.width());
    Array order;
    NotificationCenter::defaultCenter().addObserver(this, QString(msg::ClocksChangedFromPalette), std::nullopt,
                                                    [&order](const Notification& n) {
                                                        order = n.userInfo.value(QString(msg::ClocksOrderKey)).array();
                                                    });
    drag(p, 1);
    ASSERT_TRUE(enter(p, b.center()));
    EXPECT_EQ(p.numViews(), 3);
    moveTo(p, QPoint(c.left() + 2, c.center().y())); // outside the band: nothing
    EXPECT_EQ(names(), (QStringList{"A", "B", "Longer name C", "D"}));
    moveTo(p, QPoint(c.right() - 2, c.center().y()));
    EXPECT_EQ(names(), (QStringList{"A", "Longer name C", "B", "D"}));
    EXPECT_EQ(order, (Array{Value(qint64(0)), Value(qint64(2)), Value(qint64(1)), Value(qint64(3))}));
    EXPECT_EQ(p.draggedClockIndex(), 2);
    NotificationCenter::defaultCenter().removeObserver(this);

    p.clockDragEnded(true);
    EXPECT_EQ(p.draggedClockIndex(), -1);
    EXPECT_EQ(p.numViews(), 4);
    EXPECT_EQ(p.viewWithTag(2)->index(), 2);
    EXPECT_GT(p.tickInterval(), 0);
}

TEST_F(PaletteClockDragTest, ADropOutsideHidesTheClockAndTheEndRunsOnce) {
    ClocksPalette& p = four();
    drag(p, 0);
    ASSERT_TRUE(enter(p, p.viewWithTag(0)->geometry().center()));
    const int width = p.width();
    leave(p);
    EXPECT_FALSE(list->isVisibleAtIndex(0));
    EXPECT_LT(p.width(), width);
    EXPECT_EQ(preferences.integerForKey(key::FirstDisplayedClock), 1);
    p.clockDragEnded(false);
    EXPECT_EQ(p.numViews(), 3);
    EXPECT_EQ(p.draggedClockIndex(), -1);
    // A second end (a late notice) finds nothing to do and a foreign drag is refused now.
    p.clockDragEnded(false);
    EXPECT_EQ(p.numViews(), 3);
    EXPECT_FALSE(enter(p, p.viewWithTag(0)->geometry().center()));
    EXPECT_EQ(names(), (QStringList{"A", "B", "Longer name C", "D"}));
}

TEST_F(PaletteClockDragTest, ReentryShowsTheClockAgain) {
    ClocksPalette& p = four();
    drag(p, 1);
    ASSERT_TRUE(enter(p, p.viewWithTag(1)->geometry().center()));
    leave(p);
    EXPECT_FALSE(list->isVisibleAtIndex(1));
    // Back over the empty area after the last face: after the last displayed clock.
    ASSERT_TRUE(enter(p, QPoint(p.width() - 2, p.height() / 2)));
    EXPECT_TRUE(list->isVisibleAtIndex(3));
    EXPECT_EQ(names(), (QStringList{"A", "Longer name C", "D", "B"}));
    EXPECT_EQ(p.draggedClockIndex(), 3);
    p.clockDragEnded(true);
    EXPECT_EQ(p.numViews(), 4);
}

} // namespace
} // namespace hrl
