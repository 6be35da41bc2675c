#pragma once

#include "platform/geometry/Geometry.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace hrl {

// The base of every pane of a multi-pane window: the pane's view, the control that takes
// the focus when the pane is shown, and two hooks that each pane overrides.
class WindowViewController : public QObject {
    Q_OBJECT
public:
    explicit WindowViewController(QObject* parent = nullptr);
    // Deletes the view when no window holds it any more.
    ~WindowViewController() override;

    // The pane's top view; logs and answers nullptr when none was set.
    QWidget* view() const;
    void setView(QWidget* view);
    // The view's size; 0 x 0 (and the same log line) without a view.
    Size viewSize() const;

    // The responder remembered when the window last switched away from this pane, else the
    // initial one.
    QWidget* viewFirstResponder() const;
    void setViewFirstResponder(QWidget* responder) { m_firstResponder = responder; }
    QWidget* viewInitialFirstResponder() const { return m_initialFirstResponder; }
    void setViewInitialFirstResponder(QWidget* responder) { m_initialFirstResponder = responder; }

    WindowViewController* currentController() const { return m_currentController; }
    void setCurrentController(WindowViewController* c) { m_currentController = c; }

    // Called once before the pane is first shown, by the windows whose panes need it.
    virtual void initPane() {}
    // Called each time the pane becomes the shown pane.
    virtual void updatePane() {}

private:
    QPointer<QWidget> m_view;
    QPointer<QWidget> m_initialFirstResponder;
    QPointer<QWidget> m_firstResponder;
    QPointer<WindowViewController> m_currentController;
};

} // namespace hrl
