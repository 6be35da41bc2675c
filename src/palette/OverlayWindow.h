#pragma once

#include "AnchorHotKeys.h"
#include "PaletteGeometry.h"

#include "faces/ClockViewDelegates.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace hrl {

class AnchorWindow;
class GuideWindow;
class MessageWindow;
class PaletteResizing;
class Timer;
class TransparentContentView;
class VLResizeWidget;
class VLWidget;

// The translucent, frameless window the clocks palette is built on: its see-through content
// view, the mini widgets in its corners, its three stacking levels, the working area of its
// screen, and dragging it by its background. A drag never slides the window under the
// primary screen's top strip and ends a quarter second after the release; a new press
// within that time continues it. While it is dragged a key hint shows in the middle of the
// screen, and the anchor keys anchor it to the nearest corner of its working area (a marker
// there, guides along its edges when it is as far from both); the drag's end saves that.
class OverlayWindow : public QWidget, public ClockWindow {
    Q_OBJECT
public:
    enum class Level { Floating, Normal, Desktop };
    static constexpr double kDragEndDelay = 0.25;

    OverlayWindow(const Rect& contentRect, bool verticalDisplay, QWidget* parent = nullptr);
    ~OverlayWindow() override;

    TransparentContentView* contentView() const { return m_contentView; }

    VLWidget* closeBox() const { return m_closeBox; }
    VLResizeWidget* resizeGrip() const { return m_resize; }
    VLWidget* scrollUp() const { return m_scrollUp; }
    VLWidget* scrollDown() const { return m_scrollDown; }
    bool hasCloseBox() const { return m_closeBox; }
    bool hasResize() const { return m_resize; }
    bool hasScrollers() const { return m_scrollUp && m_scrollDown; }
    void addCloseBox(std::function<void()> action, bool verticalDisplay);
    void addResize(PaletteResizing* target, bool verticalDisplay);
    void addScrollers(std::function<void()> up, std::function<void()> down, bool verticalDisplay);
    void removeCloseBox();
    void removeResize();
    void removeScrollers();
    void updateWidgetTrackingRects();
    void suspendWidgetTracking();
    void resumeWidgetTracking();
    void setVerticalDisplay(bool vertical);

    // The content changed shape: redraw, so what the compositor shows follows it.
    void updateShadow();

    // Above other windows / among them (the only level that takes the focus) / below them.
    void setFloatingLevel();
    void setNormalLevel();
    void setDesktopLevel();
    Level level() const { return m_level; }
    void setShowOnAllDesktops(bool all);

    // The screen `screenFrame` measures instead of the window's own; empty for none.
    void setDisplayID(const QString& screenName) { m_displayID = screenName; }
    const QString& displayID() const { return m_displayID; }
    Rect screenFrame() const;
    Rect menuBarFrame() const;
    // The name of the screen the window is on.
    QString windowScreenName() const;

    void setVisible(bool visible) override;

    // What a face's click asks: levels as the stored numbers (0 normal, 3 floating, else the
    // desktop); a click never reorders a window that is not at the normal level.
    bool shouldCancelWindowOrderingForEvent(const QMouseEvent& event) const override;
    void preventWindowOrdering() override {}
    qint64 windowLevel() const override;
    void setWindowLevel(qint64 level) override;
    void clockDragBegan() override {}
    void clockDragEnded(bool) override {}

    // Where the anchor keys come from; none: no keys, the hint names none.
    void setAnchorHotKeys(AnchorHotKeys* keys) { m_anchorHotKeys = keys; }
    // The anchor key: anchors to the nearest corner, or lets go (only while dragged).
    void toggleAnchor();
    // The lock key: the anchor stays at its corner while the window moves on the same screen.
    void toggleLockAnchor();
    qint64 anchor() const { return m_anchor; }
    bool lockedAnchor() const { return m_lockedAnchor; }
    AnchorWindow* anchorWindow() const { return m_anchorWindow.get(); }
    GuideWindow* horizontalGuide() const { return m_hGuide.get(); }
    GuideWindow* verticalGuide() const { return m_vGuide.get(); }
    MessageWindow* messageWindow() const { return m_messageWindow.get(); }
    // The window's closing ends a drag at once: its windows and keys go, nothing is saved.
    void abandonDrag();

    qint64 _nearestAnchorInScreen(const Rect& screen) const;
    double _horizontalOffset() const;
    double _verticalOffset() const;

    bool isDragged() const { return m_dragWindow; }
    // A press on the background is under way (a drag or a Shift / Shift+Ctrl click).
    bool mouseDownInWindow() const { return m_mouseDownInWindow; }

protected:
    // The drag ended on a screen the palette must be re-placed on.
    virtual void screenChanged(const QString& screenName);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // Anchor bits of the current drag; 0 = not anchored.
    qint64 m_anchor = 0;

private:
    void followAnchor(bool screenChanged);
    void _updateGuides();
    void _showMessage(const QStringList& hotKeys);
    void _updateMessage();
    void closeAnchoringWindows();
    void saveAnchorOffsets() const;
    void applyFlags(Qt::WindowFlags levelFlags);
    void applyWindowManagerHints();
    void release();
    void delayedMouseUp();
    void moveTo(Point origin);

    TransparentContentView* m_contentView;
    VLWidget* m_closeBox = nullptr;
    VLResizeWidget* m_resize = nullptr;
    VLWidget* m_scrollUp = nullptr;
    VLWidget* m_scrollDown = nullptr;
    bool m_suspendWidgetTracking = false;

    Level m_level = Level::Floating;
    bool m_allDesktops = false;
    bool m_recreateOnShow = false;
    QString m_displayID;

    // The drag
    Point m_initialLocation;
    Point m_origin;
    Rect m_menuBarFrame;
    double m_screensMaxY = 0;
    bool m_dragWindow = false;
    bool m_windowMoved = false;
    bool m_mouseDownInWindow = false;
    bool m_buttonHeld = false;
    bool m_endingDrag = false;
    std::unique_ptr<Timer> m_delayedMouseUpTimer;

    // Anchoring during the drag
    AnchorHotKeys* m_anchorHotKeys = nullptr;
    Rect m_screenFrame;
    bool m_lockedAnchor = false;
    std::unique_ptr<AnchorWindow> m_anchorWindow;
    std::unique_ptr<GuideWindow> m_hGuide;
    std::unique_ptr<GuideWindow> m_vGuide;
    std::unique_ptr<MessageWindow> m_messageWindow;
};

} // namespace hrl
