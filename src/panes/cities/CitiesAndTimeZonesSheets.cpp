// What the city and time-zone sheets of the Cities and Time Zones pane share.
#include "panes/cities/CitiesAndTimeZones.h"

#include "model/MessageNames.h"
#include "model/Preferences.h"
#include "platform/bundles/Bundle.h"
#include "platform/process/NotificationCenter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace hrl {

// Builds the small controls the sheets are laid out from and holds the search and save they share.
// Typing in a field made here goes to controlTextDidChange, while text set by code does not, as
// textEdited fires for user edits alone. otherLocation finds a record that clashes with the edited
// one, and storeEditedLocation writes the finished record. Both rely on m_editedIndex, the
// position in the stored list, with -1 for a new record.
QLineEdit* CitiesAndTimeZones::sheetLineEdit(int tag, QValidator* formatter, int width) {
    auto* field = new QLineEdit;
    field->setProperty("tag", tag);
    if (formatter)
        field->setValidator(formatter);
    if (width)
        field->setFixedWidth(width);
    connect(field, &QLineEdit::textEdited, this, [this, field] { controlTextDidChange(*field); });
    return field;
}

QLabel* CitiesAndTimeZones::sheetLabel(const char* key) {
    return new QLabel(Bundle::mainBundle().localizedString(QString::fromLatin1(key)));
}

QHBoxLayout* CitiesAndTimeZones::sheetRow(std::initializer_list<QWidget*> widgets) {
    auto* box = new QHBoxLayout;
    for (QWidget* w : widgets)
        box->addWidget(w);
    box->addStretch();
    return box;
}

QPushButton* CitiesAndTimeZones::sheetSignButton() {
    auto* button = new QPushButton;
    // The checked state carries the sign: minus for an offset, west for a longitude.
    button->setCheckable(true);
    button->setFixedWidth(28);
    return button;
}

std::optional<Dict>
CitiesAndTimeZones::otherLocation(const Array& locations,
                                  const std::function<bool(const Dict&)>& matches) const {
    // The edited record is passed over so that it cannot clash with itself; -1 matches no
    // position, so a new one is compared with all.
    for (qsizetype i = 0; i < locations.size(); ++i)
        if (i != m_editedIndex && matches(locations.at(i).dict()))
            return locations.at(i).dict();
    return std::nullopt;
}

void CitiesAndTimeZones::storeEditedLocation(QLatin1String key, const Dict& record,
                                             LocationsTableView& table, QLatin1String added,
                                             QLatin1String edited) {
    Array locations = gPreferences->locationsForKey(key);
    const bool isNew = m_editedIndex == -1 || m_editedIndex >= locations.size();
    // Taken before the append: with five records stored, a new one gets position 5.
    const qint64 position = isNew ? locations.size() : m_editedIndex;
    if (isNew)
        locations << Value(record);
    else
        locations[position] = Value(record);
    gPreferences->setArray(key, locations);
    table.synchronizeLocations();
    // A table row need not equal the stored position, hence the lookup; a negative row selects
    // nothing.
    if (const int row = table.rowForLocationAtIndex(position); row >= 0) {
        table.selectRows({row});
        table.scrollTo(table.model()->index(row, 0));
    }
    table.setFocus();
    // Posted last, when the preferences already hold the record.
    if (isNew)
        NotificationCenter::defaultCenter().post(added, QString(msg::Object));
    else
        NotificationCenter::defaultCenter().post(edited, QString(msg::Object),
                                                 Dict{{msg::EditedLocationKey, position}});
}

} // namespace hrl
