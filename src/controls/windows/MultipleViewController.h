#pragma once

#include "controls/windows/VLToolbar.h"
#include "controls/windows/WindowViewController.h"

#include <QList>
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QStringList>

namespace hrl {

class MultipleViewController;

// What a multi-pane window asks of its delegate: the pane identifiers in toolbar order
// and the pane of each.
class MultipleViewControllerDelegate {
public:
    virtual ~MultipleViewControllerDelegate() = default;
    virtual QStringList multipleViewControllerIdentifiers(MultipleViewController& controller) = 0;
    virtual WindowViewController* multipleViewItemForItemIdentifier(MultipleViewController& controller,
                                                                   const QString& identifier) = 0;
};

// The controller of a window whose toolbar switches between panes: it keeps the panes in
// the delegate's order and shows one of them as the window's content.
class MultipleViewController : public QObject {
    Q_OBJECT
public:
    explicit MultipleViewController(QObject* parent = nullptr);
    ~MultipleViewController() override;

    QMainWindow* window() const { return m_window; }
    void setWindow(QMainWindow* window) { m_window = window; }

    // A new toolbar for the window, built from `delegate`, which also supplies the panes, each
    // when it is first shown (a delegate that is not a MultipleViewControllerDelegate is
    // logged and gives none).
    // Called again on a shown window it replaces the toolbar and the pane lists and keeps
    // the shown pane.
    void setupToolbar(const QString& identifier, VLToolbar::DisplayMode displayMode,
                      VLToolbarDelegate* delegate, bool visible, bool allowsUserCustomization,
                      bool autosavesConfiguration);

    // Shows the pane; true when the shown pane changed.
    bool selectViewWithIdentifier(const QString& identifier);
    // As above, after remembering the focus of the pane shown so far; then brings the
    // program forward.
    bool switchToViewWithIdentifier(const QString& identifier);
    // False while a sheet is shown on the window.
    bool canSwitchView() const;

    // A title the window keeps whatever pane it shows; by default it is the pane's name.
    void setFixedWindowTitle(const QString& title);

    bool resizeOnSwitch() const { return m_resizeOnSwitch; }
    void setResizeOnSwitch(bool resize) { m_resizeOnSwitch = resize; }
    WindowViewController* currentController() const { return m_currentController; }
    void setCurrentController(WindowViewController* c) { m_currentController = c; }
    QString currentViewIdentifier() const { return m_currentIdentifier; }
    void setCurrentViewIdentifier(const QString& identifier) { m_currentIdentifier = identifier; }
    const QStringList& viewIdentifiers() const { return m_viewIdentifiers; }
    // Every pane, asking the delegate for those not yet shown.
    QList<WindowViewController*> views();
    // The control that takes the focus when the window is next made active.
    QWidget* windowInitialFirstResponder() const { return m_initialFirstResponder; }

protected:
    bool _viewWithIdentifier(const QString& identifier);

private:
    void setContentView(QWidget* view);
    WindowViewController* viewAt(qsizetype index);

    QPointer<QMainWindow> m_window;
    MultipleViewControllerDelegate* m_delegate = nullptr;
    QList<QPointer<WindowViewController>> m_views;
    QStringList m_viewIdentifiers;
    QString m_currentIdentifier;
    QString m_fixedTitle;
    QPointer<WindowViewController> m_currentController;
    bool m_resizeOnSwitch = true;
    QPointer<QWidget> m_initialFirstResponder;
};

} // namespace hrl
