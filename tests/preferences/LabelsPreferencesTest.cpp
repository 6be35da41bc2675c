/*
 * Works the Labels pane's colour wells, name fields and style menu, and checks both the stored
 * values and the messages that other panes follow. A changed value must be stored and announced,
 * an unchanged one must cause no message. Wells are numbered from 1 while stored labels and name
 * fields count from 0, so well 3 edits position 2.
 */
#include "PaneFixture.h"

#include "model/MessageNames.h"
#include "model/RegisteredDefaults.h"
#include "platform/plist/Color.h"
#include "preferences/ColorWell.h"
#include "preferences/LabelsPreferences.h"

#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>

using namespace hrl;
using namespace hrl::test;

namespace {

class LabelsPreferencesTest : public PaneFixture {
protected:
    // Takes the stored position, not the label number, and decodes the saved data, so the tests
    // compare what was really written.
    RGBA stored(int position) const {
        return decodeColor(
                   preferences.arrayForKey(key::Labels).at(position).value(field::Color).data())
            .value();
    }
};

} // namespace

TEST_F(LabelsPreferencesTest, ColoursAndNamesAreStoredAndAnnounced) {
    LabelsPreferences pane;
    PostedNotifications posted;
    const RGBA before = stored(2);

    // The colour the well already has: nothing.
    pane.onColorWell(pane.colorWell(3));
    EXPECT_TRUE(posted.all.isEmpty());

    pane.colorWell(3)->setColor(QColor::fromRgbF(1, 0, 0));
    pane.onColorWell(pane.colorWell(3));
    ASSERT_EQ(posted.named(msg::LabelColorChanged).size(), 1);
    EXPECT_EQ(posted.all.back().userInfo.value(msg::IndexKey).integerValue(), 3); // label number
    EXPECT_EQ(posted.all.back().object, QString(msg::Object));
    // Shows that the label was not red already, so the comparison that follows proves a change.
    EXPECT_NE(stored(2), before);
    EXPECT_EQ(stored(2), (RGBA{1, 0, 0, 1}));
    // The shared image of label 3 shows the new colour in its middle.
    const QImage& image = labelImageForLabel(3)->image();
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() / 2).rgb(),
              QColor(255, 0, 0).rgb());

    posted.all.clear();
    pane.nameField(2)->setText(QStringLiteral("Work"));
    pane.onNameChanged(pane.nameField(2));
    pane.nameField(2)->clear();
    pane.onNameChanged(pane.nameField(2));
    // Filling the field and clearing it are two changes, and each is announced.
    ASSERT_EQ(posted.named(msg::LabelNameChanged).size(), 2);
    EXPECT_EQ(posted.all.front().userInfo.value(msg::IndexKey).integerValue(), 2); // position
    // A cleared name is stored as an empty string and not left out of the record, which string()
    // alone might not tell apart.
    EXPECT_TRUE(preferences.arrayForKey(key::Labels).at(2).value(field::Name).isString());
    EXPECT_EQ(preferences.arrayForKey(key::Labels).at(2).value(field::Name).string(), QString());
}

TEST_F(LabelsPreferencesTest, UndecodableColourShowsTheRegisteredOne) {
    Array labels = preferences.arrayForKey(key::Labels);
    // These bytes are no encoded colour. Position 4 belongs to well 5, which must then show the
    // registered colour of the same position.
    labels[4] = withValue(labels[4].dict(), field::Color, Value::fromData("junk"));
    preferences.setArray(key::Labels, labels);
    LabelsPreferences pane;
    EXPECT_EQ(pane.colorWell(5)->color(), HRLLabelColor(HRLDefaultLabels(), 4));
}

TEST_F(LabelsPreferencesTest, StyleIsStoredOnlyWhenItChanges) {
    preferences.setInteger(key::LabelStyle, 2);
    LabelsPreferences pane;
    PostedNotifications posted;
    EXPECT_EQ(pane.labelStyle()->currentIndex(), 2);
    // The row still matches the stored style, 2, so the handler posts nothing.
    pane.onLabelStyle();
    EXPECT_TRUE(posted.all.isEmpty());
    pane.labelStyle()->setCurrentIndex(0);
    pane.onLabelStyle();
    EXPECT_EQ(preferences.integerForKey(key::LabelStyle), 0);
    EXPECT_EQ(posted.named(msg::LabelStyleChanged).size(), 1);
}

// The colour panel is shared and outlives a well's turn with it, so the pane has to let go of it
// explicitly.
TEST_F(LabelsPreferencesTest, AfterDeactivatingNoWellTakesColoursFromThePanel) {
    LabelsPreferences pane;
    PostedNotifications posted;
    pane.colorWell(3)->activate();
    QColorDialog* panel = ColorWell::sharedPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(posted.all.isEmpty()); // opening the panel picks nothing

    // While the well is active, a new colour in the panel goes straight through to the stored
    // label, with no handler called by the test.
    panel->setCurrentColor(QColor::fromRgbF(0, 0, 1));
    EXPECT_EQ(posted.named(msg::LabelColorChanged).size(), 1);
    EXPECT_EQ(stored(2), (RGBA{0, 0, 1, 1}));

    pane.deactivateWell();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(pane.colorWell(3)->isActive());
    // The panel can still change colour while hidden. With no active well the count stays at 1 and
    // the label stays blue.
    panel->setCurrentColor(QColor::fromRgbF(0, 1, 0));
    EXPECT_EQ(posted.named(msg::LabelColorChanged).size(), 1);
    EXPECT_EQ(stored(2), (RGBA{0, 0, 1, 1}));
}
