/*
 * Runs the small corner buttons: where they sit, which image they show and when their action
 * fires. The image follows from three pieces of state: orientation, pressed and mouse-over. The
 * parent's resize events, seen through an event filter, put the widget back in its corner. A click
 * acts on release, while a held scroll button acts from a timer instead.
 */
#include "VLWidget.h"

#include "OverlayWindow.h"
#include "platform/bundles/Bundle.h"
#include "platform/time/TimeSource.h"

#include <QCursor>
#include <QEvent>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>

namespace hrl {

namespace {

// Each name is looked up once and kept for the life of the program. A failed load is cached too,
// as a null pixmap.
QPixmap miniImage(const QString& name) {
    static QHash<QString, QPixmap> cache;
    auto it = cache.find(name);
    if (it == cache.end())
        it = cache.insert(
            name, QPixmap(Bundle::mainBundle().pathForResource(name, QStringLiteral("png"))));
    return *it;
}

} // namespace

Point widgetOrigin(int type, bool vertical, const Rect& b) {
    // 16 is the 12-point side plus the 4-point margin, and 31 adds another side and the 3-point
    // gap. In a 200 by 100 view the close box sits at (4, 84) and the horizontal scroll-up button
    // below it at (4, 69).
    const double top = b.minY() + b.size.height - 16;
    const double right = b.minX() + b.size.width - 16;
    switch (type) {
    case VLWidget::CloseBox:
        return {4, top};
    case VLWidget::ResizeGrip:
        return {right, 4};
    case VLWidget::ScrollUp:
        return vertical ? Point{19, top} : Point{4, b.minY() + b.size.height - 31};
    case VLWidget::ScrollDown:
        return vertical ? Point{b.minX() + b.size.width - 31, 4} : Point{right, 19};
    default:
        return {};
    }
}

VLWidget::VLWidget(const QStringList& imageNames, int type, bool verticalDisplay, QWidget* parent)
    : QWidget(parent), m_type(type), m_verticalDisplay(verticalDisplay) {
    installCornerWidgetAccessibility();
    setFixedSize(kSize, kSize);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    const qsizetype expected = isScrollButton() ? 6 : 3;
    if (imageNames.size() == expected)
        m_images = imageNames;
    // Only scroll buttons get a timer, and the mouse handlers tell them apart by whether m_repeat
    // is set.
    if (isScrollButton())
        m_repeat = makeTimer();
    // A widget made without a parent is neither placed nor tracked here.
    if (parent) {
        parent->installEventFilter(this);
        place();
        addWidgetTrackingRect();
    }
}

VLWidget::~VLWidget() = default;

int VLWidget::tripleStart() const {
    return isScrollButton() && m_verticalDisplay ? 3 : 0;
}

QString VLWidget::shownImageName() const {
    if (m_images.isEmpty())
        return {};
    // Pressed wins over mouse-over. A vertical scroll button under the pointer shows image 3 + 1 =
    // 4, and 3 + 2 = 5 while held.
    return m_images[tripleStart() + (m_pressed ? 2 : m_shown)];
}

Size VLWidget::requiredSize() const {
    return m_verticalDisplay ? Size{27, 0} : Size{0, 27};
}

void VLWidget::setVerticalDisplay(bool vertical) {
    m_verticalDisplay = vertical;
    place();
    update();
}

void VLWidget::place() {
    const QWidget* view = parentWidget();
    if (!view)
        return;
    const Rect bounds{{0, 0}, {double(view->width()), double(view->height())}};
    const Point p = widgetOrigin(m_type, m_verticalDisplay, bounds);
    // Qt measures from the top, so the y-up origin is flipped along with the widget's height: y 4
    // in a view 100 high becomes 100 - (4 + 12) = 84.
    move(int(p.x), int(view->height() - (p.y + kSize)));
}

void VLWidget::setImage(int which) {
    if (m_shown == which)
        return;
    m_shown = which;
    update();
}

void VLWidget::addWidgetTrackingRect() {
    if (m_tracking)
        return;
    m_tracking = true;
    // A hidden control is under no pointer (asking the server where the pointer is costs a
    // round trip): once shown under it, it gets an enter event.
    setImage(isVisible() && rect().contains(mapFromGlobal(QCursor::pos())) ? 1 : 0);
}

void VLWidget::removeWidgetTrackingRect(bool resetImage) {
    // With resetImage false the current look stays frozen, since enter and leave events are
    // ignored once tracking is off.
    if (m_tracking && resetImage)
        setImage(0);
    m_tracking = false;
}

OverlayWindow* VLWidget::overlayWindow() const {
    // Null when the widget sits in another kind of window, so callers have to check.
    return qobject_cast<OverlayWindow*>(window());
}

void VLWidget::paintEvent(QPaintEvent*) {
    const QString name = shownImageName();
    if (name.isEmpty())
        return;
    QPainter painter(this);
    painter.drawPixmap(rect(), miniImage(name));
}

void VLWidget::enterEvent(QEnterEvent*) {
    if (m_tracking)
        setImage(1);
}

void VLWidget::leaveEvent(QEvent*) {
    if (m_tracking)
        setImage(0);
}

void VLWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_repeated = false;
    update();
    // The first repeat comes after 0.4 s and the next ones 0.15 s apart, so holding for 0.6 s acts
    // twice, at 0.4 and 0.55.
    if (m_repeat)
        m_repeat->startRepeating(now().addingSeconds(kRepeatDelay), kRepeatInterval, [this] {
            m_repeated = true;
            if (m_action)
                m_action();
        });
}

void VLWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    // The state is cleared and the timer stopped before the action, which comes last, so nothing
    // here touches the widget after it. Letting go outside the button takes no action.
    m_pressed = false;
    if (m_repeat)
        m_repeat->stop();
    update();
    // A press that already repeated has done its scrolling.
    if (rect().contains(event->position().toPoint()) && !m_repeated && m_action)
        m_action();
}

bool VLWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    // The resize is only observed, and the event still goes on to the parent.
    return QWidget::eventFilter(watched, event);
}

} // namespace hrl
