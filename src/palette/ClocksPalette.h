#pragma once

#include "ClockDrop.h"
#include "OverlayWindow.h"
#include "PaletteTick.h"
#include "VLResizeWidget.h"

#include "controls/text/TextLines.h"
#include "platform/plist/Date.h"
#include "platform/plist/Value.h"

#include <QFont>
#include <QPointer>
#include <QVariant>
#include <memory>
#include <optional>

namespace hrl {

class ClockView;
class ClocksList;
class DisplayChangeFollower;
class PaletteMenu;
class PaletteOwner;
struct MenuItemValues;
class Timer;
class VLDateTimePreferences;

// The floating window of the user's clocks: one face per displayed clock side by side (or
// one face showing the clocks in turn), kept current by one tick timer aligned to the next
// change shown, scrolled through when not all clocks fit, rearranged by dragging a face and
// resized by its grip. Below full opacity its faces fade in while the pointer is over it.
class ClocksPalette : public OverlayWindow, public PaletteResizing {
    Q_OBJECT
public:
    // `clocks`, `dateTime`: the program's list and service when null.
    explicit ClocksPalette(PaletteOwner* owner, ClocksList* clocks = nullptr, VLDateTimePreferences* dateTime = nullptr);
    ~ClocksPalette() override;

    // Starts the palette the first time (faces and tick), then brings it forward.
    void orderFront();
    // Stops every timer and hides the window.
    void close();
    bool isStarted() const { return bool(m_paletteTimer); }

    // The faces, by tag 0 ... numViews() - 1.
    qint64 numViews() const { return m_numViews; }
    ClockView* viewWithTag(qint64 tag) const;
    std::vector<ClockView*> facesByTag() const;

    bool alwaysShowOnPrimaryScreen() const;
    void changeOrientation();
    void scrollClocksUp();
    void scrollClocksDown();
    // Applies "RotateClocksInPalette".
    void _startStopRotation();

    // The layout
    ClockView* _allocClockView(std::optional<Date> date, qint64 index, qint64 tag, QSizeF fixedSize, double opacity);
    QSizeF _clockMinSize() const;
    void _updateWithNewMaxSizeByDisplayingClock(qint64 clock, bool constrain, bool updateShadow);
    // The same rebuild with its two halves of constraining apart: trimming the displayed window
    // to the screen, and keeping the frame on it (at its anchored edges).
    void rebuildDisplayedWindow(qint64 clock, bool trim, bool constrainFrame, bool updateShadow);
    void _updateWithNewMaxSizeByPlayingEffect(bool playEffect, bool constrain);
    qsizetype _maxDisplayableClocks() const;

    // The tick
    double _setIntervalsAndCheckSize();
    double _setIntervalsAndCheckSize(const std::vector<ClockView*>& faces);
    void _updateClocksAction();
    double _setIntervalAndCheckSizeForDelay(double delay);
    void _updateRotatingClockAction();
    void _updateRotatingClock();
    // After a change to what the palette shows: the rotating palette fits its face to the
    // screen again (`checkFaceSize`: the face measures itself anew first); the other stops
    // its tick, lays out afresh around `clock` and ticks again.
    void refitRotatingClock(bool checkFaceSize);
    void relayOutAndRestartTick(qint64 clock, bool updateShadow);
    void _playEffect();
    void _stopEffect();

    Date paletteDate() const { return m_paletteDate; }
    // The tick's interval in seconds; 0 while no tick runs.
    double tickInterval() const { return m_tickInterval; }
    bool effectRunning() const { return bool(m_effectTimer); }
    double effectInterval() const { return m_effectInterval; }
    qint64 rotationClockIndex() const { return m_clockIndex; }
    qint64 draggedClockIndex() const { return m_draggedClockIndex; }

    // The mouse-over fade: the faces' opacity goes up to 1.0 while the pointer is over the
    // palette and back to "PaletteOpacity" once it has left, after a short delay each way.
    // Only while "PaletteOpacity" is below 1.0 does the palette follow the pointer.
    void _changeOpacity(); // applies "PaletteOpacity"
    void _makeOpaque();
    void _makeTransparent();
    void _addTrackingRect();
    void _removeTrackingRect();
    bool hasTrackingRect() const { return m_hasTrackingRect; }
    bool fadeRunning() const { return bool(m_opacityTimer); }
    // The faces' opacity now (face 0's; all faces share it).
    double shownOpacity() const;

    // Live resize by the grip: clocks come and go at the end of the displayed window.
    void prepareForResizePalette() override;
    void resizePalette() override;
    void concludeResizePalette() override;
    void _setMinMaxSize();
    void _adjustPaletteWidth(double delta);
    void _adjustPaletteHeight(double delta);
    // The window's limits (beside the faces' maximum size below).
    using OverlayWindow::maximumSize;

    // A face's clock drag, from its start to its end (which runs once per drag).
    void clockDragBegan() override;
    void clockDragEnded(bool dropped) override;

    // ---- Menus ----
    // A face's pop-ups for a clock: what it shows, which clocks are shown, weather.
    void formatMenu(QMenu& menu, qint64 clockIndex);
    void clocksMenu(QMenu& menu, qint64 clockIndex);
    void weatherMenu(QMenu& menu);
    // The background's menu of the palette's own settings: made once, brought up to date
    // on every later call.
    PaletteMenu* paletteMenu();
    // The menu a context click on the background opens: the owner's palette menu.
    QMenu* menuForEvent(const QContextMenuEvent& event);
    // A PaletteMenu's choice, recorded just before its command runs.
    void _selectedItemInfo(const MenuItemValues& item);
    qint64 highlightedClockIndex() const { return m_highlightedClockIndex; }
    // The font of "PaletteFont" at "PaletteFontSize"; none when no such family exists.
    std::optional<QFont> _paletteFont() const;

    // ---- Menu commands (the clock of the last per-clock menu, the item recorded) ----
    void _toggleSeconds();
    void _toggleWeekday();
    void _toggleDate();
    void _toggleDateChange();
    void _toggleOffset();
    void _toggleUTCOffset();
    void _toggleTimeZone();
    void _toggleCity();
    void _changeWeekdayFormat();
    void _changeDateFormat();
    void _changeTimeFormat();
    void _changeLabel();
    void _editClock();
    void _showHideClock();
    void _hideOthers();
    void _showAll();
    void _showWeather();
    void _changeStyleFromPalette();
    void _changeOrientationFromPalette();
    void _condenseExpandFromPalette();
    void _startStopRotationFromPalette();
    void _changeDelayFromPalette();
    void _changeEffectFromPalette();
    void _changeBackgroundFromPalette();
    void _changeLevelFromPalette();
    void _changeFontFromPalette();
    void _changeFontSizeFromPalette();
    void _changeDialScaleFromPalette();
    void _changeOpacityFromPalette();
    void _changeTextOpacityFromPalette();
    void _toggleControlsFromPalette();
    void _resizePaletteFromMenu();
    void _closePalette();
    // Sets one key of the highlighted clock, re-sorts when the order depends on it, rebuilds
    // and announces the change.
    void _highlightedClockSetObject(const Value& value, const QString& key);
    void _showAndHideClocksByDisplayingClock(qint64 clock, bool clocksOrderChanged);
    // Shows or hides the mini widgets as "HidePaletteControls" says.
    void _toggleControls();

    // ---- Settings changed elsewhere ----
    void _changeStyle();
    void _changeDisplay(bool fontChanged, bool dialScaleChanged);
    void onClocksChanged(const Dict& userInfo);

protected:
    void screenChanged(const QString& screenName) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    ClocksList& clocks() const;
    // show(), the window before its child widgets (see the definition).
    void showWindowBeforeContent();
    // After a scroll: the new displayed window shown and the tick restarted.
    void scrolled();
    bool vertical() const;
    bool controlsShown() const { return !m_hidePaletteControls; }
    bool rotating() const;
    QSizeF maximumSize(qsizetype first, qsizetype last) const;
    palette_tick::ClockTraits traits(qsizetype index) const;
    void setUpFace(ClockView& face, qsizetype index, bool labelStyle) const;
    std::vector<qsizetype> displayedVisibleClocks(qsizetype first, qsizetype last) const;
    // Places the faces (sizes set) for the frame and shows it; the faces' y-up origins in
    // the content view.
    void applyFrame(Rect frame, const std::vector<Point>& origins);
    void setFrame(const Rect& frame);
    Rect constrained(const Rect& frame) const;
    Rect savedFrame() const;
    void storeFrame();
    void startTick(double interval, bool rotation);
    void stopTick();
    void updateScrollers();
    void removeFacesFrom(qint64 tag);
    void withPrimaryDisplay(const std::function<void()>& work);
    // The clock of one of our faces that `event` carries.
    std::optional<qint64> ownClockDrag(const QDropEvent& event) const;
    std::vector<clock_drop::FaceSlot> faceSlots() const;
    void applySlots(const std::vector<clock_drop::FaceSlot>& slots);
    Point contentPoint(QPointF qtPosition) const;
    void storeDisplayedRange(const std::vector<clock_drop::FaceSlot>& slots);
    void postClocksChanged(bool visibilityChanged, bool orderChanged, std::optional<std::vector<qsizetype>> order);
    void liftClock(qint64 index);
    void reenter(Point location);
    // Menus and their commands
    void observeNotifications();
    void addPaletteControlsMenuItems();
    void updateFontSubmenu();
    void updateFontSizeSubmenu();
    void updateOpacitySubmenu();
    void updatePaletteMenu();
    QMenu* paletteSubmenu(const QString& representedObject) const;
    void toggleClockKey(QLatin1String key);
    void postPreferenceChanged(QLatin1String key);
    void replaceAfterDisplayChange();
    void redisplay();
    void applyLevel();
    void addOwnersCloseBox(bool verticalDisplay);
    // A press on the background that moved nothing: Shift alone shows or hides the controls,
    // Shift with Ctrl turns the palette.
    void backgroundClicked(const QMouseEvent& release);
    bool fades() const;
    bool pointerInside() const;
    void startFade(bool up);
    void _varyOpacity(bool delay, bool up);
    void setFacesOpacity(double opacity);
    // A face's origin in the y-up content, and placing it there.
    double faceY(const ClockView& face) const;
    void placeFace(ClockView& face, Point origin);
    ClockView* addResizedFace(qsizetype index, qint64 tag, QSizeF fixed, double opacity);
    void resizeVertically(Size before);
    void resizeHorizontally(Size before);
    // The face of the last displayed clock goes (scroll buttons come when all were shown).
    void dropEndFace();
    // All visible clocks are shown now: the scroll buttons go.
    void shownAllChanged();

    PaletteOwner* m_owner;
    ClocksList* m_clocks;
    VLDateTimePreferences* m_dateTime;
    Date m_paletteDate;
    std::unique_ptr<Timer> m_paletteTimer;
    double m_tickInterval = 0;
    qint64 m_numViews = 0;
    std::optional<Date> m_clockStartDate;
    qint64 m_clockIndex = -1;
    bool m_clocksOrderChanged = false;
    bool m_constrainToScreen = false;
    std::optional<QFont> m_font;
    ParagraphStyle m_paragraphStyle;
    qint64 m_draggedClockIndex = -1;
    bool m_clockDragActive = false;
    QPointer<ClockView> m_liftedFace;
    Size m_draggedSize;
    std::unique_ptr<Timer> m_effectTimer;
    double m_effectInterval = 0;
    QSizeF m_clockMinSize{-1, -1};
    bool m_hidePaletteControls = false;
    bool m_placing = false;
    std::unique_ptr<DisplayChangeFollower> m_displayChanges;
    PaletteMenu* m_paletteMenu = nullptr; // a child of the palette, made on first use
    qint64 m_highlightedClockIndex = -1;
    qint64 m_selectedMenuItemTag = 0;
    QVariant m_selectedMenuItemRepresentedObject;
    std::unique_ptr<Timer> m_opacityTimer;
    bool m_hasTrackingRect = false;
    Size m_paletteSize;
    QString m_paletteDisplayID;
};

// The one palette while it is open; null otherwise.
extern ClocksPalette* gClocksPalette;

// Lets assistive technology read the palette as a named window (ClocksPaletteAccessible.cpp);
// the palette's constructor calls it.
void installClocksPaletteAccessibility();

} // namespace hrl
