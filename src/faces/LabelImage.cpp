/*
 * Paints label colours as nested rounded shapes into images that are kept and redrawn in place.
 * Each drawing ends in render, which clears an area and fills the shapes; its callers differ in
 * the rectangles they pass, given y-up and flipped while painting. A colour can also wait in
 * m_pending until image() or the next render needs it.
 */
#include "LabelImage.h"

#include "controls/PathExtensions.h"
#include "controls/SafeColors.h"

#include <QGuiApplication>
#include <QPainter>
#include <cmath>
#include <utility>

namespace hrl {

std::vector<std::unique_ptr<LabelImage>> gLabelImages;

LabelImage* labelImageForLabel(qint64 label) {
    // While gLabelImages is still empty, this gives null for every label.
    if (label < 1 || label > qint64(gLabelImages.size()))
        return nullptr;
    return gLabelImages[size_t(label - 1)].get();
}

LabelImage::LabelImage(QSizeF size, double devicePixelRatio) : m_size(size) {
    // Without a positive ratio the application object is asked, so it must exist by then.
    const double ratio = devicePixelRatio > 0 ? devicePixelRatio : qApp->devicePixelRatio();
    // Rounded up so that no part is cut off: 13 points at ratio 1.5 need 20 pixels.
    m_image = QImage(QSize(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio))),
                     QImage::Format_ARGB32_Premultiplied);
    m_image.setDevicePixelRatio(ratio);
    m_image.fill(Qt::transparent);
}

namespace {

// The three pills inset by 0.5, 1.2 and 1.9 points from a painted area (x, y, w, h).
struct Pills {
    QRectF p1, p2, p3;
};
Pills pillsOf(double x, double y, double w, double h) {
    const auto inset = [&](double d) { return QRectF(x + d, y + d, w - 2 * d, h - 2 * d); };
    return {inset(0.5), inset(1.2), inset(1.9)};
}

} // namespace

const QImage& LabelImage::image() const {
    renderPending();
    return m_image;
}

void LabelImage::renderWithColor(const QBrush& color) {
    renderWithColor(color, 0, 0, 0);
}

// A second call before the drawing replaces the first colour, which is then never painted.
void LabelImage::renderWithColorWhenUsed(const QBrush& color) { m_pending = color; }

void LabelImage::renderPending() const {
    // m_pending must be emptied before drawing: drawPill reaches render, which calls this method
    // again and would otherwise recurse without end.
    if (const std::optional<QBrush> color = std::exchange(m_pending, std::nullopt))
        drawPill(*color, 0, 0, 0);
}

void LabelImage::renderWithColor(const QBrush& color, double xMargin, double yMargin) {
    renderWithColor(color, xMargin, yMargin, 0);
}

void LabelImage::renderWithColor(const QBrush& color, double xMargin, double yMargin, double xOffset) {
    drawPill(color, xMargin, yMargin, xOffset);
}

void LabelImage::drawPill(const QBrush& color, double xMargin, double yMargin, double xOffset) const {
    const double w = m_size.width() - xMargin, h = m_size.height() - yMargin;
    const Pills p = pillsOf(0, 0, w, h);
    // Only the left edge moves, so the pill gets shorter: at w = 20 an offset of 3 makes p1 run
    // from 3.5 to 19.5.
    const auto shifted = [xOffset](QRectF r) { return r.adjusted(xOffset, 0, 0, 0); };
    render(color, QRectF(0, 0, w, h), shifted(p.p1), shifted(p.p2), shifted(p.p3));
}

void LabelImage::renderWithColor(const QBrush& color, double diameter) {
    // In y-up terms, height 16 and diameter 11 give floor(2.5) - 1 = 1, so the disc sits below the
    // middle.
    const double y0 = std::floor((m_size.height() - diameter) / 2) - 1;
    const Pills p = pillsOf(0, y0, diameter, diameter);
    render(color, QRectF(0, y0, diameter, diameter), p.p1, p.p2, p.p3);
}

void LabelImage::render(const QBrush& color, const QRectF& area, const QRectF& p1, const QRectF& p2,
                        const QRectF& p3) const {
    // What a pending pill leaves outside `area` stays as the image shows it.
    renderPending();
    const double h = m_size.height();
    QPainter painter(&m_image);
    // Source mode replaces pixels; painting transparent over them in the normal mode would change
    // nothing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(flippedRect(area, h), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const auto fill = [&](const QRectF& r, const QBrush& brush) {
        painter.setBrush(brush);
        painter.drawPath(flippedPath(bezierPathWithLabelInRect(r), h));
    };
    if (const auto rgb = rgbColor(color)) {
        fill(p1, shadowWithLevel(*rgb, 0.18));
        fill(p2, shadowWithLevel(*rgb, 0.06));
        fill(p3, color);
    } else {
        fill(p1, calibratedGrey(1.0 / 3.0)); // dark grey
        fill(p2, color);
    }
}

} // namespace hrl
