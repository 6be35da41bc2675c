#pragma once

#include <QWidget>

namespace hrl {

// The thin bar of small square buttons (add, remove, action) under an editable list. At the
// bottom edge of its container it is 23 high, has no bottom or side frame and may show a
// resize knob; framed (not at the bottom) it is 24 high with an open frame around it.
class VLServicesBar : public QWidget {
    Q_OBJECT
public:
    // 0: at the container's bottom, with the knob; 1: at the bottom, no knob; 2: framed.
    enum Style { BottomResizable = 0, Bottom = 1, Framed = 2 };

    explicit VLServicesBar(QWidget* parent = nullptr);

    int bottomBarStyle() const { return m_bottomBarStyle; }
    // Values other than the three styles change nothing but ask for a redraw.
    void setBottomBarStyle(int style);
    bool barIsResizable() const { return m_barIsResizable; }
    void setBarIsResizable(bool resizable);
    bool barIsAtContainerBottom() const { return m_barIsAtContainerBottom; }
    // Sets the bar's height, and its own buttons' (not those of subclasses) to match.
    void setBarIsAtContainerBottom(bool atBottom);
    void setSubviewsFrameSize(QSizeF size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_bottomBarStyle = BottomResizable;
    bool m_barIsResizable = true;
    bool m_barIsAtContainerBottom = true;
};

// Names the add, remove and action buttons of a bar for assistive technology (they show
// images only).
void nameServicesButtons(QWidget* add, QWidget* remove, QWidget* actions);

} // namespace hrl
