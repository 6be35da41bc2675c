/*
 * Presents the controller's report list to a view as a two-level tree and keeps no report data of
 * its own. A report's index carries internal id 0 and a line's carries its report's row plus one,
 * which is how parent() and data() find the report again. Drags and drops are passed on to the
 * controller. Since rows are read live from m_reports, a change of that list has to be followed by
 * reload() before a view uses its old indexes.
 */
#include "weather/WeatherReportsModel.h"

#include "model/DefaultsKeys.h"
#include "weather/WeatherController.h"
#include "weather/WeatherKeys.h"

#include <QBrush>
#include <QFont>

namespace hrl {

namespace {

constexpr int kScreenSize = 11;

// The lines a report shows: its "Error", else its "Report" strings.
QStringList linesOf(const Dict& report) {
    if (report.contains(field::Error))
        return {report.value(field::Error).string()};
    QStringList lines;
    for (const Value& v : report.value(field::Report).array())
        lines << v.string();
    return lines;
}

} // namespace

WeatherReportsModel::WeatherReportsModel(WeatherController& controller)
    : QAbstractItemModel(&controller), m_controller(controller) {}

QModelIndex WeatherReportsModel::reportIndex(int position) const {
    return index(position, 0);
}

void WeatherReportsModel::reload() {
    // A reset invalidates the indexes a view holds, its selection included, so a caller that wants
    // the selection kept has to set it again afterwards.
    beginResetModel();
    endResetModel();
}

QModelIndex WeatherReportsModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < m_controller.m_reports.size() ? createIndex(row, 0, quintptr(0))
                                                   : QModelIndex();
    if (!isReport(parent) || row >= rowCount(parent))
        return {};
    // The first line of report 2 gets row 0 and id 3; adding one keeps the lines of report 0 apart
    // from the reports, whose id is 0.
    return createIndex(row, 0, quintptr(parent.row() + 1));
}

QModelIndex WeatherReportsModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == 0)
        return {};
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int WeatherReportsModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return int(m_controller.m_reports.size());
    if (!isReport(parent) || parent.row() >= m_controller.m_reports.size())
        return 0;
    // data() uses linesOf too, so count and rows agree: an "Error" makes one child row even when
    // "Report" strings are present.
    return int(linesOf(m_controller.m_reports[parent.row()]).size());
}

int WeatherReportsModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant WeatherReportsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const bool report = isReport(index);
    const int position = report ? index.row() : int(index.internalId() - 1);
    if (position >= m_controller.m_reports.size())
        return {};
    const Dict& r = m_controller.m_reports[position];
    const bool hasError = r.contains(field::Error);
    if (report) {
        switch (role) {
        case Qt::DisplayRole:
            return m_controller._cityCountryDateStringForReport(r);
        case Qt::FontRole:
            return weatherFont(hasError ? StyledRun::Error : StyledRun::Header, kScreenSize);
        case Qt::ForegroundRole:
            return hasError ? QVariant(QBrush(weatherErrorColor())) : QVariant();
        default:
            return {};
        }
    }
    const QStringList lines = linesOf(r);
    if (index.row() >= lines.size())
        return {};
    bool error = false;
    // The flag comes back with the text, so a single line can be gray under a report whose header
    // is not.
    const QString text = m_controller._displayStringForString(lines[index.row()], &error);
    switch (role) {
    case Qt::DisplayRole:
        return text;
    case Qt::FontRole:
        return weatherFont(error ? StyledRun::Error : StyledRun::Report, kScreenSize);
    case Qt::ForegroundRole:
        return error ? QVariant(QBrush(weatherErrorColor())) : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags WeatherReportsModel::flags(const QModelIndex& index) const {
    // The root alone takes drops, so a drop lands between reports, not on one.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    if (!isReport(index))
        return Qt::ItemIsEnabled;
    // Dragging stays enabled during a download, but mimeDataForItems returns null then.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
    if (!m_controller.downloading())
        f |= Qt::ItemIsSelectable;
    return f;
}

QStringList WeatherReportsModel::mimeTypes() const {
    return {QString(kWeatherReportsType), QStringLiteral("text/rtf"), QStringLiteral("text/plain")};
}

QMimeData* WeatherReportsModel::mimeData(const QModelIndexList& indexes) const {
    return m_controller.mimeDataForItems(indexes);
}

bool WeatherReportsModel::canDropMimeData(const QMimeData* data, Qt::DropAction, int, int,
                                          const QModelIndex& parent) const {
    return m_controller.canAcceptDrop(data, parent);
}

bool WeatherReportsModel::dropMimeData(const QMimeData* data, Qt::DropAction, int row, int,
                                       const QModelIndex& parent) {
    if (!m_controller.canAcceptDrop(data, parent))
        return false;
    // Qt passes row -1 for a drop on the empty area, which here means the end of the list.
    return m_controller.acceptDrop(row < 0 ? int(m_controller.m_reports.size()) : row);
}

} // namespace hrl
