/*
 * Runs a frameless, translucent window: its mini widgets, its stacking level and its dragging. A
 * press records where the window was grabbed, registers the anchor keys and shows the hint; moves
 * place the window and refresh the working area; a release starts a timer that ends in
 * delayedMouseUp, which cleans up, settles the window and saves the anchor. m_buttonHeld follows
 * the button, while m_dragWindow stays set through the delay so that a new press can take the drag
 * up again. Where the window cannot be placed by the program, the system moves it and the
 * anchoring part is left out.
 */
#include "OverlayWindow.h"

#include "AnchorWindow.h"
#include "GuideWindow.h"
#include "MessageView.h"
#include "ScreenAreas.h"
#include "TransparentContentView.h"
#include "VLResizeWidget.h"
#include "VLWidget.h"
#include "controls/ModifierFlags.h"
#include "model/DefaultsKeys.h"
#include "model/MessageNames.h"
#include "model/Preferences.h"
#include "platform/bundles/Bundle.h"
#include "platform/desktop/Alerts.h"
#include "platform/geometry/ScreenGeometry.h"
#include "platform/process/NotificationCenter.h"
#include "platform/time/TimeSource.h"
#include "platform/windows/WindowSystem.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QWindow>

namespace hrl {

namespace {

constexpr Qt::WindowFlags kBaseFlags = Qt::Window | Qt::FramelessWindowHint;
constexpr qint64 kNormalWindowLevel = 0;
constexpr qint64 kFloatingWindowLevel = 3;

QStringList names(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* n : list)
        out << QString::fromLatin1(n);
    return out;
}

bool alwaysOnPrimaryScreen() {
    return gPreferences && gPreferences->boolForKey(key::AlwaysShowPaletteOnPrimaryScreen);
}

} // namespace

OverlayWindow::OverlayWindow(const Rect& contentRect, bool, QWidget* parent)
    : QWidget(parent, kBaseFlags), m_contentView(new TransparentContentView(this)),
      m_delayedMouseUpTimer(makeTimer()) {
    setAttribute(Qt::WA_TranslucentBackground);
    // The content view covers the whole window, so a mouse grab may be lost there; the filter lets
    // eventFilter see it and end the press.
    m_contentView->installEventFilter(this);
    setFloatingLevel();
    setWindowFrame(*this, contentRect);
    // Without an active compositor there is no translucency to show, so the content view gets an
    // opaque backdrop. The connection below keeps this right when compositing is switched on or
    // off later.
    m_contentView->setOpaqueBackdrop(!windowSystem().compositorActive());
    connect(&windowSystem(), &WindowSystem::compositorChanged, this, [this](bool active) {
        m_contentView->setOpaqueBackdrop(!active);
        updateShadow();
    });
}

OverlayWindow::~OverlayWindow() {
    // The keys are held from the press until the drag's end.
    if (m_messageWindow && m_anchorHotKeys)
        m_anchorHotKeys->unregisterPaletteAnchorHotKeys();
}

// ---- Widgets ----

void OverlayWindow::addCloseBox(std::function<void()> action, bool vertical) {
    // An existing box keeps its old action and direction; to change them, call removeCloseBox
    // first.
    if (m_closeBox)
        return;
    m_closeBox =
        new VLWidget(names({"MiniCloseBoxActive", "MiniCloseBoxRollover", "MiniCloseBoxPressed"}),
                     VLWidget::CloseBox, vertical, m_contentView);
    m_closeBox->setAction(std::move(action));
    // A widget added during a suspension must start without tracking like the others, and
    // resumeWidgetTracking then gives it back.
    if (m_suspendWidgetTracking)
        m_closeBox->removeWidgetTrackingRect(true);
    m_closeBox->show();
}

void OverlayWindow::addResize(PaletteResizing* target, bool vertical) {
    if (m_resize)
        return;
    m_resize =
        new VLResizeWidget(names({"MiniResizeActive", "MiniResizeRollover", "MiniResizePressed"}),
                           vertical, m_contentView);
    m_resize->setTarget(target);
    if (m_suspendWidgetTracking)
        m_resize->removeWidgetTrackingRect(true);
    m_resize->show();
}

void OverlayWindow::addScrollers(std::function<void()> up, std::function<void()> down,
                                 bool vertical) {
    // Both scroll widgets go through the same steps, and each is checked on its own, so an
    // existing one is kept while a missing one is made.
    auto add = [this, vertical](VLWidget*& widget, QStringList images, int type,
                                std::function<void()> action) {
        if (widget)
            return;
        widget = new VLWidget(images, type, vertical, m_contentView);
        widget->setAction(std::move(action));
        if (m_suspendWidgetTracking)
            widget->removeWidgetTrackingRect(true);
        widget->show();
    };
    add(m_scrollUp,
        names({"MiniScrollLeftActive", "MiniScrollLeftRollover", "MiniScrollLeftPressed",
               "MiniScrollUpActive", "MiniScrollUpRollover", "MiniScrollUpPressed"}),
        VLWidget::ScrollUp, std::move(up));
    add(m_scrollDown,
        names({"MiniScrollRightActive", "MiniScrollRightRollover", "MiniScrollRightPressed",
               "MiniScrollDownActive", "MiniScrollDownRollover", "MiniScrollDownPressed"}),
        VLWidget::ScrollDown, std::move(down));
}

void OverlayWindow::removeCloseBox() {
    delete m_closeBox;
    // The pointer must be cleared, because hasCloseBox, addCloseBox and the loops over the widgets
    // take a non-null pointer as a live widget.
    m_closeBox = nullptr;
}

void OverlayWindow::removeResize() {
    delete m_resize;
    m_resize = nullptr;
}

void OverlayWindow::removeScrollers() {
    delete m_scrollUp;
    delete m_scrollDown;
    m_scrollUp = m_scrollDown = nullptr;
}

void OverlayWindow::updateWidgetTrackingRects() {
    // The cast gives the list a single pointer type. A widget that has no tracking rectangle is
    // passed over, so a refresh does not switch tracking on for it.
    for (VLWidget* w : {static_cast<VLWidget*>(m_resize), m_scrollDown})
        if (w && w->hasTrackingRect()) {
            w->removeWidgetTrackingRect(false);
            w->addWidgetTrackingRect();
        }
}

void OverlayWindow::suspendWidgetTracking() {
    for (VLWidget* w : {m_closeBox, m_scrollUp, m_scrollDown})
        if (w)
            w->removeWidgetTrackingRect(true);
    // The grip keeps its mouse-over look while it is dragged.
    if (m_resize)
        m_resize->removeWidgetTrackingRect(false);
    // Remembered for widgets that are added before tracking resumes.
    m_suspendWidgetTracking = true;
}

void OverlayWindow::resumeWidgetTracking() {
    m_suspendWidgetTracking = false;
    for (VLWidget* w : {m_closeBox, static_cast<VLWidget*>(m_resize), m_scrollUp, m_scrollDown})
        if (w)
            w->addWidgetTrackingRect();
}

void OverlayWindow::setVerticalDisplay(bool vertical) {
    for (VLWidget* w : {m_closeBox, static_cast<VLWidget*>(m_resize), m_scrollUp, m_scrollDown})
        if (w)
            w->setVerticalDisplay(vertical);
}

void OverlayWindow::updateShadow() {
    m_contentView->update();
    update();
}

void OverlayWindow::resizeEvent(QResizeEvent* event) {
    m_contentView->setGeometry(rect());
    QWidget::resizeEvent(event);
}

// ---- Levels ----

// Switched on the live window so that it stays mapped (re-creating it would end a drag).
void OverlayWindow::applyFlags(Qt::WindowFlags levelFlags) {
    const Qt::WindowFlags flags = kBaseFlags | levelFlags;
    constexpr Qt::WindowFlags kStacking = Qt::WindowStaysOnTopHint | Qt::WindowStaysOnBottomHint;
    if (QWindow* w = windowHandle()) {
        // The exclusive or leaves the flags that differ, and the mask keeps the two stacking
        // hints. Going from normal to floating changes one of them and from floating to desktop
        // both, so either asks for a new native window at the next show; a difference in focus
        // acceptance alone does not.
        if ((w->flags() ^ flags) & kStacking)
            m_recreateOnShow = true;
        // overrideWindowFlags just records the flags in the widget, where setWindowFlags would
        // hide the window. The native window is told separately on the next line.
        overrideWindowFlags(flags);
        w->setFlags(flags);
    } else {
        overrideWindowFlags(flags);
    }
}

// Qt's xcb window replaces its X window behind the widget's back when it is shown again after
// a stacking change, leaving the widget and the window manager's hints on the old one. Make
// the native window afresh instead, before it is shown.
void OverlayWindow::setVisible(bool visible) {
    // Acts on the step from hidden to shown alone, so a visible window is not torn down in the
    // middle of a drag. QWidget::setVisible then creates the new native window.
    if (visible && !isVisible() && m_recreateOnShow) {
        m_recreateOnShow = false;
        if (testAttribute(Qt::WA_WState_Created))
            destroy();
    }
    QWidget::setVisible(visible);
}

void OverlayWindow::setFloatingLevel() {
    m_level = Level::Floating;
    applyFlags(Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
}

void OverlayWindow::setNormalLevel() {
    m_level = Level::Normal;
    applyFlags({});
}

void OverlayWindow::setDesktopLevel() {
    m_level = Level::Desktop;
    applyFlags(Qt::WindowStaysOnBottomHint | Qt::WindowDoesNotAcceptFocus);
}

bool OverlayWindow::shouldCancelWindowOrderingForEvent(const QMouseEvent&) const {
    return m_level != Level::Normal;
}

qint64 OverlayWindow::windowLevel() const {
    switch (m_level) {
    case Level::Normal:
        return kNormalWindowLevel;
    case Level::Floating:
        return kFloatingWindowLevel;
    case Level::Desktop:
        break;
    }
    // The desktop level has no fixed number here: it is read from the preferences, with the
    // floating number standing in when there are none.
    return gPreferences ? gPreferences->desktopWindowLevel() : kFloatingWindowLevel;
}

// Takes the numbers that windowLevel gives out: 0 is normal, 3 is floating, and any other number,
// such as -1 or 7, selects the desktop level.
void OverlayWindow::setWindowLevel(qint64 level) {
    if (level == kNormalWindowLevel)
        setNormalLevel();
    else if (level == kFloatingWindowLevel)
        setFloatingLevel();
    else
        setDesktopLevel();
}

void OverlayWindow::setShowOnAllDesktops(bool all) {
    // Kept in a field because there may be no native window yet; applyWindowManagerHints passes it
    // on at the next show.
    m_allDesktops = all;
    if (QWindow* w = windowHandle())
        windowSystem().setOnAllDesktops(w, all);
}

void OverlayWindow::applyWindowManagerHints() {
    QWindow* w = windowHandle();
    if (!w)
        return;
    windowSystem().setSkipTaskbar(w, true);
    windowSystem().setOnAllDesktops(w, m_allDesktops);
}

void OverlayWindow::showEvent(QShowEvent* event) {
    // A window manager forgets a withdrawn window's states: tell it again at every show.
    applyWindowManagerHints();
    QWidget::showEvent(event);
}

// ---- Screens ----

QString OverlayWindow::windowScreenName() const {
    const QScreen* s = screen();
    return s ? s->name() : QString();
}

Rect OverlayWindow::screenFrame() const {
    return hrl::screenFrame(currentScreenAreas(), m_displayID, windowScreenName());
}

Rect OverlayWindow::menuBarFrame() const {
    return hrl::menuBarFrame(currentScreenAreas());
}

void OverlayWindow::screenChanged(const QString&) {}

// ---- Dragging ----

void OverlayWindow::moveTo(Point origin) {
    const Rect frame = windowFrame(*this);
    // move() wants Qt's top-left corner, so the new origin is converted as part of a whole frame
    // with the current size.
    move(qtRect(Rect{origin, frame.size}).topLeft());
}

void OverlayWindow::mousePressEvent(QMouseEvent* event) {
    // While delayedMouseUp is still at work, perhaps waiting in its alert, a press must not start
    // another drag over the state it is using.
    if (event->button() != Qt::LeftButton || m_endingDrag) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_buttonHeld = true;
    // A press while the drag end is pending continues that drag.
    if (m_delayedMouseUpTimer->isActive()) {
        // Nothing else is reset here: the first press's origin, grab point, anchor and hint stay
        // in force, so cancelling later still returns to where the whole drag began.
        m_delayedMouseUpTimer->stop();
        return;
    }
    const quint32 m = modifierFlags(event->modifiers()) & (modifier::kShift | modifier::kControl |
                                                           modifier::kOption | modifier::kCommand);
    // Exactly Shift, or exactly Shift with kCommand, is a click that leaves the window in place.
    // Other combinations drag, so Shift with kOption does too.
    m_dragWindow = m != modifier::kShift && m != (modifier::kShift | modifier::kCommand);
    m_mouseDownInWindow = true;
    if (!m_dragWindow)
        return;
    m_windowMoved = false;
    // Mouse tracking lets the first move without a button end a drag whose release was lost.
    setMouseTracking(true);
    m_contentView->setMouseTracking(true);
    if (!windowSystem().canPlaceWindows()) {
        // The compositor moves the window and never says where to.
        if (QWindow* w = windowHandle())
            w->startSystemMove();
        // Leaving here means no keys are registered and no hint is shown. mouseMoveEvent also
        // returns early in this case, without marking the window as moved.
        return;
    }
    m_origin = windowFrame(*this).origin;
    const Point pressed = designPoint(event->globalPosition().toPoint());
    // The grab point relative to the window's origin stays fixed for the drag. With the origin at
    // (100, 200) and a press at (130, 215) it is (30, 15); a pointer at (150, 215) then asks for
    // the origin (120, 200).
    m_initialLocation = {pressed.x - m_origin.x, pressed.y - m_origin.y};
    const QStringList hotKeys = m_anchorHotKeys ? m_anchorHotKeys->registerPaletteAnchorHotKeys() : QStringList();
    // Every drag starts unanchored.
    m_screenFrame = screenFrame();
    m_anchor = 0;
    m_lockedAnchor = false;
    const std::vector<ScreenArea> screens = currentScreenAreas();
    // The top strip and the upper limit of the screens are taken once per drag, while the list of
    // screens is read afresh at each step.
    m_menuBarFrame = hrl::menuBarFrame(screens);
    m_screensMaxY = hrl::screensMaxY(screens);
    // Comes last because the hint's text and place are worked out from the anchor, the lock and
    // the working area set above.
    _showMessage(hotKeys);
}

void OverlayWindow::mouseMoveEvent(QMouseEvent* event) {
    // Both flags are needed: during the delay after a release m_dragWindow is still set, but the
    // window must not follow the pointer.
    if (!m_dragWindow || !m_buttonHeld)
        return;
    if (event->buttons() == Qt::NoButton) {
        release();
        return;
    }
    if (!windowSystem().canPlaceWindows())
        return;
    const Rect frame = windowFrame(*this);
    // QCursor::pos() is where the pointer is now, which may be further on than the position stored
    // in a queued event.
    const Point p = designPoint(QCursor::pos());
    const Point wanted{p.x - m_initialLocation.x, p.y - m_initialLocation.y};
    moveTo(dragStepOrigin(wanted, frame.size, m_menuBarFrame, m_screensMaxY, currentScreenAreas()));
    // Measured after the move, since that step may have taken the window onto another screen.
    const Rect screen = screenFrame();
    const bool screenChanged = screen != m_screenFrame;
    // Must be updated before followAnchor and _updateMessage, which both measure against it.
    m_screenFrame = screen;
    if (m_anchorWindow)
        followAnchor(screenChanged);
    if (screenChanged)
        _updateMessage();
    m_windowMoved = true;
}

void OverlayWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    release();
}

// A button release, a move without a button, a lost grab and hiding the window all lead here. The
// first to arrive clears m_buttonHeld and the rest do nothing, so the timer is not started again.
void OverlayWindow::release() {
    if (!m_buttonHeld)
        return;
    m_buttonHeld = false;
    // A drag stays open until the timer fires, whereas a click that did not drag is over at once.
    if (m_dragWindow)
        m_delayedMouseUpTimer->startAt(now().addingSeconds(kDragEndDelay),
                                       [this] { delayedMouseUp(); });
    else
        m_mouseDownInWindow = false;
}

bool OverlayWindow::event(QEvent* event) {
    // A grab taken away (by a menu, another client) means the release will not come.
    if (event->type() == QEvent::UngrabMouse)
        release();
    return QWidget::event(event);
}

bool OverlayWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_contentView && event->type() == QEvent::UngrabMouse)
        release();
    return QWidget::eventFilter(watched, event);
}

void OverlayWindow::hideEvent(QHideEvent* event) {
    // A hidden window may not get its release, so the press is ended here.
    release();
    QWidget::hideEvent(event);
}

void OverlayWindow::delayedMouseUp() {
    // Runs once per drag, even when the alert below lets other events in.
    if (m_endingDrag)
        return;
    // Restores the flag on every way out, including the early returns below.
    QScopedValueRollback<bool> ending(m_endingDrag, true);
    const Rect f0 = windowFrame(*this);
    m_delayedMouseUpTimer->stop();
    m_dragWindow = false;
    m_mouseDownInWindow = false;
    setMouseTracking(false);
    m_contentView->setMouseTracking(false);
    closeAnchoringWindows();
    // Done before the test for movement, so that a plain click gives its keys back as well.
    if (m_anchorHotKeys)
        m_anchorHotKeys->unregisterPaletteAnchorHotKeys();
    // A press that moved nothing saves nothing. toggleAnchor sets m_windowMoved itself, so
    // anchoring a window that stood still gets past this.
    if (!m_windowMoved)
        return;

    if (alwaysOnPrimaryScreen()) {
        const QScreen* primary = QGuiApplication::primaryScreen();
        if (primary && windowScreenName() != primary->name()) {
            const Bundle& bundle = Bundle::mainBundle();
            const int answer = alertPresenter().runModal(
                {bundle.localizedString(QStringLiteral("WantToMovePalette1")),
                 bundle.localizedString(QStringLiteral("WantToMovePalette2")),
                 {bundle.localizedString(QStringLiteral("Continue")),
                  bundle.localizedString(QStringLiteral("Cancel"))}});
            // Answer 0 goes on with the move. Other answers put the window back where the first
            // press found it and leave the stored anchor and offsets untouched.
            if (answer != 0) {
                moveTo(m_origin);
                m_windowMoved = false;
                return;
            }
            // gPreferences needs no test here, because alwaysOnPrimaryScreen returned true and it
            // does so only with preferences present. With the setting off, the later check lets
            // the palette stay on its new screen.
            gPreferences->setBool(key::AlwaysShowPaletteOnPrimaryScreen, false);
            NotificationCenter::defaultCenter().post(
                msg::PalettePreferencesChangedFromPalette, QString(msg::Object),
                Dict{{QString(msg::PreferenceKey),
                      Value(QString(key::AlwaysShowPaletteOnPrimaryScreen))}});
        }
    }

    // Works from the frame taken on entry, before the alert could let other events in.
    const Point settled = releasedOrigin(f0, m_menuBarFrame, currentScreenAreas());
    if (settled != f0.origin)
        moveTo(settled);
    // The anchor and offsets are stored before screenChanged, so an override that places the
    // palette anew can find this drag's values.
    if (gPreferences)
        gPreferences->setInteger(key::PaletteAnchor, m_anchor);
    saveAnchorOffsets();
    if (alwaysOnPrimaryScreen() || m_anchor != 0)
        screenChanged(windowScreenName());
    // Again for where the palette has settled.
    saveAnchorOffsets();
    m_windowMoved = false;
}

} // namespace hrl
