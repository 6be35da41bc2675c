/*
 * Gives the faces of the taskbar icon their shared state, colours and text measure. The
 * three-argument drawClockAtIndex hands the drawer's stored flags to the virtual one, which draws
 * nothing here and is where a face puts its drawing. A face looks up the label first, passes it to
 * the colour methods, and flips its y-up layout against the picture's height.
 */
#include "ClockDrawer.h"

#include "FaceColors.h"

#include "controls/PathExtensions.h"
#include "controls/SafeColors.h"
#include "controls/text/TextLines.h"
#include "model/ClocksList.h"

#include <QFontDatabase>
#include <QPainter>
#include <algorithm>

namespace hrl {

ClockDrawer::ClockDrawer(QRectF drawRect, qint64 labelStyle, bool darkBackground, bool truncateCity,
                         ClocksList* clocks)
    : m_drawRect(drawRect), m_font(systemFontOfSize(12)), m_labelStyle(labelStyle),
      m_darkBackground(darkBackground), m_truncateCity(truncateCity), m_clocks(clocks) {}

void ClockDrawer::setOpacity(double opacity) {
    m_opacity = std::clamp(opacity, 0.0, 1.0);
}

void ClockDrawer::drawClockAtIndex(QPainter& painter, qsizetype index, Date date) {
    drawClockAtIndex(painter, index, date, m_darkBackground, m_truncateCity, m_labelStyle);
}

void ClockDrawer::drawClockAtIndex(QPainter&, qsizetype, Date, bool, bool, qint64) {}

ClocksList& ClockDrawer::clocksList() const {
    // Without a list of its own the drawer needs gClocksList to be set before it draws.
    return m_clocks ? *m_clocks : *gClocksList;
}

std::optional<QBrush> ClockDrawer::labelColorAtIndex(qsizetype index) const {
    const std::optional<RGBA> c = clocksList().labelColorAtIndex(index);
    if (!c)
        return std::nullopt;
    return QBrush(colorOf(*c));
}

double ClockDrawer::pictureHeight(const QPainter& painter) {
    const QPaintDevice* device = painter.device();
    // The picture counts device pixels, the painter logical ones: 256 at a ratio of 2 gives 128.
    return device ? device->height() / device->devicePixelRatioF() : 0;
}

void ClockDrawer::clearDrawRect(QPainter& painter, double height) const {
    painter.save();
    // Source replaces the pixels; blending a transparent colour over them would leave the old
    // picture standing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(flippedRect(m_drawRect, height), Qt::transparent);
    painter.restore();
}

QBrush ClockDrawer::backgroundColorForLabelColor(const std::optional<QBrush>& label, qint64 style,
                                                 bool dark) const {
    return faceColor({label, style, dark}, style == 0,
                     {LevelOperation::BackgroundBrightness, 0.92, calibratedGrey(0.18),
                      LevelOperation::BackgroundHighlight, 0.3, calibratedGrey(1.0), 0},
                     m_opacity * 0.85);
}

QBrush ClockDrawer::textColorForLabelColor(const std::optional<QBrush>& label, qint64 style,
                                           bool dark) const {
    // Text keeps the whole opacity: at 0.5 it gets 0.5, while the background gets 0.425.
    return faceColor({label, style, dark}, style == 2,
                     {LevelOperation::Highlight, 0.3, calibratedGrey(1.0),
                      LevelOperation::Brightness, 0.85, calibratedGrey(0.0), 0},
                     m_opacity);
}

QFont systemFontOfSize(double pixels) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // A pixel size must be above 0, and fractions are dropped: 12.9 gives 12, 0.5 gives 1.
    font.setPixelSize(std::max(1, int(pixels)));
    return font;
}

double textWidth(const QString& text, const QFont& font) {
    return measureText(text, font).width();
}

} // namespace hrl
