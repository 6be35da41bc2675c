/*
 * Runs the main window: it makes panes on demand, switches them from the toolbar, and keeps the
 * frame, the open state and the selected pane in the preferences. The base class asks for a pane
 * through multipleViewItemForItemIdentifier, and paneFor makes it at that point and keeps it in
 * m_panes. Panes other than Clocks get initPane once the window has first been displayed, either
 * from openWindow or, when made later, from paneFor. An event filter on the window records moves,
 * resizes and closing, and menu commands reach the current pane through its capability interfaces.
 */
#include "panes/window/PaneWindowController.h"

#include "panes/cities/CitiesAndTimeZones.h"
#include "panes/clocks/Clocks.h"
#include "panes/meeting-planner/MeetingPlanner.h"
#include "panes/time-converter/TimeConverter.h"
#include "panes/window/PaneCapabilities.h"
#include "panes/window/PaneIdentifiers.h"
#include "panes/window/PaneWindowShell.h"

#include "controls/BigIconView.h"
#include "controls/windows/MultiPaneWindow.h"
#include "model/DefaultsKeys.h"
#include "model/Preferences.h"
#include "platform/bundles/Bundle.h"
#include "platform/desktop/Alerts.h"
#include "platform/geometry/ScreenGeometry.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

namespace hrl {

namespace {

// The window layout: its size when never placed, and the least it may be made.
constexpr QSize kLayoutContentSize(760, 520);
constexpr QSize kMinimumContentSize(600, 400);
constexpr QSize kToolbarItemSize(90, 58);

QStringList paneIdentifiers() {
    return {pane::Clocks, pane::CitiesAndTimeZones, pane::TimeConverter, pane::MeetingPlanner};
}

QString paneWindowFrameString() { return gPreferences->stringForKey(key::PaneWindowFrame); }

// A missing or unreadable setting gives a zero rectangle; openWindow takes a width of 0 to mean
// that no frame is stored.
Rect storedFrame() { return rectFromString(paneWindowFrameString()).value_or(Rect{}); }

// The area below the toolbar, which every pane's view fills.
QRect contentArea(const QMainWindow& w) {
    const int top = int(toolbarHeight(w));
    return QRect(0, top, w.width(), w.height() - top);
}

// Serves both the controller's own panes and a set made beforehand. The result points into the
// given Panes, so it is valid only as long as that object; an unknown identifier gives null.
std::unique_ptr<WindowViewController>* slotOf(PaneWindowController::Panes& panes, const QString& identifier) {
    if (identifier == pane::Clocks)
        return &panes.clocks;
    if (identifier == pane::CitiesAndTimeZones)
        return &panes.citiesAndTimeZones;
    if (identifier == pane::TimeConverter)
        return &panes.timeConverter;
    if (identifier == pane::MeetingPlanner)
        return &panes.meetingPlanner;
    return nullptr;
}

} // namespace

// The returned maker holds the shell by reference and is called long after this returns, so the
// shell must outlive the controller.
PaneWindowController::PaneMaker PaneWindowController::defaultPanes(PaneWindowShell& shell) {
    return [&shell](const QString& identifier) -> std::unique_ptr<WindowViewController> {
        if (identifier == pane::Clocks)
            return std::make_unique<Clocks>(shell);
        if (identifier == pane::CitiesAndTimeZones)
            return std::make_unique<CitiesAndTimeZones>(shell);
        if (identifier == pane::TimeConverter)
            return std::make_unique<TimeConverter>();
        if (identifier == pane::MeetingPlanner)
            return std::make_unique<MeetingPlanner>(shell);
        return nullptr;
    };
}

PaneWindowController::PaneWindowController(PaneWindowShell& shell) : PaneWindowController(shell, defaultPanes(shell)) {}

// Panes can be moved but not copied, while std::function needs a copyable callable, hence the
// shared pointer. Each pane is moved out on request, so a second request for the same identifier
// would give null; paneFor prevents that by keeping the first result.
PaneWindowController::PaneWindowController(PaneWindowShell& shell, Panes panes)
    : PaneWindowController(shell, [made = std::make_shared<Panes>(std::move(panes))](const QString& identifier) {
          std::unique_ptr<WindowViewController>* slot = slotOf(*made, identifier);
          return slot ? std::move(*slot) : nullptr;
      }) {}

PaneWindowController::PaneWindowController(PaneWindowShell& shell, PaneMaker makePane)
    : m_shell(shell), m_makePane(std::move(makePane)), m_ownedWindow(std::make_unique<QMainWindow>()) {
    QMainWindow* w = m_ownedWindow.get();
    w->setObjectName(QStringLiteral("PaneWindow"));
    w->setMinimumSize(kMinimumContentSize);
    w->resize(kLayoutContentSize);
    w->installEventFilter(this);
    setWindow(w);
    // Must come last: it selects the stored pane, which can call back into this object for
    // m_makePane and needs the window to be set.
    awakeFromNib();
}

PaneWindowController::~PaneWindowController() {
    // The filter goes first so that events sent while the window is torn down no longer reach this
    // object. m_ownedWindow is the last member declared and is therefore destroyed before m_panes.
    if (m_ownedWindow)
        m_ownedWindow->removeEventFilter(this);
    // The panes' views go back to the panes before the window is destroyed.
    if (window())
        window()->takeCentralWidget();
}

void PaneWindowController::awakeFromNib() {
    // No session restoration on this desktop: nothing to turn off.
    setupToolbar(QString(kToolbarIdentifier), VLToolbar::DisplayMode::IconAndLabel, this,
                 gPreferences->boolForKey(key::ShowPaneWindowToolbar), false, false);
    setResizeOnSwitch(false);
    selectViewWithIdentifier(gPreferences->stringForKey(key::Pane));
}

bool PaneWindowController::toolbarIsVisible() const {
    const VLToolbar* toolbar = window() ? windowToolbar(*window()) : nullptr;
    // isVisibleTo asks whether the toolbar would show if the window did, so the answer also holds
    // while the window is hidden.
    return toolbar && toolbar->isVisibleTo(window());
}

void PaneWindowController::resetToolbar() {
    // The visibility is read from the old toolbar before the new one is set up, so a toolbar the
    // user has hidden stays hidden.
    setupToolbar(QString(kToolbarIdentifier), VLToolbar::DisplayMode::IconAndLabel, this, toolbarIsVisible(),
                 false, false);
    if (VLToolbar* toolbar = window() ? windowToolbar(*window()) : nullptr)
        toolbar->setSelectedItemIdentifier(gPreferences->stringForKey(key::Pane));
}

void PaneWindowController::openWindow(bool switched, bool firstDisplay) {
    QMainWindow& w = *window();
    // Read before the setting is written below; the later steps depend on whether the window was
    // open before this call.
    const bool wasOpen = gPreferences->boolForKey(key::ShowPaneWindow);
    // A window that is already open keeps its place, except on the first display, when the stored
    // frame has yet to be applied.
    if (firstDisplay || !wasOpen) {
        const Rect frame = storedFrame();
        if (frame.size.width != 0) {
            setWindowFrame(w, frame);
            const QSize min = w.minimumSize();
            // The stored frame is applied first so that w.screen() tells the screen it lies on;
            // the frame is then fitted to that screen.
            setWindowFrame(w, _constrainFrameRect(windowFrame(w), w.screen(),
                                                  Size{double(min.width()), double(min.height())}));
            // Stored here explicitly, because storeFrame ignores a window that is still hidden.
            gPreferences->setString(key::PaneWindowFrame, rectToString(windowFrame(w)));
        }
    }
    if (firstDisplay) {
        // From here on paneFor initialises the panes it makes; the loop below takes care of those
        // made earlier.
        m_displayed = true;
        for (WindowViewController* pane : builtLaterPanes())
            pane->initPane();
    }
    if (switched || !wasOpen) {
        // When the window is reopened on the same pane, its content may have gone stale while it
        // was closed, so it is refreshed.
        if (!switched && currentController())
            currentController()->updatePane();
        gPreferences->setBool(key::ShowPaneWindow, true);
    }
    if (!applicationIsActive())
        activateApplication();
    // Centres the window only on the first display and when no frame is stored, so a restored
    // position is kept.
    centerOrderFront(w, firstDisplay && storedFrame().size.width == 0);
}

template <class Capability>
Capability* PaneWindowController::currentPaneAs(const QString& identifier) const {
    // Gives null when another pane is shown, when there is no current pane, or when the pane lacks
    // the capability. The cast goes across to an interface that WindowViewController itself need
    // not know.
    return currentViewIdentifier() == identifier ? dynamic_cast<Capability*>(currentController()) : nullptr;
}

void PaneWindowController::editClockAtIndex(qint64 index) {
    if (auto* clocks = currentPaneAs<ClockEditingPane>(pane::Clocks))
        clocks->editClockAtIndex(index);
    else
        alertPresenter().beep();
}

void PaneWindowController::copy(QObject* sender) {
    if (auto* p = currentPaneAs<CopyingPane>(pane::TimeConverter))
        p->copy(sender);
    else if (auto* p = currentPaneAs<CopyingPane>(pane::MeetingPlanner))
        p->copy(sender);
}

bool PaneWindowController::validateMenuItem(QAction* item) {
    if (auto* p = currentPaneAs<CopyingPane>(pane::TimeConverter))
        return p->validateCopyMenuItem(item);
    if (auto* p = currentPaneAs<CopyingPane>(pane::MeetingPlanner))
        return p->validateCopyMenuItem(item);
    // A pane may have retitled the item, so the plain title is put back when neither copying pane
    // is shown.
    if (item)
        item->setText(Bundle::mainBundle().localizedString(QStringLiteral("Copy")));
    return false;
}

void PaneWindowController::onPaneButton(const QString& identifier) {
    // The setting is written only after a switch that took place, so a refused one leaves the
    // stored pane as it was.
    if (switchToViewWithIdentifier(identifier))
        gPreferences->setString(key::Pane, identifier);
}

void PaneWindowController::onPreferencesButton() { m_shell.showPreferences(); }

Rect PaneWindowController::constrainFrameRect(const Rect& frame, const std::optional<Rect>& visible,
                                              const Size& minSize) {
    constexpr double kMargin = 5;
    Rect r = frame;
    // One dimension: the size first, then the position, 5 points inside the edges.
    auto fit = [](double& origin, double& length, double vOrigin, double vLength, double minLength) {
        // The visible area wins over the minimum size: with a visible length of 500 and a minimum
        // of 600, a length of 700 becomes 490.
        if (length > vLength - 2 * kMargin)
            length = vLength - 2 * kMargin;
        else if (length < minLength)
            length = minLength;
        // The near edge is tested first. In a visible range from 0 to 1000, a length of 300 at 900
        // would end at 1200, so the origin moves to 695 and the end to 995.
        if (origin < vOrigin + kMargin)
            origin = vOrigin + kMargin;
        else if (origin + length > vOrigin + vLength - kMargin)
            origin = vOrigin + vLength - kMargin - length;
    };
    // Without a visible area there are no edges to keep to, so the origin stays and the size can
    // only grow.
    if (!visible) {
        r.size.width = std::max(r.size.width, minSize.width);
        r.size.height = std::max(r.size.height, minSize.height);
        return r;
    }
    fit(r.origin.x, r.size.width, visible->origin.x, visible->size.width, minSize.width);
    fit(r.origin.y, r.size.height, visible->origin.y, visible->size.height, minSize.height);
    return r;
}

Rect PaneWindowController::_constrainFrameRect(const Rect& frame, const QScreen* screen, const Size& minSize) {
    if (!screen) {
        // A window may have no screen, for example when displays are gone; the first one stands
        // in, and with none at all the null pointer is passed on to visibleFrame.
        const auto screens = QGuiApplication::screens();
        screen = screens.isEmpty() ? nullptr : screens.first();
    }
    return constrainFrameRect(frame, visibleFrame(screen), minSize);
}

QStringList PaneWindowController::multipleViewControllerIdentifiers(MultipleViewController&) {
    return paneIdentifiers();
}

WindowViewController* PaneWindowController::multipleViewItemForItemIdentifier(MultipleViewController&,
                                                                             const QString& identifier) {
    // The requested pane is made first and is the one returned; the two made below are merely
    // brought into being.
    WindowViewController* made = paneFor(identifier);
    // The Time Converter and the Meeting Planner keep positions in the lists of cities and
    // time zones: they must exist to follow the deletions made in this pane.
    if (identifier == pane::CitiesAndTimeZones) {
        paneFor(pane::TimeConverter);
        paneFor(pane::MeetingPlanner);
    }
    return made;
}

std::unique_ptr<WindowViewController>* PaneWindowController::slotFor(const QString& identifier) {
    return slotOf(m_panes, identifier);
}

WindowViewController* PaneWindowController::paneFor(const QString& identifier) {
    std::unique_ptr<WindowViewController>* slot = slotFor(identifier);
    if (!slot)
        return nullptr;
    // A pane that exists is returned as it is, which makes repeated calls cheap and keeps its
    // state. Without a maker the empty slot gives null.
    if (*slot || !m_makePane)
        return slot->get();
    *slot = m_makePane(identifier);
    WindowViewController* made = slot->get();
    // Clocks is left out of this initialisation, as it is in builtLaterPanes. Before the first
    // display the others wait for openWindow, so initPane is not called twice.
    if (!made || identifier == pane::Clocks || !m_displayed)
        return made;
    // Made after the window first showed: what the others had then.
    made->initPane();
    // Sized at once, since a pane that is not the current one has missed the resizes handled in
    // windowDidResize.
    if (QWidget* view = made->view())
        view->setGeometry(contentArea(*window()));
    return made;
}

QList<WindowViewController*> PaneWindowController::builtLaterPanes() const {
    QList<WindowViewController*> out;
    // Slots still empty are skipped, so the list has no null pointers and asking for it never
    // makes a pane.
    for (const auto* pane : {&m_panes.citiesAndTimeZones, &m_panes.timeConverter, &m_panes.meetingPlanner})
        if (*pane)
            out << pane->get();
    return out;
}

std::unique_ptr<VLToolbarItem> PaneWindowController::toolbarItemForItemIdentifier(VLToolbar&,
                                                                                  const QString& identifier,
                                                                                  bool) {
    struct Row {
        QLatin1String identifier;
        const char* image;
        void (PaneWindowController::*action)();
    };
    // Ties each identifier to its image and handler; a new toolbar item needs a row here as well
    // as its place in toolbarDefaultItemIdentifiers.
    static const Row rows[] = {
        {pane::Clocks, "toolbarClocks", &PaneWindowController::onClocksButton},
        {pane::CitiesAndTimeZones, "toolbarCitiesAndTimeZones", &PaneWindowController::onCitiesAndTimeZonesButton},
        {pane::TimeConverter, "toolbarTimeConverter", &PaneWindowController::onTimeConverterButton},
        {pane::MeetingPlanner, "toolbarMeetingPlanner", &PaneWindowController::onMeetingPlannerButton},
        {pane::Preferences, "toolbarPreferences", &PaneWindowController::onPreferencesButton},
    };
    for (const Row& row : rows) {
        if (identifier != row.identifier)
            continue;
        const Bundle& bundle = Bundle::mainBundle();
        auto item = std::make_unique<VLToolbarItem>(identifier);
        auto* view = new BigIconView;
        view->resize(kToolbarItemSize);
        item->setView(view);
        item->setMinSize(kToolbarItemSize);
        item->setMaxSize(kToolbarItemSize);
        // The identifier doubles as the localization key of the label.
        item->setLabel(bundle.localizedString(identifier));
        item->setPaletteLabel(item->label());
        item->setImage(QImage(bundle.pathForResource(QString::fromLatin1(row.image), QStringLiteral("png"))));
        // The handler is copied into the closure, but the controller is held as a bare pointer, so
        // the item must not be triggered after the controller is gone.
        item->setAction([this, action = row.action] { (this->*action)(); });
        return item;
    }
    return nullptr;
}

// The icon's state is read at each call, so a toolbar set up again after a change can gain or lose
// the Preferences item.
QStringList PaneWindowController::toolbarDefaultItemIdentifiers(VLToolbar&) {
    QStringList ids = paneIdentifiers();
    ids << QString(VLToolbar::kFlexibleSpaceItemIdentifier);
    // Without a Dock icon there is no menu bar of our own to reach the Preferences from.
    if (!m_shell.applicationIconInDockIsVisible())
        ids << QString(pane::Preferences);
    return ids;
}

// Preferences is not among these because its button opens another window and leaves the current
// pane selected.
QStringList PaneWindowController::toolbarSelectableItemIdentifiers(VLToolbar&) { return paneIdentifiers(); }

void PaneWindowController::storeFrame() {
    // Moves and resizes made while the window is hidden, such as those during set-up, must not
    // overwrite the frame the user left.
    if (window() && window()->isVisible())
        gPreferences->setString(key::PaneWindowFrame, rectToString(windowFrame(*window())));
}

void PaneWindowController::windowDidResize() {
    storeFrame();
    // The layout gives the content view its new size after this event: the area below the
    // toolbar is what it will be.
    const QRect content = contentArea(*window());
    // The current pane is skipped because the window's layout sizes it; the others are kept at the
    // same size for when they are shown.
    for (WindowViewController* pane : builtLaterPanes())
        if (pane != currentController())
            if (QWidget* view = pane->view())
                view->setGeometry(content);
}

bool PaneWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window())
        return false;
    switch (event->type()) {
    case QEvent::Move:
        storeFrame();
        break;
    case QEvent::Resize:
        windowDidResize();
        break;
    case QEvent::WindowDeactivate:
        m_shell.revertCopyMenuItem();
        break;
    case QEvent::Close:
        // Recorded so that the next openWindow restores the frame and refreshes the pane even when
        // no switch took place.
        gPreferences->setBool(key::ShowPaneWindow, false);
        break;
    default:
        break;
    }
    // The filter merely observes: returning false lets the window handle each event as usual,
    // closing included.
    return false;
}

} // namespace hrl
