/*
 * Presents a list of formats as a read-only table of names and samples. The model keeps no rows:
 * it asks one function for the list and another for each sample whenever a view reads, so changes
 * to the list need a reload() to become visible.
 */
#include "preferences/FormatsTableModel.h"

#include "model/DateAndTimeFormats.h"
#include "platform/bundles/Bundle.h"

namespace hrl {

FormatsTableModel::FormatsTableModel(List list, Sample sample, QObject* parent)
    : QAbstractTableModel(parent), m_list(std::move(list)), m_sample(std::move(sample)),
      m_sampleTitle(Bundle::mainBundle().localizedString(QStringLiteral("Sample"))) {}

int FormatsTableModel::rowCount(const QModelIndex& parent) const {
    const DateAndTimeFormats* list = m_list();
    // The list may be null, which shows as an empty table. A valid parent has no rows because the
    // table is flat.
    return parent.isValid() || !list ? 0 : int(list->numFormats());
}

int FormatsTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant FormatsTableModel::data(const QModelIndex& index, int role) const {
    const DateAndTimeFormats* list = m_list();
    if (role != Qt::DisplayRole || !list || index.row() >= list->numFormats())
        return {};
    return index.column() == 0 ? list->localizedNameAtSortedFormatsIndex(index.row())
                               : m_sample(index.row());
}

QVariant FormatsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? Bundle::mainBundle().localizedString(QStringLiteral("Name"))
                        : m_sampleTitle;
}

void FormatsTableModel::setSampleTitle(const QString& title) {
    m_sampleTitle = title;
    // Only the header is announced; cells showing old samples need reload().
    Q_EMIT headerDataChanged(Qt::Horizontal, 1, 1);
}

void FormatsTableModel::reload() {
    // A reset makes views read everything again, and they lose their selection, so the caller must
    // restore it.
    beginResetModel();
    endResetModel();
}

} // namespace hrl
