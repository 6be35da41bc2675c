/*
 * Keeps a pane's view and focus widgets through pointers that clear themselves, so a widget
 * destroyed elsewhere reads as missing instead of dangling.
 */
#include "controls/windows/WindowViewController.h"

#include "controls/ControlsLogging.h"

namespace hrl {

namespace {
void logMissingView() { qCWarning(lcControls).noquote() << "ATTENZIONE: NSView non specificata!!!"; }
} // namespace

WindowViewController::WindowViewController(QObject* parent) : QObject(parent) {}

WindowViewController::~WindowViewController() {
    if (m_view && !m_view->parent())
        delete m_view.data();
}

QWidget* WindowViewController::view() const {
    if (!m_view)
        logMissingView();
    return m_view;
}

void WindowViewController::setView(QWidget* view) { m_view = view; }

Size WindowViewController::viewSize() const {
    if (!m_view) {
        logMissingView();
        return {};
    }
    return {double(m_view->width()), double(m_view->height())};
}

QWidget* WindowViewController::viewFirstResponder() const {
    // The remembered widget may have been destroyed since; its pointer is then null and the
    // initial one, possibly null too, is returned.
    return m_firstResponder ? m_firstResponder.data() : m_initialFirstResponder.data();
}

} // namespace hrl
