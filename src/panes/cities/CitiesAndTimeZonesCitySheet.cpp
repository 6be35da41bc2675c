// The city sheet of the Cities and Time Zones pane.
#include "panes/cities/CitiesAndTimeZones.h"

#include "panes/cities/CityCoordinates.h"
#include "panes/cities/DSTRuleEditor.h"
#include "panes/cities/LocationFormatter.h"
#include "panes/cities/TimeZonesPopUpButton.h"

#include "controls/AccessibleNames.h"
#include "controls/DefaultButton.h"
#include "controls/services-bar/VLServicesBarAppearance.h"
#include "controls/tables/VLTableView.h"
#include "model/ClockRecord.h"
#include "model/DSTRules.h"
#include "model/DefaultsKeys.h"
#include "model/LocationRecords.h"
#include "model/MessageNames.h"
#include "model/Preferences.h"
#include "model/SystemLocation.h"
#include "platform/bundles/Bundle.h"
#include "platform/desktop/Alerts.h"
#include "platform/text/TextFormat.h"

#include <QDialog>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace hrl {

namespace {

// Keys are plain Latin-1 identifiers; what they resolve to is the text shown, so every caption,
// title and alert of the sheet goes through here.
QString L(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
}

// A record uses DST in two ways: its packed rule observes it, or its all-year-round flag is set.
// Testing the rule alone would leave the daylight fields disabled for an all-year-round city.
bool recordUsesDST(const Dict& record) {
    return dstInfo(record.value(field::DSTInfo).data()).observes ||
           HRLBoolValue(record.value(field::DSTAllYearRound));
}

// A station is optional, so an empty text passes. Otherwise it takes exactly four ASCII letters or
// digits: "AB12" passes, "AB1" fails on length and "ÄB12" fails on its first character. The ASCII
// test is needed because isLetterOrNumber accepts letters of other scripts too.
bool isStationCode(const QString& station) {
    if (station.isEmpty())
        return true;
    if (station.size() != 4)
        return false;
    for (QChar c : station)
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            return false;
    return true;
}

// Shows a stored flag on a two-state button, where on means south or west. setChecked does not
// emit clicked, so filling the sheet never runs the slots that write the flag back into the
// coordinates.
void setSignButton(QPushButton* button, bool on, const char* offKey, const char* onKey) {
    button->setChecked(on);
    button->setText(L(on ? onKey : offKey));
}

} // namespace

// The sheet is held by a QPointer, which turns null if the dialog is destroyed, for example along
// with the window it was parented to. The next use then builds it again and replaces all the raw
// widget pointers in m_city, which died with it.
void CitiesAndTimeZones::ensureCitySheet() {
    if (!m_city.sheet)
        buildCitySheet();
}

// Builds the widgets and connections only; no record is read here. _startCitySheet fills the
// fields each time the sheet opens, so anything that depends on the city belongs there.
void CitiesAndTimeZones::buildCitySheet() {
    auto* sheet = new QDialog;
    sheet->setObjectName(QStringLiteral("citySheet"));
    sheet->setWindowModality(Qt::WindowModal);
    m_city.sheet = sheet;
    auto* column = new QVBoxLayout(sheet);
    auto* grid = new QGridLayout;
    column->addLayout(grid);
    // clicked carries the new checked state, which becomes the slot's south, west or negative
    // argument. It fires for user clicks and not for setChecked.
    auto signButton = [this](void (CitiesAndTimeZones::*slot)(bool)) {
        QPushButton* button = sheetSignButton();
        connect(button, &QPushButton::clicked, this, slot);
        return button;
    };
    // The first argument is the tag by which controlTextDidChange tells the fields apart, so a
    // number changed here must change there too. The third is the width, with 0 leaving the names
    // free to grow. The degree, minute and hour fields share the pane's formatters, while the
    // station's formatter belongs to the sheet.
    m_city.city = sheetLineEdit(1, nullptr, 0);
    m_city.country = sheetLineEdit(2, nullptr, 0);
    m_city.station = sheetLineEdit(3, new StationFormatter(4, sheet), 60);
    m_city.latitudeDegrees = sheetLineEdit(4, m_limit2, 34);
    m_city.latitudeMinutes = sheetLineEdit(5, m_limit2, 34);
    m_city.longitudeDegrees = sheetLineEdit(6, m_limit3, 44);
    m_city.longitudeMinutes = sheetLineEdit(7, m_limit2, 34);
    m_city.offsetHours = sheetLineEdit(8, m_limit2, 34);
    m_city.offsetMinutes = sheetLineEdit(9, m_limit2, 34);
    m_city.standardAbbreviation = sheetLineEdit(10, nullptr, 70);
    m_city.daylightAbbreviation = sheetLineEdit(11, nullptr, 70);
    m_city.northSouth = signButton(&CitiesAndTimeZones::onNorthSouth);
    m_city.eastWest = signButton(&CitiesAndTimeZones::onCityEastWest);
    m_city.plusMinus = signButton(&CitiesAndTimeZones::onCityPlusMinus);
    m_city.plusMinus->setIcon(VLServicesBarAppearance::addTemplate());
    // The offset sign shows only an icon, so without a name here it would have nothing to be
    // announced by. The two compass buttons carry their own text and are left out.
    setAccessibleNames({{m_city.city, "City"}, {m_city.country, "Country"}, {m_city.station, "WeatherStation"},
                        {m_city.latitudeDegrees, "LatitudeDegrees"}, {m_city.latitudeMinutes, "LatitudeMinutes"},
                        {m_city.longitudeDegrees, "LongitudeDegrees"}, {m_city.longitudeMinutes, "LongitudeMinutes"},
                        {m_city.plusMinus, "OffsetSign"}, {m_city.offsetHours, "OffsetHours"},
                        {m_city.offsetMinutes, "OffsetMinutes"}, {m_city.standardAbbreviation, "StandardAbbreviation"},
                        {m_city.daylightAbbreviation, "DaylightAbbreviation"}});
    // The first argument sets the type that _setGmtDeltaForLocation tests: 1 makes the button work
    // with the offset plus the DST shift, 0 with the plain offset.
    m_city.standardReference = new TimeZonesPopUpButton(0, L("ChooseTimeZone"));
    m_city.daylightReference = new TimeZonesPopUpButton(1, L("ChooseTimeZone"));
    for (TimeZonesPopUpButton* reference : {m_city.standardReference, m_city.daylightReference}) {
        // The width follows the minimum contents length and not the items, so refilling the zones
        // at each opening does not resize the sheet.
        reference->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        reference->setMinimumContentsLength(18);
        // activated is emitted for a user's choice only, so resetting the list or its current item
        // from code does not overwrite an abbreviation.
        connect(reference, &QComboBox::activated, this,
                [this, reference](int item) { onTimeZonesReference(*reference, item); });
    }
    m_city.daylightTimeZone = new QLabel(L("DaylightTimeZoneLabel"));
    m_city.editor = new DSTRuleEditor(true);
    // The editor gets the address of the optional itself, not of a record. It therefore keeps
    // working as records come and go between openings, but it can find the optional empty while no
    // city is being edited.
    m_city.editor->setRecord(&m_editedRecord);
    // Turning DST on makes the daylight abbreviation count, so it is checked at OK. Turning it off
    // drops the question along with the controls.
    m_city.editor->dstUsageChanged = [this](bool uses) {
        m_checkDaylightAbbreviation = uses;
        enableDaylightControls(uses);
    };
    // A new DST shift moves the daylight offset but not the standard one, so only the daylight
    // list is updated and only its abbreviation needs checking again.
    m_city.editor->adjustmentChanged = [this] {
        _setGmtDeltaForLocation(*m_city.daylightReference);
        m_checkDaylightAbbreviation = true;
    };
    m_city.dstRules = new QPushButton(L("DSTRulesButton"));
    connect(m_city.dstRules, &QPushButton::clicked, this, &CitiesAndTimeZones::onDSTRules);
    m_city.cancel = new QPushButton(L("Cancel"));
    connect(m_city.cancel, &QPushButton::clicked, this, &CitiesAndTimeZones::onCityCancel);
    m_city.ok = new QPushButton(L("OK"));
    connect(m_city.ok, &QPushButton::clicked, this, &CitiesAndTimeZones::onCityOK);
    connect(sheet, &QDialog::rejected, this, [this] {
        if (m_editedRecord && m_city.sheet && m_city.sheet->isVisible())
            onCityCancel();
    });

    // Both helpers are static members, so these are plain function pointers that need no object to
    // be called.
    auto label = &CitiesAndTimeZones::sheetLabel;
    auto row = &CitiesAndTimeZones::sheetRow;
    // The prime sign lies outside Latin-1, so these literals have to be read as UTF-8.
    auto text = [](const char* s) { return new QLabel(QString::fromUtf8(s)); };
    // The label of a line uses r as it stands and the field beside it advances it. A new line must
    // keep that pairing, or the labels slip against their fields.
    int r = 0;
    grid->addWidget(label("CityLabel"), r, 0, Qt::AlignRight);
    grid->addWidget(m_city.city, r++, 1);
    grid->addWidget(label("CountryLabel"), r, 0, Qt::AlignRight);
    grid->addWidget(m_city.country, r++, 1);
    grid->addWidget(label("StationLabel"), r, 0, Qt::AlignRight);
    grid->addLayout(row({m_city.station}), r++, 1);
    grid->addWidget(label("LatitudeLabel"), r, 0, Qt::AlignRight);
    grid->addLayout(row({m_city.latitudeDegrees, text("°"), m_city.latitudeMinutes, text("′"),
                         m_city.northSouth}),
                    r++, 1);
    grid->addWidget(label("LongitudeLabel"), r, 0, Qt::AlignRight);
    grid->addLayout(row({m_city.longitudeDegrees, text("°"), m_city.longitudeMinutes, text("′"),
                         m_city.eastWest}),
                    r++, 1);
    grid->addWidget(label("UTCOffsetLabel"), r, 0, Qt::AlignRight);
    grid->addLayout(row({m_city.plusMinus, m_city.offsetHours, text(":"), m_city.offsetMinutes}),
                    r++, 1);
    grid->addWidget(label("StandardTimeZoneLabel"), r, 0, Qt::AlignRight);
    grid->addLayout(row({m_city.standardAbbreviation, m_city.standardReference}), r++, 1);
    grid->addWidget(m_city.daylightTimeZone, r, 0, Qt::AlignRight);
    grid->addLayout(row({m_city.daylightAbbreviation, m_city.daylightReference}), r++, 1);
    grid->setColumnMinimumWidth(1, 380);
    column->addWidget(m_city.editor);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_city.dstRules);
    buttons->addStretch();
    buttons->addWidget(m_city.cancel);
    buttons->addWidget(m_city.ok);
    column->addLayout(buttons);
    makeDefaultButton(*sheet, *m_city.ok);
}

// Answers false when no record is being edited, so callers need no test of their own.
bool CitiesAndTimeZones::cityUsesDST() const {
    return m_editedRecord && recordUsesDST(*m_editedRecord);
}

// Starts from a blank record at latitude, longitude and offset zero. The old editing state is
// cleared first, because the lines below fill the same members. A position of -1 marks the record
// as new, which later decides the sheet's title, the wording of the questions and whether the city
// is appended.
void CitiesAndTimeZones::onNewCity() {
    clearEditingState();
    DSTInfo info;
    HRLDSTInfoInit(info);
    m_editedIndex = -1;
    m_editedRecord =
        Dict{{field::City, QString()},
             {field::Country, QString()},
             {field::Station, QString()},
             {field::STZ, QString()},
             {field::DTZ, QString()},
             {field::Index, HRLFirstFreeIndex(gPreferences->locationsForKey(key::Cities))},
             {field::DSTInfo, Value::fromData(dataWithDSTInfo(info))}};
    // The opened location and the coordinates both come from the same empty location, so onCityOK
    // finds fields left alone unchanged and stores zeros for them.
    m_openedInfo = dataWithMachineLoc(MachineLocation{});
    m_coordinates = coordinatesAndOffsetWithMachineLocation(MachineLocation{});
    m_preservedSelection = selectedPositions(*m_citiesTable);
    m_checkStandardAbbreviation = true;
    m_checkDaylightAbbreviation = cityUsesDST();
    _startCitySheet();
}

// The position and the record are read before the state is cleared. The stored texts are the raw
// ones from the record, not their localized forms, since onCityOK compares them with the raw texts
// of the edited record. The caller still has to set m_editedIndex, the selection to restore and
// the check flags before it starts the sheet.
qint64 CitiesAndTimeZones::openSelectedCity() {
    const QList<int> rows = m_citiesTable->selectedRowList();
    if (rows.size() != 1)
        return -1;
    const qint64 position = m_citiesTable->indexForLocationInRow(rows.first());
    const Dict city = m_citiesTable->locations().at(rows.first()).dict();
    clearEditingState();
    m_editedRecord = city;
    m_openedInfo = city.value(field::Loc).data();
    m_coordinates = coordinatesAndOffsetWithMachineLocation(machineLoc(m_openedInfo));
    m_storedCity = city.value(field::City).string();
    m_storedCountry = city.value(field::Country).string();
    m_storedSTZ = city.value(field::STZ).string();
    m_storedDTZ = city.value(field::DTZ).string();
    return position;
}

void CitiesAndTimeZones::onEditCity() {
    const qint64 position = openSelectedCity();
    if (position < 0)
        return;
    m_editedIndex = position;
    m_preservedSelection = QList<qint64>{position};
    // Stored abbreviations are not questioned as they are; a flag is raised only once an edit
    // makes one doubtful.
    m_checkStandardAbbreviation = m_checkDaylightAbbreviation = false;
    _startCitySheet();
}

// The copy is opened like an edited city but counts as new. It keeps the original's m_openedInfo,
// so coordinates left alone are copied to full precision. Being new, it is also compared with the
// original, so OK asks about equal coordinates unless they were changed.
void CitiesAndTimeZones::onDuplicateCity() {
    const qint64 position = openSelectedCity();
    if (position < 0)
        return;
    m_editedIndex = -1;
    // The new name is built from the name the user sees, so the copy of a city with a translated
    // name carries the translation. openSelectedCity has just set m_storedCity, so it can be
    // dereferenced here.
    m_editedRecord->insert(field::City,
                           formatText(L("Duplicate"), {HRLLocationsNamesBundle().localizedString(
                                                          *m_storedCity, field::City)}));
    m_editedRecord->insert(field::Index,
                           HRLFirstFreeIndex(gPreferences->locationsForKey(key::Cities)));
    m_preservedSelection = QList<qint64>{position};
    m_checkStandardAbbreviation = true;
    m_checkDaylightAbbreviation = cityUsesDST();
    _startCitySheet();
}

// The offset is in seconds east of UTC. With an offset of 1:00 and a DST shift of 3600, the
// standard list gets 3600 and the daylight list 7200. Call it after every change to the offset,
// its sign or the shift, or the lists stay on the old offset.
void CitiesAndTimeZones::_setGmtDeltaForLocation(TimeZonesPopUpButton& reference) {
    if (!m_coordinates || !m_editedRecord)
        return;
    qint64 offset = offsetSeconds(*m_coordinates);
    if (reference.type() == 1)
        offset += dstInfo(m_editedRecord->value(field::DSTInfo).data()).offset;
    reference.setGmtDelta(offset);
}

void CitiesAndTimeZones::enableDaylightControls(bool usesDST) {
    m_city.daylightTimeZone->setEnabled(usesDST);
    m_city.daylightAbbreviation->setEnabled(usesDST);
    m_city.daylightReference->setEnabled(usesDST);
}

// Needs both m_editedRecord and m_coordinates, which it dereferences without a test; the commands
// that open the sheet set them first.
void CitiesAndTimeZones::_startCitySheet() {
    ensureCitySheet();
    const Bundle& names = HRLLocationsNamesBundle();
    const Dict& r = *m_editedRecord;
    const Dict& c = *m_coordinates;
    // A snapshot taken before any edit. onCityOK compares against it to find out which values the
    // user really changed.
    m_openedCoordinates = c;
    // Names and abbreviations are shown localized while the record keeps its raw text, so a city
    // that is opened and left alone is not stored under its translation.
    m_city.city->setText(names.localizedString(r.value(field::City).string(), field::City));
    m_city.country->setText(
        names.localizedString(r.value(field::Country).string(), field::Country));
    m_city.station->setText(r.value(field::Station).string());
    m_city.latitudeDegrees->setText(QString::number(coordinate(c, "LatitudeDegrees")));
    m_city.latitudeMinutes->setText(QString::number(coordinate(c, "LatitudeMinutes")));
    m_city.longitudeDegrees->setText(QString::number(coordinate(c, "LongitudeDegrees")));
    m_city.longitudeMinutes->setText(QString::number(coordinate(c, "LongitudeMinutes")));
    m_city.offsetHours->setText(QString::number(coordinate(c, "UTCOffsetHours")));
    m_city.offsetMinutes->setText(QString::number(coordinate(c, "UTCOffsetMinutes")));
    setSignButton(m_city.northSouth, coordinateFlag(c, "NorthSouth"), "North", "South");
    setSignButton(m_city.eastWest, coordinateFlag(c, "EastWest"), "East", "West");
    m_city.plusMinus->setChecked(coordinateFlag(c, "PlusMinus"));
    m_city.plusMinus->setIcon(coordinateFlag(c, "PlusMinus")
                                  ? VLServicesBarAppearance::removeTemplate()
                                  : VLServicesBarAppearance::addTemplate());
    m_city.standardAbbreviation->setText(
        names.localizedString(r.value(field::STZ).string(), field::Abbreviation));
    m_city.daylightAbbreviation->setText(
        names.localizedString(r.value(field::DTZ).string(), field::Abbreviation));
    for (TimeZonesPopUpButton* reference : {m_city.standardReference, m_city.daylightReference}) {
        reference->resetTimeZones();
        _setGmtDeltaForLocation(*reference);
    }
    enableDaylightControls(cityUsesDST());
    m_city.editor->fillFromRecord(true);
    // A city needs a name, so a new one opens with OK disabled.
    m_city.ok->setEnabled(!m_city.city->text().isEmpty());
    // Window modality blocks the parent, so the sheet needs the main window as its parent before
    // it opens. setParent resets the window flags, and without Qt::Dialog the sheet would become
    // an embedded child widget. It also hides the widget, so it must come before open().
    m_city.sheet->setParent(mainWindow(), Qt::Dialog);
    m_city.sheet->setWindowTitle(L(m_editedIndex == -1 ? "NewCityTitle" : "EditCityTitle"));
    m_city.sheet->adjustSize();
    m_city.sheet->open();
    m_city.city->setFocus();
    // A rule can be applied only while a city is being edited, and only when exactly one rule is
    // selected. The button is null until the rules panel has been built.
    if (m_rules.applyRule)
        m_rules.applyRule->setEnabled(selectedRuleRows().size() == 1);
}

// Expects the record and coordinates to be gone already, as onCityCancel leaves them. The rules
// panel can stay open after the sheet, so its apply button is disabled here.
void CitiesAndTimeZones::_endCitySheet() {
    if (m_rules.applyRule)
        m_rules.applyRule->setEnabled(false);
    m_city.sheet->hide();
    for (QLineEdit* field :
         {m_city.latitudeDegrees, m_city.latitudeMinutes, m_city.longitudeDegrees,
          m_city.longitudeMinutes, m_city.offsetHours, m_city.offsetMinutes})
        field->setText(QStringLiteral("0"));
}

// The coordinates keep each angle as a magnitude with a separate flag, true for south, so
// switching the side leaves the degrees and minutes as typed.
void CitiesAndTimeZones::onNorthSouth(bool south) {
    m_city.northSouth->setText(L(south ? "South" : "North"));
    if (m_coordinates)
        m_coordinates->insert(QStringLiteral("NorthSouth"), south);
}

void CitiesAndTimeZones::onCityEastWest(bool west) {
    m_city.eastWest->setText(L(west ? "West" : "East"));
    if (m_coordinates)
        m_coordinates->insert(QStringLiteral("EastWest"), west);
}

// The sign changes the offset itself: 5:00 goes from 18000 to -18000 seconds. Both lists have to
// follow, and the abbreviations have to be checked against the new offset, the daylight one only
// when the city uses DST.
void CitiesAndTimeZones::onCityPlusMinus(bool negative) {
    m_city.plusMinus->setIcon(negative ? VLServicesBarAppearance::removeTemplate()
                                       : VLServicesBarAppearance::addTemplate());
    if (!m_coordinates)
        return;
    m_coordinates->insert(QStringLiteral("PlusMinus"), negative);
    _setGmtDeltaForLocation(*m_city.standardReference);
    _setGmtDeltaForLocation(*m_city.daylightReference);
    m_checkStandardAbbreviation = true;
    if (cityUsesDST())
        m_checkDaylightAbbreviation = true;
}

// Item 0 and items without data choose nothing. Otherwise the raw abbreviation goes into the
// record and its localized form into the field. The check flag is lowered, so the choice is not
// questioned at OK unless a later change raises the flag again.
void CitiesAndTimeZones::onTimeZonesReference(TimeZonesPopUpButton& reference, int item) {
    const QVariant data = reference.itemData(item);
    if (!m_editedRecord || item <= 0 || !data.isValid())
        return;
    const QString abbreviation = data.toString();
    const QString shown =
        HRLLocationsNamesBundle().localizedString(abbreviation, field::Abbreviation);
    if (&reference == m_city.standardReference) {
        m_city.standardAbbreviation->setText(shown);
        m_editedRecord->insert(field::STZ, abbreviation);
        m_checkStandardAbbreviation = false;
    } else {
        m_city.daylightAbbreviation->setText(shown);
        m_editedRecord->insert(field::DTZ, abbreviation);
        m_checkDaylightAbbreviation = false;
    }
}

// Looks through the time zones for ones with the same abbreviation. One at this exact offset
// settles the matter, even if others of that name differ, so the loop must run on after a
// mismatch. An abbreviation that is empty or that no zone has cannot be judged and passes without
// a question.
QString CitiesAndTimeZones::_checkTimeZone(const QString& key, qint64 g, QString* offsetStr) const {
    if (!m_editedRecord)
        return {};
    const QString a = m_editedRecord->value(key).string();
    if (a.isEmpty())
        return {};
    const Bundle& names = HRLLocationsNamesBundle();
    bool matched = false;
    for (const Value& v : gPreferences->locationsForKey(key::TimeZones)) {
        const Dict zone = v.dict();
        if (!HRLPreferences::_localizedStringIsEqual(a, zone.value(field::Abbreviation).string(),
                                                     field::Abbreviation, names))
            continue;
        if (timeZoneInfo(zone.value(field::Info).data()).location.gmtDelta == g)
            return {};
        matched = true;
    }
    if (!matched)
        return {};
    if (offsetStr) {
        const QString s = g >= 0 ? QStringLiteral("+") : QStringLiteral("-");
        const qint64 h = qAbs(g) / 3600, m = (qAbs(g) % 3600) / 60;
        // The three texts cover hours with minutes, minutes alone and hours alone. 19800 gives
        // "+", 5 and 30; -1800 gives "-" and 30; 3600 gives "+" and 1. Zero falls to the last with
        // "+" and 0.
        if (qAbs(g) >= 3600 && qAbs(g) % 3600 >= 60)
            *offsetStr = formatText(L("UTCOffset1"), {s, h, m});
        else if (g != 0 && qAbs(g) < 3600)
            *offsetStr = formatText(L("UTCOffset3"), {s, m});
        else
            *offsetStr = formatText(L("UTCOffset2"), {s, h});
    }
    return key;
}

// Stops at the first bad value, so the user gets one alert at a time, with the field at fault
// focused and selected. It reads the coordinates and the record, not the texts of the fields.
bool CitiesAndTimeZones::checkCityNumbers() {
    const Dict& c = *m_coordinates;
    auto refuse = [this](const char* title, const QString& message, QLineEdit* field) {
        alertPresenter().runModal(Alert{L(title), message, {L("OK")}});
        focusField(field);
        field->selectAll();
        return false;
    };
    // The limit itself is allowed only with zero minutes. For latitude, 89° 59′ and 90° 0′ pass
    // and 90° 1′ fails; 89° 75′ fails on its minutes.
    auto angleValid = [](qint64 d, qint64 m, qint64 limit) {
        return (d < limit && m <= 59) || (d == limit && m == 0);
    };
    if (!isStationCode(m_editedRecord->value(field::Station).string()))
        return refuse("InvalidIndicator", L("ValidIndicator"), m_city.station);
    qint64 d = coordinate(c, "LatitudeDegrees"), m = coordinate(c, "LatitudeMinutes");
    // Degrees above the limit are at fault themselves; in the other cases the minutes are, so 91°
    // 0′ focuses the degrees and 90° 1′ the minutes.
    if (!angleValid(d, m, 90))
        return refuse("InvalidLatitude", L("ValidLatitude"),
                      d > 90 ? m_city.latitudeDegrees : m_city.latitudeMinutes);
    d = coordinate(c, "LongitudeDegrees");
    m = coordinate(c, "LongitudeMinutes");
    if (!angleValid(d, m, 180))
        return refuse("InvalidLongitude", L("ValidLongitude"),
                      d > 180 ? m_city.longitudeDegrees : m_city.longitudeMinutes);
    const qint64 h = coordinate(c, "UTCOffsetHours");
    m = coordinate(c, "UTCOffsetMinutes");
    // The range is not symmetric: offsets run from -12:00 to +14:00. So +13:45 passes, while
    // -12:30 is refused with the focus on its minutes.
    const qint64 limit = coordinateFlag(c, "PlusMinus") ? 12 : 14;
    if (!angleValid(h, m, limit))
        return refuse("InvalidUTCOffset", formatText(L("ValidUTCOffset1"), {12, 14}),
                      h > limit ? m_city.offsetHours : m_city.offsetMinutes);
    return true;
}

// Answers true when saving may go on. It asks only about abbreviations whose flag is up and that
// _checkTimeZone doubts, and joins two doubts in one alert. The daylight abbreviation is compared
// with the offset plus the DST shift.
bool CitiesAndTimeZones::askAboutAbbreviations(qint64 offset) {
    const Dict& r = *m_editedRecord;
    const qint64 dstOffset = dstInfo(r.value(field::DSTInfo).data()).offset;
    QString standardText, daylightText;
    const bool standard =
        m_checkStandardAbbreviation && !_checkTimeZone(field::STZ, offset, &standardText).isEmpty();
    const bool daylight = m_checkDaylightAbbreviation &&
                          !_checkTimeZone(field::DTZ, offset + dstOffset, &daylightText).isEmpty();
    if (!standard && !daylight)
        return true;
    const Bundle& names = HRLLocationsNamesBundle();
    const QString stz = names.localizedString(r.value(field::STZ).string(), field::Abbreviation);
    const QString dtz = names.localizedString(r.value(field::DTZ).string(), field::Abbreviation);
    const QString city = names.localizedString(r.value(field::City).string(), field::City);
    Alert alert{{}, {}, {L("OK"), L("Cancel")}};
    if (standard && daylight) {
        alert.title = formatText(L("IsTimeZoneCorrect2"), {stz, dtz, city});
        alert.message = formatText(L("IncorrectTimeZone2"), {stz, dtz, standardText, daylightText});
    } else {
        const QString& abbreviation = standard ? stz : dtz;
        alert.title = formatText(L("IsTimeZoneCorrect1"), {abbreviation, city});
        alert.message = formatText(L("IncorrectTimeZone1"),
                                   {abbreviation, standard ? standardText : daylightText});
    }
    // Button 0 is OK. Any other answer returns to the sheet with the doubtful field selected, the
    // standard one first when both are in doubt.
    if (alertPresenter().runModal(alert) != 0) {
        QLineEdit* field = standard ? m_city.standardAbbreviation : m_city.daylightAbbreviation;
        focusField(field);
        field->selectAll();
        return false;
    }
    // The answer is remembered, so if the user backs out of a later question about duplicates and
    // presses OK again, the abbreviations are not asked about twice.
    m_checkStandardAbbreviation = m_checkDaylightAbbreviation = false;
    return true;
}

// Checks the numbers, the DST rule and the abbreviations, and then looks for duplicates. Each step
// can return to the open sheet, and nothing is written before saveCity, so backing out at any
// point loses no edit.
void CitiesAndTimeZones::onCityOK() {
    if (!m_editedRecord || !m_coordinates)
        return;
    if (!checkCityNumbers())
        return;
    // What no field changed keeps its stored value exactly.
    const Dict& c = *m_coordinates;
    // The fields hold whole degrees and minutes, so computing a value again from them could drop a
    // finer part of the stored one. Latitude, longitude and offset are compared separately;
    // editing one leaves the other two exact.
    const MachineLocation opened = machineLoc(m_openedInfo);
    MachineLocation loc;
    loc.latitude = sameCoordinates(c, m_openedCoordinates,
                                   {"LatitudeDegrees", "LatitudeMinutes", "NorthSouth"})
                       ? opened.latitude
                       : angleFract(c, "LatitudeDegrees", "LatitudeMinutes", "NorthSouth");
    loc.longitude = sameCoordinates(c, m_openedCoordinates,
                                    {"LongitudeDegrees", "LongitudeMinutes", "EastWest"})
                        ? opened.longitude
                        : angleFract(c, "LongitudeDegrees", "LongitudeMinutes", "EastWest");
    loc.gmtDelta =
        sameCoordinates(c, m_openedCoordinates, {"UTCOffsetHours", "UTCOffsetMinutes", "PlusMinus"})
            ? opened.gmtDelta
            : int32_t(offsetSeconds(c));

    // Only an observed rule is validated. A city that has DST all year round without such a rule
    // skips this step.
    const DSTInfo rule = dstInfo(m_editedRecord->value(field::DSTInfo).data());
    if (rule.observes) {
        QString reason;
        if (!HRLValidateDSTInfo(m_editedRecord->value(field::DSTInfo2), &reason, rule)) {
            alertPresenter().runModal(Alert{L("InvalidDSTInfo"), reason, {L("OK")}});
            return;
        }
    }
    if (!askAboutAbbreviations(loc.gmtDelta))
        return;

    // Duplicates among the other cities.
    const bool isNew = m_editedIndex == -1;
    const QString name = m_editedRecord->value(field::City).string();
    const QString country = m_editedRecord->value(field::Country).string();
    // An existing city that keeps its name and country is not asked about a namesake it already
    // had. The same goes for its coordinates. A new city keeps neither, so both are compared.
    const bool keepsName = !isNew && m_storedCity == name && m_storedCountry == country;
    const bool keepsCoordinates =
        !isNew && loc.latitude == opened.latitude && loc.longitude == opened.longitude;
    const Array cities = gPreferences->locationsForKey(key::Cities);
    const Bundle& names = HRLLocationsNamesBundle();
    auto sameName = [&](const Dict& other) {
        return HRLPreferences::_localizedStringIsEqual(name, other.value(field::City).string(),
                                                       field::City, names) &&
               HRLPreferences::_localizedStringIsEqual(
                   country, other.value(field::Country).string(), field::Country, names);
    };
    auto sameCoordinatesAs = [&](const Dict& other) {
        const MachineLocation o = machineLoc(other.value(field::Loc).data());
        return o.latitude == loc.latitude && o.longitude == loc.longitude;
    };
    auto find = [&](const std::function<bool(const Dict&)>& matches) {
        return otherLocation(cities, matches);
    };
    // The first button goes on with saving, so ask answers true only for index 0.
    const QStringList buttons{L(isNew ? "Add" : "Edit"), L("Cancel")};
    auto ask = [&](const QString& title, QLineEdit* focus) {
        if (alertPresenter().runModal(Alert{title, {}, buttons}) == 0)
            return true;
        focusField(focus);
        focus->selectAll();
        return false;
    };
    // The location goes into a copy, so a declined question leaves the edited record as it was.
    Dict city = *m_editedRecord;
    city.insert(field::Loc, Value::fromData(dataWithMachineLoc(loc)));
    // One city matching in both name and place gets a single question that replaces the two below.
    // Either answer ends here: going on saves at once, and declining returns to the sheet.
    if (!(keepsName && keepsCoordinates) &&
        find([&](const Dict& o) { return sameName(o) && sameCoordinatesAs(o); })) {
        if (ask(L(isNew ? "CityAndCoordinatesExistAlready1" : "CityAndCoordinatesExistAlready2"),
                m_city.city))
            saveCity(city);
        return;
    }
    if (!keepsName && find(sameName) &&
        !ask(L(isNew ? "CityExistsAlready1" : "CityExistsAlready2"), m_city.city))
        return;
    // The place alone matches, so the question names the other city, which the user may not
    // recognize from the coordinates.
    if (!keepsCoordinates)
        if (const std::optional<Dict> other = find(sameCoordinatesAs))
            if (!ask(formatText(L(isNew ? "CoordinatesExistAlready1" : "CoordinatesExistAlready2"),
                                {cityDisplayName(*other)}),
                     m_city.latitudeDegrees))
                return;
    saveCity(city);
}

// Stores before closing, because onCityCancel drops the editing state. The city passed in is the
// caller's own copy and survives that reset.
void CitiesAndTimeZones::saveCity(const Dict& city) {
    storeEditedLocation(key::Cities, city, *m_citiesTable, msg::CityAdded, msg::CityEdited);
    onCityCancel();
}

// The common end of the sheet, after a save as well as a cancel. m_editedIndex is left as it is;
// each command that opens the sheet sets it anew.
void CitiesAndTimeZones::onCityCancel() {
    m_editedRecord.reset();
    m_coordinates.reset();
    m_storedCity.reset();
    m_storedCountry.reset();
    m_storedSTZ.reset();
    m_storedDTZ.reset();
    m_preservedSelection.reset();
    _endCitySheet();
}

} // namespace hrl
