// The program's shared objects: made into their globals at opening, released at the end.
#include "app/ProgramSharedObjects.h"
#include "controls/text/TextLines.h"
#include "faces/LabelImage.h"
#include "model/ClocksList.h"
#include "model/DateAndTimeFormats.h"
#include "model/DefaultsKeys.h"
#include "model/Preferences.h"
#include "model/RegisteredDefaults.h"
#include "platform/plist/UserDefaults.h"
#include "platform/time/ManualTimeSource.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace hrl {
namespace {

// Builds the shared objects from preferences in a temporary folder, checks what each global then
// holds, and releases them again. The lists and label images are reached through globals, so the
// checks read those rather than what the make calls return. The inner block ends the owner's life
// before the globals set by hand are put back.
TEST(ProgramSharedObjects, GlobalsFromOpeningToRelease) {
    QTemporaryDir dir;
    UserDefaults defaults(QStringLiteral("com.vellora.Horalith4"), dir.path());
    HRLPreferences prefs(defaults);
    ScopedManualTime time(Date::fromCivilUTC(2024, 3, 5, 12));
    gPreferences = &prefs;
    {
        ProgramSharedObjects shared;
        shared.makeClocksList(prefs.clocks(), false);
        shared.makeFormatLists(prefs.formatsForKey(key::TimeFormats), prefs.formatsForKey(key::DateFormats));
        // Ten labels, of which only the first has a colour; the empty entries stand for colours
        // that did not decode.
        QList<std::optional<RGBA>> colors(10, std::nullopt);
        colors[0] = RGBA{0, 0, 1, 1};
        shared.makeLabelImages(colors);
        shared.setAdjustMaximumLineHeight(false);

        // Fatal on failure, as the next line dereferences the pointer.
        ASSERT_NE(gClocksList, nullptr);
        EXPECT_EQ(shared.visibleClocksInDock(), gClocksList->visibleClocksInDock());
        EXPECT_NE(gTimeFormats, nullptr);
        EXPECT_NE(gDateFormats, nullptr);
        EXPECT_FALSE(gAdjustMaximumLineHeight);
        ASSERT_EQ(gLabelImages.size(), 10u);
        const QImage& first = gLabelImages[0]->image();
        EXPECT_EQ(gLabelImages[0]->size(), QSizeF(20, 12));
        // Pixels are addressed in device units: the middle of the 20 by 12 image is (10, 6), which
        // at a ratio of 2 is pixel (20, 12).
        const double r = first.devicePixelRatio();
        EXPECT_EQ(first.pixelColor(int(10 * r), int(6 * r)), QColor(0, 0, 255));
        // A colour that does not decode takes the label's factory colour.
        const auto factory = decodeColor(HRLDefaultLabels().value(1).value(QStringLiteral("Color")).data());
        ASSERT_TRUE(factory);
        const QColor second = gLabelImages[1]->image().pixelColor(int(10 * r), int(6 * r));
        EXPECT_NEAR(second.redF(), factory->r, 0.01);
        EXPECT_NEAR(second.greenF(), factory->g, 0.01);
        EXPECT_NEAR(second.blueF(), factory->b, 0.01);

        // Called while the owner still lives, so that its count can be asked for after the list is
        // gone.
        shared.releaseAll();
        EXPECT_EQ(gClocksList, nullptr);
        EXPECT_EQ(gTimeFormats, nullptr);
        EXPECT_EQ(gDateFormats, nullptr);
        EXPECT_TRUE(gLabelImages.empty());
        EXPECT_EQ(shared.visibleClocksInDock(), 0);
    }
    // Globals outlast the test, and gPreferences would otherwise point at a destroyed local.
    gAdjustMaximumLineHeight = true;
    gPreferences = nullptr;
}

} // namespace
} // namespace hrl
