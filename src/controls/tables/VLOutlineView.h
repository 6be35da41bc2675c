#pragma once

#include <QMetaObject>
#include <QTreeView>

namespace hrl {

class VLOutlineViewDelegate;

// The program's outline: Delete and Backspace and the up and down arrows go to the delegate
// first, expansions and collapses are reported to it, and the modifier word of the last
// click is kept (a right click counts as a control click).
class VLOutlineView : public QTreeView {
    Q_OBJECT
public:
    explicit VLOutlineView(QWidget* parent = nullptr);

    VLOutlineViewDelegate* delegate() const { return m_delegate; }
    // Not owned. Expansions are followed while the delegate takes them.
    void setDelegate(VLOutlineViewDelegate* delegate);

    quint32 modifierFlags() const { return m_modifiers; }
    void setModifierFlags(quint32 flags) { m_modifiers = flags; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void onItemDidExpandOrCollapse(const QModelIndex& item);
    void followExpansions(bool follow);

    VLOutlineViewDelegate* m_delegate = nullptr;
    quint32 m_modifiers = 0;
    QMetaObject::Connection m_expanded, m_collapsed;
};

} // namespace hrl
