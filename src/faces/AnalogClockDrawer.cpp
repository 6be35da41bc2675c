/*
 * Draws the analog clock face in two layers. The constructor measures the fonts and fixes the
 * layout for the drawer's lifetime. drawClockAtIndex() collects what the still parts depend on,
 * repaints them into a cached image only when that differs from the last time, and lays hands and
 * hub on top. Positions are kept y-up and flipped by the picture height as they are painted. The
 * tinted beats picture, the beats dots and the hand shadows are cached too, so a drawer carries
 * state from one call to the next.
 */
#include "AnalogClockDrawer.h"

#include "AnalogClockView.h"
#include "FaceColors.h"
#include "HandShadow.h"

#include "controls/ImageExtensions.h"
#include "controls/PathExtensions.h"
#include "controls/SafeColors.h"
#include "controls/text/StringExtensions.h"
#include "controls/text/TextLines.h"
#include "model/ClocksList.h"
#include "model/OperatingSystem.h"
#include "platform/bundles/Bundle.h"

#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace hrl {

namespace {

constexpr double kSmallestFontSize = 9;
constexpr double kMarkFontSize = 12;
constexpr double kDotDiameter = 5;
constexpr double kHandTail = 12;
constexpr int kSecondsAtNoon = 43200;

QString ampmText(const char* key) {
    return Bundle::mainBundle().localizedString(QLatin1String(key), QStringLiteral("AMPM"));
}

double widestOf(const QStringList& texts, const QFont& font) {
    double widest = 0;
    for (const QString& t : texts)
        widest = std::max(widest, textWidth(t, font));
    return widest;
}

// Repeats one digit per sample, such as +3333 for d = 3, to find the width a sign and four digits
// need whichever digit the font draws widest.
QStringList utcOffsetSamples() {
    QStringList samples{QStringLiteral("+0000"), QStringLiteral("-0000")};
    for (int d = 1; d <= 9; ++d) {
        const QString digits = QString::number(1111 * d);
        samples << QLatin1Char('+') + digits << QLatin1Char('-') + digits;
    }
    return samples;
}

} // namespace

std::vector<QPointF> AnalogDockLayout::ticks(int n, int skip) const {
    std::vector<QPointF> dots;
    const double r = radius - 8;
    for (int i = 0; i < n; ++i) {
        if (i == skip)
            continue;
        // Twelve o'clock is 90 degrees in y-up coordinates and the minus sign runs clockwise: of
        // 12 dots, i = 3 gives 0 degrees, three o'clock.
        const double a = qDegreesToRadians(90.0 - i * 360.0 / n);
        dots.push_back(centre + r * QPointF(std::cos(a), std::sin(a)));
    }
    return dots;
}

HandShape AnalogDockLayout::hand(Hand hand) const {
    switch (hand) {
    case Hand::Day:
    case Hand::Hour:
        return {4, radius - 20};
    case Hand::Minute:
        return {3, radius - 5};
    case Hand::Second:
        return {0.5, radius - 3};
    }
    return {0, 0};
}

AnalogDockLayout analogDockLayout(const QRectF& drawRect, double L, QSizeF ampm, QSizeF dateChange,
                                  QSizeF utcOffset) {
    const QPointF o =
        drawRect.topLeft() + QPointF((drawRect.width() - 120) / 2, (drawRect.height() - 120) / 2);
    AnalogDockLayout g;
    // With a 120 x 120 rectangle at the origin and L = 20 the side is 92: the dial covers x 14 to
    // 106 and y 28 to 120, its centre is (60, 74) and its radius 46, and the pill covers y 4 to
    // 24.
    const double side = 112 - L;
    g.clock = QRectF(o.x() + 60 - side / 2, o.y() + 8 + L, side, side);
    g.label = QRectF(o.x() + 4, o.y() + 4, 112, L);
    g.centre = g.clock.center();
    g.radius = side / 2;
    const double zx = g.centre.x();
    g.ampm = QRectF(QPointF(zx - ampm.width() / 2, g.clock.y() + 4), ampm);
    // Sits just above the AM/PM box, overlapping it by 2 pixels; y grows upwards here.
    g.dateChange = QRectF(QPointF(zx - dateChange.width() / 2, g.clock.y() + 4 + ampm.height() - 2),
                          dateChange);
    g.utcOffset = QRectF(QPointF(zx - utcOffset.width() / 2, g.centre.y() + 16), utcOffset);
    return g;
}

AnalogClockDrawer::AnalogClockDrawer(QRectF drawRect, qint64 labelStyle, bool darkBackground,
                                     bool truncateCity, ClocksList* clocks)
    : ClockDrawer(drawRect, labelStyle, darkBackground, truncateCity, clocks) {
    setFont(systemFontOfSize(16));
    // Taken after setFont(), since it measures the font just set; the layout below depends on it.
    m_defaultLineHeight = HRLDefaultLineHeight(font());
    const QFont marks = systemFontOfSize(kMarkFontSize);
    const double h = HRLDefaultLineHeight(marks);
    const QSizeF ampm(widestOf({ampmText("AM"), ampmText("PM")}, marks) + 4, h);
    const QSizeF dateChange(widestOf({QStringLiteral("--"), QStringLiteral("++")}, marks) + 4, h);
    const QSizeF utcOffset(widestOf(utcOffsetSamples(), marks) + 4, h);
    m_layout = analogDockLayout(drawRect, m_defaultLineHeight, ampm, dateChange, utcOffset);
    m_ticks = m_layout.ticks(12, 6); // six o'clock stays free for the marks
}

double AnalogClockDrawer::_fontSizeForString(const QString& string, double maximumSize,
                                             double width) const {
    const double measured = textWidth(string, systemFontOfSize(maximumSize));
    if (measured <= width)
        return maximumSize;
    // Scales as if width grew in step with size. For size 16, a measured 130 and a limit of 102,
    // 12.55 rounds down to 12, and the newer systems take one more off for 11.
    const bool newer = VLOperatingSystem::is10_10orLater();
    const double r = std::floor(maximumSize * width / measured) - (newer ? 1 : 0);
    // At the smallest size the text may still be too wide; cityLine() then shortens it.
    if (r < kSmallestFontSize)
        return kSmallestFontSize;
    // In that example 11 is measured again and drops to 10 if still too wide. Sizes here are whole
    // and above 9, so the result stays at 9 or more.
    if (r > kSmallestFontSize && newer && textWidth(string, systemFontOfSize(r)) > width)
        return r - 1;
    return r;
}

AnalogClockDrawer::CityLine AnalogClockDrawer::cityLine(const QString& text, bool isCity,
                                                        bool truncateCity) const {
    const QRectF& pill = m_layout.label;
    const double L = m_defaultLineHeight, x = pill.x() + (pill.width() - kCityWidth) / 2;
    CityLine line;
    // A city name that may be cut keeps the full-size font; other text shrinks first and is cut
    // only if that is not enough.
    if (truncateCity && isCity) {
        line.font = font();
        line.rect = QRectF(x, pill.y() + (pill.height() - L) / 2, kCityWidth, L);
    } else {
        line.font = systemFontOfSize(_fontSizeForString(text, fontPointSize(font()), kCityWidth));
        const double Lf = HRLDefaultLineHeight(line.font);
        // Rounded up to a whole pixel: L = 20 and Lf = 15 raise the line by 3, not 2.5.
        line.rect = QRectF(x, pill.y() + std::ceil((L - Lf) / 2), kCityWidth, Lf);
    }
    // The lambda measures with line.font, which both branches above must have set by now.
    line.text = middleTruncatedStringWithEllipses(
        text, QString::fromLatin1(kEllipsis),
        [&line](const QString& s) { return textWidth(s, line.font); }, kCityWidth);
    return line;
}

// ---- Colours ----

namespace {

// A rule with the same operations on both backgrounds: the foreground highlight when dark,
// the foreground brightness when light.
FaceColorRule foregroundRule(double darkLevel, double darkGrey, double lightLevel,
                             double lightGrey) {
    return {LevelOperation::Highlight,
            darkLevel,
            calibratedGrey(darkGrey),
            LevelOperation::Brightness,
            lightLevel,
            calibratedGrey(lightGrey),
            0};
}

} // namespace

QBrush AnalogClockDrawer::frameColorForLabelColor(const std::optional<QBrush>& label, qint64 style,
                                                  bool dark) const {
    // The frame departs from the other rules: its flag is true for every style but 2, where theirs
    // needs style 0, and its levels vary with the style.
    return faceColor({label, style, dark}, style != 2,
                     foregroundRule(style == 0 ? 0.45 : 0.35, 0.35, style == 0 ? 0.8 : 0.9, 0.8),
                     opacity());
}

QBrush AnalogClockDrawer::ticksColorForLabelColor(const std::optional<QBrush>& label, qint64 style,
                                                  bool dark) const {
    return faceColor({label, style, dark}, style == 0, foregroundRule(0.5, 0.55, 0.75, 0.6),
                     opacity());
}

QBrush AnalogClockDrawer::centerColorForLabelColor(const std::optional<QBrush>& label, qint64 style,
                                                   bool dark) const {
    return faceColor({label, style, dark}, style == 0, foregroundRule(0.2, 0.35, 0.95, 0.8),
                     opacity());
}

QBrush AnalogClockDrawer::beatsColorForLabelColor(const std::optional<QBrush>& label, qint64 style,
                                                  bool dark) const {
    // The picture is tinted at full opacity: no alpha of its own.
    return faceColor({label, style, dark}, style == 0, foregroundRule(0.2, 0.28, 0.95, 0.85), 1.0);
}

QBrush AnalogClockDrawer::utcOffsetColorForLabelColor(const std::optional<QBrush>& label,
                                                      qint64 style, bool dark) const {
    // Matches the AM/PM text for a clock with a label colour in style 2, and the dots otherwise.
    return label && style == 2 ? textColorForLabelColor(label, style, dark)
                               : ticksColorForLabelColor(label, style, dark);
}

QBrush AnalogClockDrawer::handsColor(bool dark) const {
    return withAlpha(calibratedGrey(dark ? 1.0 : 0.0), opacity());
}

// ---- Drawing ----

void AnalogClockDrawer::drawHands(QPainter& painter, QPointF z, int seconds,
                                  const std::vector<Hand>& hands, const QBrush& color) {
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The kept ratio starts at 0, so the first call builds the shadows; later only another pixel
    // ratio does.
    if (m_shadowsRatio != ratio) {
        m_shadows.clear();
        // This order must match the numeric values of Hand, because the sprites are looked up by
        // size_t(hand).
        for (const Hand hand : {Hand::Day, Hand::Hour, Hand::Minute, Hand::Second}) {
            const HandShape shape = m_layout.hand(hand);
            m_shadows.push_back(handShadowSprite(shape.width, shape.length + kHandTail, ratio));
        }
        m_shadowsRatio = ratio;
    }
    // All shadows come before the first hand, so that none darkens a hand already drawn.
    for (const Hand hand : hands)
        drawHandShadow(painter, z, handAngle(hand, seconds), kHandTail, m_layout.hand(hand).width,
                       m_shadows[size_t(hand)]);
    for (const Hand hand : hands) {
        const HandShape shape = m_layout.hand(hand);
        drawHand(painter, z, handAngle(hand, seconds), kHandTail, shape.width, shape.length, color);
    }
}

void AnalogClockDrawer::drawBackground(QPainter& painter, const Background& look, double H) {
    const AnalogDockLayout& g = m_layout;
    const std::optional<QBrush>& label = look.label;
    const qint64 style = look.style;
    const bool dark = look.dark;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const QRectF dial = flippedRect(g.clock, H);
    const QPainterPath pill = flippedPath(bezierPathWithLabelInRect(g.label), H);
    const QBrush frame = frameColorForLabelColor(label, style, dark);
    painter.setPen(Qt::NoPen);
    painter.setBrush(backgroundColorForLabelColor(label, style, dark));
    painter.drawEllipse(dial);
    painter.drawPath(pill);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(frame, 3));
    painter.drawEllipse(dial);
    painter.setPen(QPen(frame, 1));
    painter.drawPath(pill);

    painter.setPen(Qt::NoPen);
    painter.setBrush(ticksColorForLabelColor(label, style, dark));
    // Built on the first beats clock and kept; hasBeatsPicture() reports on this list.
    if (look.beats && m_beatsTicks.empty())
        m_beatsTicks = g.ticks(10, -1);
    for (const QPointF& dot : look.beats ? m_beatsTicks : m_ticks)
        painter.drawEllipse(flippedPoint(dot, H), kDotDiameter / 2, kDotDiameter / 2);

    const QFont marks = systemFontOfSize(kMarkFontSize);
    const ParagraphStyle centred{Qt::AlignHCenter, 0};
    const QBrush textColor = textColorForLabelColor(label, style, dark);
    const auto drawMark = [&](const QString& mark, const QRectF& rect, const QBrush& color) {
        drawTextLines(painter, flippedRect(rect, H), mark, marks, centred, color);
    };
    if (look.beats) {
        const QBrush tint = beatsColorForLabelColor(label, style, dark);
        // Tinting is repeated only for another colour, or when the last result was null.
        if (m_beats.isNull() || m_beatsTint != tint) {
            m_beats = tintedImageWithColor(beatsImage(), tint, true);
            m_beatsTint = tint;
        }
        if (!m_beats.isNull()) {
            painter.save();
            // Paints only where the image already has coverage, so the picture cannot spill past
            // the shapes drawn so far. The save and restore keep this mode away from the marks.
            painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            // Centred across, but reaching 39.95 below the centre and 36.55 above, so it sits 1.7
            // low.
            painter.drawImage(
                flippedRect(QRectF(g.centre.x() - 25.5, g.centre.y() - 39.95, 51, 76.5), H),
                m_beats);
            painter.restore();
        }
    }
    if (!look.utcOffset.isEmpty())
        drawMark(look.utcOffset, g.utcOffset, utcOffsetColorForLabelColor(label, style, dark));
    if (!look.beats)
        drawMark(ampmText(look.pm ? "PM" : "AM"), g.ampm, textColor);
    if (!look.dateChange.isEmpty())
        drawMark(look.dateChange, g.dateChange, textColor);

    const CityLine city = cityLine(look.text, look.isCity, look.truncate);
    drawTextLines(painter, flippedRect(city.rect, H), city.text, city.font, centred, textColor);
}

void AnalogClockDrawer::drawClockAtIndex(QPainter& painter, qsizetype index, Date date, bool dark,
                                         bool truncate, qint64 style) {
    const ClocksList& clocks = clocksList();
    Background look;
    look.label = labelColorAtIndex(index);
    look.style = style;
    look.dark = dark;
    look.truncate = truncate;
    // drawBackground() does not read this field, but its colours use opacity(), so a change must
    // invalidate the image. Anything else that layer draws from has to be a field here as well, or
    // the cached image goes stale.
    look.opacity = opacity();
    int32_t zone = 0;
    // Must run first: it fills zone, which the next call needs, and the two mark texts.
    const int seconds =
        clocks.secondsAtIndex(index, date, &zone, &look.dateChange, &look.utcOffset);
    look.text = clocks.dockStringAtIndex(index, date, zone, &look.isCity);
    look.beats = clocks.useBeatsAtIndex(index);
    // 43199 is still AM and 43200, noon exactly, is PM.
    look.pm = seconds >= kSecondsAtNoon;
    const QPaintDevice* device = painter.device();
    look.ratio = device ? device->devicePixelRatioF() : 1.0;
    look.pixels = device ? QSize(device->width(), device->height()) : QSize();

    const double H = pictureHeight(painter);
    // A null image forces a repaint even when the key is equal, as after a failed allocation.
    if (!(look == m_backgroundFor) || m_background.isNull()) {
        m_background = QImage(look.pixels, QImage::Format_ARGB32_Premultiplied);
        m_background.setDevicePixelRatio(look.ratio);
        // A new QImage holds undefined pixels, so it is cleared before anything is blended onto
        // it.
        m_background.fill(Qt::transparent);
        QPainter p(&m_background);
        drawBackground(p, look, H);
        m_backgroundFor = look;
    }
    painter.save();
    clearDrawRect(painter, H);
    painter.drawImage(QPointF(0, 0), m_background);

    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF z = flippedPoint(m_layout.centre, H);
    const QBrush hands = handsColor(dark);
    std::vector<Hand> shown{Hand::Day};
    if (!look.beats) {
        // Ordinary clocks replace the day hand; the second hand goes last and so lies on top.
        shown = {Hand::Hour, Hand::Minute};
        if (clocks.showSecondsAtIndex(index))
            shown.push_back(Hand::Second);
    }
    drawHands(painter, z, seconds, shown, hands);

    painter.setBrush(centerColorForLabelColor(look.label, style, dark));
    painter.setPen(QPen(hands, 1));
    // The hub comes last to cover the point where the hands cross.
    painter.drawEllipse(z, 4, 4);
    painter.restore();
}

} // namespace hrl
