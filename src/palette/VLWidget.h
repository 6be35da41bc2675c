#pragma once

#include "platform/geometry/Geometry.h"

#include <QPixmap>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

namespace hrl {

class OverlayWindow;
class Timer;

// A 12-point image button in a corner of the palette: close box (type 0), resize grip (1),
// scroll up or left (2), scroll down or right (3). It places itself in its corner, shows its
// mouse-over image while the pointer is over it and its pressed image while held; the scroll
// buttons repeat their action while held.
class VLWidget : public QWidget {
    Q_OBJECT
public:
    enum Type { CloseBox = 0, ResizeGrip = 1, ScrollUp = 2, ScrollDown = 3 };
    static constexpr int kSize = 12;
    static constexpr double kRepeatDelay = 0.4;
    static constexpr double kRepeatInterval = 0.15;

    // Three names (normal, mouse over, pressed) for a close box or grip; six for a scroll
    // button, the horizontal triple first. Any other count leaves the widget without images.
    VLWidget(const QStringList& imageNames, int type, bool verticalDisplay,
             QWidget* parent = nullptr);
    ~VLWidget() override;

    int type() const { return m_type; }
    bool isVerticalDisplay() const { return m_verticalDisplay; }
    void setVerticalDisplay(bool vertical);
    const QStringList& imageNames() const { return m_images; }
    // The name of the image shown now; empty without images.
    QString shownImageName() const;
    void setAction(std::function<void()> action) { m_action = std::move(action); }
    // What a click does (a press from assistive technology).
    void sendAction() const {
        if (m_action)
            m_action();
    }

    // The room a pair of widgets takes side by side: (27, 0) vertical, (0, 27) horizontal.
    Size requiredSize() const;

    // The mouse-over look follows the pointer only while tracking is on.
    void addWidgetTrackingRect();
    void removeWidgetTrackingRect(bool resetImage);
    bool hasTrackingRect() const { return m_tracking; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    OverlayWindow* overlayWindow() const;

private:
    void place();
    void setImage(int which); // 0 normal, 1 mouse over
    int tripleStart() const;
    bool isScrollButton() const { return m_type == ScrollUp || m_type == ScrollDown; }

    QStringList m_images;
    int m_type;
    bool m_verticalDisplay;
    bool m_tracking = false;
    bool m_pressed = false;
    bool m_repeated = false;
    int m_shown = 0;
    std::function<void()> m_action;
    std::unique_ptr<Timer> m_repeat;
};

// The origin of a widget of `type` in a view of `bounds`, y-up: 4 points from the edges, two
// widgets of one corner 3 points apart.
Point widgetOrigin(int type, bool verticalDisplay, const Rect& bounds);

// Lets assistive technology read the widgets as named buttons and a grip
// (VLWidgetAccessible.cpp); the widget's constructor calls it.
void installCornerWidgetAccessibility();

} // namespace hrl
