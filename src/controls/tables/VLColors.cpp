/*
 * Supplies the plate colours from the application palette, deriving the pressed ones on first use
 * and keeping them until the palette changes.
 */
#include "controls/tables/VLColors.h"

#include "controls/SafeColors.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>

namespace hrl {

VLColors& VLColors::colors() {
    static VLColors* shared = new VLColors; // lives for the whole run
    return *shared;
}

VLColors::VLColors() {
    // Without an application object no filter is installed, so the first call of colors() belongs
    // after its creation.
    if (qApp)
        qApp->installEventFilter(this);
}

bool VLColors::eventFilter(QObject* watched, QEvent* event) {
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        _resetColors();
    // The event is only observed; returning true would keep it from the application.
    return false;
}

void VLColors::_resetColors() {
    m_pressedPlate.reset();
    m_pressedArrow.reset();
}

QColor VLColors::mouseOverPlateColor() const { return QApplication::palette().color(QPalette::Active, QPalette::Highlight); }

QColor VLColors::mouseOverTextColor() const {
    return QApplication::palette().color(QPalette::Active, QPalette::HighlightedText);
}

QColor VLColors::pressedPlateColor() const {
    // Cached, unlike the mouse-over colours, which are read from the palette on each call.
    if (!m_pressedPlate)
        m_pressedPlate = safeColorWithShadowLevel(mouseOverPlateColor(), 0.2, false).color();
    return *m_pressedPlate;
}

QColor VLColors::pressedArrowColor() const {
    if (!m_pressedArrow)
        m_pressedArrow = safeColorWithShadowLevel(mouseOverTextColor(), 0.1, false).color();
    return *m_pressedArrow;
}

} // namespace hrl
