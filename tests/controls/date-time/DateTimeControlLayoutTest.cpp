// The date and time entry control: cell layouts from given pieces and from real ICU locale
// data, its geometry and what it draws.
#include "DateTimeControlFixture.h"

#include <QPainter>

namespace hrl::test {
namespace {

// Checks the control's cells in three stages: layouts built by plain functions from given pieces,
// layouts of a whole control over ICU locale data, and the pixels finally drawn. texts() and
// editable() flatten a layout into vectors so that it can be compared in one go; they stop at
// `cellInUse`, the number of cells that count. The geometry and drawing tests then resize a
// control and read back its sizes or a rendered image.
std::vector<QString> texts(const DateTimeCellLayout& l) {
    std::vector<QString> out;
    for (int i = 0; i < l.cellInUse; ++i)
        out.push_back(l.cells[size_t(i)].text);
    return out;
}

// Uses the same bound as texts(), so equal indexes in the two results describe the same cell.
std::vector<bool> editable(const DateTimeCellLayout& l) {
    std::vector<bool> out;
    for (int i = 0; i < l.cellInUse; ++i)
        out.push_back(l.cells[size_t(i)].editable);
    return out;
}

TEST(DateTimeCellLayout, FollowsTheGivenPieces) {
    DatePieces dmy;
    dmy.dateOrder = "DMY";
    dmy.dateSeparator = ".";
    // The values are passed as year, month, day whatever the order; `dateOrder` decides where they
    // go. They land in cells 1, 3 and 5, with separators in 2 and 4 and empty outer cells 0 and 6.
    DateTimeCellLayout d = dateCellLayout(dmy, {"2024", "03", "05"});
    EXPECT_EQ(d.dayCell, 1);
    EXPECT_EQ(d.monthCell, 3);
    EXPECT_EQ(d.yearCell, 5);
    EXPECT_EQ(texts(d), (std::vector<QString>{"", "05", ".", "03", ".", "2024", ""}));
    EXPECT_EQ(editable(d), (std::vector<bool>{false, true, false, true, false, true, false}));

    DatePieces modern;
    modern.dateOrder = "YMD";
    // Four texts fill the cells around the values, 0, 2, 4 and 6, in place of the separator.
    modern.modernDateStrings = QStringList{"<", "年", "月", "日"};
    d = dateCellLayout(modern, {"2024", "3", "5"});
    EXPECT_EQ(texts(d), (std::vector<QString>{"<", "2024", "年", "3", "月", "5", "日"}));

    TimePieces trailing; // h:mm a
    trailing.timeSeparator = ":";
    trailing.formatDisplaysAMPMStrings = true;
    trailing.formatAppendsAMPMStrings = true;
    // The hour comes in already formatted for the 12-hour clock. Both markers are given, and the
    // final flag picks the second, PM.
    const TimeCellTexts at1305{"1", "05", "AM", "PM", true};
    DateTimeCellLayout t = timeCellLayout(trailing, true, at1305);
    EXPECT_EQ(texts(t), (std::vector<QString>{"1", ":", "05", "PM"}));
    EXPECT_EQ(editable(t), (std::vector<bool>{true, false, true, true}));

    TimePieces leading = trailing;
    leading.formatAppendsAMPMStrings = false;
    t = timeCellLayout(leading, true, at1305);
    EXPECT_EQ(texts(t), (std::vector<QString>{"PM", "1", ":", "05"}));
    EXPECT_EQ(t.ampmCell, 0);

    TimePieces hours24 = trailing;
    hours24.formatDisplaysAMPMStrings = false;
    t = timeCellLayout(hours24, false, {"13", "05", "AM", "PM", true});
    // The marker cell stays in the layout, empty and not editable, so `ampmCell` remains a valid
    // index on a 24-hour clock.
    EXPECT_EQ(texts(t), (std::vector<QString>{"13", ":", "05", ""}));
    EXPECT_FALSE(t.isEditable(t.ampmCell));

    // Modern texts: trailing marker shows texts 1, 2, 4, 5; leading 1, 2, 3, 5.
    TimePieces modernTrailing = trailing;
    modernTrailing.modernTimeStrings = QStringList{"a", "b", "c", "d", "e"};
    t = timeCellLayout(modernTrailing, true, at1305);
    EXPECT_EQ(texts(t), (std::vector<QString>{"a", "1", "b", "05", "d", "PM", "e"}));
    TimePieces modernLeading = modernTrailing;
    modernLeading.formatAppendsAMPMStrings = false;
    t = timeCellLayout(modernLeading, true, at1305);
    EXPECT_EQ(texts(t), (std::vector<QString>{"a", "PM", "b", "1", "c", "05", "e"}));

    // Beats are padded to three digits, and only the number can be edited, not the "@".
    t = beatsCellLayout(7);
    EXPECT_EQ(texts(t), (std::vector<QString>{"@", "007"}));
    EXPECT_EQ(editable(t), (std::vector<bool>{false, true}));
}

TEST(DateTimeCellLayout, DefaultAndNextEditableCells) {
    DateTimeCellLayout none;
    // A layout with no editable cell answers 0 for one direction and -1 for the other, so callers
    // cannot test for a single "none" value.
    EXPECT_EQ(none.defaultEditingCell(false), 0);
    EXPECT_EQ(none.defaultEditingCell(true), -1);
    const DateTimeCellLayout beats = beatsCellLayout(0);
    EXPECT_EQ(beats.defaultEditingCell(false), 1);
    EXPECT_EQ(beats.defaultEditingCell(true), 1);
    // The search does not wrap round to the cell it started from. The control relies on such a -1
    // to let Tab leave it.
    EXPECT_EQ(beats.nextEditableCell(1, false), -1);
    EXPECT_EQ(beats.nextEditableCell(1, true), -1);
}

using DateTimeControlLayout = DateTimeControlTest;

TEST_F(DateTimeControlLayout, GermanDatesAndTimes) {
    VLDateTime& c =
        makeControl("de_DE", VLDateTime::DateType, Date::fromCivilUTC(2024, 3, 5, 13, 5));
    const DateTimeCellLayout& d = c.cellLayout();
    EXPECT_EQ(service->dateOrder(), "DMY");
    EXPECT_EQ(d.dayCell, 1);
    EXPECT_EQ(d.monthCell, 3);
    EXPECT_EQ(d.yearCell, 5);
    EXPECT_EQ(cellText(1), "05");
    EXPECT_EQ(cellText(2), ".");
    EXPECT_EQ(cellText(3), "03");
    EXPECT_EQ(cellText(4), ".");

    // The same control switches type, so the indexes are read from the layout again; the date's
    // cell numbers mean nothing for a time.
    c.setType(VLDateTime::TimeType);
    const DateTimeCellLayout& t = c.cellLayout();
    EXPECT_EQ(cellText(t.hourCell), "13");
    EXPECT_EQ(cellText(t.minuteCell), "05");
    EXPECT_EQ(cellText(t.ampmCell), "");
    EXPECT_FALSE(t.isEditable(t.ampmCell));
    EXPECT_TRUE(t.isEditable(t.hourCell));
}

TEST_F(DateTimeControlLayout, AmericanTimeEndsWithAnEditableMarker) {
    VLDateTime& c =
        makeControl("en_US", VLDateTime::TimeType, Date::fromCivilUTC(2024, 3, 5, 13, 5));
    const DateTimeCellLayout& t = c.cellLayout();
    // Only the order of the cells is checked, not their exact indexes, which depend on the pieces
    // found in the locale data.
    EXPECT_LT(t.hourCell, t.minuteCell);
    EXPECT_LT(t.minuteCell, t.ampmCell);
    EXPECT_EQ(cellText(t.hourCell), "1");
    EXPECT_EQ(cellText(t.minuteCell), "05");
    EXPECT_EQ(cellText(t.ampmCell), service->pmString());
    EXPECT_EQ(cellText(t.ampmCell), "PM");
    EXPECT_TRUE(t.isEditable(t.ampmCell));
    EXPECT_EQ(cellText(t.hourCell + 1), ":");

    // A new date refreshes the texts at once: 9:05 falls in the first half of the day, and the
    // marker turns to AM.
    c.setDate(Date::fromCivilUTC(2024, 3, 5, 9, 5));
    EXPECT_EQ(cellText(t.ampmCell), "AM");
}

TEST_F(DateTimeControlLayout, KoreanTimeLeadsWithTheMarker) {
    VLDateTime& c =
        makeControl("ko_KR", VLDateTime::TimeType, Date::fromCivilUTC(2024, 3, 5, 13, 5));
    const DateTimeCellLayout& t = c.cellLayout();
    // The reverse of the American order: the marker comes before the hour but is just as editable.
    EXPECT_LT(t.ampmCell, t.hourCell);
    EXPECT_LT(t.hourCell, t.minuteCell);
    EXPECT_EQ(cellText(t.ampmCell), service->pmString());
    EXPECT_TRUE(t.isEditable(t.ampmCell));
    EXPECT_EQ(cellText(t.hourCell), "1");
}

TEST_F(DateTimeControlLayout, BeatsShowTheInternetTime) {
    // 12:00 at UTC+1 is 500 beats.
    VLDateTime& c =
        makeControl("de_DE", VLDateTime::TimeType, Date::fromCivilUTC(2024, 3, 5, 11, 0), 3600);
    c.setUseBeats(true);
    EXPECT_EQ(texts(c.cellLayout()), (std::vector<QString>{"@", "500"}));
    EXPECT_EQ(c.beats(), 500);
}

TEST_F(DateTimeControlLayout, SizeKeepsItsHeightAndMinimumWidth) {
    VLDateTime& c = makeControl("en_US", VLDateTime::DateType, Date());
    // The height is fixed, so 40 becomes 26, while any width from the minimum of 25 up is kept.
    c.resize(300, 40);
    EXPECT_EQ(c.size(), QSize(300, 26));
    EXPECT_EQ(c.imageFrameSize(), QSizeF(300, 26));
    c.resize(10, 26);
    EXPECT_EQ(c.width(), 25);
    // Switched on later, the stepper widens the control and narrows the cell area.
    c.setHasStepper(true);
    EXPECT_EQ(c.width(), 45);
    // The stepper takes 20 points off the cell area: 45 - 20 = 25, the same minimum as without it.
    EXPECT_EQ(c.imageFrameSize(), QSizeF(25, 26));
    c.resize(10, 26);
    EXPECT_EQ(c.width(), 45);
    c.resize(200, 26);
    EXPECT_EQ(c.imageFrameSize(), QSizeF(180, 26));
    EXPECT_EQ(c.stepperRect(), QRectF(180, 0, 16, 22));

    // Turning the stepper on before the first resize must lead to the same minimum of 45 as
    // turning it on afterwards.
    VLDateTime stepperFirst(nullptr, service.get());
    stepperFirst.setHasStepper(true);
    stepperFirst.resize(10, 40);
    EXPECT_EQ(stepperFirst.size(), QSize(45, 26));
}

// The image has `dpr` pixels per point but is painted in points, so widget code needs no scaling.
// The empty flags keep the window background out, leaving alpha only where the control drew.
QImage render(QWidget& w, qreal dpr = 1) {
    QImage image(w.size() * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    w.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

// Scans leftwards from the right edge, so the result is the rightmost column with any ink, or -1
// when there is none from `from` onwards.
int firstInkColumn(const QImage& image, int from) {
    for (int x = image.width() - 1; x >= from; --x)
        for (int y = 0; y < image.height(); ++y)
            if (qAlpha(image.pixel(x, y)) > 0)
                return x;
    return -1;
}

TEST_F(DateTimeControlLayout, CellsPastTheFrameAreNotDrawn) {
    VLDateTime& c = makeControl("en_US", VLDateTime::DateType, Date::fromCivilUTC(2024, 12, 25));
    // With the frame off, ink can only come from the cells.
    c.setHasFrame(false);
    c.resize(200, 26);
    // The narrow control is 25 wide and the last 3 points are kept free, so columns 22 to 24 must
    // stay empty.
    const double limit = 25 - 3;
    // Wide, the cells reach past where the narrow control's frame ends…
    EXPECT_GT(firstInkColumn(render(c), int(limit)), int(limit));
    // …narrow, nothing is drawn there.
    c.resize(25, 26);
    EXPECT_EQ(firstInkColumn(render(c), int(limit)), -1);
    // Some ink further left proves that the -1 above is not just an empty picture.
    EXPECT_GT(firstInkColumn(render(c), 0), 0);
}

TEST_F(DateTimeControlLayout, FrameImagesAtThePixelRatio) {
    for (qreal dpr : {1.0, 2.0}) {
        // The size is given in points and the image comes back in pixels: at ratio 2 it is 200 by
        // 52, and the point (50, 12) is read at pixel (100, 24).
        const QImage enabled = VLDateTime::frameImageWithSize(QSizeF(100, 26), false, dpr);
        const QImage disabled = VLDateTime::frameImageWithSize(QSizeF(100, 26), true, dpr);
        EXPECT_EQ(enabled.size(), QSize(100, 26) * dpr);
        EXPECT_EQ(enabled.devicePixelRatio(), dpr);
        // The field is white inside, the disabled one lighter grey; the two rows below it
        // and the one above stay clear.
        EXPECT_EQ(enabled.pixelColor(int(50 * dpr), int(12 * dpr)), QColor(Qt::white));
        // Only "less than full white" is required, so the exact grey may change without breaking
        // the test.
        EXPECT_LT(disabled.pixelColor(int(50 * dpr), int(12 * dpr)).lightness(), 255);
        EXPECT_EQ(qAlpha(enabled.pixel(int(50 * dpr), 0)), 0);
        EXPECT_EQ(qAlpha(enabled.pixel(int(50 * dpr), int(25 * dpr))), 0);
    }
}

} // namespace
} // namespace hrl::test
