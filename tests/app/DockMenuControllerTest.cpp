// The taskbar icon's clocks over a frozen clock: which clock shows, when the icon is drawn
// again, and the frames of the effects, with faces of one plain colour per clock.
#include "../model/ClocksListFixture.h"

#include "app/DockMenuController.h"
#include "model/MessageNames.h"
#include "platform/process/NotificationCenter.h"

#include <QPainter>
#include <cmath>

namespace hrl {
namespace {

// Drives a DockMenuController by moving a frozen clock and compares what reaches the icon, and
// when. Each clock is one plain colour, so a single pixel tells which clock is shown or how far
// two are blended. start() publishes the list, builds the controller with a factory for plain
// faces and begins the rotation; advancing time.source then fires the timers due. Faces log the
// indexes they draw, the icon logs each picture with its time, and the factory logs the styles
// asked for. Colours repeat after three, so index 3 is red like index 0.
QRgb colorOf(qsizetype index) {
    static const QRgb colors[] = {qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0)};
    return colors[index % 3];
}

struct PlainFace : DockFaceDrawer {
    explicit PlainFace(QList<qsizetype>& d) : drawn(d) {}
    void drawClockAtIndex(QPainter& painter, qsizetype index, Date) override {
        drawn << index;
        painter.fillRect(QRect(0, 0, 128, 128), QColor(colorOf(index)));
    }
    // Smaller than the 128 x 128 it fills. The slides travel by this size, so their test can tell
    // it from the picture's size.
    QSizeF clockSize() const override { return {120, 80}; }
    void setDarkBackground(bool) override {}
    void setTruncateCity(bool) override {}
    void setLabelStyle(qint64) override {}
    // A reference to the fixture's list, so that the record goes on when a style change replaces
    // the face.
    QList<qsizetype>& drawn;
};

struct RecordingIcon : DockIconSink {
    struct Shown {
        double at;
        QImage image; // null: the normal icon
    };
    void setApplicationIconImage(const QImage& image) override {
        shown.append({now().timeIntervalSinceReferenceDate(), image});
    }
    void setNormalApplicationIcon() override {
        shown.append({now().timeIntervalSinceReferenceDate(), QImage()});
    }
    QList<Shown> shown;
};

class DockClocksTest : public test::ClocksListFixture {
protected:
    void start(const QList<Dict>& clocks) {
        // Frees the list of an earlier start, so a test that starts twice resets dock first.
        list = make(clocks);
        gClocksList = list.get();
        dock = std::make_unique<DockMenuController>(
            [this](qint64 style, qint64, bool, bool) {
                styles << style;
                return std::make_unique<PlainFace>(drawn);
            },
            icon);
        dock->startRotation();
    }
    void TearDown() override {
        // Needed here and not left to the members: icon, drawn and styles are declared after dock
        // and would be destroyed before it, while the controller and its faces still refer to
        // them.
        dock.reset();
        gClocksList = nullptr;
    }
    static Dict inDock(const QString& name, Dict clock = {}) {
        Dict c = test::zoneClock(name, 0, 0);
        for (auto it = clock.cbegin(); it != clock.cend(); ++it)
            c.insert(it.key(), it.value());
        // Set last, so that the fields passed in cannot take the clock out of the Dock.
        c.insert(field::VisibleInDock, true);
        return c;
    }
    void post(const QString& name, const Dict& userInfo = {}) {
        NotificationCenter::defaultCenter().post(name, QString(msg::Object), userInfo);
    }
    double elapsed(const RecordingIcon::Shown& s) const {
        return s.at - startDate.timeIntervalSinceReferenceDate();
    }

    Date startDate = now();
    std::unique_ptr<ClocksList> list;
    std::unique_ptr<DockMenuController> dock;
    RecordingIcon icon;
    QList<qsizetype> drawn;
    QList<qint64> styles;
};

TEST_F(DockClocksTest, OneClockNeverPlaysAnEffectAndWaitsForItsNextChange) {
    // A fade is asked for on purpose: with one clock there is nothing to fade to, and
    // effectRunning() must stay false.
    prefs.setInteger(key::DockEffect, 1);
    time.source.advance(10.5); // 12:00:10.5 UTC
    startDate = now();
    // The intervals run from 10.5 s past the minute: 60 - 10.5 = 49.5 to the next minute, 11 -
    // 10.5 = 0.5 to the next second, and 46829 - 46810.5 = 18.5 to the next beat.
    const struct {
        Dict clock;
        double interval;
    } rows[] = {
        {{}, 49.5},
        {{{QString(field::ShowSeconds), true}}, 0.5},
        // 13:00:10 at UTC+1 is second 46810 of the beat day; beat 542 begins at 46828.8,
        // shown from the whole second 46829.
        {{{QString(field::UseBeats), true}}, 18.5},
    };
    for (const auto& row : rows) {
        icon.shown.clear();
        start({inDock("a", row.clock)});
        EXPECT_EQ(dock->rotationInterval(), row.interval);
        ASSERT_EQ(icon.shown.size(), 1);
        EXPECT_EQ(icon.shown[0].image.pixel(64, 64), colorOf(0));
        time.source.advance(row.interval);
        ASSERT_EQ(icon.shown.size(), 2) << "redrawn at the change";
        EXPECT_EQ(std::fmod(icon.shown[1].at, 1), 0) << "on the whole second";
        EXPECT_FALSE(dock->effectRunning());
        dock->stopRotation();
        dock.reset();
        // Back to 12:00:10.5 for the next row, after the controller and its timers are gone.
        time.source.setNow(startDate);
    }
    // The seconds clock keeps to the whole second from then on.
    icon.shown.clear();
    start({inDock("a", {{QString(field::ShowSeconds), true}})});
    for (int tick = 0; tick < 3; ++tick)
        time.source.advance(1);
    // The first picture at 10.5, then one each at 11, 12 and 13, although the clock is moved to
    // 11.5, 12.5 and 13.5.
    ASSERT_EQ(icon.shown.size(), 4);
    EXPECT_EQ(icon.shown.last().at - icon.shown[1].at, 2);
    EXPECT_EQ(std::fmod(icon.shown.last().at, 1), 0);
    dock.reset();
    time.source.setNow(startDate);
    icon.shown.clear();
    // The minute clock keeps to the minute's start from then on.
    start({inDock("a")});
    time.source.advance(49.5);
    EXPECT_EQ(dock->rotationInterval(), 60);
}

TEST_F(DockClocksTest, AFadeDrawsTenFramesAFourHundredthApart) {
    prefs.setDouble(key::DockDelay, 2);
    prefs.setInteger(key::DockEffect, 1);
    start({inDock("a"), inDock("b")});
    EXPECT_EQ(dock->rotationInterval(), 2);
    ASSERT_EQ(icon.shown.size(), 1);
    time.source.advance(2);
    EXPECT_EQ(dock->clockIndex(), 1);
    EXPECT_TRUE(dock->effectRunning());
    EXPECT_EQ(icon.shown.size(), 1) << "the first frame comes with the effect's timer";
    time.source.advance(0.5);
    // The first picture, ten frames from 2.04 to 2.40 s, and the finished picture that closes the
    // effect.
    ASSERT_EQ(icon.shown.size(), 12);
    for (int k = 1; k <= 10; ++k) {
        const RecordingIcon::Shown& frame = icon.shown[k];
        EXPECT_NEAR(elapsed(frame), 2 + 0.04 * k, 1e-6) << k;
        const QRgb p = frame.image.pixel(64, 64);
        // Frame k holds k tenths of the new blue and the rest of the old red: at k = 3 about 76
        // blue and 179 red. The tolerance leaves room for rounding in the blend.
        EXPECT_NEAR(qBlue(p), 255 * k / 10.0, 1.5) << k;
        EXPECT_NEAR(qRed(p), 255 * (10 - k) / 10.0, 1.5) << k;
    }
    EXPECT_EQ(icon.shown[11].image, dock->dockIconImage());
    EXPECT_EQ(icon.shown[11].image.pixel(64, 64), colorOf(1));
    EXPECT_FALSE(dock->effectRunning());
    // Back to the first clock two seconds after the second came.
    time.source.advance(1.5);
    // 2.5 + 1.5 = 4 s: the delay counts from the tick at 2 s, so the time the fade takes does not
    // lengthen a clock's turn.
    EXPECT_EQ(dock->clockIndex(), 0);
}

TEST_F(DockClocksTest, SlidesMoveTheNewFaceInByTheFaceSize) {
    prefs.setDouble(key::DockDelay, 5);
    for (qint64 effect : {2, 3}) {
        prefs.setInteger(key::DockEffect, effect);
        icon.shown.clear();
        start({inDock("a"), inDock("b")});
        // The tick at 5 s and five of ten frames, which with the first picture makes six.
        time.source.advance(5 + 0.04 * 5);
        ASSERT_EQ(icon.shown.size(), 6);
        const QImage half = icon.shown[5].image; // at 0.5: 60 to the left or 40 down
        if (effect == 2) {
            // Halfway, the new face still stands 120 / 2 = 60 left of its place and ends at x =
            // 128 - 60 = 68: new at 67, old at 69. Travelling by 128 would put the edge at 64.
            EXPECT_EQ(half.pixel(67, 64), colorOf(1));
            EXPECT_EQ(half.pixel(69, 64), colorOf(0));
        } else {
            // Here the new face comes from below. It still stands 80 / 2 = 40 too low, so it
            // begins at y = 40.
            EXPECT_EQ(half.pixel(64, 39), colorOf(0));
            EXPECT_EQ(half.pixel(64, 41), colorOf(1));
        }
        dock.reset();
        time.source.setNow(startDate);
    }
    // The gap between frames is not one constant, so the 0.04 in these tests holds for the delays
    // and effects they choose.
    EXPECT_EQ(DockMenuController::_intervalForEffect(1, 1), 0.03);
    EXPECT_EQ(DockMenuController::_intervalForEffect(1, 5), 0.05);
    EXPECT_EQ(DockMenuController::_intervalForEffect(3, 1), 0.04);
}

TEST_F(DockClocksTest, ATickDuringAnEffectShowsTheNewPictureAtOnce) {
    prefs.setDouble(key::DockDelay, 2);
    prefs.setInteger(key::DockEffect, 1);
    start({inDock("a"), inDock("b")});
    time.source.advance(2.13);
    // The first picture and the frames at 2.04, 2.08 and 2.12 s.
    ASSERT_EQ(icon.shown.size(), 4);
    post(QString(msg::DockDelayChanged));
    EXPECT_FALSE(dock->effectRunning());
    ASSERT_EQ(icon.shown.size(), 5);
    // The message ends the fade on the clock it was leading to; it does not move on to another
    // one.
    EXPECT_EQ(icon.shown.last().image.pixel(64, 64), colorOf(1));
    time.source.advance(0.5);
    EXPECT_EQ(icon.shown.size(), 5) << "no frame after the effect stopped";
}

TEST_F(DockClocksTest, AChangedOrderStartsAgainAtTheFirstClockWithoutEffect) {
    prefs.setDouble(key::DockDelay, 3);
    prefs.setInteger(key::DockEffect, 1);
    QList<Dict> clocks{
        inDock("a"), test::withField(test::zoneClock("hidden", 1, 0), field::VisibleInDock, false),
        inDock("b"), inDock("c")};
    start(clocks);
    time.source.advance(3.5);
    // The index counts places in the whole list, so the hidden clock at 1 is skipped and "b" is 2.
    EXPECT_EQ(dock->clockIndex(), 2);
    time.source.advance(1);
    // By 4.5 s the fade that began at 3 s is over, so what is drawn from here on comes from the
    // messages.
    drawn.clear();
    // Not about the Dock: nothing happens.
    post(QString(msg::ClocksChangedFromPalette),
         {{QString(msg::ChangeAffectsKey), Array{QString(field::Visible)}},
          {QString(msg::ClocksOrderChangedKey), true}});
    EXPECT_TRUE(drawn.isEmpty());
    post(QString(msg::ClocksChangedFromPane), {{QString(msg::ClocksOrderChangedKey), true}});
    EXPECT_EQ(drawn, QList<qsizetype>{0});
    EXPECT_EQ(dock->clockIndex(), 0);
    EXPECT_FALSE(dock->effectRunning());
    // Its time starts again: three seconds from now, not from its first showing.
    time.source.advance(2.9);
    EXPECT_EQ(dock->clockIndex(), 0);
    // The restart at 4.5 s puts the next change at 7.5 s: still the first clock at 7.4, the next
    // at 7.6. The old rhythm would have changed at 6 s.
    time.source.advance(0.2);
    EXPECT_EQ(dock->clockIndex(), 2);
}

TEST_F(DockClocksTest, StoppingDuringAnEffectGivesTheNormalIconBack) {
    prefs.setDouble(key::DockDelay, 2);
    prefs.setInteger(key::DockEffect, 1);
    start({inDock("a"), inDock("b")});
    // Two frames in, at 2.04 and 2.08 s, so a frame timer is still pending when the rotation
    // stops.
    time.source.advance(2.09);
    ASSERT_TRUE(dock->effectRunning());
    dock->stopRotation();
    EXPECT_FALSE(dock->effectRunning());
    EXPECT_FALSE(dock->isRotating());
    ASSERT_FALSE(icon.shown.isEmpty());
    EXPECT_TRUE(icon.shown.last().image.isNull());
    const qsizetype count = icon.shown.size();
    // Long enough for the remaining frames and several turns of two seconds; neither these nor the
    // message may add a picture.
    time.source.advance(10);
    post(QString(msg::DockStyleChanged));
    EXPECT_EQ(icon.shown.size(), count) << "a stopped controller draws nothing";
}

TEST_F(DockClocksTest, AStyleChangeMakesANewFace) {
    start({inDock("a")});
    prefs.setInteger(key::DockStyle, 1);
    post(QString(msg::DockStyleChanged));
    // The first face is made with style 0, as no style was set, and the second with the stored 1.
    // The preference is written before the message because the new face is made while the message
    // is handled.
    EXPECT_EQ(styles, (QList<qint64>{0, 1}));
    EXPECT_EQ(drawn.size(), 2);
}

} // namespace
} // namespace hrl
