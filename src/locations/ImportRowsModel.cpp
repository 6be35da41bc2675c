/*
 * Presents rows that it neither owns nor changes. rowCount and data ask m_rows afresh, so the
 * owner may sort or replace the rows as long as it calls reload afterwards. A tick travels the
 * other way: setData passes it to m_tick and leaves the change to the owner.
 */
#include "ImportRowsModel.h"

#include "controls/AccessibleNames.h"

namespace hrl {

// The order has to agree with kImportColumn and with the titles given to the constructor.
const QStringList& ImportRowsModel::columnKeys() {
    static const QStringList keys{QStringLiteral("Import"), QStringLiteral("City"), QStringLiteral("Country")};
    return keys;
}

ImportRowsModel::ImportRowsModel(QStringList titles, RowsSource rows, TickSink tick, QObject* parent)
    : QAbstractTableModel(parent), m_titles(std::move(titles)), m_rows(std::move(rows)), m_tick(std::move(tick)) {}

// The rows have already changed when this is called, so nothing stands between the two reset
// calls. A reset makes views drop their selection.
void ImportRowsModel::reload() {
    beginResetModel();
    endResetModel();
}

int ImportRowsModel::rowCount(const QModelIndex& parent) const {
    const Array* rows = m_rows();
    return parent.isValid() || !rows ? 0 : int(rows->size());
}

int ImportRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columnKeys().size());
}

QVariant ImportRowsModel::data(const QModelIndex& index, int role) const {
    const Array* rows = m_rows();
    if (!rows || index.row() >= rows->size())
        return {};
    const Value& row = (*rows)[index.row()];
    // The tick cell has no display text, so its accessible name is made of the column title and
    // the city.
    if (index.column() == kImportColumn && role == Qt::AccessibleTextRole)
        return accessibleCellName(m_titles.value(kImportColumn), row[QStringLiteral("City")].string());
    if (index.column() == kImportColumn)
        return role == Qt::CheckStateRole ? QVariant(row[QStringLiteral("Import")].boolValue() ? Qt::Checked : Qt::Unchecked)
                                          : QVariant();
    if (role == Qt::DisplayRole)
        return row[columnKeys()[index.column()]].string();
    return {};
}

bool ImportRowsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (index.column() != kImportColumn || role != Qt::CheckStateRole)
        return false;
    // The sink may sort the rows and reset the model before it returns, so `index` must not be
    // used after this call.
    m_tick(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags ImportRowsModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == kImportColumn)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ImportRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_titles.size())
        return m_titles[section];
    return {};
}

} // namespace hrl
