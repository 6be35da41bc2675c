#include "controls/text/TextLines.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace hrl {
namespace {

QFont dejaVu(int pixels) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    return font;
}

// A clock's line measured as its start and its end from the last number on comes out as
// wide as the whole line, second after second, in every form of line a face shows.
TEST(KeptTextMeasures, ALineMeasuredInTwoPartsIsAsWideAsTheWholeLine) {
    setTextMeasure({});
    const QFont font = dejaVu(13);
    KeptTextMeasures kept;
    const QString lines[] = {
        QStringLiteral("Paris 10:07:%1 AM"),
        QStringLiteral("Paris 10:07:%1 PM"), // the same seconds with another end
        QStringLiteral("Clock 3 Sat 12/19/26 22:59:%1"),
        QStringLiteral("@291.%1"),
        QStringLiteral("東京 10時07分%1秒"),
        QStringLiteral("%1"),              // a number alone
        QStringLiteral("Midi à Paris %1"), // accents
    };
    for (const QString& form : lines)
        for (int second = 0; second < 60; second += 7) {
            const QString line = form.arg(second, 2, 10, QLatin1Char('0'));
            EXPECT_NEAR(kept.lineWidth(line, font), measureText(line, font).width(), 1e-9) << line.toStdString();
        }
    for (const QString& line : {QStringLiteral("no digits"), QStringLiteral("القاهرة ١٠:٠٧"), QString()})
        EXPECT_EQ(kept.lineWidth(line, font), measureText(line, font).width()) << line.toStdString();

    // Laid out with the kept measures, lines sit where the whole measure puts them.
    const ParagraphStyle centred{Qt::AlignHCenter, 0};
    const QString text = QStringLiteral("Office\n3/6/24 10:07:39 AM");
    EXPECT_EQ(layTextLines(QRectF(0, 0, 200, 0), text, font, centred, {}, &kept),
              layTextLines(QRectF(0, 0, 200, 0), text, font, centred));
}

QImage drawn(const std::vector<TextLine>& lines, const QFont& font, const std::optional<QRectF>& area,
             KeptTextMeasures* kept) {
    QImage image(420, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    drawTextLines(p, lines, font, QBrush(Qt::black), area, kept);
    return image;
}

// Drawn as its start and its time, a line shows what it shows drawn whole; asked for an
// area within the time, it shows there what the whole line shows, and nothing of its start.
TEST(KeptTextMeasures, ALineDrawnInTwoPartsShowsTheWholeLine) {
    setTextMeasure({});
    const QFont font = dejaVu(15);
    const ParagraphStyle centred{Qt::AlignHCenter, 0};
    for (const QString& text : {QStringLiteral("Office\n3/6/24 10:07:39\u202fAM"), QStringLiteral("Paris 22:59:07"),
                                QStringLiteral("@291"), QStringLiteral("القاهرة ١٠:٠٧")}) {
        KeptTextMeasures kept;
        const std::vector<TextLine> lines = layTextLines(QRectF(0, 4, 260, 0), text, font, centred, {}, &kept);
        const QImage whole = drawn(lines, font, std::nullopt, nullptr);
        EXPECT_TRUE(drawn(lines, font, std::nullopt, &kept) == whole) << text.toStdString();
    }
    KeptTextMeasures kept;
    const std::vector<TextLine> lines =
        layTextLines(QRectF(0, 4, 260, 0), QStringLiteral("Paris 22:59:07"), font, centred, {}, &kept);
    const double timeAt = lines[0].baseline.x() + measureText(QStringLiteral("Paris "), font).width();
    const QImage onlyTime = drawn(lines, font, QRectF(timeAt + 20, 0, 240, 60), &kept);
    const QImage whole = drawn(lines, font, std::nullopt, nullptr);
    const QImage start = onlyTime.copy(0, 0, int(timeAt) - 2, 60);
    bool blank = true;
    for (int y = 0; y < start.height(); ++y)
        for (int x = 0; x < start.width(); ++x)
            blank = blank && qAlpha(start.pixel(x, y)) == 0;
    EXPECT_TRUE(blank);
    const int areaAt = int(std::ceil(timeAt + 20));
    EXPECT_TRUE(onlyTime.copy(areaAt, 0, 100, 60) == whole.copy(areaAt, 0, 100, 60));
}

// A clock's lines drawn second after second from kept glyphs, in a table of fonts and forms
// of line, show what the lines drawn whole show.
TEST(KeptTextMeasures, LinesDrawnFromKeptGlyphsShowTheWholeLines) {
    setTextMeasure({});
    const ParagraphStyle centred{Qt::AlignHCenter, 0};
    const QString forms[] = {
        QStringLiteral("Office\n3/6/24 10:07:%1\u202fAM"), // a narrow space from another font
        QStringLiteral("10:07:%1 PM"),                   // the time alone
        QStringLiteral("Paris 22:59:%1"),
        QStringLiteral("@291.%1"),
        QStringLiteral("東京 10時07分%1秒"),
        QStringLiteral("Tokyo To:%1"), // kerned before the time
    };
    QFont fonts[] = {dejaVu(13), dejaVu(22), QFont(QStringLiteral("DejaVu Serif")), QFont(QStringLiteral("DejaVu Sans Mono")),
                     QFont(QStringLiteral("Nimbus Sans"))};
    fonts[2].setPixelSize(17);
    fonts[3].setPixelSize(12);
    fonts[4].setPixelSize(15);
    for (const QFont& font : fonts) {
        KeptTextMeasures kept;
        for (const QString& form : forms)
            for (int second : {7, 8, 59, 7}) { // 7 again: from the glyphs kept
                const QString text = form.arg(second, 2, 10, QLatin1Char('0'));
                const std::vector<TextLine> lines = layTextLines(QRectF(0.3, 4, 259, 0), text, font, centred, {}, &kept);
                EXPECT_TRUE(drawn(lines, font, std::nullopt, &kept) == drawn(lines, font, std::nullopt, nullptr))
                    << font.family().toStdString() << " " << text.toStdString();
            }
    }
}

// The join of a time's parts is checked in the font: pairs that kern do not join cleanly.
TEST(KeptTextMeasures, GlyphsJoinCleanlyOnlyWhereTheFontDoesNotShapeAcrossTheJoin) {
    const QFont font = dejaVu(20);
    KeptGlyphRuns glyphs;
    EXPECT_TRUE(glyphs.joinsCleanly(u"10:07:", u"39 AM", font));
    EXPECT_FALSE(glyphs.joinsCleanly(u"T", u"o", font)); // kerned
    EXPECT_FALSE(glyphs.joinsCleanly(u"fi", u"fi", font) && glyphs.joinsCleanly(u"A", u"V", font));
    EXPECT_TRUE(glyphs.joinsCleanly(u"", u"12", font));
    // The glyphs kept are the font's: another font shapes them anew.
    const ShapedText small = glyphs.end(u"39 AM", font);
    const ShapedText large = glyphs.end(u"39 AM", dejaVu(30));
    EXPECT_GT(large.advance, small.advance);
    EXPECT_DOUBLE_EQ(small.advance, measureText(QStringLiteral("39 AM"), font).width());
    // Faces in one font shape each end once between them.
    KeptGlyphRuns other;
    EXPECT_EQ(other.end(u"39 AM", dejaVu(30)).runs.constData(), glyphs.end(u"39 AM", dejaVu(30)).runs.constData());
    EXPECT_NE(other.end(u"39 AM", font).runs.constData(), large.runs.constData());
}

// A new second changes a time from its last number on: with the kept glyphs, which join
// cleanly there, the hours and minutes are left as they were drawn, and so is what follows
// the seconds unchanged, and the tens of the seconds when only the units changed; without
// them two characters more are drawn again, for kerning across the join, and everything
// after the change.
TEST(KeptTextMeasures, ANewSecondChangesTheAreaFromTheTimesLastNumberOn) {
    setTextMeasure({});
    const QFont font = dejaVu(15);
    const ParagraphStyle centred{Qt::AlignHCenter, 0};
    KeptTextMeasures kept;
    const auto line = [&](const char* text) {
        return layTextLines(QRectF(0, 4, 260, 0), QString::fromUtf8(text), font, centred, {}, &kept).front();
    };
    const TextLine before = line("Paris 10:07:39 AM"), after = line("Paris 10:07:40 AM");
    const double number = before.baseline.x() + measureText(QStringLiteral("Paris 10:07:"), font).width();
    const QRectF area = changedTextArea(before, after, font, Qt::LeftToRight, &kept);
    EXPECT_GT(area.left(), number - 4); // the overhang of the seconds' glyphs and a pixel
    EXPECT_LE(area.left(), number);
    const double end = before.baseline.x() + measureText(QStringLiteral("Paris 10:07:39"), font).width();
    EXPECT_GT(area.right(), end);
    EXPECT_LT(area.right(), before.box.right() - measureText(QStringLiteral("M"), font).width());
    EXPECT_LT(changedTextArea(before, after, font, Qt::LeftToRight).left(), number - 4);
    EXPECT_GE(changedTextArea(before, after, font, Qt::LeftToRight).right(), before.box.right());
    const double units = before.baseline.x() + measureText(QStringLiteral("Paris 10:07:4"), font).width();
    const QRectF unitsArea = changedTextArea(after, line("Paris 10:07:41 AM"), font, Qt::LeftToRight, &kept);
    EXPECT_GT(unitsArea.left(), units - 4);
    EXPECT_LE(unitsArea.left(), units);
    // A new minute changes the minutes too.
    EXPECT_LT(changedTextArea(line("Paris 10:07:59 AM"), line("Paris 10:08:00 AM"), font, Qt::LeftToRight, &kept).left(),
              number - 4);
}

// The area a change asks for is enough: drawing the new line into it, clipped as a widget's
// repaint is, over the old line shows what drawing the new line whole shows.
TEST(KeptTextMeasures, RedrawingOnlyTheChangedAreaShowsTheNewLine) {
    setTextMeasure({});
    const ParagraphStyle centred{Qt::AlignHCenter, 0};
    const std::pair<const char*, const char*> changes[] = {
        {"Paris 10:07:39 AM", "Paris 10:07:40 AM"},   {"Paris 10:07:59 AM", "Paris 10:08:00 AM"},
        {"Paris 11:59:59 AM", "Paris 12:00:00 PM"},   {"Clock 3 Sat 12/19/26 22:59:07", "Clock 3 Sat 12/19/26 22:59:08"},
        {"10:07:09\u202fPM", "10:07:10\u202fPM"},   {"@291.19", "@291.20"},
        {"Tokyo 9:59:59 PM", "Tokyo 10:00:00 PM"},   {"Paris 10:07:41 AM", "Paris 10:07:42 AM"},
        {"10:07:11\u202fPM", "10:07:12\u202fPM"},   {"Clock 3 Sat 12/19/26 22:59:17", "Clock 3 Sat 12/19/26 22:59:18"},
    };
    for (const int pixels : {11, 15, 20})
        for (const auto& [from, to] : changes) {
            const QFont font = dejaVu(pixels);
            KeptTextMeasures kept;
            const auto lines = [&](const char* text) {
                return layTextLines(QRectF(0.3, 4, 419, 0), QString::fromUtf8(text), font, centred, {}, &kept);
            };
            const std::vector<TextLine> before = lines(from), after = lines(to);
            ASSERT_EQ(before.size(), 1u);
            const QRect area = changedTextArea(before[0], after[0], font, Qt::LeftToRight, &kept).toAlignedRect();
            QImage image = drawn(before, font, std::nullopt, &kept);
            {
                QPainter p(&image);
                p.setClipRect(area);
                p.setCompositionMode(QPainter::CompositionMode_Source);
                p.fillRect(area, Qt::transparent);
                p.setCompositionMode(QPainter::CompositionMode_SourceOver);
                drawTextLines(p, after, font, QBrush(Qt::black), QRectF(area), &kept);
            }
            EXPECT_TRUE(image == drawn(after, font, std::nullopt, nullptr)) << pixels << " px: " << from << " to " << to;
        }
}

TEST(KeptTextMeasures, AnInstalledMeasureMeasuresWholeLines) {
    setTextMeasure([](const QString& t, const QFont&, double) { return QSizeF(t == QLatin1String("ab 12") ? 50 : 7, 11); });
    KeptTextMeasures kept;
    EXPECT_EQ(kept.lineWidth(QStringLiteral("ab 12"), dejaVu(13)), 50);
    setTextMeasure({});
}

} // namespace
} // namespace hrl
