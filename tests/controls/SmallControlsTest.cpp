// The small controls: length limit, divider drawing, the pressable icon, height sharing,
// menu segments, pull-down placement and link clicks.
#include "RecordingAlerts.h"
#include "RecordingOpener.h"

#include "controls/BigIconView.h"
#include "controls/SimpleFormatter.h"
#include "controls/VLDividerView.h"
#include "controls/VLHorizontalSplitView.h"
#include "controls/VLNDSegmentedControl.h"
#include "controls/VLPopUpButtonCell_LionFix.h"
#include "controls/VLTextView.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace hrl {
namespace {

// Exercises each small control on its own, by direct calls or synthetic mouse events, and checks
// return values, rendered pixels and counters. The recorders for beeps and opened links are never
// handed to a control, so a test creates its recorder before the first call that may beep or open
// something. The drawing test reads pixels back through render(), and the icon and text tests send
// their events through mouse(). Every test builds its own objects, so none depends on another
// having run.
TEST(SimpleFormatter, RefusesAndBeepsBeyondItsLimit) {
    test::RecordingAlerts alerts;
    SimpleFormatter one(1);
    EXPECT_TRUE(one.isPartialStringValid(""));
    EXPECT_TRUE(one.isPartialStringValid("a"));
    EXPECT_EQ(alerts.beeps, 0);
    EXPECT_FALSE(one.isPartialStringValid("ab"));
    EXPECT_EQ(alerts.beeps, 1);
    QVariant value;
    EXPECT_FALSE(one.getObjectValue(&value, "ab"));
    EXPECT_TRUE(one.getObjectValue(&value, "b"));
    EXPECT_EQ(value.toString(), "b");

    // Without a length argument there is no limit: 5000 characters are still Acceptable.
    SimpleFormatter unlimited;
    QString longText(5000, u'x');
    int pos = 0;
    EXPECT_EQ(unlimited.validate(longText, pos), QValidator::Acceptable);
    // Only a string value yields text; a number gives an empty string instead of "42".
    EXPECT_EQ(SimpleFormatter::stringForObjectValue(QVariant(42)), QString());
    EXPECT_EQ(SimpleFormatter::stringForObjectValue(QVariant(QStringLiteral("s"))), "s");
}

// Empty render flags leave out the window background and child widgets, so over the transparent
// fill the alpha read back is only what the widget itself painted.
QImage render(QWidget& w) {
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    w.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

TEST(VLDividerView, DrawsAnEtchedLineThatFadesAtItsEnds) {
    VLDividerView horizontal;
    // No orientation is ever set: 200 by 2 must draw as a horizontal line and 2 by 200 further
    // down as a vertical one.
    horizontal.resize(200, 2);
    const QImage h = render(horizontal);
    // Dark over light in the middle, nothing at the ends.
    const QColor top = h.pixelColor(100, 0), bottom = h.pixelColor(100, 1);
    EXPECT_NEAR(top.alphaF(), 0.2, 0.02);
    EXPECT_LT(top.valueF(), 0.05);
    EXPECT_NEAR(bottom.alphaF(), 0.7, 0.02);
    EXPECT_GT(bottom.valueF(), 0.95);
    EXPECT_LT(h.pixelColor(0, 0).alphaF(), 0.02);
    EXPECT_LT(h.pixelColor(199, 1).alphaF(), 0.02);

    VLDividerView vertical;
    vertical.resize(2, 200);
    const QImage v = render(vertical);
    // Unlike the horizontal line, the vertical one has no light half: both columns are the dark
    // colour at alpha 0.2.
    for (int x : {0, 1}) {
        EXPECT_NEAR(v.pixelColor(x, 100).alphaF(), 0.2, 0.02);
        EXPECT_LT(v.pixelColor(x, 100).valueF(), 0.05);
        EXPECT_LT(v.pixelColor(x, 0).alphaF(), 0.02);
    }
}

// Delivers the event synchronously and straight to `w`, so a position outside the widget still
// reaches it, as it would during a real drag. A release reports no buttons held, since Qt's
// buttons() describes the state after the event.
void mouse(QWidget& w, QEvent::Type type, QPoint at) {
    QMouseEvent e(type, at, w.mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

TEST(BigIconView, SendsItsActionOnlyWhenReleasedOverIt) {
    BigIconView icon;
    icon.resize(90, 58);
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // One opaque pixel in a clear image shows both sides of the rule: black at 0.4 leaves 0.6 of
    // each channel, so 200, 100, 50 become 120, 60, 30, while clear pixels stay clear.
    image.setPixelColor(3, 3, QColor(200, 100, 50));
    icon.setImage(image);
    // The pressed look: black of alpha 0.4 over the opaque parts only.
    EXPECT_EQ(icon.selectedImage().pixelColor(3, 3), QColor(120, 60, 30));
    EXPECT_EQ(icon.selectedImage().pixelColor(0, 0).alpha(), 0);

    int sent = 0;
    icon.setAction([&] { ++sent; });
    mouse(icon, QEvent::MouseButtonPress, {10, 10});
    EXPECT_TRUE(icon.selected());
    // The icon is 90 wide, so x = 200 is outside: the drag drops the pressed look, and letting go
    // there sends nothing.
    mouse(icon, QEvent::MouseMove, {200, 10});
    EXPECT_FALSE(icon.selected());
    mouse(icon, QEvent::MouseButtonRelease, {200, 10});
    EXPECT_EQ(sent, 0);
    EXPECT_FALSE(icon.selected());

    mouse(icon, QEvent::MouseButtonPress, {10, 10});
    mouse(icon, QEvent::MouseMove, {200, 10});
    // Coming back inside without a new press selects the icon again, and the release then counts.
    mouse(icon, QEvent::MouseMove, {20, 20});
    EXPECT_TRUE(icon.selected());
    mouse(icon, QEvent::MouseButtonRelease, {20, 20});
    EXPECT_EQ(sent, 1);
    EXPECT_FALSE(icon.selected());
}

TEST(VLHorizontalSplitView, SharesHeightSoBothViewsGrowAlike) {
    VLHorizontalSplitView split;
    auto* top = new QWidget(&split);
    auto* bottom = new QWidget(&split);
    split.setGeometry(0, 0, 100, 100);
    top->setGeometry(0, 0, 100, 60);
    bottom->setGeometry(0, 60, 100, 40);
    split.setTopView(top);
    split.setBottomView(bottom);
    // Called once the views and their starting heights of 60 and 40 are in place; the deltas
    // checked at the end are growth from those heights.
    split.awakeFromNib();

    split.resize(110, 105);
    // The new size is already set, so the old one has to be passed in. Of the 5 extra points the
    // top takes 3 and the bottom 2; the next 5 go 2 and 3, which evens out to 5 each (65 and 45).
    // The width simply follows the split view.
    split.resizeSubviewsWithOldSize({100, 100});
    EXPECT_EQ(top->geometry(), QRect(0, 0, 110, 63));
    EXPECT_EQ(bottom->geometry(), QRect(0, 63, 110, 42));
    split.resize(110, 110);
    split.resizeSubviewsWithOldSize({110, 105});
    EXPECT_EQ(top->geometry(), QRect(0, 0, 110, 65));
    EXPECT_EQ(bottom->geometry(), QRect(0, 65, 110, 45));
    EXPECT_EQ(split.topViewDelta(), 5);
    EXPECT_EQ(split.bottomViewDelta(), 5);
}

TEST(VLNDSegmentedControl, ASegmentWithAMenuSendsNoAction) {
    VLNDSegmentedControl control;
    control.setSegmentCount(2);
    QMenu menu;
    control.setMenu(1, &menu);
    QList<int> sent;
    QObject::connect(&control, &VLNDSegmentedControl::actionSent, [&](int s) { sent << s; });
    control.clickSegment(0);
    EXPECT_TRUE(control.cell().action());
    control.clickSegment(1);
    EXPECT_FALSE(control.cell().action());
    // The menu may still be up after the click, so it is closed before the next one.
    menu.close();
    // Only segments 0 and 1 exist; an index past the end neither sends an action nor moves the
    // selection.
    control.clickSegment(7);
    EXPECT_EQ(sent, QList<int>{0});
    // Segment 1 became selected by its click although it sent no action.
    EXPECT_EQ(control.selectedSegment(), 1);

    // A disabled segment does nothing.
    control.setSegmentEnabled(0, false);
    EXPECT_FALSE(control.isSegmentEnabled(0));
    control.clickSegment(0);
    EXPECT_EQ(sent, QList<int>{0});
    EXPECT_EQ(control.selectedSegment(), 1);
}

TEST(VLPopUpButtonCell_LionFix, OpensBelowThePreferredHeightOnePointRight) {
    VLPopUpButtonCell_LionFix cell;
    const QRect cellRect(10, 20, 80, 18);
    EXPECT_EQ(cell.menuLocation(cellRect), QPoint(11, 38));
    // The preferred height replaces the cell's own height: 20 + 64 = 84 instead of 20 + 18 = 38.
    // The x stays at 10 + 1.
    cell.vl_setPreferredPopupHeight(64);
    EXPECT_EQ(cell.menuLocation(cellRect), QPoint(11, 84));
}

// Qt passes a mouse press that a child ignores up to its parent, so the count tells whether the
// text view let a click go on.
class ClickRecorder : public QWidget {
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

TEST(VLTextView, LinksOpenWithOneClickAndOtherClicksGoOn) {
    test::RecordingOpener urls;
    ClickRecorder parent;
    parent.resize(400, 200);
    auto* text = new VLTextView(&parent);
    text->setGeometry(0, 0, 400, 200);
    text->setHtml("<p>plain words here <a href=\"https://example.org/x\">the link</a></p>");
    parent.show();
    // Lets the pending show and layout events run, so that the text lines measured below exist.
    QApplication::processEvents();

    // Points inside the link's glyphs and inside plain text.
    const QTextBlock block = text->document()->begin();
    const QTextLine line = block.layout()->lineAt(0);
    const int linkStart = block.text().indexOf("the link");
    const QPointF origin = block.layout()->position();
    // Three characters into the link and half way down the line, clear of the glyph edges. Nothing
    // is scrolled, so document coordinates serve as viewport coordinates.
    const QPoint onLink = (origin + QPointF(line.cursorToX(linkStart + 3), line.y() + line.height() / 2)).toPoint();
    const QPoint onPlain = (origin + QPointF(line.cursorToX(3), line.y() + line.height() / 2)).toPoint();

    mouse(*text->viewport(), QEvent::MouseButtonPress, onPlain);
    EXPECT_TRUE(urls.urls.isEmpty());
    EXPECT_EQ(parent.presses, 1);
    mouse(*text->viewport(), QEvent::MouseButtonPress, onLink);
    EXPECT_EQ(urls.urls, QStringList{"https://example.org/x"});
    // Still 1 from the plain click: the press on the link was consumed and did not reach the
    // parent.
    EXPECT_EQ(parent.presses, 1);
}

} // namespace
} // namespace hrl
