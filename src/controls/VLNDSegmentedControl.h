#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

class QButtonGroup;
class QMenu;
class QToolButton;

namespace hrl {

// The cell's one decision: a selected segment that carries a menu sends no action, so
// choosing it only opens the menu.
class VLNDSegmentedCell {
public:
    bool hasMenu(int segment) const;
    // Whether the selected segment sends the control's action.
    bool action() const;

    int selectedSegment = -1;
    std::vector<QPointer<QMenu>> menus;
};

// A segmented control whose segments with a menu open it instead of sending the action.
class VLNDSegmentedControl : public QWidget {
    Q_OBJECT
public:
    explicit VLNDSegmentedControl(QWidget* parent = nullptr);

    void setSegmentCount(int count);
    int segmentCount() const { return int(m_buttons.size()); }
    void setLabel(int segment, const QString& label);
    void setImage(int segment, const QIcon& icon);
    void setMenu(int segment, QMenu* menu);
    // A disabled segment neither sends the action nor opens its menu.
    void setSegmentEnabled(int segment, bool enabled);
    bool isSegmentEnabled(int segment) const;
    void setSegmentToolTip(int segment, const QString& toolTip);
    int selectedSegment() const { return m_cell.selectedSegment; }
    void setSelectedSegment(int segment);
    const VLNDSegmentedCell& cell() const { return m_cell; }

    // What a click on a segment does: selects it, then opens its menu or sends the action.
    void clickSegment(int segment);

Q_SIGNALS:
    void actionSent(int segment);

private:
    VLNDSegmentedCell m_cell;
    std::vector<QToolButton*> m_buttons;
    QButtonGroup* m_group;
};

} // namespace hrl
