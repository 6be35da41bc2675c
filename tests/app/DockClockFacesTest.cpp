// The faces of the taskbar icon chosen by "DockStyle" and drawn by the rotation into the
// 128 x 128 picture.
#include "../model/ClocksListFixture.h"

#include "app/DockClockFaces.h"
#include "faces/ClockDrawer.h"
#include "model/MessageNames.h"
#include "platform/process/NotificationCenter.h"

namespace hrl {
namespace {

// Checks the taskbar faces twice: straight from makeDockClockFace, by asking the drawer inside,
// and then through a DockMenuController, by reading pixels of the picture it hands to this sink.
// The sink keeps just the latest picture, and a null one stands for the normal icon. The
// controller finds its clocks through gClocksList, which must therefore be set before the rotation
// starts.
struct LastIcon : DockIconSink {
    void setApplicationIconImage(const QImage& image) override { last = image; }
    void setNormalApplicationIcon() override { last = QImage(); }
    QImage last;
};

TEST(DockClockFaces, DockStyleChoosesTheFaceAndItsSettingsReachIt) {
    // Style 7 shows that a number other than 0 and 1 can still give a face, the analog one.
    const struct {
        qint64 style;
        const char* name;
        QSizeF size;
    } rows[] = {{0, "DigitalClockDrawer", {120, 80}},
                {1, "AnalogClockDrawer", {120, 120}},
                {7, "AnalogClockDrawer", {120, 120}}};
    for (const auto& row : rows) {
        auto face = makeDockClockFace(row.style, 2, true, true);
        auto* clockFace = dynamic_cast<DockClockFace*>(face.get());
        ASSERT_TRUE(clockFace);
        const ClockDrawer& drawer = clockFace->drawer();
        EXPECT_EQ(drawer.clockName(), QLatin1String(row.name));
        EXPECT_EQ(face->clockSize(), row.size);
        // The drawer gets the whole picture, although clockSize() reports a smaller face.
        EXPECT_EQ(drawer.drawRect(), QRectF(0, 0, 128, 128));
        EXPECT_EQ(drawer.labelStyle(), 2);
        EXPECT_TRUE(drawer.darkBackground() && drawer.truncateCity());
        // Each setter gets a value other than the one given at creation, so a call that did not
        // reach the drawer would show.
        face->setLabelStyle(0);
        face->setDarkBackground(false);
        face->setTruncateCity(false);
        EXPECT_EQ(drawer.labelStyle(), 0);
        EXPECT_FALSE(drawer.darkBackground() || drawer.truncateCity());
    }
}

class DockClockFacesTest : public test::ClocksListFixture {};

TEST_F(DockClockFacesTest, TheRotationShowsTheDigitalThenTheAnalogFace) {
    Dict clock = test::cityClock(QStringLiteral("Oslo"), 0);
    clock.insert(field::VisibleInDock, true);
    const auto list = make({clock});
    gClocksList = list.get();
    LastIcon icon;
    DockMenuController dock(&makeDockClockFace, icon);
    dock.startRotation();
    ASSERT_EQ(icon.last.size(), QSize(128, 128));
    // A 120 x 80 box centred in 128 x 128 spans x 4 to 124 and y 24 to 104: (64, 10) is outside it
    // and (8, 64) just inside. Alpha 0.85 * 255 = 216.75 rounds to 217.
    EXPECT_EQ(icon.last.pixelColor(64, 10).alpha(), 0);  // above the box
    EXPECT_EQ(icon.last.pixelColor(8, 64).alpha(), 217); // the box at 0.85

    prefs.setInteger(key::DockStyle, 1);
    NotificationCenter::defaultCenter().post(QString(msg::DockStyleChanged), QString(msg::Object),
                                             {});
    // The pixel that was 217 a moment ago must be clear again, so nothing of the digital box is
    // left under the new face.
    EXPECT_EQ(icon.last.pixelColor(8, 64).alpha(), 0);    // left of the dial
    EXPECT_EQ(icon.last.pixelColor(30, 50).alpha(), 217); // the dial
    dock.stopRotation();
    gClocksList = nullptr;
}

} // namespace
} // namespace hrl
