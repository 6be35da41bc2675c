// The city sheet: the checks of OK in their order with the field each one focuses, the
// coordinates shown and stored, the doubtful abbreviations, the duplicate questions, and
// that nothing is stored or posted until the sheet saves.
#include "CitiesPaneFixture.h"
#include "RuleFixtures.h"
#include "TestEnvironment.h"

#include "../../model/ClockFixtures.h"

#include "model/DSTRules.h"
#include "model/ZoneTab.h"
#include "panes/cities/CityCoordinates.h"
#include "panes/cities/DSTRuleEditor.h"
#include "panes/cities/TimeZonesPopUpButton.h"
#include "platform/bundles/Bundle.h"

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <cmath>

namespace hrl {
namespace {

using test::zoneRecord;

// A city at whole minutes of latitude and longitude (so that the fields give them back).
Dict city(const QString& name, const QString& country, qint64 index, int latD, int latM, int lonD,
          int lonM, int32_t gmtDelta, const QString& stz = {}, const QString& dtz = {},
          const DSTInfo& rule = {}) {
    MachineLocation loc;
    // Both angles are stored as fractions of 90 degrees: 48°52′ is 48.8667 / 90, about 0.543.
    // Longitude uses the same divisor, so 180° would be 2.0.
    loc.latitude = doubleToFract((latD + latM / 60.0) / 90.0);
    loc.longitude = doubleToFract((lonD + lonM / 60.0) / 90.0);
    loc.gmtDelta = gmtDelta;
    DSTInfo info = rule;
    // A rule that does not observe daylight saving time, such as the default argument, is replaced
    // by the initial rule. One that does is stored as given.
    if (!info.observes)
        HRLDSTInfoInit(info);
    // The offset has no field of its own: it travels inside the Loc data together with the
    // coordinates.
    return {{field::City, name},
            {field::Country, country},
            {field::Index, index},
            {field::Station, ""},
            {field::STZ, stz},
            {field::DTZ, dtz},
            {field::Loc, Value::fromData(dataWithMachineLoc(loc))},
            {field::DSTInfo, Value::fromData(dataWithDSTInfo(info))}};
}

// The members are public because the case tables reach them through a CitySheet&. A test class
// derived from this one could not use protected members through such a reference.
class CitySheet : public test::CitiesPaneTest {
public:
    void SetUp() override {
        // The offsets decide which abbreviations are doubtful later: CET is 3600 s, CEST 7200 s
        // and IST 19800 s, or 5 h 30 min.
        prefs.setArray(key::TimeZones,
                       {zoneRecord("Central European Time", "CET", 0, 3600),
                        zoneRecord("Central European Summer Time", "CEST", 1, 7200, 1),
                        zoneRecord("India Standard Time", "IST", 2, 19800)});
        prefs.setArray(
            key::Cities,
            {city("Paris", "France", 0, 48, 52, 2, 20, 3600, "CET", "CEST", test::kEURule),
             city("Lyon", "France", 1, 45, 45, 4, 50, 3600, "CET", "CEST", test::kEURule)});
        // Read back from the preferences, so later comparisons are with the list as they return
        // it, before the pane exists.
        stored = prefs.locationsForKey(key::Cities);
        makePane();
    }
    const CitiesAndTimeZones::CitySheet& sheet() const { return pane->citySheet(); }
    // The name is filled in because OK is disabled while it is empty. Once saved, the city takes
    // position 2, after Paris and Lyon.
    void newCity(const QString& name = "Testville") {
        pane->onNewCity();
        typeInto(sheet().city, name);
    }
    // Needs a sign, two digits, a colon and two digits: "+05:30" gives "05" from place 1 and "30"
    // from place 4.
    void setOffset(const QString& offset) { // "+05:30"
        sheet().plusMinus->setChecked(offset.startsWith('-'));
        // Checked stands for minus. setChecked does not emit clicked, so the slot is called by
        // hand.
        pane->onCityPlusMinus(offset.startsWith('-'));
        typeInto(sheet().offsetHours, offset.mid(1, 2));
        typeInto(sheet().offsetMinutes, offset.mid(4, 2));
    }
    // Call it before restoreCities(), which clears the evidence. An ASSERT that fails in here
    // leaves only this helper, not the test that called it.
    void expectNothingStored() {
        EXPECT_EQ(prefs.locationsForKey(key::Cities), stored);
        EXPECT_TRUE(posted.isEmpty());
        // The defaults file too.
        ASSERT_TRUE(prefs.saveToDefaults());
        // A second reader on the same directory sees the saved file and not the values prefs holds
        // in memory.
        UserDefaults reread{"com.vellora.Horalith4", dir.path()};
        EXPECT_EQ(reread.objectForKey(key::Cities).array(), stored);
    }
    // Puts the two cities back between cases. The table is synchronized so that its rows match the
    // list again, and the notices are cleared afterwards so that the next case counts from zero.
    void restoreCities() {
        prefs.setArray(key::Cities, stored);
        pane->citiesTable().synchronizeLocations();
        posted.clear();
        alerts.alerts.clear();
    }

    // The city list as SetUp left it, the measure for "nothing stored".
    Array stored;
};

// Each case fills in a new city and presses OK. An accepted one must be saved and announced; a
// refused one must raise one alert, focus one field and leave the typed texts alone.
TEST_F(CitySheet, OKChecksInOrderAndFocusesTheFieldAtFault) {
    using Field = QLineEdit* CitiesAndTimeZones::CitySheet::*;
    // The expected field is a pointer to a member of the pane's sheet, so the table can name it
    // without holding a widget.
    struct Case {
        const char* what;
        std::function<void(CitySheet&)> enter;
        const char* title; // null: accepted
        const char* message;
        Field focused;
    };
    const QString latitude = "The latitude is not valid.";
    auto angles = [](const char* d, const char* m, bool longitude) {
        // Captures by copy, because the returned function runs long after the call to angles() has
        // ended.
        return [=](CitySheet& t) {
            typeInto(longitude ? t.sheet().longitudeDegrees : t.sheet().latitudeDegrees, d);
            typeInto(longitude ? t.sheet().longitudeMinutes : t.sheet().latitudeMinutes, m);
        };
    };
    auto offset = [](const char* o) { return [=](CitySheet& t) { t.setOffset(o); }; };
    auto station = [](const char* s) {
        return [=](CitySheet& t) { typeInto(t.sheet().station, s); };
    };
    const char* kLat = "The latitude lies between 0° and 90°, with 0 to 59 minutes.";
    const char* kLon = "The longitude lies between 0° and 180°, with 0 to 59 minutes.";
    const char* kOff = "A city’s standard offset from UTC lies between −12:00 and +14:00.";
    const char* kSta = "A weather station code is empty or has exactly four letters or digits.";
    // The limits themselves are accepted. Degrees or hours are blamed when they are out of range
    // on their own, otherwise the minutes: 91° 0′ focuses the degrees, 90° 1′ the minutes, -13:00
    // the hours and -12:30 the minutes.
    const Case cases[] = {
        {"lat 90 00", angles("90", "0", false), nullptr, nullptr, nullptr},
        {"lat 90 01", angles("90", "1", false), "The latitude is not valid.", kLat,
         &CitiesAndTimeZones::CitySheet::latitudeMinutes},
        {"lat 91 00", angles("91", "0", false), "The latitude is not valid.", kLat,
         &CitiesAndTimeZones::CitySheet::latitudeDegrees},
        {"lat 45 60", angles("45", "60", false), "The latitude is not valid.", kLat,
         &CitiesAndTimeZones::CitySheet::latitudeMinutes},
        {"lon 180 00", angles("180", "0", true), nullptr, nullptr, nullptr},
        {"lon 180 30", angles("180", "30", true), "The longitude is not valid.", kLon,
         &CitiesAndTimeZones::CitySheet::longitudeMinutes},
        {"lon 181 00", angles("181", "0", true), "The longitude is not valid.", kLon,
         &CitiesAndTimeZones::CitySheet::longitudeDegrees},
        {"-12:00", offset("-12:00"), nullptr, nullptr, nullptr},
        {"+14:00", offset("+14:00"), nullptr, nullptr, nullptr},
        {"+13:59", offset("+13:59"), nullptr, nullptr, nullptr},
        {"-12:30", offset("-12:30"), "The offset from UTC is not valid.", kOff,
         &CitiesAndTimeZones::CitySheet::offsetMinutes},
        {"+14:15", offset("+14:15"), "The offset from UTC is not valid.", kOff,
         &CitiesAndTimeZones::CitySheet::offsetMinutes},
        {"+05:60", offset("+05:60"), "The offset from UTC is not valid.", kOff,
         &CitiesAndTimeZones::CitySheet::offsetMinutes},
        {"-13:00", offset("-13:00"), "The offset from UTC is not valid.", kOff,
         &CitiesAndTimeZones::CitySheet::offsetHours},
        {"station empty", station(""), nullptr, nullptr, nullptr},
        {"station AB1", station("AB1"), "The weather station code is not valid.", kSta,
         &CitiesAndTimeZones::CitySheet::station},
        {"station AB-1", station("AB-1"), "The weather station code is not valid.", kSta,
         &CitiesAndTimeZones::CitySheet::station},
        // The station comes first.
        {"station and latitude",
         [&](CitySheet& t) {
             // Both entries are wrong, yet only the station is reported, since the checks stop at
             // the first fault.
             station("AB1")(t);
             angles("95", "0", false)(t);
         },
         "The weather station code is not valid.", kSta, &CitiesAndTimeZones::CitySheet::station},
    };
    for (const Case& c : cases) {
        // Adds the name of the case to any failure message inside the loop.
        SCOPED_TRACE(c.what);
        newCity();
        c.enter(*this);
        QStringList texts;
        // Noted before OK, to show later that a refusal neither corrects nor clears what was
        // typed.
        for (QLineEdit* f : {sheet().latitudeDegrees, sheet().latitudeMinutes,
                             sheet().longitudeDegrees, sheet().offsetMinutes, sheet().station})
            texts << f->text();
        pane->onCityOK();
        if (!c.title) {
            EXPECT_TRUE(alerts.alerts.isEmpty());
            ASSERT_EQ(posted.size(), 1);
            EXPECT_EQ(posted[0].name, msg::CityAdded);
            EXPECT_FALSE(sheet().sheet->isVisible());
            // An accepted city really was added, so it is removed again; otherwise the next case
            // would start with three cities.
            restoreCities();
            continue;
        }
        ASSERT_EQ(alerts.alerts.size(), 1);
        EXPECT_EQ(alerts.alerts[0].title, QString::fromUtf8(c.title));
        EXPECT_EQ(alerts.alerts[0].message, QString::fromUtf8(c.message));
        EXPECT_EQ(alerts.alerts[0].buttons, QStringList{"OK"});
        // focusWidget() gives the focused child of the sheet itself, so the check does not need
        // the sheet to be the active window.
        EXPECT_EQ(sheet().sheet->focusWidget(), sheet().*c.focused);
        EXPECT_TRUE(sheet().sheet->isVisible());
        QStringList after;
        for (QLineEdit* f : {sheet().latitudeDegrees, sheet().latitudeMinutes,
                             sheet().longitudeDegrees, sheet().offsetMinutes, sheet().station})
            after << f->text();
        EXPECT_EQ(after, texts);
        // Checked while the sheet is still open, so that Cancel cannot hide something stored too
        // early.
        expectNothingStored();
        pane->onCityCancel();
        alerts.alerts.clear();
    }
}

TEST_F(CitySheet, AStationIsTypedInCapitals) {
    newCity();
    // Sent as single keys, since the capitals come from the field's formatter, which typeInto()
    // goes around.
    typeKeys(sheet().station, "ab12");
    EXPECT_EQ(sheet().station->text(), "AB12");
    pane->onCityOK();
    EXPECT_TRUE(alerts.alerts.isEmpty());
    EXPECT_EQ(prefs.locationsForKey(key::Cities).value(2).dict().value(field::Station).string(),
              "AB12");
}

// Switching the rule on without setting any dates is enough to make it invalid; turning the same
// rule into an all-year one makes it acceptable.
TEST_F(CitySheet, AnInvalidRuleIsRefusedWithTheReason) {
    newCity();
    // The new city's rule, switched on: it begins and ends on one date.
    sheet().editor->daylightSavingTime()->setChecked(true);
    sheet().editor->onDaylightSavingTime(true);
    // The daylight abbreviation can be edited as soon as the city observes daylight saving time.
    EXPECT_TRUE(sheet().daylightAbbreviation->isEnabled());
    pane->onCityOK();
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].title, "The daylight saving time rule is not valid.");
    QString reason;
    DSTInfo rule;
    // Builds the same rule outside the sheet and takes the reason from the validator, so the test
    // follows its wording instead of repeating it.
    HRLDSTInfoInit(rule);
    rule.observes = 1;
    EXPECT_FALSE(HRLValidateDSTInfo(Value(), &reason, rule));
    EXPECT_EQ(alerts.alerts[0].message, reason);
    // Two empty texts would be equal too, so the reason must say something.
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_TRUE(sheet().sheet->isVisible());
    expectNothingStored();
    // An all-year rule is not checked.
    sheet().editor->allYearRound()->setCurrentIndex(1);
    // Entry 1 of the pop-up is the all-year choice, as the stored flag below confirms.
    sheet().editor->onAllYearRound(1);
    alerts.alerts.clear();
    pane->onCityOK();
    EXPECT_TRUE(alerts.alerts.isEmpty());
    EXPECT_TRUE(prefs.locationsForKey(key::Cities)
                    .value(2)
                    .dict()
                    .value(field::DSTAllYearRound)
                    .boolValue());
}

// Takes real coordinates from stored fraction to sheet fields and back. If this were not exact, a
// city could drift a little whenever its fields are stored.
TEST_F(CitySheet, CoordinatesOfTheZoneTableComeBackUnchanged) {
    const auto table = readZoneTab(zoneinfoDirectory() + QStringLiteral("/zone1970.tab"));
    // The table may be absent, and a nearly empty one would let the loop pass without testing
    // much.
    ASSERT_TRUE(table && table->size() > 200);
    int checked = 0;
    for (const ZoneTabEntry& e : *table) {
        // Degrees become minutes: 51.5° is 3090. The small tolerance below allows for rounding in
        // the double, while rows that also give seconds are skipped.
        const double latMinutes = e.latitude * 60, lonMinutes = e.longitude * 60;
        // Only the ±DDMM±DDDMM rows: whole minutes.
        if (std::abs(latMinutes - std::round(latMinutes)) > 1e-9 ||
            std::abs(lonMinutes - std::round(lonMinutes)) > 1e-9)
            continue;
        MachineLocation loc;
        loc.latitude = doubleToFract(e.latitude / 90);
        loc.longitude = doubleToFract(e.longitude / 90);
        const Dict c = coordinatesAndOffsetWithMachineLocation(loc);
        // Puts the separate fields together as signed minutes. A set flag means south or west, so
        // 33° 52′ south is -(33 * 60 + 52) = -2032.
        auto minutes = [&](const char* d, const char* m, const char* sign) {
            const qint64 v = coordinate(c, d) * 60 + coordinate(c, m);
            return coordinateFlag(c, sign) ? -v : v;
        };
        ASSERT_EQ(minutes("LatitudeDegrees", "LatitudeMinutes", "NorthSouth"),
                  qint64(std::round(latMinutes)))
            << e.zone.toStdString();
        ASSERT_EQ(minutes("LongitudeDegrees", "LongitudeMinutes", "EastWest"),
                  qint64(std::round(lonMinutes)))
            << e.zone.toStdString();
        // Equality without tolerance: the fields must give back the very same fraction, not just
        // the same minute.
        ASSERT_EQ(angleFract(c, "LatitudeDegrees", "LatitudeMinutes", "NorthSouth"), loc.latitude);
        ASSERT_EQ(angleFract(c, "LongitudeDegrees", "LongitudeMinutes", "EastWest"), loc.longitude);
        ++checked;
    }
    // Counts the rows really compared, in case nearly all were skipped.
    EXPECT_GT(checked, 200);
    // 180° east saturates the fraction and still shows as 180° 00′.
    MachineLocation east;
    // 180 / 90 is 2.0, just beyond what the fraction can hold.
    east.longitude = doubleToFract(2.0);
    const Dict c = coordinatesAndOffsetWithMachineLocation(east);
    EXPECT_EQ(coordinate(c, "LongitudeDegrees"), 180);
    EXPECT_EQ(coordinate(c, "LongitudeMinutes"), 0);
    // Still east: the value stops at the limit and does not wrap round to 180° west.
    EXPECT_FALSE(coordinateFlag(c, "EastWest"));
}

// Paris is opened and cancelled: its fields, its references and the state of OK come from the
// record, and Cancel clears them again.
TEST_F(CitySheet, TheSheetShowsTheStoredCity) {
    selectCity(0);
    pane->onEditCity();
    EXPECT_EQ(sheet().city->text(), "Paris");
    EXPECT_EQ(sheet().latitudeDegrees->text(), "48");
    EXPECT_EQ(sheet().latitudeMinutes->text(), "52");
    EXPECT_EQ(sheet().longitudeMinutes->text(), "20");
    EXPECT_EQ(sheet().eastWest->text(), "E");
    EXPECT_EQ(sheet().offsetHours->text(), "1");
    EXPECT_EQ(sheet().standardAbbreviation->text(), "CET");
    EXPECT_EQ(sheet().standardReference->gmtDelta(), 3600);
    // The standard 3600 s plus the hour of daylight saving time.
    EXPECT_EQ(sheet().daylightReference->gmtDelta(), 7200);
    EXPECT_TRUE(sheet().daylightAbbreviation->isEnabled());
    EXPECT_TRUE(sheet().ok->isEnabled());
    // Nothing has been edited, so the abbreviation of a stored city is not due for a check.
    EXPECT_FALSE(pane->checkStandardAbbreviation());
    typeInto(sheet().city, "");
    EXPECT_FALSE(sheet().ok->isEnabled());
    pane->onCityCancel();
    // No record is being edited after Cancel, so callers must expect null here.
    EXPECT_FALSE(pane->editedRecord());
    // The fields are reset as well, so Paris's coordinates do not linger in the sheet.
    EXPECT_EQ(sheet().latitudeDegrees->text(), "0");
}

// An abbreviation is doubtful when a zone of that name is known but none has the city's offset. OK
// then asks instead of refusing.
TEST_F(CitySheet, DoubtfulAbbreviationsAreQuestions) {
    EXPECT_FALSE(pane->editedRecord());
    // The text leaves out a part that is zero: +00:30 has no hours and +02:00 no minutes.
    struct Case {
        const char* offset;
        const char* text;
    } cases[] = {
        {"+05:30", "+5 h 30 min"}, {"+00:30", "+30 min"}, {"+02:00", "+2 h"}, {"-03:00", "-3 h"}};
    for (const Case& c : cases) {
        newCity();
        setOffset(c.offset);
        // Lower case still finds CET. Its 3600 s match none of the four offsets, so each case is
        // doubtful.
        typeInto(sheet().standardAbbreviation, "cet");
        QString text;
        // Returns the name of the field when its abbreviation is doubtful and fills in the offset
        // text; otherwise the result is empty.
        EXPECT_EQ(pane->_checkTimeZone(field::STZ, offsetSeconds(*pane->coordinates()), &text),
                  "STZ");
        EXPECT_EQ(text, c.text);
        pane->onCityCancel();
    }
    // Unknown, or matching in its own offset: silent.
    newCity();
    typeInto(sheet().standardAbbreviation, "XYZ");
    // An unknown abbreviation has no known offset to disagree with, so it passes. The text pointer
    // may be null.
    EXPECT_EQ(pane->_checkTimeZone(field::STZ, 0, nullptr), "");
    typeInto(sheet().standardAbbreviation, "IST");
    EXPECT_EQ(pane->_checkTimeZone(field::STZ, 19800, nullptr), "");

    // One doubtful: Cancel keeps everything and focuses the abbreviation.
    setOffset("+05:30");
    typeInto(sheet().standardAbbreviation, "CET");
    // Index 1 in {"OK", "Cancel"}.
    alerts.answers = {1};
    pane->onCityOK();
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].title, "Is “CET” the right time zone for Testville?");
    EXPECT_EQ(alerts.alerts[0].message, "No time zone “CET” has the offset from UTC +5 h 30 min.");
    EXPECT_EQ(alerts.alerts[0].buttons, QStringList({"OK", "Cancel"}));
    EXPECT_EQ(sheet().sheet->focusWidget(), sheet().standardAbbreviation);
    // The check is still due after Cancel, so pressing OK again asks the same question.
    EXPECT_TRUE(pane->checkStandardAbbreviation());
    expectNothingStored();

    // Both doubtful.
    alerts.alerts.clear();
    // An all-year rule brings the daylight abbreviation into play. Its offset is 5 h 30 min plus
    // one hour, and IST at 5 h 30 min no longer fits.
    sheet().editor->allYearRound()->setCurrentIndex(1);
    sheet().editor->onAllYearRound(1);
    typeInto(sheet().daylightAbbreviation, "IST");
    alerts.answers = {1};
    pane->onCityOK();
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].title, "Are “CET” and “IST” the right time zones for Testville?");
    EXPECT_EQ(alerts.alerts[0].message,
              "No time zone “CET” has the offset from UTC +5 h 30 min, and no time zone “IST” "
              "has the offset from UTC +6 h 30 min.");
    expectNothingStored();

    // A standard zone picked from the reference pop-up is not questioned.
    alerts.alerts.clear();
    // An empty abbreviation is not questioned, which leaves only the standard one in play.
    typeInto(sheet().daylightAbbreviation, "");
    setOffset("+01:00");
    // The items are read only after the pop-up has been opened once with the offset at +01:00;
    // item 1 is then CET.
    sheet().standardReference->showPopup();
    sheet().standardReference->hidePopup();
    ASSERT_GE(sheet().standardReference->count(), 2);
    EXPECT_EQ(sheet().standardReference->itemData(1).toString(), "CET");
    typeInto(sheet().standardAbbreviation, "IST");
    // The choice overwrites the IST typed before and also marks the standard abbreviation as
    // settled.
    pane->onTimeZonesReference(*sheet().standardReference, 1);
    EXPECT_EQ(sheet().standardAbbreviation->text(), "CET");
    EXPECT_FALSE(pane->checkStandardAbbreviation());
    setOffset("+01:00"); // typing the offset asks again
    // True although CET does fit +01:00: the flag says that a check is due, not that the
    // abbreviation is wrong.
    EXPECT_TRUE(pane->checkStandardAbbreviation());
    // Picking again settles it once more, so OK has nothing to ask.
    pane->onTimeZonesReference(*sheet().standardReference, 1);
    pane->onCityOK();
    EXPECT_TRUE(alerts.alerts.isEmpty());
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(prefs.locationsForKey(key::Cities).value(2).dict().value(field::STZ).string(), "CET");
}

// Walks through four cases: nothing changed, same name and country, same coordinates, and all
// three the same in a new city. Each match gets its own wording, and a refusal focuses the field
// to change.
TEST_F(CitySheet, DuplicateQuestions) {
    // Unchanged: nothing asked, the record stored as it was.
    selectCity(0);
    pane->onEditCity();
    pane->onCityOK();
    EXPECT_TRUE(alerts.alerts.isEmpty());
    EXPECT_EQ(prefs.locationsForKey(key::Cities), stored);
    // Saving without a change still posts one notice, with the position of the city.
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].name, msg::CityEdited);
    EXPECT_EQ(posted[0].userInfo.value("Edited Location").integerValue(), 0);
    restoreCities();

    // Renamed to another city of the same country, in other letters' case.
    selectCity(1);
    pane->onEditCity();
    // Lyon keeps its own coordinates, so only name and country collide. The comparison ignores
    // case.
    typeInto(sheet().city, "PARIS");
    alerts.answers = {1};
    pane->onCityOK();
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].title, "Another city of this name and country already exists. "
                                      "Keep your changes anyway?");
    EXPECT_EQ(alerts.alerts[0].buttons, QStringList({"Edit", "Cancel"}));
    // The name is the field to change, and the refused text stays in it.
    EXPECT_EQ(sheet().sheet->focusWidget(), sheet().city);
    EXPECT_EQ(sheet().city->text(), "PARIS");
    expectNothingStored();

    // Moved onto Paris's coordinates.
    alerts.alerts.clear();
    // The name goes back first, so that the coordinates are the only thing shared with Paris.
    typeInto(sheet().city, "Lyon");
    typeInto(sheet().latitudeDegrees, "48");
    typeInto(sheet().latitudeMinutes, "52");
    typeInto(sheet().longitudeDegrees, "2");
    typeInto(sheet().longitudeMinutes, "20");
    alerts.answers = {1};
    pane->onCityOK();
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].title,
              "Paris, France already has these coordinates. Keep your changes anyway?");
    EXPECT_EQ(sheet().sheet->focusWidget(), sheet().latitudeDegrees);
    expectNothingStored();
    // Accepted, it saves.
    alerts.alerts.clear();
    // Same entries, but no new answer is queued, so the alert now takes its first button, Edit.
    pane->onCityOK();
    EXPECT_EQ(alerts.alerts.size(), 1);
    // The typed 48° 52′ gives exactly the fraction stored for Paris.
    EXPECT_EQ(machineLoc(prefs.locationsForKey(key::Cities)[1]["Loc"].data()).latitude,
              machineLoc(stored[0]["Loc"].data()).latitude);

    // A new city of the same name, country and coordinates: saved at once when accepted.
    restoreCities();
    selectCity(0);
    pane->onDuplicateCity();
    EXPECT_EQ(sheet().city->text(), "Paris Copy");
    // Indexes 0 and 1 are taken, so the copy gets 2.
    EXPECT_EQ(pane->editedRecord()->value(field::Index).integerValue(), 2);
    typeInto(sheet().city, "Paris");
    pane->onCityOK();
    // One question covers name, country and coordinates together, instead of one for each.
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].title, "A city of this name, country and coordinates already "
                                      "exists. Add this one anyway?");
    EXPECT_EQ(alerts.alerts[0].buttons, QStringList({"Add", "Cancel"}));
    ASSERT_EQ(prefs.locationsForKey(key::Cities).size(), 3);
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].name, msg::CityAdded);
    // The saved copy is selected. value(0) gives 0 if no row is selected, so the check fails
    // cleanly instead of reading past the end.
    EXPECT_EQ(
        pane->citiesTable().indexForLocationInRow(pane->citiesTable().selectedRowList().value(0)),
        2);
}

TEST_F(CitySheet, ARenameKeepsCoordinatesBetweenMinutes) {
    // Stored coordinates that no field shows exactly stay as they are.
    Dict odd = city("Odd", "Nowhere", 2, 0, 0, 0, 0, 3600 + 7);
    // Raw fractions that fall between whole minutes, a western longitude and 7 seconds of offset:
    // none of this survives a trip through fields of degrees, hours and minutes.
    odd.insert(field::Loc, Value::fromData(dataWithMachineLoc({123456789, -987654321, 3600 + 7})));
    Array cities = stored;
    cities << Value(odd);
    prefs.setArray(key::Cities, cities);
    // The list was changed behind the table's back, so the table must catch up before position 2
    // has a row.
    pane->citiesTable().synchronizeLocations();
    selectCity(2);
    pane->onEditCity();
    typeInto(sheet().city, "Odder");
    pane->onCityOK();
    EXPECT_TRUE(alerts.alerts.isEmpty());
    const Dict saved = prefs.locationsForKey(key::Cities).value(2).dict();
    EXPECT_EQ(saved.value(field::City).string(), "Odder");
    // The whole Loc data is compared. Rebuilding it from the fields would already lose the 7
    // seconds.
    EXPECT_EQ(saved.value(field::Loc), odd.value(field::Loc));
}

// Opening a shipped city and pressing OK must change nothing and ask nothing, whatever its
// coordinates or rule.
TEST_F(CitySheet, ShippedCitiesOpenedAndKeptStayAsStored) {
    const Bundle bundle(test::buildBundlePath());
    const Array cities = bundle.propertyListResource(QStringLiteral("Cities")).array();
    // Makes sure that the real list was loaded; an empty one would pass every check below.
    ASSERT_GT(cities.size(), 1000);
    prefs.setArray(key::TimeZones,
                   bundle.propertyListResource(QStringLiteral("Time Zones")).array());
    prefs.setArray(key::Cities, cities);
    pane->citiesTable().synchronizeLocations();
    QList<qint64> sample;
    // Every 97th city, which gives at least eleven for a list of more than 1000, spread over the
    // whole of it.
    for (qint64 p = 0; p < cities.size(); p += 97)
        sample << p;
    // Adds some cities by name. One may already be in the sample; it is then opened twice, and the
    // count of notices below still holds.
    for (qint64 p = 0; p < cities.size(); ++p)
        if (QStringList{"Paris", "New York", "Havana", "Lord Howe", "Chatham"}.contains(
                cities[p].dict().value(field::City).string()))
            sample << p;
    for (qint64 p : sample) {
        selectCity(p);
        pane->onEditCity();
        pane->onCityOK();
        ASSERT_TRUE(alerts.alerts.isEmpty())
            << cities[p].dict().value(field::City).string().toStdString();
    }
    // One notice for each OK, even though no record changed.
    EXPECT_EQ(posted.size(), sample.size());
    // Compares the full list, so a change to a city outside the sample would show as well.
    EXPECT_EQ(prefs.locationsForKey(key::Cities), cities);
}

} // namespace
} // namespace hrl
