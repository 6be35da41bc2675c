#pragma once

#include "panes/window/MainPaneWindow.h"

#include "controls/windows/MultipleViewController.h"
#include "platform/geometry/Geometry.h"

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QScreen;

namespace hrl {

class PaneWindowShell;

// The main window: four panes switched from its toolbar (Clocks, Cities and Time Zones,
// Time Converter, Meeting Planner). It restores and records its frame, which pane is shown
// and whether it is open, and routes Copy and clock editing to the panes that do them.
class PaneWindowController final : public MultipleViewController,
                                   public MultipleViewControllerDelegate,
                                   public VLToolbarDelegate,
                                   public MainPaneWindow {
    Q_OBJECT
public:
    static constexpr QLatin1String kToolbarIdentifier{"Horalith Main Window Toolbar"};

    // The four pane controllers, in toolbar order.
    struct Panes {
        std::unique_ptr<WindowViewController> clocks;
        std::unique_ptr<WindowViewController> citiesAndTimeZones;
        std::unique_ptr<WindowViewController> timeConverter;
        std::unique_ptr<WindowViewController> meetingPlanner;
    };
    // Makes the pane of an identifier; asked once, when the pane is first needed.
    using PaneMaker = std::function<std::unique_ptr<WindowViewController>(const QString& identifier)>;
    // The panes of the window layout.
    static PaneMaker defaultPanes(PaneWindowShell& shell);

    // Builds the window (hidden) and shows the pane stored under "Pane"; the other panes are
    // built when first shown.
    explicit PaneWindowController(PaneWindowShell& shell);
    PaneWindowController(PaneWindowShell& shell, PaneMaker makePane);
    // With panes made beforehand (tests).
    PaneWindowController(PaneWindowShell& shell, Panes panes);
    ~PaneWindowController() override;

    // MainPaneWindow
    bool switchToViewWithIdentifier(const QString& identifier) override {
        return MultipleViewController::switchToViewWithIdentifier(identifier);
    }
    void openWindow(bool switched, bool firstDisplay) override;
    bool canSwitchView() const override { return MultipleViewController::canSwitchView(); }
    bool toolbarIsVisible() const override;
    void resetToolbar() override;
    QMainWindow* paneWindow() const override { return window(); }

    // Opens the clock editor when the Clocks pane is shown; beeps otherwise.
    void editClockAtIndex(qint64 index) override;
    // Copy is the time converter's and the meeting planner's; elsewhere it is off.
    void copy(QObject* sender) override;
    bool validateMenuItem(QAction* item) override;

    void onClocksButton() { onPaneButton(QStringLiteral("Clocks")); }
    void onCitiesAndTimeZonesButton() { onPaneButton(QStringLiteral("CitiesAndTimeZones")); }
    void onTimeConverterButton() { onPaneButton(QStringLiteral("TimeConverter")); }
    void onMeetingPlannerButton() { onPaneButton(QStringLiteral("MeetingPlanner")); }
    void onPreferencesButton();

    // Fits a frame into a screen's visible area V less 5 points on each side, growing it to
    // the minimum size; a frame that fits is returned unchanged. With no screen at all only
    // the minimum size applies.
    static Rect constrainFrameRect(const Rect& frame, const std::optional<Rect>& visible, const Size& minSize);
    // The same for a screen: the window's own, else the first one.
    static Rect _constrainFrameRect(const Rect& frame, const QScreen* screen, const Size& minSize);

    // MultipleViewControllerDelegate
    QStringList multipleViewControllerIdentifiers(MultipleViewController&) override;
    WindowViewController* multipleViewItemForItemIdentifier(MultipleViewController&, const QString& identifier) override;
    // VLToolbarDelegate
    std::unique_ptr<VLToolbarItem> toolbarItemForItemIdentifier(VLToolbar&, const QString& identifier,
                                                                bool willBeInserted) override;
    QStringList toolbarDefaultItemIdentifiers(VLToolbar&) override;
    QStringList toolbarAllowedItemIdentifiers(VLToolbar& toolbar) override {
        return toolbarDefaultItemIdentifiers(toolbar);
    }
    QStringList toolbarSelectableItemIdentifiers(VLToolbar&) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void awakeFromNib();
    void onPaneButton(const QString& identifier);
    void storeFrame();
    void windowDidResize();
    template <class Capability> Capability* currentPaneAs(const QString& identifier) const;
    std::unique_ptr<WindowViewController>* slotFor(const QString& identifier);
    WindowViewController* paneFor(const QString& identifier);
    // The panes built so far that are initialised once the window is first shown.
    QList<WindowViewController*> builtLaterPanes() const;

    PaneWindowShell& m_shell;
    PaneMaker m_makePane;
    Panes m_panes;
    bool m_displayed = false;
    std::unique_ptr<QMainWindow> m_ownedWindow;
};

} // namespace hrl
