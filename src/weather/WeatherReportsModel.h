#pragma once

#include <QAbstractItemModel>

namespace hrl {

class WeatherController;

// The outline's view of the report list: one top-level row per report, its record strings
// (or its "Error") as children. Rows are dragged as report texts and dropped to reorder.
class WeatherReportsModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit WeatherReportsModel(WeatherController& controller);

    // Row of a report / of a line.
    QModelIndex reportIndex(int position) const;
    static bool isReport(const QModelIndex& index) {
        return index.isValid() && index.internalId() == 0;
    }
    void reload();

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    WeatherController& m_controller;
};

} // namespace hrl
