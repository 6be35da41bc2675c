/*
 * Collects typed keys into a text and selects the row that fits it, by comparing names with
 * finderCompare.
 */
#include "controls/tables/TypeSelect.h"

#include "controls/tables/VLTableView.h"
#include "platform/text/FinderCompare.h"

#include <QAbstractItemModel>

namespace hrl {

const QString& TypeSelect::add(QChar character, double timestamp) {
    // After a key at 5.0, one at 6.0 still extends the text and one at 6.1 replaces it.
    if (timestamp - m_lastKeyDown > kPause)
        m_string = character;
    else
        m_string += character;
    m_lastKeyDown = timestamp;
    return m_string;
}

std::optional<int> rowForTypedString(const QString& typed, int rowCount,
                                     const std::function<QString(int row)>& nameAtRow) {
    if (rowCount <= 0)
        return std::nullopt;
    // Relies on names in ascending order: among Berlin, London and Paris, "Lo" gives London, and
    // "Q" falls through to Paris.
    for (int row = 0; row < rowCount; ++row)
        if (finderCompare(nameAtRow(row), typed) >= 0)
            return row;
    return rowCount - 1;
}

bool selectTypedString(VLTableView& table, const QString& typed,
                       const std::function<QString(int row)>& nameAtRow) {
    QAbstractItemModel* model = table.model();
    // No model counts as no rows, so model is not null past the return below.
    const std::optional<int> row =
        rowForTypedString(typed, model ? model->rowCount() : 0, nameAtRow);
    if (!row)
        return false;
    table.selectRow(*row);
    table.scrollTo(model->index(*row, 0));
    return true;
}

} // namespace hrl
