#include "HandShadow.h"

#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <vector>

namespace hrl {

namespace {

// One box blur of one line of `n` values `stride` apart.
void blurLine(quint8* data, int n, int stride, int radius, std::vector<int>& buffer) {
    buffer.assign(size_t(n), 0);
    int sum = 0;
    const int window = 2 * radius + 1;
    for (int i = -radius; i <= radius; ++i)
        sum += (i >= 0 && i < n) ? data[i * stride] : 0;
    for (int i = 0; i < n; ++i) {
        buffer[size_t(i)] = sum / window;
        const int out = i - radius, in = i + radius + 1;
        sum += (in < n ? data[in * stride] : 0) - (out >= 0 ? data[out * stride] : 0);
    }
    for (int i = 0; i < n; ++i)
        data[i * stride] = quint8(buffer[size_t(i)]);
}

} // namespace

void boxBlurThrice(QImage& image, int radius) {
    if (radius <= 0 || image.isNull())
        return;
    // A black shadow: every channel of a premultiplied pixel but alpha is 0, so blurring the
    // alpha bytes alone is the whole blur.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width(), h = image.height();
    const int alpha = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? 3 : 0;
    std::vector<int> buffer;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y)
            blurLine(image.scanLine(y) + alpha, w, 4, radius, buffer);
        const int stride = int(image.bytesPerLine());
        for (int x = 0; x < w; ++x)
            blurLine(image.bits() + x * 4 + alpha, h, stride, radius, buffer);
    }
}

QImage handShadowSprite(double width, double length, double ratio) {
    const double pad = kHandShadowPadding;
    QImage sprite(QSize(int(std::ceil((length + 2 * pad) * ratio)), int(std::ceil((width + 2 * pad) * ratio))),
                  QImage::Format_ARGB32_Premultiplied);
    sprite.setDevicePixelRatio(ratio);
    sprite.fill(Qt::transparent);
    {
        QPainter p(&sprite);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap));
        const double y = pad + width / 2;
        p.drawLine(QPointF(pad, y), QPointF(pad + length, y));
    }
    boxBlurThrice(sprite, std::max(1, int(std::lround(ratio))));
    sprite.setDevicePixelRatio(ratio);
    return sprite;
}

void drawHand(QPainter& painter, QPointF z, double degrees, double tail, double width, double length,
              const QBrush& color) {
    const double a = qDegreesToRadians(degrees);
    const QPointF unit(std::cos(a), -std::sin(a)); // y-up angle, Qt coordinates
    painter.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(z - tail * unit, z + length * unit);
}

void drawHandShadow(QPainter& painter, QPointF z, double degrees, double tail, double width,
                    const QImage& sprite) {
    painter.save();
    painter.translate(z + QPointF(0, 2));
    painter.rotate(-degrees);
    painter.setOpacity(0.24);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The sprite's edges are clear: smoothing them only splits the rows into more spans,
    // enough to make the raster engine hand them to its threads.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.drawImage(QPointF(-tail - kHandShadowPadding, -width / 2 - kHandShadowPadding), sprite);
    painter.restore();
}

} // namespace hrl
