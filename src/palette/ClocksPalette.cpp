/*
 * Runs the palette window's life: restoring its stored frame and settings, starting and stopping
 * its timers, scrolling, following screen changes and handling presses on the background. The
 * constructor prepares the window; orderFront lays out the faces and starts the tick when none is
 * running. The displayed range lives in the preferences, so a scroll stores the new range first,
 * then rebuilds the faces and restarts the tick. Layout for a chosen screen sets a display name
 * beforehand and clears it afterwards.
 */
#include "ClocksPalette.h"

#include "DisplayChanges.h"
#include "PaletteGeometry.h"
#include "PaletteLevel.h"
#include "PaletteOwner.h"
#include "PalettePrefs.h"
#include "TransparentContentView.h"
#include "VLWidget.h"

#include "faces/ClockView.h"
#include "model/ClocksList.h"
#include "model/DefaultsKeys.h"
#include "model/Preferences.h"
#include "platform/geometry/ScreenGeometry.h"
#include "platform/process/NotificationCenter.h"
#include "platform/time/TimeSource.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace hrl {

using palette_prefs::boolPref;
using palette_prefs::intPref;

ClocksPalette* gClocksPalette = nullptr;

// gPreferences must exist before a palette is made, as the base class initializer already reads
// it; so must gClocksList when `clocks` is null.
ClocksPalette::ClocksPalette(PaletteOwner* owner, ClocksList* clocks, VLDateTimePreferences* dateTime)
    : OverlayWindow(Rect{}, gPreferences->boolForKey(key::VerticalPalette)), m_owner(owner), m_clocks(clocks), m_dateTime(dateTime) {
    // A first run starts from a small seed in the primary screen's corner; the first build
    // sizes it to its faces.
    Rect frame = rectFromString(gPreferences->stringForKey(key::PaletteFrame)).value_or(Rect{});
    // A missing or unreadable string has become an empty rectangle, so this one test covers it as
    // well as a stored frame without width.
    if (frame.size.width == 0) {
        const QScreen* primary = QGuiApplication::primaryScreen();
        frame = seedPaletteFrame(primary ? visibleFrame(primary) : std::nullopt);
        gPreferences->setString(key::PaletteFrame, rectToString(frame));
    }
    setFrame(frame);
    installClocksPaletteAccessibility();

    m_font = _paletteFont();
    applyPaletteLevel(*this, intPref(key::PaletteLevel));
    setShowOnAllDesktops(paletteOnAllDesktops(intPref(key::PaletteLevel), boolPref(key::ShowPaletteInAllSpaces)));
    setAcceptDrops(true);
    setAnchorHotKeys(owner);
    if (gAdjustMaximumLineHeight)
        HRLAdjustMaximumLineHeight(m_paragraphStyle, m_font ? &*m_font : nullptr);

    m_hidePaletteControls = boolPref(key::HidePaletteControls);
    const bool vert = vertical();
    if (!m_hidePaletteControls)
        addOwnersCloseBox(vert);
    if (!rotating()) {
        // The range and the grip belong to the palette that does not rotate. A -1 at either end
        // means no usable range, and both ends are reset together to span the visible clocks.
        if (intPref(key::FirstDisplayedClock) == -1 || intPref(key::LastDisplayedClock) == -1) {
            gPreferences->setInteger(key::FirstDisplayedClock, this->clocks().firstVisibleClock());
            gPreferences->setInteger(key::LastDisplayedClock, this->clocks().lastVisibleClock());
        }
        if (!m_hidePaletteControls)
            addResize(this, vert);
    }
    m_clockMinSize = _clockMinSize();
    observeNotifications();

    m_displayChanges = std::make_unique<DisplayChangeFollower>(DisplayChangeFollower::Palette{
        [this] { return windowScreenName(); }, [this] { return alwaysShowOnPrimaryScreen(); },
        [this](const QString& screen) { screenChanged(screen); }});
    gClocksPalette = this;
}

ClocksPalette::~ClocksPalette() {
    NotificationCenter::defaultCenter().removeObserver(this);
    // If another palette has taken over the global, this one must leave it alone.
    if (gClocksPalette == this)
        gClocksPalette = nullptr;
}

void ClocksPalette::addOwnersCloseBox(bool verticalDisplay) {
    addCloseBox([this] {
        if (m_owner)
            m_owner->closeClocksPalette();
    }, verticalDisplay);
}

ClocksList& ClocksPalette::clocks() const { return m_clocks ? *m_clocks : *gClocksList; }
bool ClocksPalette::vertical() const { return boolPref(key::VerticalPalette); }
bool ClocksPalette::rotating() const { return boolPref(key::RotateClocksInPalette); }
bool ClocksPalette::alwaysShowOnPrimaryScreen() const { return boolPref(key::AlwaysShowPaletteOnPrimaryScreen); }

ClockView* ClocksPalette::viewWithTag(qint64 tag) const {
    for (ClockView* v : contentView()->findChildren<ClockView*>(Qt::FindDirectChildrenOnly))
        if (v->tag() == tag)
            return v;
    return nullptr;
}

// Names the primary screen as the display while `work` runs, if the setting asks for it. The name
// is cleared either way, so a nested call would take it from the rest of the outer work.
void ClocksPalette::withPrimaryDisplay(const std::function<void()>& work) {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (alwaysShowOnPrimaryScreen() && primary)
        setDisplayID(primary->name());
    work();
    setDisplayID(QString());
}

// ---- Start and stop ----

void ClocksPalette::orderFront() {
    // Taken before the tick starts, because the last step of this method still needs the answer.
    const bool starting = !m_paletteTimer;
    if (starting) {
        withPrimaryDisplay([this] {
            m_paletteDate = now();
            if (rotating()) {
                m_clockIndex = clocks().firstVisibleClock();
                m_clockStartDate = m_paletteDate;
                _updateWithNewMaxSizeByPlayingEffect(false, true);
                // With one visible clock there is no other to turn to, so 3600 replaces
                // PaletteDelay.
                startTick(_setIntervalAndCheckSizeForDelay(clocks().visibleClocks() == 1 ? 3600
                                                                                         : gPreferences->doubleForKey(key::PaletteDelay)),
                          true);
            } else {
                _updateWithNewMaxSizeByDisplayingClock(-1, true, false);
                startTick(_setIntervalsAndCheckSize(), false);
            }
        });
        m_displayChanges->settle();
    }
    // A palette left iconic (by the window manager or the program's Hide) comes back too.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    showWindowBeforeContent();
    raise();
    if (level() == Level::Normal)
        activateWindow();
    if (starting && fades())
        _addTrackingRect();
}

// Qt starts its accessibility bridge with the first widget it shows. Shown with the window,
// the content would start it before the window is mapped; shown just after, it starts while
// the window manager maps the window.
void ClocksPalette::showWindowBeforeContent() {
    QList<QWidget*> content;
    // A window already visible keeps its content as it is. Children hidden on purpose are left out
    // of the list, or the last loop would reveal them.
    if (!isVisible())
        for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->isWindow() && !child->isHidden()) {
                child->hide();
                content << child;
            }
    show();
    for (QWidget* child : std::as_const(content))
        child->show();
}

// The timers stop before the window hides, so no tick, effect or fade step works on a hidden
// palette. The window is hidden, not destroyed, and orderFront can show it again.
void ClocksPalette::close() {
    abandonDrag();
    stopTick();
    m_effectTimer.reset();
    m_opacityTimer.reset();
    hide();
}

// ---- Scrolling, orientation, screens ----

// The faces show the new window; the frame stays on screen, at its anchored edges, when the
// palette is anchored, has no scroll buttons (its controls hidden) or keeps to the primary
// screen.
void ClocksPalette::scrolled() {
    m_paletteDate = now();
    withPrimaryDisplay([this] {
        const bool constrain = !hasScrollers() || intPref(key::PaletteAnchor) != 0 || alwaysShowOnPrimaryScreen();
        // The range just stored is not trimmed to the screen; `constrain` concerns the frame
        // alone.
        rebuildDisplayedWindow(-1, false, constrain, true);
    });
    startTick(_setIntervalsAndCheckSize(), false);
}

void ClocksPalette::scrollClocksUp() {
    const qsizetype first = intPref(key::FirstDisplayedClock);
    if (first <= clocks().firstVisibleClock() || m_numViews < 1)
        return;
    // The range moves by one visible clock. The new first clock is found, then the last is counted
    // from it over as many faces as are shown now, which passes over hidden clocks.
    const qsizetype f = clocks().previousVisibleClockForIndex(first);
    const qsizetype l = clocks().visibleClockFromIndex(f, m_numViews, false);
    // The pointer is not tracked while the faces and the frame change; tracking resumes once they
    // are in place.
    if (fades())
        _removeTrackingRect();
    // Both ends must be stored before scrolled(), whose rebuild is handed no range of its own.
    gPreferences->setInteger(key::FirstDisplayedClock, f);
    gPreferences->setInteger(key::LastDisplayedClock, l);
    scrolled();
    if (fades())
        _addTrackingRect();
}

void ClocksPalette::scrollClocksDown() {
    const qsizetype last = intPref(key::LastDisplayedClock);
    if (last >= clocks().lastVisibleClock() || m_numViews < 1)
        return;
    // The reverse of scrolling up: the last clock is found first, and the first is counted back
    // from it.
    const qsizetype l = clocks().nextVisibleClockForIndex(last);
    const qsizetype f = clocks().visibleClockFromIndex(l, m_numViews, true);
    if (fades())
        _removeTrackingRect();
    gPreferences->setInteger(key::FirstDisplayedClock, f);
    gPreferences->setInteger(key::LastDisplayedClock, l);
    scrolled();
    if (fades())
        _addTrackingRect();
}

void ClocksPalette::changeOrientation() {
    // The caller has changed the preference by now, as vertical() reads it. The window turns and
    // the smallest face size is measured again before the layout runs.
    setVerticalDisplay(vertical());
    m_clockMinSize = _clockMinSize();
    withPrimaryDisplay([this] {
        if (rotating())
            refitRotatingClock(true);
        else
            relayOutAndRestartTick(-1, true);
    });
}

// The given screen's name is used even when the palette does not keep to the primary screen. A
// palette that neither rotates nor ticks is not laid out here; orderFront does that when it
// starts.
void ClocksPalette::screenChanged(const QString& screenName) {
    setDisplayID(screenName);
    if (rotating())
        refitRotatingClock(true);
    else if (m_paletteTimer)
        relayOutAndRestartTick(-1, false);
    setDisplayID(QString());
    m_displayChanges->settle();
}
// ---- Mouse ----

void ClocksPalette::mousePressEvent(QMouseEvent* event) {
    // A desktop-level palette comes up while the button is down.
    if (event->button() == Qt::LeftButton && intPref(key::PaletteLevel) == 2)
        setFloatingLevel();
    // The fade stops following the pointer for the length of the press; the release restores it.
    if (event->button() == Qt::LeftButton && fades())
        _removeTrackingRect();
    OverlayWindow::mousePressEvent(event);
}

// The drag state is read before the base handler gets the release, while it still describes the
// press now ending. The level and the tracking are put back whether or not the click did anything.
void ClocksPalette::mouseReleaseEvent(QMouseEvent* event) {
    // A press that started no window drag (Shift, Shift+Ctrl) may be a click on the background.
    if (event->button() == Qt::LeftButton && mouseDownInWindow() && !isDragged())
        backgroundClicked(*event);
    if (event->button() == Qt::LeftButton && intPref(key::PaletteLevel) == 2)
        setWindowLevel(gPreferences->desktopWindowLevel());
    if (event->button() == Qt::LeftButton && fades())
        _addTrackingRect();
    OverlayWindow::mouseReleaseEvent(event);
}

} // namespace hrl
