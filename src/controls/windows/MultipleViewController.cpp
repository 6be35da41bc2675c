/*
 * Keeps one window showing one pane at a time, chosen by identifier. setupToolbar needs the window
 * to be set first: it builds the toolbar and fills two parallel lists, in which one index stands
 * for an identifier and its pane. Both public ways to switch end in _viewWithIdentifier, which
 * gets the pane through viewAt, puts its view in through setContentView and then records it as
 * current.
 */
#include "controls/windows/MultipleViewController.h"

#include "controls/ControlsLogging.h"
#include "controls/windows/MultiPaneWindow.h"

#include "platform/bundles/Bundle.h"

namespace hrl {

MultipleViewController::MultipleViewController(QObject* parent) : QObject(parent) {}

MultipleViewController::~MultipleViewController() {
    // The panes own their views: take the shown one back before the window goes.
    if (m_window)
        m_window->takeCentralWidget();
}

QList<WindowViewController*> MultipleViewController::views() {
    QList<WindowViewController*> out;
    for (qsizetype i = 0; i < m_viewIdentifiers.size(); ++i)
        out << viewAt(i);
    return out;
}

// An empty slot means the pane was never asked for, was not supplied or has since been destroyed
// (the slots are QPointers); in each case the delegate is asked again.
WindowViewController* MultipleViewController::viewAt(qsizetype index) {
    if (index < 0 || index >= m_views.size())
        return nullptr;
    if (!m_views[index] && m_delegate)
        m_views[index] = m_delegate->multipleViewItemForItemIdentifier(*this, m_viewIdentifiers[index]);
    return m_views[index];
}

void MultipleViewController::setupToolbar(const QString& identifier, VLToolbar::DisplayMode displayMode,
                                          VLToolbarDelegate* delegate, bool visible,
                                          bool allowsUserCustomization, bool autosavesConfiguration) {
    // A cross-cast by the object's runtime type; a null delegate also gives null here.
    auto* panes = dynamic_cast<MultipleViewControllerDelegate*>(delegate);
    if (!panes)
        qCWarning(lcControls).noquote() << "ATTENZIONE: delegato non risponde ai metodi necessari";
    if (!m_window)
        qCWarning(lcControls).noquote() << "ATTENZIONE: finestra non inizializzata!!!";

    if (m_window) {
        // The window owns its toolbar; the one it had goes.
        VLToolbar* old = windowToolbar(*m_window);
        // The old bar is looked up before this line because the new one becomes a direct child of
        // the window at once, and windowToolbar searches just those.
        auto* toolbar = new VLToolbar(identifier, m_window);
        toolbar->setVisible(visible);
        toolbar->setDisplayMode(displayMode);
        toolbar->setDelegate(delegate);
        toolbar->setAllowsUserCustomization(allowsUserCustomization);
        toolbar->setAutosavesConfiguration(autosavesConfiguration);
        if (old) {
            m_window->removeToolBar(old);
            delete old;
        }
        m_window->addToolBar(Qt::TopToolBarArea, toolbar);
        toolbar->setVisible(visible);
    }

    // The current pane and its identifier are kept, so selecting that same identifier afterwards
    // counts as already shown.
    m_views.clear();
    m_viewIdentifiers.clear();
    m_delegate = panes;
    if (!panes)
        return;
    // A pane is asked for when it is first shown: one never shown is never built.
    m_viewIdentifiers = panes->multipleViewControllerIdentifiers(*this);
    // One null slot per identifier: three identifiers give three slots for viewAt to fill.
    m_views.resize(m_viewIdentifiers.size());
}

bool MultipleViewController::selectViewWithIdentifier(const QString& identifier) {
    return _viewWithIdentifier(identifier);
}

bool MultipleViewController::switchToViewWithIdentifier(const QString& identifier) {
    // Must come before the switch, which takes the old view out of the window and its focus with
    // it.
    if (m_currentController && m_window)
        m_currentController->setViewFirstResponder(m_window->focusWidget());
    const bool switched = _viewWithIdentifier(identifier);
    if (!applicationIsActive())
        activateApplication();
    return switched;
}

// A null title brings the pane names back from the next switch on; an empty but non-null one
// counts as fixed.
void MultipleViewController::setFixedWindowTitle(const QString& title) {
    m_fixedTitle = title;
    if (m_window)
        m_window->setWindowTitle(title);
}

bool MultipleViewController::canSwitchView() const { return !(m_window && attachedSheet(*m_window)); }

void MultipleViewController::setContentView(QWidget* view) {
    if (!m_window)
        return;
    // Taking the widget out hands its ownership back, whereas setCentralWidget would delete the
    // one it replaces. Pane views thus survive to be shown again, and just the marked placeholder
    // is deleted.
    QWidget* old = m_window->takeCentralWidget();
    if (old && old->property("hrlEmptyContentView").toBool())
        delete old;
    else if (old)
        old->hide();
    if (view) {
        m_window->setCentralWidget(view);
        view->show();
    }
}

// Returns false for the identifier already shown, an unknown one, or one whose pane the delegate
// does not supply; the last is not logged.
bool MultipleViewController::_viewWithIdentifier(const QString& identifier) {
    bool switched = false;
    const qsizetype index = m_viewIdentifiers.indexOf(identifier);
    if (identifier == m_currentIdentifier) {
        // already shown
    } else if (index < 0) {
        qCWarning(lcControls).noquote() << QStringLiteral("ATTENZIONE: %1 non valida").arg(identifier);
    } else if (WindowViewController* pane = viewAt(index)) {
        // The placeholder stands in during the resize, so neither pane is squeezed or stretched by
        // it. A 500 × 300 view under a toolbar 60 high gives a window of 500 × 360.
        if (m_resizeOnSwitch && m_window) {
            auto* empty = new QWidget;
            empty->setProperty("hrlEmptyContentView", true);
            setContentView(empty);
            resizeWindowToSize(*m_window, pane->viewSize());
            setContentView(pane->view());
        } else {
            setContentView(pane->view());
        }
        if (m_window) {
            m_window->setWindowTitle(m_fixedTitle.isNull()
                                         ? Bundle::mainBundle().localizedString(identifier)
                                         : m_fixedTitle);
            if (VLToolbar* toolbar = windowToolbar(*m_window))
                toolbar->setSelectedItemIdentifier(identifier);
        }
        // Recorded before updatePane, so that the pane already finds itself current.
        m_currentController = pane;
        m_currentIdentifier = identifier;
        pane->updatePane();
        switched = true;
    }
    // The key-view loop follows the widgets' tab order by itself; the focus of a window that
    // is made active next goes to the pane's initial control.
    m_initialFirstResponder = m_currentController ? m_currentController->viewInitialFirstResponder() : nullptr;
    // Also runs when nothing was switched: choosing the shown pane again returns the focus to its
    // initial control.
    if (m_initialFirstResponder)
        m_initialFirstResponder->setFocus(Qt::OtherFocusReason);
    return switched;
}

} // namespace hrl
