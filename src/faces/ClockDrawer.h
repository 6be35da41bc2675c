#pragma once

#include "platform/plist/Date.h"

#include <QBrush>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

class QPainter;

namespace hrl {

class ClocksList;

// A face of the taskbar icon: draws one clock into a picture (the painter's device), centred
// in the draw rectangle. Layouts are y-up in the picture (origin bottom-left) and flipped
// where they are drawn; sizes are pixels, fonts pixel-sized.
class ClockDrawer {
public:
    // `clocks`: the program's clock list when none is given.
    ClockDrawer(QRectF drawRect, qint64 labelStyle, bool darkBackground, bool truncateCity,
                ClocksList* clocks = nullptr);
    virtual ~ClockDrawer() = default;
    ClockDrawer(const ClockDrawer&) = delete;
    ClockDrawer& operator=(const ClockDrawer&) = delete;

    virtual QString clockName() const { return {}; }
    virtual QSizeF clockSize() const { return {0, 0}; }
    virtual bool isDigital() const { return true; }

    const QRectF& drawRect() const { return m_drawRect; }
    double opacity() const { return m_opacity; }
    // Held within 0..1.
    void setOpacity(double opacity);
    const QFont& font() const { return m_font; }
    void setFont(const QFont& font) { m_font = font; }
    // 0 fills the background with the label colour, 2 colours the text, others the frame.
    qint64 labelStyle() const { return m_labelStyle; }
    void setLabelStyle(qint64 style) { m_labelStyle = style; }
    bool darkBackground() const { return m_darkBackground; }
    void setDarkBackground(bool dark) { m_darkBackground = dark; }
    // A city name is cut in its middle instead of shrunk.
    bool truncateCity() const { return m_truncateCity; }
    void setTruncateCity(bool truncate) { m_truncateCity = truncate; }

    // Draws clock `index` at `date` with the drawer's own flags and style.
    void drawClockAtIndex(QPainter& painter, qsizetype index, Date date);
    virtual void drawClockAtIndex(QPainter& painter, qsizetype index, Date date,
                                  bool darkBackground, bool truncateCity, qint64 labelStyle);

    // The colours both faces share, at the drawer's opacity: the background (always a
    // little translucent) and the text.
    QBrush backgroundColorForLabelColor(const std::optional<QBrush>& label, qint64 style,
                                        bool dark) const;
    QBrush textColorForLabelColor(const std::optional<QBrush>& label, qint64 style,
                                  bool dark) const;

protected:
    ClocksList& clocksList() const;
    std::optional<QBrush> labelColorAtIndex(qsizetype index) const;
    // The picture's height, against which y-up layouts are flipped.
    static double pictureHeight(const QPainter& painter);
    // Clears the whole draw rectangle (the picture stays transparent outside the face).
    void clearDrawRect(QPainter& painter, double height) const;

private:
    QRectF m_drawRect;
    QFont m_font;
    double m_opacity = 1.0;
    qint64 m_labelStyle;
    bool m_darkBackground;
    bool m_truncateCity;
    ClocksList* m_clocks;
};

// The system font at a size in pixels.
QFont systemFontOfSize(double pixels);
// The width of a text in a font, by the measure every face uses.
double textWidth(const QString& text, const QFont& font);

// The ellipsis of shortened texts.
inline constexpr char kEllipsis[] = "...";

} // namespace hrl
