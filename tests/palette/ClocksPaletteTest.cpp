/*
 * Drives a real palette window through simulated time, pointer moves and drag events, and checks
 * its faces, geometry, tick and stored preferences. The first tests cover the tick arithmetic on
 * plain dates; the rest share a fixture that writes clock records, builds a palette over them and
 * shows it with orderFront. Preferences set beforehand steer the build, and the palette writes its
 * displayed range and frame back to them. Advancing the time source fires the palette's timers, so
 * ticks, rotation, transitions and fades run without waiting. Further fixtures add clock drags,
 * pointer fading and grip resizing.
 */
#include "../faces/FaceFixture.h"
#include "RecordingSounds.h"
#include "SyntheticPointer.h"

#include "palette/ClocksPalette.h"
#include "palette/PaletteLayout.h"
#include "palette/PaletteTick.h"
#include "palette/TransparentContentView.h"

#include "faces/ClockView.h"
#include "model/DefaultsKeys.h"
#include "model/MessageNames.h"
#include "platform/bundles/Bundle.h"
#include "platform/geometry/Geometry.h"
#include "platform/geometry/Pointer.h"
#include "platform/process/NotificationCenter.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QMimeData>
#include <QtEndian>

namespace hrl {
namespace {

using namespace palette_tick;

// 00:00:00 in UTC+1 is 23:00:00 UTC the day before.
Date beatsSeconds(int s) { return Date::fromCivilUTC(2024, 3, 4, 23, 0, 0).addingSeconds(s); }

// The interval is the whole number of seconds to the next change shown. At 10:15:42 a minute clock
// has 60 - 42 = 18 left. A beat lasts 86.4 s and fractions round up: from 0 it is 87, from 86 the
// 0.4 left becomes 1, and from 87 the next boundary at 172.8 is 85.8 away, so 86.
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

// Staleness means a face has missed a whole unit: 65 s is more than a minute, 59 s is not. An
// Internet-time face waits for the rounded-up beat, so 86 s is still current and 87 s is stale.
TEST(PaletteTick, StaleFacesAndSizeChanges) {
    const Date d = Date::fromCivilUTC(2024, 3, 5, 10, 15, 42);
    EXPECT_TRUE(isStale({}, d.addingSeconds(-65), d));
    EXPECT_FALSE(isStale({}, d.addingSeconds(-59), d));
    EXPECT_FALSE(isStale({false, true}, d.addingSeconds(-86), d));
    EXPECT_TRUE(isStale({false, true}, d.addingSeconds(-87), d));

    // The step crosses 10:00 in UTC, where the hour text may change width. With an offset of 1800
    // s the same instant is 10:30:00 on the clock, so the hour stays and no new size is expected.
    const Date before = Date::fromCivilUTC(2024, 3, 5, 9, 59, 59), after = before.addingSeconds(1);
    EXPECT_TRUE(sizeMayChange({}, true, before, after, 0));
    EXPECT_FALSE(sizeMayChange({}, true, before, after, 1800)); // 10:29:59 -> 10:30:00
    // Analog faces change size only with a date or weekday, at the clock's midnight.
    const Date lateEvening = Date::fromCivilUTC(2024, 3, 5, 21, 59, 59);
    // The offset decides whose midnight counts: 21:59:59 plus 7200 s is 23:59:59, so one second
    // later the clock's day changes. This face shows neither date nor weekday and keeps its size;
    // the dated one below does not, unless its offset is 0.
    EXPECT_FALSE(sizeMayChange({}, false, lateEvening, lateEvening.addingSeconds(1), 7200));
    ClockTraits dated;
    dated.showDateOrWeekday = true;
    EXPECT_TRUE(sizeMayChange(dated, false, lateEvening, lateEvening.addingSeconds(1), 7200));
    EXPECT_FALSE(sizeMayChange(dated, false, lateEvening, lateEvening.addingSeconds(1), 0));
}

TEST(PaletteTick, EffectSteps) {
    // For effect 1 the interval grows with the second argument: 0.03 at 1, 0.04 at 2 and 0.05 at
    // 7. The transition test further down expects the 0.03 from a running palette.
    EXPECT_EQ(intervalForEffect(1, 1), 0.03);
    EXPECT_EQ(intervalForEffect(1, 2), 0.04);
    EXPECT_EQ(intervalForEffect(1, 7), 0.05);
    EXPECT_EQ(intervalForEffect(3, 1), 0.04);
    EXPECT_EQ(intervalForEffect(2, 9), 0.04);
    // The first fire is a few milliseconds after the change, never before it.
    const Date d = Date::fromCivilUTC(2024, 3, 5, 10, 15, 42).addingSeconds(0.7);
    // The fraction of the current second is dropped before the interval is added: 42.7 becomes 42,
    // plus 18 gives 10:16:00. Keeping it would make the tick 0.7 s late. The comparison is a near
    // one because the difference of two dates carries rounding.
    EXPECT_NEAR(firstFire(d, 18).secondsSince(Date::fromCivilUTC(2024, 3, 5, 10, 16, 0)), kTickLateness, 1e-6);
}

// Sets the time to 10:15:42 before any palette exists, so a fresh minute clock has 18 s to go;
// many expected intervals below rest on that. Preferences that shape the first build must be
// written before palette() is called, and orderFront is left to each test.
class ClocksPaletteTest : public test::FaceTest {
protected:
    ClocksPaletteTest() { time.source.setNow(Date::fromCivilUTC(2024, 3, 5, 10, 15, 42)); }

    ClocksPalette& palette(const QList<Dict>& records) {
        clocks(records);
        // The palette gets plain pointers to the list and the service, so both must outlive it.
        // This assignment constructs the new palette before it destroys the old one, which is why
        // tests that build a second palette reset m_palette first.
        m_palette = std::make_unique<ClocksPalette>(nullptr, list.get(), service.get());
        return *m_palette;
    }
    // A member of the derived fixture is destroyed before the inherited ones, so the palette goes
    // before what the base class still owns.
    std::unique_ptr<ClocksPalette> m_palette;
};

TEST_F(ClocksPaletteTest, FirstBuildLaysOutTheDisplayedWindowAndKeepsTheTopLeftCorner) {
    // The stored size of 10 by 10 is far too small for three faces, so the build has to replace it
    // while keeping the corner.
    preferences.setString(key::PaletteFrame, QStringLiteral("{{100, 300}, {10, 10}}"));
    ClocksPalette& p = palette({utcClock(), utcClock(), utcClock()});
    // The displayed range is already stored at this point, before the window is shown.
    EXPECT_EQ(preferences.integerForKey(key::FirstDisplayedClock), 0);
    EXPECT_EQ(preferences.integerForKey(key::LastDisplayedClock), 2);
    p.orderFront();
    ASSERT_EQ(p.numViews(), 3);
    std::vector<Size> sizes;
    for (qint64 tag = 0; tag < 3; ++tag) {
        EXPECT_EQ(p.viewWithTag(tag)->index(), tag);
        sizes.push_back({double(p.viewWithTag(tag)->width()), double(p.viewWithTag(tag)->height())});
    }
    // The expected layout is computed from the sizes the faces really have, so the test holds no
    // pixel numbers that depend on the font.
    const auto layout = palette_layout::layoutFaces(sizes, false, true);
    EXPECT_EQ(p.viewWithTag(1)->x(), int(layout.origins[1].x));
    const Rect frame = rectFromString(preferences.stringForKey(key::PaletteFrame)).value();
    EXPECT_EQ(frame.size, layout.window);
    EXPECT_EQ(frame.origin.x, 100);
    // The stored frame has its y axis pointing up, so the top edge is the origin plus the height:
    // 300 + 10 = 310. The height changes in the build, hence the origin's y must change with it
    // for the top to stay.
    EXPECT_EQ(frame.maxY(), 310);
    EXPECT_FALSE(p.hasScrollers());
}

// How many of the 40 clocks fit depends on the screen, so the count is read back from the
// preferences and the other values are checked against it. The range starts at 0, which makes the
// number of faces last + 1.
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
    // Tags number the faces on display, not the clocks in the list: after one scroll the face with
    // tag 0 shows clock 1.
    EXPECT_EQ(p.viewWithTag(0)->index(), 1);
}

// Scrolling to clocks of other widths: an anchored palette keeps its gap to the anchored
// edge, one without scroll buttons (controls hidden) is kept on the screen, and any other
// keeps its top-left corner where it is.
TEST_F(ClocksPaletteTest, ScrollingKeepsAnAnchoredOrControlLessPaletteInPlace) {
    // The names are 1, 4, 7 and 10 letters long in turn. Windows of three therefore total 12, 21,
    // 18 and 15 letters as the palette scrolls, so each of the three scrolls brings a new width.
    QList<Dict> many;
    for (int i = 0; i < 10; ++i)
        many << test::zoneClock(QString(1 + 3 * (i % 4), u'W'), i, 0);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const struct {
        const char* name;
        qint64 anchor;
        bool controlsHidden;
        int startX;
    } rows[] = {{"anchored top right", 36, false, 0},
                {"controls hidden, partly off the left edge", 0, true, -50},
                {"not anchored, partly off the left edge", 0, false, -50}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        preferences.setInteger(key::PaletteAnchor, row.anchor);
        preferences.setDouble(key::PaletteHorizontalOffset, 5);
        preferences.setDouble(key::PaletteVerticalOffset, 5);
        preferences.setBool(key::HidePaletteControls, row.controlsHidden);
        // Preferences outlive the palette of each row, and the row before left the range starting
        // at clock 3, so it has to be set again.
        preferences.setInteger(key::FirstDisplayedClock, 0);
        preferences.setInteger(key::LastDisplayedClock, 2); // three of the ten
        ClocksPalette& p = palette(many);
        p.orderFront();
        ASSERT_EQ(p.numViews(), 3);
        // Moved after it is shown, since the build places the window itself. The anchored row is
        // left where its anchor and offsets put it.
        if (row.anchor == 0)
            p.move(row.startX, 100);
        const QRect before = p.geometry();
        for (int scroll = 0; scroll < 3; ++scroll) {
            const int width = p.width();
            p.scrollClocksDown();
            // Guards the checks below: with an unchanged width the right edge and the corner would
            // stay put whatever the palette did.
            ASSERT_NE(p.width(), width) << "the faces kept their widths";
            if (row.anchor != 0) {
                // QRect::right() is left + width - 1, one less than the true edge. Both rectangles
                // are measured the same way, so the difference is still the gap of 5.
                EXPECT_EQ(screen.right() - p.geometry().right(), 5) << "scroll " << scroll;
                EXPECT_EQ(p.geometry().top() - screen.top(), 5);
            } else if (row.controlsHidden) {
                // Starting 50 left of the edge, the palette is pulled back to one point inside the
                // screen, because without scroll buttons the user has less to reach it by.
                EXPECT_EQ(p.geometry().left(), screen.left() + 1) << "scroll " << scroll;
            } else {
                EXPECT_EQ(p.geometry().topLeft(), before.topLeft()) << "scroll " << scroll;
            }
        }
        EXPECT_EQ(preferences.integerForKey(key::FirstDisplayedClock), 3);
        // Destroys this row's palette before the next row builds new clocks, so it never sees the
        // change of list.
        m_palette.reset();
    }
}

// The window is shown before its content, every time it opens: the content's showing is
// what starts Qt's accessibility work, which then runs while the window is being mapped.
// Read by a screen reader, the palette is the window named "Clocks Palette".
TEST_F(ClocksPaletteTest, OpensItsWindowBeforeItsContentAndReadsAsTheClocksPalette) {
    ClocksPalette& p = palette({utcClock(), utcClock()});
    QWidget* content = p.contentView();
    // Records, at each Show event of the content, whether the native window is already visible. It
    // returns false so that the event still reaches the content.
    struct ShownAfterWindow : QObject {
        QWidget* window = nullptr;
        QList<bool> windowMapped;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Show)
                windowMapped << (window->windowHandle() && window->windowHandle()->isVisible());
            return false;
        }
    } watch;
    watch.window = &p;
    content->installEventFilter(&watch);
    p.orderFront();
    p.close();
    p.orderFront();
    // Comparing the whole list also checks the count: one Show for each of the two openings, both
    // after the window was visible.
    EXPECT_EQ(watch.windowMapped, (QList<bool>{true, true}));
    EXPECT_TRUE(content->isVisible());
    ASSERT_EQ(p.numViews(), 2);
    EXPECT_TRUE(p.viewWithTag(0)->isVisible());
    EXPECT_TRUE(p.closeBox() && p.closeBox()->isVisible());

    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&p);
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->text(QAccessible::Name), Bundle::mainBundle().localizedString(QStringLiteral("ClocksPalette")));
    // Without this check an absent translation that came back as an empty string would match an
    // equally empty window name.
    EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty());
    EXPECT_EQ(iface->role(), QAccessible::Client);
}

TEST_F(ClocksPaletteTest, TheTickFiresAtTheNextChangeShown) {
    ClocksPalette& p = palette({utcClock(), utcClock()});
    p.orderFront();
    EXPECT_EQ(p.tickInterval(), 18);
    time.source.advanceTo(Date::fromCivilUTC(2024, 3, 5, 10, 16, 0).addingSeconds(0.01));
    // The face carries the time of the fire, 10:16:00 plus the lateness, and not the 10:16:00.01
    // the test advanced to. The extra hundredth only takes the clock past the fire.
    EXPECT_EQ(p.viewWithTag(0)->date(), Date::fromCivilUTC(2024, 3, 5, 10, 16, 0).addingSeconds(kTickLateness));
    EXPECT_EQ(p.tickInterval(), 60);
    // A face left a minute behind (after a sleep) is refreshed on the next second.
    p.viewWithTag(1)->setDate(now().addingSeconds(-65));
    // The other face alone would give about a minute. The one set 65 s back counts as stale, which
    // is more than a minute behind, and brings the common interval down to 1.
    EXPECT_EQ(p._setIntervalsAndCheckSize(), 1);
}

TEST_F(ClocksPaletteTest, OnlyFacesWhoseChangeIsDueGetTheNewDate) {
    ClocksPalette& p = palette({utcClock(true), utcClock()});
    p.orderFront();
    EXPECT_EQ(p.tickInterval(), 1);
    // The date is kept as the build left it, to show below that the tick passes this face by and
    // does not merely give it an equal minute.
    const std::optional<Date> minuteFace = p.viewWithTag(1)->date();
    time.source.advance(1.01);
    EXPECT_EQ(p.viewWithTag(0)->date(), Date::fromCivilUTC(2024, 3, 5, 10, 15, 43).addingSeconds(kTickLateness));
    EXPECT_EQ(p.viewWithTag(1)->date(), minuteFace);
    // A face that is not due has its interval counted down by the tick's length, 18 - 1 = 17, so
    // it still falls due at 10:16:00.
    EXPECT_EQ(p.viewWithTag(1)->interval(), 17);
}

TEST_F(ClocksPaletteTest, NoFacesTicksHourly) {
    Dict hidden = utcClock();
    hidden.insert(field::Visible, false);
    ClocksPalette& p = palette({hidden});
    // The stored range names the hidden clock, which must still produce no face. With nothing to
    // redraw the tick falls back to once an hour.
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
    // The shorter wait wins: the delay of 5 comes before the minute's 18.
    EXPECT_EQ(p.tickInterval(), 5);
    // The hundredth covers the tick's lateness and stays as a lead for the later steps of exactly
    // 5. All of them end by 10:15:57, so no minute change mixes with the rotation.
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

// With one clock there is no other to change to, so the tick follows the face alone: 60 - 42 = 18.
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
    // The bound of 20 keeps a transition that never ends from hanging the test. Ten steps of 0.03
    // take 0.3 s, well within the delay of 1 s, so the next rotation does not start a second
    // transition.
    while (p.effectRunning() && steps < 20) {
        time.source.advance(0.03);
        ++steps;
    }
    EXPECT_EQ(steps, 10);
    EXPECT_EQ(p.viewWithTag(0)->effect(), 0);
    // The picture of the previous clock is needed only while the effect runs and is released with
    // its last step.
    EXPECT_TRUE(p.viewWithTag(0)->oldImage().isNull());
}

TEST_F(ClocksPaletteTest, TakesOnlyOurOwnFacesDrops) {
    ClocksPalette& p = palette({utcClock(), utcClock()});
    p.orderFront();
    struct Case {
        const char* name;
        // The payload is a signed 64-bit index in little-endian order. With two clocks the valid
        // values are 0 and 1, so 2 is one past the end, and eight bytes of 0xff read as -1.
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

// Plays a clock's drag as the palette sees it: clockDragBegan, then enter, move and leave events
// carrying the clock's index, and clockDragEnded last. The events are sent straight to the
// palette, so no system drag runs and a test can stop at any stage.
class PaletteClockDragTest : public ClocksPaletteTest {
protected:
    // The events hold only a pointer to the data, so it lives in the fixture and keeps its index
    // from one event to the next.
    QMimeData mime;
    ClocksPalette& four() {
        QList<Dict> records;
        // Distinct names let names() show the order of the list. The third is longer so that its
        // face is wider than its neighbour's, which the test of the reorder band relies on.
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
    // Reads the list and not the faces, so a hidden clock still appears at its place.
    QStringList names() const {
        QStringList out;
        for (qsizetype i = 0; i < list->numClocks(); ++i)
            out << list->clockAtIndex(i).value(field::City).string();
        return out;
    }
};

TEST_F(PaletteClockDragTest, ReordersOnlyInTheBandNearTheGap) {
    ClocksPalette& p = four();
    // Taken before the drag starts, because entering removes the dragged face and the reorder
    // moves the others.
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
    // This end of C lies where the gap will be once C has moved into B's place, so the pointer
    // rests on the gap after the swap and not on C again.
    moveTo(p, QPoint(c.right() - 2, c.center().y()));
    EXPECT_EQ(names(), (QStringList{"A", "Longer name C", "B", "D"}));
    // One entry for each place in the list, with 1 and 2 exchanged by the move.
    EXPECT_EQ(order, (Array{Value(qint64(0)), Value(qint64(2)), Value(qint64(1)), Value(qint64(3))}));
    // The dragged index follows the clock to its new place; left at 1, the next move would shift C
    // instead of B.
    EXPECT_EQ(p.draggedClockIndex(), 2);
    // The observer writes to a local variable by reference, so it is removed while that variable
    // is still in scope.
    NotificationCenter::defaultCenter().removeObserver(this);

    // The end of the drag brings the fourth face back, starts the tick again and sets the dragged
    // index to -1, which stands for no drag.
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
    // Hidden clocks keep their index, so with clock 0 hidden the range begins at 1 and the three
    // others keep their numbers.
    EXPECT_EQ(preferences.integerForKey(key::FirstDisplayedClock), 1);
    p.clockDragEnded(false);
    EXPECT_EQ(p.numViews(), 3);
    EXPECT_EQ(p.draggedClockIndex(), -1);
    // A second end (a late notice) finds nothing to do and a foreign drag is refused now.
    p.clockDragEnded(false);
    EXPECT_EQ(p.numViews(), 3);
    // The data still holds a valid index 0, so the refusal comes from the state of the palette: no
    // drag of its own is under way.
    EXPECT_FALSE(enter(p, p.viewWithTag(0)->geometry().center()));
    EXPECT_EQ(names(), (QStringList{"A", "B", "Longer name C", "D"}));
}

// Leaving hides the clock and entering again shows it, possibly elsewhere. B leaves from place 1,
// comes back behind D and takes place 3, while C and D each move up one.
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

namespace hrl {
namespace {

// The pointer over the palette or away from it.
struct PointerAt {
    QPoint at{-100, -100};
    PointerAt() {
        // The lambda holds this object's address, so the object has to stay where it is while the
        // source is installed.
        setPointerPositionSource([this] { return at; });
    }
    // Takes the lambda out again before the object it reads from is gone.
    ~PointerAt() { setPointerPositionSource({}); }
};

// Lets a test place the pointer and send the matching event. The palette waits 0.2 s after a
// crossing, then changes the opacity by 0.1 a step until it reaches 1 inside or the preferred
// value outside.
class PaletteFadeTest : public ClocksPaletteTest {
protected:
    PointerAt pointer;
    void over(ClocksPalette& p) { pointer.at = p.geometry().center(); }
    void away() { pointer.at = {-100, -100}; }
    void enter(ClocksPalette& p) {
        // The position is set before the event is sent, so anything that asks for the pointer
        // while handling the event already finds it over the palette.
        over(p);
        QEnterEvent e(QPointF(5, 5), QPointF(5, 5), p.mapToGlobal(QPointF(5, 5)));
        QCoreApplication::sendEvent(&p, &e);
    }
    void leave(ClocksPalette& p) {
        away();
        QEvent e(QEvent::Leave);
        QCoreApplication::sendEvent(&p, &e);
    }
    // The opacity of every face (they always share one).
    static double opacity(const ClocksPalette& p) {
        for (ClockView* face : p.facesByTag())
            EXPECT_EQ(face->opacity(), p.viewWithTag(0)->opacity());
        return p.viewWithTag(0)->opacity();
    }
};

TEST_F(PaletteFadeTest, FadesInAfterTheDelayInTenthsToExactlyOne) {
    preferences.setDouble(key::PaletteOpacity, 0.5);
    ClocksPalette& p = palette({utcClock(), utcClock()});
    p.orderFront();
    EXPECT_TRUE(p.hasTrackingRect());
    EXPECT_FALSE(p.fadeRunning()); // at rest with the pointer away: nothing armed
    enter(p);
    // Just short of the 0.2 s delay, so nothing may have changed; the next 0.02 s reaches 0.21 and
    // brings the first step, 0.5 to 0.6.
    time.source.advance(0.19);
    EXPECT_EQ(opacity(p), 0.5);
    time.source.advance(0.02);
    EXPECT_DOUBLE_EQ(opacity(p), 0.6);
    // From 0.6 (1 - 0.6 is not above 0.4) every 0.03 s.
    for (double expected : {0.7, 0.8, 0.9}) {
        time.source.advance(0.03);
        EXPECT_NEAR(opacity(p), expected, 1e-9);
    }
    time.source.advance(0.03);
    // Compared exactly, unlike the steps before it: adding 0.1 repeatedly can end a hair below 1,
    // so the last step must land on 1 itself.
    EXPECT_EQ(opacity(p), 1.0);
    EXPECT_FALSE(p.fadeRunning());
}

TEST_F(PaletteFadeTest, InAndOutWithinTheDelayChangesNothing) {
    preferences.setDouble(key::PaletteOpacity, 0.5);
    ClocksPalette& p = palette({utcClock()});
    p.orderFront();
    enter(p);
    time.source.advance(0.1);
    // Only 0.1 of the 0.2 s has passed, so the waiting fade in is dropped before its first step.
    // The half second after it shows that no fade out follows either.
    leave(p);
    time.source.advance(0.5);
    EXPECT_EQ(opacity(p), 0.5);
    EXPECT_FALSE(p.fadeRunning());
}

TEST_F(PaletteFadeTest, StartedUnderThePointerFadesInAndOutToItsOwnOpacity) {
    preferences.setDouble(key::PaletteOpacity, 0.3);
    ClocksPalette& p = palette({utcClock()});
    // Set before the window is shown, since no enter event will come for a pointer that is already
    // inside. Only the corner is sure to stay when the build changes the size, so the point is
    // taken 3 from it.
    pointer.at = p.geometry().topLeft() + QPoint(3, 3); // the corner the first build keeps
    p.orderFront(); // inside at once: a fade in starts
    EXPECT_TRUE(p.fadeRunning());
    // From 0.3 to 1 takes seven steps, and 2 s leaves ample time for the delay and all of them.
    time.source.advance(2);
    EXPECT_EQ(opacity(p), 1.0);
    leave(p);
    time.source.advance(0.21);
    EXPECT_DOUBLE_EQ(opacity(p), 0.9);
    time.source.advance(2);
    EXPECT_EQ(opacity(p), 0.3); // the last step clamped
    EXPECT_FALSE(p.fadeRunning());
}

TEST_F(PaletteFadeTest, OpacityOneStopsFollowingThePointer) {
    preferences.setDouble(key::PaletteOpacity, 0.5);
    ClocksPalette& p = palette({utcClock(), utcClock()});
    p.orderFront();
    preferences.setDouble(key::PaletteOpacity, 1.0);
    // Applies the changed preference to the palette that is already on the screen. At 1 there is
    // nothing to fade, so the tracking goes and the enter event below starts nothing.
    p._changeOpacity();
    EXPECT_FALSE(p.hasTrackingRect());
    EXPECT_EQ(opacity(p), 1.0);
    enter(p);
    EXPECT_FALSE(p.fadeRunning());
    // Back to 0.5 with the pointer over it: tracking again and a fade in at once.
    preferences.setDouble(key::PaletteOpacity, 0.5);
    p._changeOpacity();
    // The opacity drops to the new value first and the fade starts from there, so 0.21 s later it
    // is one step up at 0.6.
    EXPECT_EQ(opacity(p), 0.5);
    EXPECT_TRUE(p.hasTrackingRect());
    time.source.advance(0.21);
    EXPECT_DOUBLE_EQ(opacity(p), 0.6);
    // A clock's drag pauses the tracking.
    time.source.advance(1);
    p.clockDragBegan();
    EXPECT_FALSE(p.hasTrackingRect());
    p.clockDragEnded(true);
    EXPECT_TRUE(p.hasTrackingRect());
}

} // namespace
} // namespace hrl

namespace hrl {
namespace {

// Follows the grip's order of calls: prepareForResizePalette stops the tick and sets the size
// limits, resizePalette adds or drops clocks after each change of size, and concludeResizePalette
// lifts the limits and starts the tick again. In a vertical palette the tags count from the
// bottom, so tag 0 is the last displayed clock.
class PaletteResizeTest : public ClocksPaletteTest {
protected:
    ClocksPalette& vertical(int count, qint64 first, qint64 last) {
        preferences.setBool(key::VerticalPalette, true);
        preferences.setInteger(key::FirstDisplayedClock, first);
        preferences.setInteger(key::LastDisplayedClock, last);
        QList<Dict> records;
        for (int i = 0; i < count; ++i)
            records << utcClock();
        ClocksPalette& p = palette(records);
        p.orderFront();
        return p;
    }
    // One step of the grip: the top-left corner stays, within the limits.
    static void gripBy(ClocksPalette& p, int dx, int dy) {
        // The widget's own limits apply here, and they are narrow only between the prepare and
        // conclude calls.
        const QSize next = (p.size() + QSize(dx, dy)).expandedTo(p.minimumSize()).boundedTo(p.maximumSize());
        p.setGeometry(QRect(p.geometry().topLeft(), next));
        // Called after the new geometry is in place, since the palette works out from its current
        // size how many clocks fit.
        p.resizePalette();
    }
    static std::vector<int> faceTops(const ClocksPalette& p) {
        std::vector<int> out;
        for (ClockView* face : p.facesByTag())
            out.push_back(face->y());
        return out;
    }
};

TEST_F(PaletteResizeTest, LimitsRunFromOneClockToAllVisibleClocks) {
    ClocksPalette& p = vertical(5, 0, 2);
    ASSERT_EQ(p.numViews(), 3);
    const int h = p.viewWithTag(0)->height(), w = p.width();
    p.prepareForResizePalette();
    EXPECT_EQ(p.tickInterval(), 0); // no tick during the drag
    // One face and its 4 of spacing between margins of 19 and 15. The maximum counts all five
    // clocks, not the three shown, and leaves out the spacing after the last. For h = 20 that is
    // 58 and 38 + 120 - 4 = 154.
    EXPECT_EQ(p.minimumSize(), QSize(w, 19 + h + 4 + 15));
    EXPECT_EQ(p.maximumSize(), QSize(w, 38 + 5 * (h + 4) - 4));
    p.concludeResizePalette();
    // Qt's own value for no limit, so later builds may again give the window whatever size they
    // need.
    EXPECT_EQ(p.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    EXPECT_GT(p.tickInterval(), 0);
}

TEST_F(PaletteResizeTest, OneClockOrRotationStaysFixed) {
    ClocksPalette& one = vertical(1, 0, 0);
    one.prepareForResizePalette();
    EXPECT_EQ(one.minimumSize(), one.size());
    EXPECT_EQ(one.maximumSize(), one.size());
    one.concludeResizePalette();
    // The first palette has to go before new records are made, and the reference to it is not used
    // after this.
    m_palette.reset();
    preferences.setBool(key::RotateClocksInPalette, true);
    ClocksPalette& rotating = palette({utcClock(), utcClock()});
    rotating.orderFront();
    rotating._setMinMaxSize();
    // Rotation shows one face at a time, so with two clocks in the list the size still has no room
    // to change and both limits equal it.
    EXPECT_EQ(rotating.minimumSize(), rotating.size());
    EXPECT_EQ(rotating.maximumSize(), rotating.size());
}

TEST_F(PaletteResizeTest, ShrinkingDropsTheLastClockAndGrowingBringsItBack) {
    ClocksPalette& p = vertical(3, 0, 2);
    ASSERT_FALSE(p.hasScrollers());
    p.prepareForResizePalette();
    const QRect start = p.geometry();
    gripBy(p, 0, -10); // the bottom face's origin goes from 19 to 9
    EXPECT_EQ(p.numViews(), 2);
    EXPECT_EQ(preferences.integerForKey(key::LastDisplayedClock), 1);
    // The dropped clock was the bottom one, so clock 1 now has tag 0.
    EXPECT_EQ(p.viewWithTag(0)->index(), 1);
    EXPECT_TRUE(p.hasScrollers());
    // However far it goes, one clock stays.
    for (int i = 0; i < 5; ++i)
        gripBy(p, 0, -40);
    // Five more steps ask for 200 less, but the limits stop at the height of one clock and the
    // palette never becomes empty.
    EXPECT_EQ(p.numViews(), 1);
    EXPECT_EQ(p.height(), p.minimumHeight());
    // Regains the full height in a single step, so both clocks have to come back at once.
    gripBy(p, 0, start.height() - p.height());
    EXPECT_EQ(p.numViews(), 3);
    EXPECT_EQ(preferences.integerForKey(key::LastDisplayedClock), 2);
    EXPECT_FALSE(p.hasScrollers()); // all shown again
    EXPECT_EQ(p.viewWithTag(0)->y(), start.height() - 19 - p.viewWithTag(0)->height());
    p.concludeResizePalette();
    EXPECT_EQ(p.geometry(), start);
}

// Clocks 2 to 4 are shown and none follows 4, so the room for one more face goes to clock 1, in
// front of them. It appears at the top with the highest tag.
TEST_F(PaletteResizeTest, GrowingPastTheLastVisibleClockPrependsOne) {
    ClocksPalette& p = vertical(5, 2, 4);
    ASSERT_EQ(p.numViews(), 3);
    const int h = p.viewWithTag(0)->height();
    p.prepareForResizePalette();
    const std::vector<int> before = faceTops(p);
    // Exactly one face and its spacing, the least that makes room for another.
    gripBy(p, 0, h + 4);
    ASSERT_EQ(p.numViews(), 4);
    EXPECT_EQ(preferences.integerForKey(key::FirstDisplayedClock), 1);
    EXPECT_EQ(p.viewWithTag(3)->index(), 1);
    // The window's top stays and the new face sits above, so the three old faces move down by its
    // height and the spacing.
    for (qint64 tag = 0; tag < 3; ++tag)
        EXPECT_EQ(p.viewWithTag(tag)->y(), before[size_t(tag)] + h + 4) << tag;
    EXPECT_EQ(p.viewWithTag(3)->y(), 19);
    EXPECT_TRUE(p.hasScrollers()); // 4 of 5
    p.concludeResizePalette();
}

// The left edge moves out by 6 and the right one stays. The faces widen by the same amount, and
// both width limits move along, so that the width remains locked for the rest of the drag.
TEST_F(PaletteResizeTest, AWidthAdjustmentKeepsTheRightEdge) {
    ClocksPalette& p = vertical(3, 0, 2);
    p.prepareForResizePalette();
    const QRect g = p.geometry();
    const int faceWidth = p.viewWithTag(1)->width();
    p._adjustPaletteWidth(6);
    EXPECT_EQ(p.geometry(), g.adjusted(-6, 0, 0, 0));
    EXPECT_EQ(p.viewWithTag(1)->width(), faceWidth + 6);
    EXPECT_EQ(p.minimumWidth(), g.width() + 6);
    EXPECT_EQ(p.maximumWidth(), g.width() + 6);
    p.concludeResizePalette();
}

TEST_F(PaletteResizeTest, AHorizontalPaletteKeepsItsFacesOnTheBottomEdge) {
    preferences.setInteger(key::FirstDisplayedClock, 0);
    preferences.setInteger(key::LastDisplayedClock, 2);
    ClocksPalette& p = palette({utcClock(), utcClock(), utcClock()});
    p.orderFront();
    p.prepareForResizePalette();
    const QRect g = p.geometry();
    // Half a face less leaves no room for the third, so it is dropped.
    gripBy(p, -(p.viewWithTag(2)->width() / 2), 0);
    EXPECT_EQ(p.numViews(), 2);
    EXPECT_TRUE(p.hasScrollers());
    p._adjustPaletteHeight(5);
    // The extra height goes to the top. The faces must move within the window to stay 4 above its
    // bottom edge, since widget coordinates count from the top.
    EXPECT_EQ(p.geometry().bottom(), g.bottom());
    EXPECT_EQ(p.height(), g.height() + 5);
    for (ClockView* face : p.facesByTag())
        EXPECT_EQ(p.height() - face->y() - face->height(), 4);
    p.concludeResizePalette();
}

// Resizing leaves a free palette where the user put it, even at -50. Once an anchor is stored, the
// same two calls place the palette 5 from the left and bottom edges.
TEST_F(PaletteResizeTest, TheReleaseConstrainsOnlyAnAnchoredPalette) {
    ClocksPalette& p = vertical(3, 0, 2);
    p.move(-50, 200); // partly off the screen
    p.prepareForResizePalette();
    p.concludeResizePalette();
    EXPECT_EQ(p.geometry().left(), -50);
    preferences.setInteger(key::PaletteAnchor, 9);
    preferences.setDouble(key::PaletteHorizontalOffset, 5);
    preferences.setDouble(key::PaletteVerticalOffset, 5);
    p.prepareForResizePalette();
    p.concludeResizePalette();
    EXPECT_EQ(p.geometry().left(), 5);
    EXPECT_EQ(p.geometry().bottom(), QGuiApplication::primaryScreen()->geometry().bottom() - 5);
}

} // namespace
} // namespace hrl

namespace hrl {
namespace {

TEST_F(ClocksPaletteTest, AVerticalPaletteWidensAllFacesWhenATickNeedsIt) {
    // Replaces the fixture's time before the palette is built, so the first tick, 18 s later,
    // falls on midnight and changes the weekday's name.
    time.source.setNow(Date::fromCivilUTC(2024, 3, 5, 23, 59, 42)); // a Tuesday
    preferences.setBool(key::VerticalPalette, true);
    Dict weekday = utcClock();
    weekday.insert(field::ShowWeekday, true);
    weekday.insert(field::WeekdayStyle, 2); // the whole name
    ClocksPalette& p = palette({utcClock(), weekday});
    p.orderFront();
    const QRect before = p.geometry();
    // The two texts differ in length, yet a column gives both faces the width of the widest.
    ASSERT_EQ(p.viewWithTag(0)->width(), p.viewWithTag(1)->width());
    time.source.advanceTo(Date::fromCivilUTC(2024, 3, 6, 0, 0, 0).addingSeconds(0.01)); // Wednesday
    EXPECT_GT(p.width(), before.width());
    EXPECT_EQ(p.geometry().left(), before.left());
    EXPECT_EQ(p.geometry().top(), before.top());
    for (ClockView* face : p.facesByTag())
        EXPECT_EQ(face->width(), p.width() - 8);
    EXPECT_EQ(rectFromString(preferences.stringForKey(key::PaletteFrame))->size.width, p.width());
}

// At 10:00 the minute clock's face grows ("9:59 AM" to "10:00 AM") while the Internet-time
// face beside it is not due: after the tick both sit as a full layout puts them.
TEST_F(ClocksPaletteTest, ATickThatWidensOneFaceReplacesTheFacesThatWereNotDue) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (const bool vert : {false, true})
        for (const qint64 anchor : {0, 36}) { // not anchored; top right, 5 from the edges
            SCOPED_TRACE(QStringLiteral("%1, anchor %2").arg(vert ? "vertical" : "horizontal").arg(anchor).toStdString());
            // The pass before moved the time on to 10:00, so each one starts again at 18 s before
            // the hour.
            time.source.setNow(Date::fromCivilUTC(2024, 3, 5, 9, 59, 42));
            preferences.setBool(key::VerticalPalette, vert);
            preferences.setInteger(key::PaletteAnchor, anchor);
            preferences.setDouble(key::PaletteHorizontalOffset, 5);
            preferences.setDouble(key::PaletteVerticalOffset, 5);
            // The middle face is not due at 10:00. At 9:59:42 UTC it is second 39582 of the day in
            // UTC+1, and the next beat begins at 459 x 86.4 = 39657.6, so it has 76 s left when
            // the tick comes after 18.
            ClocksPalette& p = palette({utcClock(), utcClock(false, true), utcClock()});
            p.orderFront();
            ASSERT_EQ(p.tickInterval(), 18);
            const QSize before = p.size();
            time.source.advanceTo(Date::fromCivilUTC(2024, 3, 5, 10, 0, 0).addingSeconds(0.01));
            // If no text had grown, the comparison at the end would hold without the tick having
            // moved anything.
            ASSERT_NE(p.size(), before) << "no face grew";
            if (anchor != 0) {
                EXPECT_EQ(screen.right() - p.geometry().right(), 5);
                EXPECT_EQ(p.geometry().top() - screen.top(), 5);
            }
            std::vector<QRect> ticked;
            for (const ClockView* face : p.facesByTag())
                ticked.push_back(face->geometry());
            const QSize tickedWindow = p.size();
            // Runs the full layout on the same faces at the same time. Any position or size the
            // tick got differently shows up as a difference between the two lists.
            p._updateWithNewMaxSizeByDisplayingClock(-1, false, false);
            std::vector<QRect> laidOut;
            for (const ClockView* face : p.facesByTag())
                laidOut.push_back(face->geometry());
            EXPECT_EQ(ticked, laidOut);
            EXPECT_EQ(tickedWindow, p.size());
            m_palette.reset();
        }
}

TEST_F(ClocksPaletteTest, AnAnchoredDragReplacesThePaletteOnItsScreen) {
    test::RecordingSounds sounds;
    ClocksPalette& p = palette({utcClock(), utcClock(), utcClock()});
    p.orderFront();
    test::SyntheticPointer pointer{p};
    // The point is kept 30 and 2 from the corner throughout the drag, so adding the same offset to
    // a target gives the place where the corner lands.
    const QPoint grab = p.geometry().topLeft() + QPoint(30, 2);
    pointer.press(grab);
    p.toggleAnchor();
    EXPECT_EQ(sounds.played.size(), 1);
    // Partly past the screen's left edge, 10 below its top.
    pointer.drag(QPoint(-20, 10) + QPoint(30, 2));
    ASSERT_EQ(p.pos(), QPoint(-20, 10));
    // The palette already knows its anchor while the button is down; the preference is checked
    // after the release.
    EXPECT_EQ(p.anchor(), 33);
    pointer.release(p.geometry().topLeft() + QPoint(30, 2));
    time.source.advance(0.3);
    ASSERT_FALSE(p.isDragged());
    EXPECT_EQ(preferences.integerForKey(key::PaletteAnchor), 33);
    // Re-placed: kept a point inside, the faces rebuilt, the tick running; the offsets are
    // those of where it settled.
    EXPECT_EQ(p.pos(), QPoint(1, 10));
    // Had the offset been taken at the release, it would be -20, and the next build would put the
    // palette back past the edge.
    EXPECT_EQ(preferences.doubleForKey(key::PaletteHorizontalOffset), 1);
    EXPECT_EQ(preferences.doubleForKey(key::PaletteVerticalOffset), 10);
    EXPECT_EQ(p.numViews(), 3);
    EXPECT_GT(p.tickInterval(), 0);
}

} // namespace
} // namespace hrl
