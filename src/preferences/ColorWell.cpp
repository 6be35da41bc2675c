/*
 * Lets colour buttons share one non-modal colour dialog. A click runs activate, which releases the
 * well that was active, gives the dialog this well's colour and records the well in s_active. From
 * then on the dialog's change signal goes through setColor and colorPicked of that well, until
 * deactivate, another well's activation or the destructor ends the link.
 */
#include "preferences/ColorWell.h"

#include <QColorDialog>
#include <QPainter>
#include <QStyleOptionButton>

namespace hrl {

QColorDialog* ColorWell::s_panel = nullptr;
ColorWell* ColorWell::s_active = nullptr;

ColorWell::ColorWell(QWidget* parent) : QPushButton(parent) {
    setCheckable(false);
    setFixedSize(44, 24);
    connect(this, &QPushButton::clicked, this, [this] { activate(); });
}

ColorWell::~ColorWell() {
    // The shared dialog outlives the wells, so a pointer left here would send the next picked
    // colour to a destroyed object.
    if (s_active == this)
        s_active = nullptr;
}

void ColorWell::setColor(const QColor& color) {
    if (m_color == color)
        return;
    m_color = color;
    update();
}

QColorDialog* ColorWell::panel() {
    if (!s_panel) {
        s_panel = new QColorDialog;
        s_panel->setOptions(QColorDialog::NoButtons | QColorDialog::ShowAlphaChannel);
        s_panel->setModal(false);
        s_panel->setAttribute(Qt::WA_QuitOnClose, false);
        QObject::connect(s_panel, &QColorDialog::currentColorChanged, s_panel, [](const QColor& c) {
            if (!s_active || !s_active->m_active || c == s_active->m_color)
                return;
            s_active->setColor(c);
            Q_EMIT s_active->colorPicked();
        });
    }
    return s_panel;
}

void ColorWell::activate() {
    if (s_active && s_active != this)
        s_active->deactivate();
    QColorDialog* dialog = panel();
    // The panel takes the well's colour first, so opening it picks nothing.
    s_active = nullptr;
    dialog->setCurrentColor(m_color);
    s_active = this;
    m_active = true;
    update();
    dialog->show();
    dialog->raise();
}

void ColorWell::deactivate() {
    m_active = false;
    if (s_active == this)
        s_active = nullptr;
    update();
}

void ColorWell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    if (m_active)
        option.state |= QStyle::State_Sunken | QStyle::State_On;
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &p, this);
    const QRect swatch = rect().adjusted(6, 5, -6, -5);
    p.fillRect(swatch, m_color);
    p.setPen(palette().color(QPalette::Dark));
    // With a one pixel pen drawRect covers one pixel more than the given width and height, so the
    // 32 by 14 swatch is outlined by a 31 by 13 rectangle.
    p.drawRect(swatch.adjusted(0, 0, -1, -1));
}

} // namespace hrl
