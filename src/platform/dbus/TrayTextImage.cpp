/*
 * Sets a short text as large as possible in a small slot and paints it centred on a plate. The
 * layout step tries each way of breaking the text at falling font sizes, and the drawing step
 * measures the chosen lines again to place them. Both measure the ink of the glyphs rather than
 * the font's line height, so digits can fill the slot.
 */
#include "platform/dbus/TrayTextImage.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

namespace hrl {

namespace {

constexpr int kMargin = 1;
constexpr int kLineGap = 1;
constexpr int kSmallestSize = 5;

// Gives the unbroken text first, then at most one split. "Mon 10:42" splits at the space and the
// colon is not considered.
QList<QStringList> candidates(const QString& text) {
    QList<QStringList> lines{{text}};
    const qsizetype space = text.lastIndexOf(u' ');
    if (space > 0 && space < text.size() - 1) {
        lines << QStringList{text.left(space), text.mid(space + 1)};
        return lines;
    }
    qsizetype best = -1;
    // Starts at 1 and stops before the last character, so neither half is empty. Distances to the
    // middle are doubled to stay whole numbers: in "1:23:45" the colons score 5 and 1, which gives
    // "1:23" over "45". A tie keeps the earlier separator.
    for (qsizetype i = 1; i + 1 < text.size(); ++i)
        if (!text[i].isLetterOrNumber() &&
            (best < 0 || std::abs(2 * i - text.size()) < std::abs(2 * best - text.size())))
            best = i;
    if (best > 0)
        lines << QStringList{text.left(best), text.mid(best + 1)};
    return lines;
}

// In a 22 by 22 slot each line may be 20 wide, and two lines may have 19 of ink height between
// them, as the gap takes 1.
bool fits(const QStringList& lines, QSize slot, QFont font, int pixelSize) {
    font.setPixelSize(pixelSize);
    const QFontMetrics metrics(font);
    int height = kLineGap * int(lines.size() - 1);
    for (const QString& line : lines) {
        const QRect ink = metrics.tightBoundingRect(line);
        if (ink.width() > slot.width() - 2 * kMargin)
            return false;
        height += ink.height();
    }
    return height <= slot.height() - 2 * kMargin;
}

} // namespace

TrayTextLayout layoutTrayText(const QString& text, QSize slot, const QFont& font) {
    TrayTextLayout best;
    if (text.trimmed().isEmpty())
        return best;
    for (const QStringList& lines : candidates(text.trimmed())) {
        int size = slot.height();
        while (size >= kSmallestSize && !fits(lines, slot, font, size))
            --size;
        // Strictly larger, so the single line, tried first, wins a tie. A size that fell below the
        // minimum means that this candidate did not fit.
        if (size >= kSmallestSize && size > best.pixelSize)
            best = {lines, size};
    }
    return best;
}

QImage trayTextImage(const QString& text, QSize slot, const QFont& font) {
    QImage image(slot, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const TrayTextLayout layout = layoutTrayText(text, slot, font);
    // Blank text or text that fits at no size leaves the image fully transparent, without a plate.
    if (layout.pixelSize == 0)
        return image;
    const QPalette palette = QGuiApplication::palette();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A plate of its own: the text reads on light and dark panels alike.
    p.setPen(Qt::NoPen);
    p.setBrush(palette.color(QPalette::Window));
    p.drawRoundedRect(QRectF(image.rect()), 3, 3);

    QFont f = font;
    f.setPixelSize(layout.pixelSize);
    p.setFont(f);
    p.setPen(palette.color(QPalette::WindowText));
    const QFontMetrics metrics(f);
    QList<QRect> inks;
    int height = kLineGap * int(layout.lines.size() - 1);
    for (const QString& line : layout.lines) {
        inks << metrics.tightBoundingRect(line);
        height += inks.last().height();
    }
    int top = (slot.height() - height) / 2;
    for (qsizetype i = 0; i < layout.lines.size(); ++i) {
        const QRect& ink = inks[i];
        const int left = (slot.width() - ink.width()) / 2;
        // tightBoundingRect is relative to the baseline and the pen position.
        p.drawText(QPoint(left - ink.left(), top - ink.top()), layout.lines[i]);
        top += ink.height() + kLineGap;
    }
    return image;
}

} // namespace hrl
