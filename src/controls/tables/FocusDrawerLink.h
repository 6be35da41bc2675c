#pragma once

#include <QPointer>

class QEvent;
class QFocusEvent;
class QWidget;

namespace hrl {

class VLFocusDrawer;

// What an embedded table tells the VLFocusDrawer that draws its focus ring: focus gained
// and lost, its window's activation, leaving the drawer's window.
class FocusDrawerLink {
public:
    VLFocusDrawer* drawer() const;
    void setDrawer(VLFocusDrawer* drawer);

    void focusIn();
    void focusOut(const QFocusEvent& event);
    void event(const QEvent& event, const QWidget& table);
    void tableGoes();

private:
    QPointer<VLFocusDrawer> m_drawer;
};

} // namespace hrl
