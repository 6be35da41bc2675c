/*
 * Checks how a clock face answers mouse presses and how it builds its images. Presses enter
 * through mouseDown or a real right-button event and come out in the popUpMenu and startDrag
 * overrides, which log them as strings instead of opening anything. The menus are filled through
 * the global gClockMenus, which the fixture points at a recorder for the length of one test. The
 * transition tests bypass events: they set an old and a new image, an effect and a fraction, then
 * compare single pixels of the composed frame.
 */
#include "faces/ClockViewDelegates.h"
#include "faces/DigitalClockView.h"

#include "controls/ModifierFlags.h"
#include "model/DefaultsKeys.h"

#include <QCoreApplication>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QtEndian>
#include <gtest/gtest.h>

#include "FaceFixture.h"

namespace hrl {
namespace {

using namespace test;

// Every builder adds an action named after its own call, so the first entry of an opened menu
// tells which builder filled it and with which clock index.
struct RecordingMenus final : ClockMenus {
    QStringList calls;
    void clocksMenu(QMenu& menu, qint64 index) override { add(menu, QStringLiteral("clocks %1").arg(index)); }
    void formatMenu(QMenu& menu, qint64 index) override { add(menu, QStringLiteral("format %1").arg(index)); }
    void weatherMenu(QMenu& menu) override { add(menu, QStringLiteral("weather")); }
    void regularMenu(QMenu& menu) override { add(menu, QStringLiteral("regular")); }
    void add(QMenu& menu, const QString& call) {
        calls << call;
        menu.addAction(call);
    }
};

// A face that records its menus and drags instead of opening them.
class RecordingFace final : public DigitalClockView {
public:
    using DigitalClockView::DigitalClockView;
    QStringList events;
    QByteArray dragged;
    QSize dragImage;
    // Sampled inside popUpMenu, since the highlight is expected to be gone again once mouseDown
    // returns.
    bool pressedWhileOpen = false;
    QPoint menuAt;

protected:
    void popUpMenu(QMenu& menu, QPoint topLeft) override {
        // value(0) gives a null pointer for an empty menu, so this relies on a menu builder having
        // added an action first.
        events << menu.actions().value(0)->text();
        pressedWhileOpen = isHighlighted();
        menuAt = topLeft;
    }
    void startDrag(std::unique_ptr<QMimeData> data, const QImage& image) override {
        events << QStringLiteral("drag");
        dragged = data->data(QLatin1String(kPaletteClocksPasteboardType));
        dragImage = image.size();
    }
};

// Three clocks make indexes 0 to 2 valid. The global is cleared in the destructor because it
// points at a member, which would dangle after the test.
class ClockViewTest : public FaceTest {
protected:
    RecordingMenus menus;
    QWidget palette;
    ClockViewTest() {
        gClockMenus = &menus;
        clocks({utcClock(), utcClock(), utcClock()});
    }
    ~ClockViewTest() override { gClockMenus = nullptr; }
    // The face gets palette as its parent, so Qt deletes it along with the palette and callers
    // must not. Faces made this way are siblings, which the drag test depends on.
    RecordingFace* face(qint64 index, qint64 tag) {
        auto* f = new RecordingFace(at(10, 7), index, tag, fontOfSize(12), 1.0, 1.0, QPointF(0, 0), QSizeF(-1, -1),
                                    QSizeF(-1, -1), list.get(), service.get(), &palette);
        return f;
    }
    static void rightClick(QWidget& w, Qt::KeyboardModifiers keys) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), w.mapToGlobal(QPointF(5, 5)), Qt::RightButton,
                      Qt::RightButton, keys);
        // sendEvent delivers synchronously, so the result can be checked right after the call.
        QCoreApplication::sendEvent(&w, &e);
    }
};

TEST_F(ClockViewTest, OpacityIsHeldWithinItsRange) {
    RecordingFace* f = face(0, 0);
    f->setOpacity(0.1);
    EXPECT_DOUBLE_EQ(f->opacity(), 0.2);
    f->setOpacity(1.5);
    EXPECT_DOUBLE_EQ(f->opacity(), 1.0);
    f->setOpacity(0.5);
    EXPECT_DOUBLE_EQ(f->opacity(), 0.5);
}

// The face has index 2 but tag 0, so the 2 in "clocks 2" shows that the menus receive the clock
// index and not the tag.
TEST_F(ClockViewTest, ModifiersChooseTheMenu) {
    RecordingFace* f = face(2, 0);
    face(1, 1);
    using namespace modifier;
    const struct {
        quint32 flags;
        const char* menu;
    } clicks[] = {
        {0, "regular"},
        {kControl, "clocks 2"},
        {kShift, "format 2"},
        {kControl | kShift, "weather"},
        {kControl | kOption, "regular"},
        {kOption, "regular"},
        {kShift | kOption, "regular"},
        {kControl | 0x1, "clocks 2"}, // bits outside the four keys do not count
    };
    for (const auto& c : clicks) {
        f->events.clear();
        f->mouseDown(c.flags, nullptr);
        EXPECT_EQ(f->events, QStringList{QString::fromLatin1(c.menu)}) << std::hex << c.flags;
        EXPECT_TRUE(f->pressedWhileOpen);
        EXPECT_FALSE(f->isHighlighted());
    }
    // Right clicks are control clicks: plain, with Shift, and with control (Meta) held.
    const struct {
        Qt::KeyboardModifiers keys;
        const char* menu;
    } rightClicks[] = {{Qt::NoModifier, "clocks 2"},
                       {Qt::ShiftModifier, "weather"},
                       {Qt::MetaModifier, "clocks 2"},
                       {Qt::AltModifier, "regular"}};
    // Control is added to the held keys: Shift becomes Control+Shift and gives the weather menu,
    // while Alt becomes Control+Option and gives the regular one.
    for (const auto& c : rightClicks) {
        f->events.clear();
        rightClick(*f, c.keys);
        EXPECT_EQ(f->events, QStringList{QString::fromLatin1(c.menu)}) << int(c.keys);
    }
    // Below the face.
    EXPECT_EQ(f->menuAt.y(), f->height());
}

// A drag needs a second face with a tag of its own and rotation switched off. When either
// condition fails, the command click falls back to the regular menu.
TEST_F(ClockViewTest, CommandClickDragsOnlyBesideAnotherFaceAndWithoutRotation) {
    RecordingFace* only = face(2, 0);
    face(0, -1); // a view without a tag is not a face of the palette
    only->mouseDown(modifier::kCommand, nullptr);
    EXPECT_EQ(only->events, QStringList{QStringLiteral("regular")});

    face(1, 1);
    only->events.clear();
    only->mouseDown(modifier::kCommand, nullptr);
    ASSERT_EQ(only->events, QStringList{QStringLiteral("drag")});
    // The payload is the dragged clock's index as a little-endian 64-bit integer, hence 8 bytes.
    ASSERT_EQ(only->dragged.size(), 8);
    EXPECT_EQ(qFromLittleEndian<qint64>(only->dragged.constData()), 2);
    EXPECT_EQ(only->dragImage, only->size() * only->devicePixelRatioF());

    preferences.setBool(key::RotateClocksInPalette, true);
    only->events.clear();
    only->mouseDown(modifier::kCommand, nullptr);
    EXPECT_EQ(only->events, QStringList{QStringLiteral("regular")});
}

// The size is in logical units: {100, 40} at ratio 2 gives 200 by 80 pixels that still measure 100
// by 40 when drawn.
QImage solid(QSize size, QColor color, double ratio = 1) {
    QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(color);
    return image;
}

TEST_F(ClockViewTest, TransitionsDrawTheNewImageOverTheOld) {
    RecordingFace* f = face(0, 0);
    const QColor red(255, 0, 0), blue(0, 0, 255);
    for (const double ratio : {1.0, 2.0}) {
        f->setOldImage(solid({100, 40}, red, ratio));
        f->setNewImage(solid({100, 40}, blue, ratio));
        // A tenth of 100 by 40 is 10 across or 4 down. Sideways, x = 5 is therefore new and 15
        // old; from below, the new strip covers y = 36 to 40, so 38 is new and 30 old.
        f->setFraction(0.1);

        f->setEffect(2); // only its right tenth shows, at the left
        QImage frame = f->transitionImage();
        EXPECT_EQ(pixelAt(frame, {5, 20}), blue);
        EXPECT_EQ(pixelAt(frame, {15, 20}), red);

        for (const int effect : {0, 3, 5}) { // it rises from below: its top tenth at the bottom
            f->setEffect(effect);
            frame = f->transitionImage();
            EXPECT_EQ(pixelAt(frame, {50, 38}), blue) << effect;
            EXPECT_EQ(pixelAt(frame, {50, 30}), red) << effect;
        }

        // Effect 1 blends the images: halfway, red and blue each stand near 255 / 2, with 2
        // allowed for rounding.
        f->setEffect(1);
        f->setFraction(0.5);
        frame = f->transitionImage();
        const QColor mixed = pixelAt(frame, {50, 20});
        EXPECT_NEAR(mixed.red(), 128, 2);
        EXPECT_NEAR(mixed.blue(), 128, 2);

        // At fraction 1 even the corner farthest from the entering edge must show the new image.
        f->setEffect(2);
        f->setFraction(1.0);
        EXPECT_EQ(pixelAt(f->transitionImage(), {99, 39}), blue);
    }
}

TEST_F(ClockViewTest, OldImageTakesTheNewSize) {
    RecordingFace* f = face(0, 0);
    f->setOldImage(solid({100, 40}, Qt::red));
    f->setNewImage(solid({120, 40}, Qt::blue));
    // The strip is a tenth of the new width, 12 of 120, so x = 6 is new and 13 old. Without
    // stretching, x = 115 would lie outside the old image.
    f->setEffect(2);
    f->setFraction(0.1);
    const QImage frame = f->transitionImage();
    EXPECT_EQ(frame.size(), QSize(120, 40));
    EXPECT_EQ(pixelAt(frame, {115, 20}), QColor(Qt::red)); // the old face stretched to 120
    EXPECT_EQ(pixelAt(frame, {6, 20}), QColor(Qt::blue));
    EXPECT_EQ(pixelAt(frame, {13, 20}), QColor(Qt::red));
}

TEST_F(ClockViewTest, ImagesAreSizeTimesPixelRatio) {
    RecordingFace* f = face(0, 0);
    const QImage one = f->renderedImage(1.0, false, 1), two = f->renderedImage(1.0, false, 2);
    EXPECT_EQ(one.size(), f->size());
    EXPECT_EQ(two.size(), f->size() * 2);
    EXPECT_EQ(two.deviceIndependentSize(), QSizeF(f->size()));
}

} // namespace
} // namespace hrl
