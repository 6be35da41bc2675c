#pragma once

#include <QAbstractTableModel>
#include <functional>

namespace hrl {

class DateAndTimeFormats;

// The rows of a formats table: one per format in name order, columns "Name" and "Sample".
class FormatsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using List = std::function<DateAndTimeFormats*()>;
    using Sample = std::function<QString(qsizetype sortedIndex)>;
    FormatsTableModel(List list, Sample sample, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void setSampleTitle(const QString& title);
    void reload();

private:
    List m_list;
    Sample m_sample;
    QString m_sampleTitle;
};

} // namespace hrl
