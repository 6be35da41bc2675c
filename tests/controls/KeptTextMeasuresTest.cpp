#include "controls/TextLines.h"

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

TEST(KeptTextMeasures, AnInstalledMeasureMeasuresWholeLines) {
    setTextMeasure([](const QString& t, const QFont&, double) { return QSizeF(t == QLatin1String("ab 12") ? 50 : 7, 11); });
    KeptTextMeasures kept;
    EXPECT_EQ(kept.lineWidth(QStringLiteral("ab 12"), dejaVu(13)), 50);
    setTextMeasure({});
}

} // namespace
} // namespace hrl
