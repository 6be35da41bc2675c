#include "AnalogClockView.h"

#include "HandShadow.h"

#include "controls/ImageExtensions.h"
#include "controls/PathExtensions.h"
#include "controls/SafeColors.h"
#include "model/ClocksList.h"
#include "model/DefaultsKeys.h"
#include "platform/bundles/Bundle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace hrl {

namespace {

constexpr int kSecondsAtNoon = 43200;

QString ampmText(const char* key) {
    return Bundle::mainBundle().localizedString(QLatin1String(key), QStringLiteral("AMPM"));
}

} // namespace

const QImage& beatsImage() {
    static const QImage image = [] {
        QImage loaded(Bundle::mainBundle().pathForResource(QStringLiteral("beats"), QStringLiteral("png")));
        return loaded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }();
    return image;
}

AnalogClockView::AnalogClockView(std::optional<Date> date, qint64 index, qint64 tag, std::optional<QFont> font,
                                 double scale, double opacity, QPointF origin, QSizeF fixedSize, QSizeF minSize,
                                 ClocksList* clocks, VLDateTimePreferences* dateTime, QWidget* parent)
    : ClockView(clocks, dateTime, parent) {
    setDate(date, index);
    setTag(tag);
    setFont(std::move(font));
    setScale(scale);
    setOpacity(opacity);
    const QSizeF size = requiredSizeWithFixedSize(fixedSize, minSize);
    setGeometry(QRect(origin.toPoint(), QSize(int(size.width()), int(size.height()))));
}

QString AnalogClockView::captionFor(std::optional<Date> date, qint64 index) const {
    return hasClock(date, index) ? clocksList().analogClockAtIndex(index, *date) : QString();
}

void AnalogClockView::setDate(std::optional<Date> date, qint64 index) {
    const QString caption = m_string, dateChange = m_dateChangeStr, utcOffset = m_utcOffsetStr;
    const qint64 seconds = m_seconds;
    if (hasClock(date, index)) {
        m_string = captionFor(date, index);
        int32_t zone = 0;
        m_seconds = clocksList().secondsAtIndex(index, *date, &zone, &m_dateChangeStr, &m_utcOffsetStr);
        m_timeZone = zone;
    } else {
        m_string.clear();
        m_seconds = -1;
        m_timeZone.reset();
        m_dateChangeStr.clear();
        m_utcOffsetStr.clear();
    }
    storeDate(date, index);
    // A new second of the same clock changes only the dial (and the hands' shadows just
    // beyond it).
    const bool sameTexts = caption == m_string && dateChange == m_dateChangeStr && utcOffset == m_utcOffsetStr &&
                           (seconds < 0) == (m_seconds < 0) &&
                           (seconds >= kSecondsAtNoon) == (m_seconds >= kSecondsAtNoon);
    if (!sameTexts)
        update();
    else if (m_seconds >= 0)
        update(flippedRect(geometry().dial, height()).adjusted(-6, -6, 6, 6).toAlignedRect());
    if (!sameTexts || seconds != m_seconds)
        spokenTextChanged();
}

QString AnalogClockView::spokenText() const {
    QStringList parts = m_string.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (m_seconds >= 0 && hasClock(date(), index()))
        parts << clocksList().timeAtIndex(index(), *date());
    return parts.join(QStringLiteral(", "));
}

void AnalogClockView::setFont(std::optional<QFont> font) {
    ClockView::setFont(std::move(font));
    if (gAdjustMaximumLineHeight)
        HRLAdjustMaximumLineHeight(m_paragraphStyle, this->font() ? &*this->font() : nullptr);
    _setFrameThickness();
    _setMargin();
    _setAMPMPointSize();
    _setUTCOffsetPointSize();
}

void AnalogClockView::setScale(double scale) {
    ClockView::setScale(scale);
    _setAMPMPointSize();
    _setUTCOffsetPointSize();
    update();
}

void AnalogClockView::setUseBeats(bool use) {
    if (use == useBeats())
        return;
    ClockView::setUseBeats(use);
    update();
}

void AnalogClockView::_setFrameThickness() {
    const double p = font() ? fontPointSize(*font()) : 0;
    m_frameThickness = !font() || p <= 13 ? 3 : p <= 24 ? 4 : 5;
}

void AnalogClockView::_setMargin() {
    const double p = font() ? fontPointSize(*font()) : 0;
    m_margin = !font() || p <= 11 ? 2 : p <= 18 ? 4 : 6;
}

QFont AnalogClockView::fontOfSize(double points) const {
    QFont f = *font();
    f.setPixelSize(int(points));
    return f;
}

void AnalogClockView::_setAMPMPointSize() {
    m_ampmPointSize = m_ampmDescender = m_dateChangeOffset = 0;
    m_ampmSize = m_dateChangeSize = QSizeF();
    if (!font())
        return;
    const QString am = ampmText("AM"), pm = ampmText("PM");
    const double s = scale();
    const QString widest = measureText(pm, fontOfSize(16)).width() > measureText(am, fontOfSize(16)).width() ? pm : am;
    double size = 16;
    while (measureText(widest, fontOfSize(size)).width() > 20 * s && size > 9)
        --size;
    const QFont f = fontOfSize(size);
    const QSizeF x = measureText(widest, f);
    m_ampmPointSize = size;
    m_ampmSize = QSizeF(x.width() + 4, x.height());
    m_dateChangeSize = QSizeF(std::max(measureText(QStringLiteral("--"), f).width(),
                                       measureText(QStringLiteral("++"), f).width()) + 4,
                              x.height());
    m_ampmDescender = -QFontMetricsF(f).descent();
    m_dateChangeOffset = (am == am.toLower() && pm == pm.toLower() ? 12 : 15) * s;
}

void AnalogClockView::_setUTCOffsetPointSize() {
    m_utcOffsetPointSize = m_utcOffsetDescender = 0;
    m_utcOffsetSize = QSizeF();
    if (!font())
        return;
    QStringList samples{QStringLiteral("+0000"), QStringLiteral("-0000")};
    for (int d = 1; d <= 9; ++d) {
        const QString digits = QString(4, QChar(u'0' + d));
        samples << QLatin1Char('+') + digits << QLatin1Char('-') + digits;
    }
    const auto largest = [&samples](const QFont& f) {
        QSizeF size(0, 0);
        for (const QString& s : samples) {
            const QSizeF one = measureText(s, f);
            size = QSizeF(std::max(size.width(), one.width()), std::max(size.height(), one.height()));
        }
        return size;
    };
    double points = 13;
    QSizeF size = largest(fontOfSize(points));
    while (size.width() > 40 * scale() && points > 9)
        size = largest(fontOfSize(--points));
    m_utcOffsetPointSize = points;
    m_utcOffsetSize = QSizeF(size.width() + 4, size.height());
    m_utcOffsetDescender = -QFontMetricsF(fontOfSize(points)).descent();
}

QString AnalogClockView::ampmString() const { return ampmText(m_seconds < kSecondsAtNoon ? "AM" : "PM"); }

double AnalogClockView::captionHeightLimit() const {
    return gAdjustMaximumLineHeight ? m_paragraphStyle.maximumLineHeight : 0;
}

QSizeF AnalogClockView::_requiredSize(const QString& caption, QSizeF fixed, QSizeF min) const {
    double w = 0, h = 0;
    if (fixed.width() >= 0 && fixed.height() >= 0) {
        w = fixed.width();
        h = fixed.height();
    } else {
        const QSizeF s = caption.isEmpty() || !font() ? QSizeF(0, 0) : measureText(caption, *font(), captionHeightLimit());
        w = fixed.width() >= 0 ? fixed.width() : s.width();
        h = fixed.height() >= 0 ? fixed.height() : s.height();
    }
    const double d = 100 * scale(), edge = 2 * (m_frameThickness + m_margin);
    double width = std::ceil(std::max(w, d) + edge);
    double height = std::ceil(d + edge + h + (h > 0 ? m_margin : 0));
    if (min.width() >= 0)
        width = std::max(min.width(), width);
    if (min.height() >= 0)
        height = std::max(min.height(), height);
    return {width, height};
}

QSizeF AnalogClockView::requiredSizeWithFixedSize(QSizeF fixedSize, QSizeF minSize) const {
    return _requiredSize(m_string, fixedSize, minSize);
}

QSizeF AnalogClockView::requiredSizeForDate(std::optional<Date> date, qint64 index, QSizeF fixedSize,
                                            QSizeF minSize) const {
    return _requiredSize(captionFor(date, index), fixedSize, minSize);
}

AnalogDialGeometry AnalogClockView::geometry() const {
    return analogDialGeometry(QSizeF(width(), height()), m_frameThickness, m_margin, scale(), useBeats());
}

// ---- Colours ----

QBrush AnalogClockView::handsColor(double o, bool k) const {
    const FaceLook l = look(o, k);
    return faceColor(l, false,
                     {LevelOperation::Highlight, 0, calibratedGrey(1.0), LevelOperation::Brightness, 0,
                      calibratedGrey(0.0), 0.3},
                     l.opaqueText ? 1.0 : o);
}

QBrush AnalogClockView::ticksColor(double o, bool k, bool useForText) const {
    const FaceLook l = look(o, k);
    return faceColor(l, l.labelStyle == 0,
                     {LevelOperation::Highlight, 0.5, calibratedGrey(0.55), LevelOperation::Brightness, 0.75,
                      calibratedGrey(0.6), 0.2},
                     useForText && l.opaqueText ? 1.0 : o);
}

QBrush AnalogClockView::centerColor(double o, bool k) const {
    const FaceLook l = look(o, k);
    return faceColor(l, l.labelStyle == 0,
                     {LevelOperation::Highlight, 0.2, calibratedGrey(0.35), LevelOperation::Brightness, 0.95,
                      calibratedGrey(0.8), 0.2},
                     l.opaqueText ? 1.0 : o);
}

QBrush AnalogClockView::beatsColor(double o, bool k) const {
    const FaceLook l = look(o, k);
    return faceColor(l, l.labelStyle == 0,
                     {LevelOperation::BackgroundHighlight, 0.08, calibratedGrey(0.28),
                      LevelOperation::BackgroundHighlight, 0.12, calibratedGrey(0.85), 0.2},
                     o);
}

QBrush AnalogClockView::utcOffsetColor(double o, bool k) const {
    return labelColor() && labelStyle() == 2 ? textColor(o, k) : ticksColor(o, k, true);
}

// ---- Drawing ----

void AnalogClockView::drawBackground(QPainter& p, const AnalogDialGeometry& g, double o, bool k) const {
    const double H = height(), t = m_frameThickness, m = m_margin, s = scale();
    const QRectF bounds(0, 0, width(), H);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(bounds.adjusted(t, t, -t, -t), backgroundColor(o, k));
    const QBrush frame = frameColor(o, k);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(frame, 1));
    p.drawRect(flippedRect(g.dial, H));
    QPen thick(frame, t);
    thick.setJoinStyle(Qt::RoundJoin);
    p.setPen(thick);
    p.drawRect(bounds.adjusted(t / 2, t / 2, -t / 2, -t / 2));

    p.setPen(Qt::NoPen);
    p.setBrush(ticksColor(o, k, false));
    for (const QPointF& dot : g.ticks)
        p.drawEllipse(flippedPoint(dot, H), g.tickDiameter / 2, g.tickDiameter / 2);

    const QPointF z = g.centre;
    // A mark: its rectangle's bottom-left corner (y-up) and size; the rectangle is centred on
    // the dial and fits the widest text, so the text is centred in it.
    const auto drawMark = [&](const QString& text, double points, QPointF at, QSizeF size, const QBrush& color) {
        drawTextLines(p, flippedRect(QRectF(at, size), H), text, fontOfSize(points),
                      ParagraphStyle{Qt::AlignHCenter, 0}, color);
    };
    if (m_seconds >= 0 && font()) {
        if (useBeats() && !beatsImage().isNull()) {
            p.save();
            p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(flippedRect(QRectF(z.x() - 30 * s, z.y() - 47 * s, 60 * s, 90 * s), H),
                        tintedImageWithColor(beatsImage(), beatsColor(o, k), true));
            p.restore();
        }
        if (!m_utcOffsetStr.isEmpty())
            drawMark(m_utcOffsetStr, m_utcOffsetPointSize,
                     {z.x() - m_utcOffsetSize.width() / 2, z.y() + 20 * s + m_utcOffsetDescender}, m_utcOffsetSize,
                     utcOffsetColor(o, k));
        const QBrush text = textColor(o, k);
        const double markY = z.y() - 44.5 * s + m_ampmDescender;
        if (!useBeats())
            drawMark(ampmString(), m_ampmPointSize,
                     {z.x() - m_ampmSize.width() / 2, markY}, m_ampmSize, text);
        if (!m_dateChangeStr.isEmpty())
            drawMark(m_dateChangeStr, m_ampmPointSize,
                     {z.x() - m_dateChangeSize.width() / 2, markY + m_dateChangeOffset}, m_dateChangeSize, text);
    }
    if (!m_string.isEmpty() && font()) {
        const double limit = captionHeightLimit();
        const double h = measureText(m_string, *font(), limit).height();
        const QRectF caption(t / 2 + m, t + m, width() - t - 2 * m, h);
        ParagraphStyle style = m_paragraphStyle;
        style.maximumLineHeight = limit;
        drawTextLines(p, flippedRect(caption, H), m_string, *font(), style, textColor(o, k));
    }
}

void AnalogClockView::drawHands(QPainter& p, QPointF z, int seconds, double o, bool k,
                                const std::vector<Hand>& which) const {
    const double s = scale(), tail = 12 * s;
    const double ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    if (m_shadows.scale != s || m_shadows.ratio != ratio) {
        const auto sprite = [&](Hand hand) {
            const HandShape shape = handShape(hand, s);
            return handShadowSprite(shape.width, shape.length + tail, ratio);
        };
        m_shadows = {s, ratio, sprite(Hand::Day), sprite(Hand::Hour), sprite(Hand::Minute), sprite(Hand::Second)};
    }
    const auto shadowOf = [this](Hand hand) -> const QImage& {
        switch (hand) {
        case Hand::Day:
            return m_shadows.day;
        case Hand::Hour:
            return m_shadows.hour;
        case Hand::Minute:
            return m_shadows.minute;
        case Hand::Second:
            break;
        }
        return m_shadows.second;
    };
    // The shadows, black of alpha 0.24, 2 points lower; then the hands.
    for (const Hand hand : which)
        drawHandShadow(p, z, handAngle(hand, seconds), tail, handShape(hand, s).width, shadowOf(hand));
    const QBrush color = handsColor(o, k);
    for (const Hand hand : which) {
        const HandShape shape = handShape(hand, s);
        drawHand(p, z, handAngle(hand, seconds), tail, shape.width, shape.length, color);
    }
}

void AnalogClockView::drawCentre(QPainter& p, QPointF z, double o, bool k) const {
    const double r = 4 * scale();
    const double ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // Kept as a picture that starts on a whole pixel, the centre in its place between them.
    const QPointF pixel(std::floor((z.x() - r - 1) * ratio) / ratio, std::floor((z.y() - r - 1) * ratio) / ratio);
    const Disc wanted{r, ratio, z - pixel, centerColor(o, k), handsColor(o, k), {}};
    if (!(m_disc.radius == wanted.radius && m_disc.ratio == wanted.ratio && m_disc.offset == wanted.offset &&
          m_disc.fill == wanted.fill && m_disc.stroke == wanted.stroke)) {
        m_disc = wanted;
        const int side = int(std::ceil((2 * r + 3) * ratio));
        m_disc.image = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
        m_disc.image.setDevicePixelRatio(ratio);
        m_disc.image.fill(Qt::transparent);
        QPainter d(&m_disc.image);
        d.setRenderHint(QPainter::Antialiasing);
        d.setBrush(wanted.fill);
        d.setPen(QPen(wanted.stroke, 1));
        d.drawEllipse(wanted.offset, r, r);
    }
    p.drawImage(pixel, m_disc.image);
}

namespace {

// The second hand with its shadow, one picture per second cut to where the hand is, shared
// by the faces that look alike (a few looks are kept).
struct SecondHandFrames {
    double scale = 0, ratio = 0;
    QPointF offset; // of the centre from the pixel grid, in points
    QBrush hands;
    bool clearDisc = false;
    struct Frame {
        QPointF topLeft; // from the centre, in points
        QImage image;
    };
    std::vector<Frame> frames;
    bool sameLook(const SecondHandFrames& o) const {
        return scale == o.scale && ratio == o.ratio && offset == o.offset && hands == o.hands &&
               clearDisc == o.clearDisc;
    }
};

std::vector<std::shared_ptr<const SecondHandFrames>>& secondHandLooks() {
    static std::vector<std::shared_ptr<const SecondHandFrames>> looks;
    return looks;
}

constexpr size_t kSecondHandLooksKept = 4;

} // namespace

void AnalogClockView::drawSecondHandAndCentre(QPainter& painter, QPointF z, double o, bool k, bool clearDisc) const {
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const double s = scale();
    // Pictures start on whole pixels; the centre keeps its place between them.
    const QPointF pixel(std::floor(z.x() * ratio) / ratio, std::floor(z.y() * ratio) / ratio);
    SecondHandFrames wanted;
    wanted.scale = s;
    wanted.ratio = ratio;
    wanted.offset = z - pixel;
    wanted.hands = handsColor(o, k);
    wanted.clearDisc = clearDisc;

    auto& looks = secondHandLooks();
    std::shared_ptr<const SecondHandFrames> frames;
    for (const auto& look : looks)
        if (look->sameLook(wanted))
            frames = look;
    if (!frames) {
        auto made = std::make_shared<SecondHandFrames>(wanted);
        const HandShape shape = handShape(Hand::Second, s);
        const double tail = 12 * s, room = kHandShadowPadding + 2 + shape.width;
        for (int second = 0; second < 60; ++second) {
            const double a = qDegreesToRadians(handAngle(Hand::Second, second));
            const QPointF unit(std::cos(a), -std::sin(a));
            // The hand's box, with room for the shadow and a whole-pixel corner.
            QRectF box = QRectF(-tail * unit, shape.length * unit).normalized().adjusted(-room, -room, room, room + 2);
            box.moveTopLeft(QPointF(std::floor((box.left() + wanted.offset.x()) * ratio) / ratio - wanted.offset.x(),
                                    std::floor((box.top() + wanted.offset.y()) * ratio) / ratio - wanted.offset.y()));
            QImage frame(QSize(int(std::ceil(box.width() * ratio)) + 1, int(std::ceil(box.height() * ratio)) + 1),
                         QImage::Format_ARGB32_Premultiplied);
            frame.setDevicePixelRatio(ratio);
            frame.fill(Qt::transparent);
            QPainter p(&frame);
            p.setRenderHint(QPainter::Antialiasing);
            const QPointF centre = -box.topLeft();
            drawHands(p, centre, second, o, k, {Hand::Second});
            if (clearDisc) {
                // Nothing of the hand may show through a translucent disc.
                p.setCompositionMode(QPainter::CompositionMode_Clear);
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::black);
                p.drawEllipse(centre, 4 * s, 4 * s);
            }
            made->frames.push_back({box.topLeft(), std::move(frame)});
        }
        if (looks.size() >= kSecondHandLooksKept)
            looks.erase(looks.begin());
        looks.push_back(made);
        frames = made;
    }
    const SecondHandFrames::Frame& frame = frames->frames[size_t(m_seconds % 60)];
    painter.drawImage(z + frame.topLeft, frame.image);
    drawCentre(painter, z, o, k);
}

void AnalogClockView::drawRect(QPainter& painter, const QRectF&, double o, bool k) const {
    const AnalogDialGeometry g = geometry();
    const double H = height();
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Seen through a translucent face, nothing may show through the centre disc.
    const bool clip = !paletteBool(key::OpaquePaletteText) && o < 1 && m_seconds >= 0;
    QPainterPath outside;
    if (clip) {
        outside.addRect(QRectF(0, 0, width(), H));
        outside.addEllipse(flippedPoint(g.centre, H), g.centreDiameter / 2, g.centreDiameter / 2);
        outside.setFillRule(Qt::OddEvenFill);
    }

    const Background wanted{QSizeF(width(), H), ratio, scale(), look(o, k), useBeats(), m_seconds >= 0,
                            m_seconds >= kSecondsAtNoon, m_string, m_dateChangeStr, m_utcOffsetStr, font()};
    if (!(wanted == m_cachedFor) || m_background.isNull()) {
        m_background = QPixmap((wanted.size * ratio).toSize());
        m_background.setDevicePixelRatio(ratio);
        m_background.fill(Qt::transparent);
        QPainter p(&m_background);
        if (clip)
            p.setClipPath(outside);
        drawBackground(p, g, o, k);
        m_cachedFor = wanted;
    }
    if (m_seconds < 0) {
        painter.drawPixmap(QPointF(0, 0), m_background);
        return;
    }
    const QPointF z = flippedPoint(g.centre, H);
    const qint64 handsFor = useBeats() ? m_seconds : m_seconds / 60;
    if (handsFor != m_handsCachedFor || m_handsBackgroundKey != m_background.cacheKey()) {
        m_withHands = QPixmap(m_background.size());
        m_withHands.setDevicePixelRatio(ratio);
        m_withHands.fill(Qt::transparent);
        QPainter p(&m_withHands);
        p.drawPixmap(QPointF(0, 0), m_background);
        p.setRenderHint(QPainter::Antialiasing);
        if (clip)
            p.setClipPath(outside);
        drawHands(p, z, int(m_seconds), o, k,
                  useBeats() ? std::vector<Hand>{Hand::Day} : std::vector<Hand>{Hand::Hour, Hand::Minute});
        m_handsCachedFor = handsFor;
        m_handsBackgroundKey = m_background.cacheKey();
    }
    painter.drawPixmap(QPointF(0, 0), m_withHands);
    if (!useBeats() && showSeconds())
        drawSecondHandAndCentre(painter, z, o, k, clip);
    else
        drawCentre(painter, z, o, k);
}

} // namespace hrl
