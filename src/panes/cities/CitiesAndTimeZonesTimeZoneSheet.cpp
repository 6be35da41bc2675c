// The time-zone sheet of the Cities and Time Zones pane.
#include "panes/cities/CitiesAndTimeZones.h"

#include "panes/cities/CityCoordinates.h"
#include "panes/cities/LocationFormatter.h"

#include "controls/AccessibleNames.h"
#include "controls/DefaultButton.h"
#include "controls/services-bar/VLServicesBarAppearance.h"
#include "model/ClockRecord.h"
#include "model/DefaultsKeys.h"
#include "model/LocationRecords.h"
#include "model/MessageNames.h"
#include "model/Preferences.h"
#include "model/SystemLocation.h"
#include "platform/bundles/Bundle.h"
#include "platform/desktop/Alerts.h"
#include "platform/text/TextFormat.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace hrl {

namespace {

// Edits a time zone's name, abbreviation, type, longitude and UTC offset. New, edit and duplicate
// fill the shared editing state, m_editedRecord for the texts and type and m_coordinates for the
// numbers, and then call _startTimeZoneSheet. The controls change these copies, and Calculate
// derives the longitude from the offset. OK checks the values, asks about clashes with other zones
// and saves through storeEditedLocation. Saving and cancelling end in the same cleanup, which
// empties the state; several handlers take an empty record or empty coordinates to mean that no
// edit is under way.
QString L(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
}

} // namespace

void CitiesAndTimeZones::buildTimeZoneSheet() {
    auto* sheet = new QDialog;
    sheet->setObjectName(QStringLiteral("timeZoneSheet"));
    sheet->setWindowModality(Qt::WindowModal);
    m_tz.sheet = sheet;
    auto* grid = new QGridLayout(sheet);
    m_tz.timeZone = sheetLineEdit(12, nullptr, 0);
    m_tz.abbreviation = sheetLineEdit(13, nullptr, 90);
    m_tz.type = new QComboBox;
    // The order matters: the index is stored as the zone's type, 0 for standard and 1 for
    // daylight.
    m_tz.type->addItems({L("StandardTime"), L("DaylightTime")});
    // activated fires for a choice by the user, not for setCurrentIndex, so opening the sheet does
    // not make onType ask for a new name check.
    connect(m_tz.type, &QComboBox::activated, this, &CitiesAndTimeZones::onType);
    m_tz.longitudeDegrees = sheetLineEdit(14, m_limit3, 44);
    m_tz.longitudeMinutes = sheetLineEdit(15, m_limit2, 34);
    m_tz.eastWest = sheetSignButton();
    // Unlike activated, toggled also fires when code changes the state, so setChecked in
    // showCoordinatesInSheet and _calculateLongitude reaches onEastWest too.
    connect(m_tz.eastWest, &QPushButton::toggled, this, &CitiesAndTimeZones::onEastWest);
    m_tz.offsetHours = sheetLineEdit(16, m_limit2, 34);
    m_tz.offsetMinutes = sheetLineEdit(17, m_limit2, 34);
    m_tz.plusMinus = sheetSignButton();
    m_tz.plusMinus->setIcon(VLServicesBarAppearance::addTemplate());
    setAccessibleNames({{m_tz.timeZone, "TimeZoneName"}, {m_tz.abbreviation, "Abbreviation"},
                        {m_tz.longitudeDegrees, "LongitudeDegrees"}, {m_tz.longitudeMinutes, "LongitudeMinutes"},
                        {m_tz.plusMinus, "OffsetSign"}, {m_tz.offsetHours, "OffsetHours"},
                        {m_tz.offsetMinutes, "OffsetMinutes"}});
    connect(m_tz.plusMinus, &QPushButton::toggled, this, &CitiesAndTimeZones::onPlusMinus);
    m_tz.calculate = new QPushButton(L("Calculate"));
    connect(m_tz.calculate, &QPushButton::clicked, this, &CitiesAndTimeZones::onCalculateLongitude);
    m_tz.cancel = new QPushButton(L("Cancel"));
    connect(m_tz.cancel, &QPushButton::clicked, this, &CitiesAndTimeZones::onTimeZoneCancel);
    m_tz.ok = new QPushButton(L("OK"));
    connect(m_tz.ok, &QPushButton::clicked, this, &CitiesAndTimeZones::onTimeZoneOK);
    // Escape and the title bar's close button cancel.
    connect(sheet, &QDialog::rejected, this, [this] {
        if (m_editedRecord)
            onTimeZoneCancel();
    });

    // Both are static members, which is why these pointers can be called without an object.
    auto label = &CitiesAndTimeZones::sheetLabel;
    auto row = &CitiesAndTimeZones::sheetRow;
    grid->addWidget(label("TimeZoneNameLabel"), 0, 0, Qt::AlignRight);
    grid->addWidget(m_tz.timeZone, 0, 1);
    grid->addWidget(label("AbbreviationLabel"), 1, 0, Qt::AlignRight);
    grid->addLayout(row({m_tz.abbreviation, m_tz.type}), 1, 1);
    grid->addWidget(label("UTCOffsetLabel"), 2, 0, Qt::AlignRight);
    grid->addLayout(row({m_tz.plusMinus, m_tz.offsetHours, new QLabel(QStringLiteral(":")),
                         m_tz.offsetMinutes}),
                    2, 1);
    grid->addWidget(label("LongitudeLabel"), 3, 0, Qt::AlignRight);
    grid->addLayout(
        row({m_tz.longitudeDegrees, new QLabel(QStringLiteral("°")), m_tz.longitudeMinutes,
             new QLabel(QStringLiteral("′")), m_tz.eastWest, m_tz.calculate}),
        3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_tz.cancel);
    buttons->addWidget(m_tz.ok);
    grid->addLayout(buttons, 4, 0, 1, 2);
    makeDefaultButton(*sheet, *m_tz.ok);
    grid->setColumnMinimumWidth(1, 300);
}

void CitiesAndTimeZones::onNewTimeZone() {
    clearEditingState();
    m_editedIndex = -1;
    m_editedRecord =
        Dict{{field::TimeZone, QString()},
             {field::Abbreviation, QString()},
             {field::Type, 0},
             {field::Index, HRLFirstFreeIndex(gPreferences->locationsForKey(key::TimeZones))}};
    // An all-default info stands in for the stored one, so onTimeZoneOK has something to compare
    // with and take values from.
    m_openedInfo = dataWithTimeZoneInfo(TimeZoneInfo{});
    m_coordinates = coordinatesAndOffsetWithMachineLocation(MachineLocation{});
    // A new zone's name is checked against its type from the start.
    m_checkTimeZoneType = true;
    _startTimeZoneSheet();
}

// Needs exactly one selected row and a zone that zoneIsUser accepts; otherwise nothing happens and
// the editing state is left alone.
void CitiesAndTimeZones::onEditTimeZone() {
    const QList<int> rows = m_timeZonesTable->selectedRowList();
    if (rows.size() != 1)
        return;
    const Dict zone = m_timeZonesTable->locations().at(rows.first()).dict();
    if (!zoneIsUser(zone))
        return;
    clearEditingState();
    // The table's row is turned into the position in the stored list, which is what
    // storeEditedLocation and otherLocation work with.
    m_editedIndex = m_timeZonesTable->indexForLocationInRow(rows.first());
    m_editedRecord = zone;
    // The stored info is kept whole so that onTimeZoneOK can carry over values that were not
    // changed.
    m_openedInfo = zone.value(field::Info).data();
    m_coordinates = coordinatesAndOffsetWithMachineLocation(timeZoneInfo(m_openedInfo).location);
    m_storedTimeZone = zone.value(field::TimeZone).string();
    m_storedAbbreviation = zone.value(field::Abbreviation).string();
    // An existing zone is not questioned about its name until something such as onType sets the
    // flag.
    m_checkTimeZoneType = false;
    _startTimeZoneSheet();
}

void CitiesAndTimeZones::onDuplicateTimeZone() {
    const QList<int> rows = m_timeZonesTable->selectedRowList();
    if (rows.size() != 1)
        return;
    const Dict zone = m_timeZonesTable->locations().at(rows.first()).dict();
    // Zones marked beats cannot be duplicated. There is no zoneIsUser test here, so other zones
    // that cannot be edited can still be copied.
    if (timeZoneInfo(zone.value(field::Info).data()).beats)
        return;
    clearEditingState();
    m_editedIndex = -1;
    m_editedRecord = zone;
    m_openedInfo = zone.value(field::Info).data();
    m_coordinates = coordinatesAndOffsetWithMachineLocation(timeZoneInfo(m_openedInfo).location);
    m_storedTimeZone = zone.value(field::TimeZone).string();
    m_storedAbbreviation = zone.value(field::Abbreviation).string();
    // Formats the new name from the localized old one. m_storedTimeZone is dereferenced here, so
    // it has to be set beforehand.
    m_editedRecord->insert(field::TimeZone,
                           formatText(L("Duplicate"), {HRLLocationsNamesBundle().localizedString(
                                                          *m_storedTimeZone, field::TimeZone)}));
    m_editedRecord->insert(field::Index,
                           HRLFirstFreeIndex(gPreferences->locationsForKey(key::TimeZones)));
    m_checkTimeZoneType = true;
    _startTimeZoneSheet();
}

void CitiesAndTimeZones::showCoordinatesInSheet() {
    const Dict& c = *m_coordinates;
    m_tz.longitudeDegrees->setText(QString::number(coordinate(c, "LongitudeDegrees")));
    m_tz.longitudeMinutes->setText(QString::number(coordinate(c, "LongitudeMinutes")));
    m_tz.eastWest->setChecked(coordinateFlag(c, "EastWest"));
    // The caption is set directly as well, because toggled does not fire when the state stays the
    // same. A first sheet opened on an eastern longitude would otherwise show a button without
    // text.
    m_tz.eastWest->setText(L(coordinateFlag(c, "EastWest") ? "West" : "East"));
    m_tz.offsetHours->setText(QString::number(coordinate(c, "UTCOffsetHours")));
    m_tz.offsetMinutes->setText(QString::number(coordinate(c, "UTCOffsetMinutes")));
    m_tz.plusMinus->setChecked(coordinateFlag(c, "PlusMinus"));
    m_tz.plusMinus->setIcon(coordinateFlag(c, "PlusMinus") ? VLServicesBarAppearance::removeTemplate()
                                                 : VLServicesBarAppearance::addTemplate());
}

void CitiesAndTimeZones::_startTimeZoneSheet() {
    const Bundle& names = HRLLocationsNamesBundle();
    // A snapshot of the numbers as opened; onTimeZoneOK compares against it to see which groups
    // were changed.
    m_openedCoordinates = *m_coordinates;
    m_tz.timeZone->setText(
        names.localizedString(m_editedRecord->value(field::TimeZone).string(), field::TimeZone));
    m_tz.abbreviation->setText(names.localizedString(
        m_editedRecord->value(field::Abbreviation).string(), field::Abbreviation));
    // Types other than 1 are shown as standard time.
    m_tz.type->setCurrentIndex(m_editedRecord->value(field::Type).integerValue() == 1 ? 1 : 0);
    showCoordinatesInSheet();
    // The abbreviation is required, while the name may stay empty.
    m_tz.ok->setEnabled(!m_tz.abbreviation->text().isEmpty());
    // A sheet is a window-modal dialog of the main window itself.
    m_tz.sheet->setParent(mainWindow(), Qt::Dialog);
    m_tz.sheet->setWindowTitle(L(m_editedIndex == -1 ? "NewTimeZoneTitle" : "EditTimeZoneTitle"));
    m_tz.sheet->open();
    m_tz.timeZone->setFocus();
}

void CitiesAndTimeZones::_endTimeZoneSheet() {
    m_tz.sheet->hide();
    // setText does not fire textEdited, so these zeros do not reach controlTextDidChange.
    for (QLineEdit* field :
         {m_tz.longitudeDegrees, m_tz.longitudeMinutes, m_tz.offsetHours, m_tz.offsetMinutes})
        field->setText(QStringLiteral("0"));
}

void CitiesAndTimeZones::onType(int index) {
    if (!m_editedRecord)
        return;
    m_editedRecord->insert(field::Type, index);
    // The name may have suited the old type and not the new one, so an earlier confirmation no
    // longer counts.
    m_checkTimeZoneType = true;
}

void CitiesAndTimeZones::onEastWest(bool west) {
    m_tz.eastWest->setText(L(west ? "West" : "East"));
    if (m_coordinates)
        m_coordinates->insert(QStringLiteral("EastWest"), west);
}

void CitiesAndTimeZones::onPlusMinus(bool negative) {
    m_tz.plusMinus->setIcon(negative ? VLServicesBarAppearance::removeTemplate()
                                     : VLServicesBarAppearance::addTemplate());
    // Without an edit under way only the icon changes; there are no coordinates to write to.
    if (m_coordinates)
        m_coordinates->insert(QStringLiteral("PlusMinus"), negative);
}

void CitiesAndTimeZones::focusField(QWidget* field) {
    if (field)
        field->setFocus(Qt::OtherFocusReason);
}

// Searches the zone's localized name for words that belong to the other type: a standard zone is
// held against the daylight list and a daylight zone against the standard list. Returns a message
// about the first word found, or an empty string if the name fits.
QString CitiesAndTimeZones::_checkType(qint64 type, const QString& typeName,
                                       const QString& timeZone) const {
    const Value words = Bundle::mainBundle().propertyListResource(
        type == 0 ? QStringLiteral("DaylightTimeZone") : QStringLiteral("StandardTimeZone"));
    const QString name = HRLLocationsNamesBundle().localizedString(timeZone, field::TimeZone);
    for (const Value& word : words.array()) {
        const QString w = word.string();
        // An empty word would be found at position 0 of every name and raise a false alarm.
        if (w.isEmpty())
            continue;
        // The message quotes the name's own spelling: if the list held "summer", the name "My
        // SUMMER Zone" would be quoted with "SUMMER".
        if (const qsizetype at = name.indexOf(w, 0, Qt::CaseInsensitive); at >= 0)
            return formatText(L("TimeZoneContainsExpression"), {typeName, name.mid(at, w.size())});
    }
    return {};
}

bool CitiesAndTimeZones::checkOffset(bool daylight) {
    const Dict& c = *m_coordinates;
    const qint64 h = coordinate(c, "UTCOffsetHours"), m = coordinate(c, "UTCOffsetMinutes");
    const bool negative = coordinateFlag(c, "PlusMinus");
    // Standard zones run from -12:00 to +14:00 and daylight zones from -11:00 to +15:00, the same
    // span moved on by one hour.
    const qint64 limit = daylight ? (negative ? 11 : 15) : (negative ? 12 : 14);
    // The limit itself is allowed with zero minutes alone. Standard +14:00 passes and +14:30 fails
    // on the minutes, while below the limit up to 59 minutes are accepted.
    if (h > limit || (h == limit && m > 0) || (h < limit && m > 59)) {
        const QString text = daylight ? formatText(L("ValidUTCOffset3"), {11, 15})
                                      : formatText(L("ValidUTCOffset2"), {12, 14});
        alertPresenter().runModal(Alert{L("InvalidUTCOffset"), text, {L("OK")}});
        focusField(h > limit ? m_tz.offsetHours : m_tz.offsetMinutes);
        return false;
    }
    return true;
}

void CitiesAndTimeZones::onCalculateLongitude() {
    if (!m_coordinates)
        return;
    // The type decides whether an hour is taken off, so a doubtful type is queried before the
    // longitude is worked out from it.
    if (m_checkTimeZoneType) {
        const QString message = _checkType(m_tz.type->currentIndex(), m_tz.type->currentText(),
                                           m_editedRecord->value(field::TimeZone).string());
        if (!message.isEmpty()) {
            if (alertPresenter().runModal(Alert{
                    L("IsTypeCorrect2"), message, {m_tz.calculate->text(), L("Cancel")}}) != 0)
                return;
            // Once confirmed, the question is not put again by OK unless the flag is set anew.
            m_checkTimeZoneType = false;
        }
    }
    _calculateLongitude(m_tz.type->currentIndex() == 1);
}

// Turns the offset into a longitude at 15 degrees an hour. Standard +5:30 is 19800 seconds, so
// 82.5 degrees, shown as 82° 30′ East. Daylight -3:00 becomes -14400 seconds after the hour is
// taken off, which gives 60° West. Returns false, with the coordinates untouched, if the offset is
// out of bounds.
bool CitiesAndTimeZones::_calculateLongitude(bool daylight) {
    if (!checkOffset(daylight))
        return false;
    const Dict& c = *m_coordinates;
    qint64 s = coordinate(c, "UTCOffsetHours") * 3600 + coordinate(c, "UTCOffsetMinutes") * 60;
    if (coordinateFlag(c, "PlusMinus"))
        s = -s;
    // A daylight zone lies on the meridian of the standard offset it belongs to.
    if (daylight)
        s -= 3600;
    // Brings offsets past twelve hours round to the other side of the globe: +14:00 is 50400
    // seconds, becomes -36000 and gives 150° West. Exactly +12:00 stays and gives 180° East.
    if (s >= 43201)
        s -= 86400;
    else if (s < -43200)
        s += 86400;
    const double g = double(qAbs(s)) * 15 / 3600;
    const qint64 degrees = qint64(std::floor(g));
    // Offsets are whole minutes and each is a quarter of a degree, so the result is 0, 15, 30 or
    // 45 and rounding cannot reach 60.
    const qint64 minutes = qint64(std::lround((g - double(degrees)) * 60));
    // The record is written here as well as the fields, because setText does not report back
    // through controlTextDidChange.
    m_coordinates->insert(QStringLiteral("LongitudeDegrees"), degrees);
    m_coordinates->insert(QStringLiteral("LongitudeMinutes"), minutes);
    m_coordinates->insert(QStringLiteral("EastWest"), s < 0);
    m_tz.longitudeDegrees->setText(QString::number(degrees));
    m_tz.longitudeMinutes->setText(QString::number(minutes));
    // If this changes the state, onEastWest follows and sets the caption.
    m_tz.eastWest->setChecked(s < 0);
    return true;
}

// Runs the numbered steps in order and returns at the first that fails or is declined, leaving the
// sheet open with its contents. The record is stored only after all the questions raised are
// confirmed.
void CitiesAndTimeZones::onTimeZoneOK() {
    if (!m_editedRecord || !m_coordinates)
        return;
    const Dict& c = *m_coordinates;
    // 1. Longitude.
    const qint64 d = coordinate(c, "LongitudeDegrees"), m = coordinate(c, "LongitudeMinutes");
    // 180° is allowed with zero minutes alone: 179° 59′ passes, while 180° 01′ fails and puts the
    // focus on the minutes.
    if (!((d < 180 && m <= 59) || (d == 180 && m == 0))) {
        alertPresenter().runModal(Alert{L("InvalidLongitude"), L("ValidLongitude"), {L("OK")}});
        focusField(d > 180 ? m_tz.longitudeDegrees : m_tz.longitudeMinutes);
        return;
    }
    // 2. Offset within the type's bounds.
    const qint64 type = m_editedRecord->value(field::Type).integerValue();
    if (!checkOffset(type == 1))
        return;
    // 3. A name that speaks of the other type.
    const QString name = m_editedRecord->value(field::TimeZone).string();
    const QString abbreviation = m_editedRecord->value(field::Abbreviation).string();
    if (m_checkTimeZoneType) {
        const QString message = _checkType(type, m_tz.type->itemText(type == 1 ? 1 : 0), name);
        if (!message.isEmpty()) {
            if (alertPresenter().runModal(
                    Alert{L("IsTypeCorrect1"), message, {L("OK"), L("Cancel")}}) != 0)
                return;
            m_checkTimeZoneType = false;
        }
    }
    // 4. The values; what no field changed is kept as stored (the latitude has no field).
    const MachineLocation opened = timeZoneInfo(m_openedInfo).location;
    MachineLocation loc;
    loc.latitude = opened.latitude;
    // The fields hold whole degrees and minutes, so working out an untouched longitude again could
    // lose precision the stored value has. Changing just the East/West button counts as changing
    // the group.
    loc.longitude =
        sameCoordinates(c, m_openedCoordinates, {"LongitudeDegrees", "LongitudeMinutes", "EastWest"})
            ? opened.longitude
            : angleFract(c, "LongitudeDegrees", "LongitudeMinutes", "EastWest");
    // The sign applies to hours and minutes together: minus with 3 and 30 gives -(10800 + 1800) =
    // -12600 seconds.
    const qint64 offset =
        (coordinate(c, "UTCOffsetHours") * 3600 + coordinate(c, "UTCOffsetMinutes") * 60) *
        (coordinateFlag(c, "PlusMinus") ? -1 : 1);
    loc.gmtDelta =
        sameCoordinates(c, m_openedCoordinates, {"UTCOffsetHours", "UTCOffsetMinutes", "PlusMinus"})
            ? opened.gmtDelta
            : int32_t(offset);
    // 5. Duplicates among the other zones.
    const bool isNew = m_editedIndex == -1;
    const QString want = L(isNew ? "WantToAddTimeZone" : "WantToEditTimeZone");
    const QStringList buttons{L(isNew ? "Add" : "Edit"), L("Cancel")};
    // A name or abbreviation the edited zone already had is not questioned; a new zone has
    // neither.
    const bool keepsName = !isNew && m_storedTimeZone == name;
    const bool keepsAbbreviation = !isNew && m_storedAbbreviation == abbreviation;
    const Array zones = gPreferences->locationsForKey(key::TimeZones);
    const Bundle& names = HRLLocationsNamesBundle();
    auto sameName = [&](const Dict& z) {
        return HRLPreferences::_localizedStringIsEqual(name, z.value(field::TimeZone).string(),
                                                       field::TimeZone, names);
    };
    auto sameAbbreviation = [&](const Dict& z) {
        return HRLPreferences::_localizedStringIsEqual(
            abbreviation, z.value(field::Abbreviation).string(), field::Abbreviation, names);
    };
    auto find = [&](const std::function<bool(const Dict&)>& matches) {
        return otherLocation(zones, matches);
    };
    // True means the first button was chosen. Otherwise the focus goes to the name field and the
    // caller returns with the sheet still open.
    auto ask = [&](const QString& title) {
        if (alertPresenter().runModal(Alert{title, {}, buttons}) == 0)
            return true;
        focusField(m_tz.timeZone);
        return false;
    };
    TimeZoneInfo info{loc, 0, 1};
    // A separate copy, so a declined question leaves m_editedRecord as it was. saveTimeZone also
    // needs it, since it resets that member while its argument is still in scope.
    Dict zone = *m_editedRecord;
    zone.insert(field::Info, Value::fromData(dataWithTimeZoneInfo(info)));
    // A zone matching in both respects is looked for first, so that it raises one question instead
    // of two. Either answer ends the method here.
    if (!(keepsName && keepsAbbreviation))
        if (find([&](const Dict& z) { return sameName(z) && sameAbbreviation(z); })) {
            const char* exists = name.isEmpty() ? "TimeZoneAndAbbreviationExistAlready2"
                                                : "TimeZoneAndAbbreviationExistAlready1";
            if (ask(formatText(QStringLiteral("%@%@"), {L(exists), want})))
                saveTimeZone(zone);
            return;
        }
    if (!keepsAbbreviation)
        if (const std::optional<Dict> other = find(sameAbbreviation)) {
            const QString otherName =
                names.localizedString(other->value(field::TimeZone).string(), field::TimeZone);
            // The wording depends on which names exist: the edited zone has none, the other zone
            // has none, or both are named.
            const QString text = name.isEmpty()
                                     ? formatText(L("AbbreviationExistsAlready3"), {otherName})
                                 : other->value(field::TimeZone).string().isEmpty()
                                     ? L("AbbreviationExistsAlready2")
                                     : formatText(L("AbbreviationExistsAlready1"), {otherName});
            // Consent here does not save yet: the name may still clash with a different zone,
            // which raises a second question.
            if (!ask(text + want))
                return;
        }
    // Empty names are not compared, so several zones may go without one.
    if (!keepsName && !name.isEmpty())
        if (const std::optional<Dict> other = find(sameName)) {
            const QString otherAbbreviation = names.localizedString(
                other->value(field::Abbreviation).string(), field::Abbreviation);
            if (ask(formatText(L("TimeZoneExistsAlready"), {otherAbbreviation}) + want))
                saveTimeZone(zone);
            return;
        }
    saveTimeZone(zone);
}

// Storing comes first because it relies on the editing state, which the cancel routine then clears
// as it closes the sheet. Nothing is undone by that call.
void CitiesAndTimeZones::saveTimeZone(const Dict& zone) {
    storeEditedLocation(key::TimeZones, zone, *m_timeZonesTable, msg::TimeZoneAdded,
                        msg::TimeZoneEdited);
    onTimeZoneCancel();
}

void CitiesAndTimeZones::onTimeZoneCancel() {
    // The record is emptied before the sheet is hidden, so the handler for rejected would find
    // nothing left to cancel.
    m_editedRecord.reset();
    m_coordinates.reset();
    m_storedTimeZone.reset();
    m_storedAbbreviation.reset();
    _endTimeZoneSheet();
}

} // namespace hrl
