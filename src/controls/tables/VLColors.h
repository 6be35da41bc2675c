#pragma once

#include <QColor>
#include <QObject>
#include <optional>

namespace hrl {

// The colours of a header's pop-up plate, shared by every header: the desktop's selection
// colours while the mouse is over a header, and their shadowed forms while the plate is
// pressed. The shadowed forms follow a change of the desktop's colours.
class VLColors : public QObject {
    Q_OBJECT
public:
    static VLColors& colors();

    QColor mouseOverPlateColor() const;
    QColor mouseOverFrameColor() const { return mouseOverPlateColor(); }
    QColor mouseOverTextColor() const;
    QColor mouseOverArrowColor() const { return mouseOverTextColor(); }
    QColor pressedPlateColor() const;
    QColor pressedFrameColor() const { return pressedPlateColor(); }
    QColor pressedTextColor() const { return mouseOverTextColor(); }
    QColor pressedArrowColor() const;

    // Drops the shadowed colours; they are made again on next use.
    void systemColorsChanged() { _resetColors(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    VLColors();
    void _resetColors();
    mutable std::optional<QColor> m_pressedPlate, m_pressedArrow;
};

} // namespace hrl
