#pragma once

#include <QColor>
#include <QPushButton>

class QColorDialog;

namespace hrl {

// A small button that shows a colour. Clicking it makes it the active well: the shared
// colour panel opens on its colour, and every colour picked there lands in this well (which
// then emits `colorPicked`) until it is deactivated. One well is active at a time.
class ColorWell : public QPushButton {
    Q_OBJECT
public:
    explicit ColorWell(QWidget* parent = nullptr);
    ~ColorWell() override;

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    bool isActive() const { return m_active; }
    void activate();
    void deactivate();

    // The one colour panel of the program: a non-modal dialog without buttons, made by the
    // first well that is activated; null until then.
    static QColorDialog* sharedPanel() { return s_panel; }

Q_SIGNALS:
    void colorPicked();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static QColorDialog* panel();
    static QColorDialog* s_panel;
    static ColorWell* s_active;

    QColor m_color;
    bool m_active = false;
};

} // namespace hrl
