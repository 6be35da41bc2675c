#pragma once

#include <QWidget>

namespace hrl {

class VLToolbarItem;

// The place of one toolbar item in the bar: its view with the label below, drawn on a soft
// well while it is the selected item. To assistive technology it is one pressable button
// named by the item's label (a toggle in bars that keep a selected item).
class VLToolbarItemCell : public QWidget {
    Q_OBJECT
public:
    // `labelShown`: the label is drawn under the view; `viewShown`: the view is placed.
    VLToolbarItemCell(VLToolbarItem& item, bool viewShown, bool labelShown, QWidget* parent);

    VLToolbarItem& item() const { return m_item; }
    bool isSelectable() const { return m_selectable; }
    void setSelectable(bool selectable) { m_selectable = selectable; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VLToolbarItem& m_item;
    bool m_selectable = false;
    bool m_selected = false;
};

} // namespace hrl
