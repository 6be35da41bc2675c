#pragma once

#include "controls/tables/EmbeddedVLTableView.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QStyledItemDelegate>

namespace hrl {

class Clocks;

// The clock list as table rows, one per clock in list order. A column's identifier is the
// clock key it shows ("Visible", "VisibleInDock", "VisibleInMenuBar" as check boxes, "Label"
// as the label image), or "Clock" for the clock's text at the pane's table date. Optional
// columns come and go as model columns. Check-box clicks and row drags are the pane's.
class ClocksTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ClocksTableModel(Clocks& pane);

    const QStringList& columnIdentifiers() const { return m_columns; }
    int columnOf(const QString& identifier) const { return int(m_columns.indexOf(identifier)); }
    void insertColumnWithIdentifier(const QString& identifier, int position);
    void removeColumnWithIdentifier(const QString& identifier);
    void setColumnTitle(const QString& identifier, const QString& title);
    // The rows or their texts changed: like a table's reload, the selected row numbers that
    // still exist stay selected and the columns keep their widths.
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    QStringList mimeTypes() const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    static bool isCheckBoxColumn(const QString& identifier);
    // True for a box that takes no clicks (the only palette clock's).
    static constexpr int LockedRole = Qt::UserRole + 1;

private:
    Clocks& m_pane;
    int m_rows = 0;
    QStringList m_columns;
    QMap<QString, QString> m_titles;
};

// Check boxes and label images centred in their cells; a locked box drawn disabled in a row
// that is still drawn selected.
class ClocksTableDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

// The clock table: check boxes take left and right clicks (a right click is a Control-click),
// and a drag carries the pane's own type with empty data, the rows staying with the pane.
class ClocksTableView final : public EmbeddedVLTableView {
    Q_OBJECT
public:
    explicit ClocksTableView(Clocks& pane, QWidget* parent = nullptr);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A double click on a box is two clicks on it, not the edit command.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool isBoxClick(const QMouseEvent& event, QModelIndex* index) const;
    bool ownDrag(const QDropEvent* event) const;
    Clocks& m_pane;
    QPersistentModelIndex m_pressedBox;
};

} // namespace hrl
