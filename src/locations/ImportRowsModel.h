/*
 * Declares a table model that borrows its rows through one callback and reports ticks through
 * another. The owner keeps the rows and their order, and calls reload when either has changed.
 */
#pragma once

#include "platform/plist/Value.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>

namespace hrl {

// The shown rows of the import window: a tick column ("Import"), then city and country.
class ImportRowsModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    // Has to stay the position of "Import" in columnKeys().
    static constexpr int kImportColumn = 0;
    static const QStringList& columnKeys();  // "Import", "City", "Country"

    using RowsSource = std::function<const Array*()>;
    using TickSink = std::function<void(int row, bool import)>;
    // `titles` follow the order of columnKeys(). `rows` may return null, which shows as an empty
    // table.
    ImportRowsModel(QStringList titles, RowsSource rows, TickSink tick, QObject* parent = nullptr);

    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList m_titles;
    RowsSource m_rows;
    TickSink m_tick;
};

} // namespace hrl
