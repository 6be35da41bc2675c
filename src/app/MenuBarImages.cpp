/*
 * Paints the two small pictures that stand beside a clock's text, each at a given scale and
 * shifted right by an offset that widens the image. Label pills are kept and reused, while the
 * face is drawn anew on each call. Geometry is written with the origin at the bottom and flipped
 * when painted.
 */
#include "MenuBarImages.h"

#include "controls/PathExtensions.h"
#include "controls/SafeColors.h"
#include "faces/LabelImage.h"

#include <QPainter>
#include <QtMath>
#include <cmath>

namespace hrl {

namespace {

constexpr double kFaceWidth = 21, kFaceHeight = 22;
constexpr double kHourHand = 5.5, kMinuteHand = 8;
constexpr size_t kLabelsKept = 24; // ten labels, at 1x and 2x, and a few offsets

} // namespace

QImage MenuBarImages::labelImage(const RGBA& color, double xOffset, qreal scale) {
    // All three values must match exactly. A hit does not move its entry, so the pill that was
    // made first is dropped first.
    for (const Label& kept : m_labels)
        if (kept.color == color && kept.xOffset == xOffset && kept.scale == scale)
            return kept.image;
    LabelImage label(QSizeF(11 + xOffset, 10), scale);
    label.renderWithColor(colorOf(color), 2, 1, xOffset);
    if (m_labels.size() == kLabelsKept)
        m_labels.pop_front();
    m_labels.push_back({color, xOffset, scale, label.image()});
    return label.image();
}

QImage MenuBarImages::clockFace(const MenuBarFace& face, qreal scale) {
    const double x = face.xOffset, H = kFaceHeight;
    // Rounded up so that no part of a point is cut off: at scale 2 without an offset the image is
    // 42 by 44 pixels.
    QImage image(QSize(int(std::ceil((kFaceWidth + x) * scale)), int(std::ceil(H * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // The dial fills the slot's height: its rim (2 wide) touches the top and leaves one
    // point below, where panels draw their edge.
    const QRectF dial(x + 1, 1, 19, 19);
    const std::optional<QBrush> label =
        face.labelColor ? std::optional<QBrush>(colorOf(*face.labelColor)) : std::nullopt;
    p.setBrush(label ? safeBackgroundColorWithHighlightLevel(*label, 0.6)
                     : QBrush(calibratedGrey(1.0)));
    p.setPen(QPen(label ? safeForegroundColorWithBrightnessLevel(*label, 0.8)
                        : QBrush(calibratedGrey(0.75)),
                  2));
    p.drawEllipse(flippedRect(dial, H));

    const QPointF centre = flippedPoint({x + 10.5, 10.5}, H);
    p.setPen(QPen(calibratedGrey(0.3), 1.2, Qt::SolidLine, Qt::FlatCap));
    // Angles run counterclockwise from three o'clock, so 90 points up; the sine is negated because
    // y grows downwards in the image.
    const auto hand = [&](double degrees, double length) {
        const double a = qDegreesToRadians(degrees);
        p.drawLine(centre, centre + length * QPointF(std::cos(a), -std::sin(a)));
    };
    hand(face.hourAngle, kHourHand);
    if (!face.beats)
        hand(face.minuteAngle, kMinuteHand);

    p.setPen(Qt::NoPen);
    p.fillRect(flippedRect(QRectF(x + 10, 10, 1, 1), H), calibratedGrey(0.15));
    return image;
}

} // namespace hrl
