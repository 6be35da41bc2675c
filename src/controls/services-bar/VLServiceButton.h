#pragma once

#include <QPushButton>

namespace hrl {

class VLServiceButton;

// How a services-bar button draws: a flat (or, on older looks, graded) face with one-unit
// hairlines, its image and no title, the pressed fill and the focus ring.
class VLServiceButtonCell {
public:
    virtual ~VLServiceButtonCell() = default;
    void drawWithFrame(QPainter& painter, const QRectF& frame,
                       const VLServiceButton& control) const;

protected:
    virtual void drawBezel(QPainter& painter, const QRectF& frame,
                           const VLServiceButton& control) const;
    // The image's offset from the frame's centre, in Qt's y-down coordinates.
    virtual QPointF imageOffset(const VLServiceButton& control) const;
    void drawImage(QPainter& painter, const QRectF& frame, const VLServiceButton& control) const;
};

// The square button of a services bar: 27 wide (28 with a left edge) and 23 high in a bar
// at its container's bottom, else 24; it keeps that size whatever it is given.
class VLServiceButton : public QPushButton {
    Q_OBJECT
public:
    static constexpr double kImageSize = 12;

    explicit VLServiceButton(QWidget* parent = nullptr);

    bool drawLeftEdge() const { return m_drawLeftEdge; }
    void setDrawLeftEdge(bool draw);
    // Whether the parent is a VLServicesBar itself (not a subclass of it).
    bool serviceBarEmbedded() const { return m_serviceBarEmbedded; }
    double buttonHeight() const { return m_buttonHeight; }
    // Ignores `size`: applies the button's own width and height.
    void setFrameSize(QSizeF size = {});
    // Hairlines on the left, bottom and right: everywhere but in a bar at its container's
    // bottom.
    bool bordered() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    virtual const VLServiceButtonCell& cell() const;

private:
    void _setupFrame(QWidget* superview);

    bool m_serviceBarEmbedded = false;
    bool m_drawLeftEdge = false;
    double m_buttonHeight = 24;
};

// Draws lines of width `fw` and `color` through `points`, with flat ends.
void strokeHairline(QPainter& painter, std::initializer_list<QPointF> points, const QColor& color,
                    double fw);
// The face of bar and buttons: the flat colour, or before the flat look the gradient
// (`disabled`: the lighter one of disabled buttons).
void fillServicesBackground(QPainter& painter, const QRectF& rect, bool disabled);

} // namespace hrl
