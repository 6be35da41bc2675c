// The time-zone sheet: the offset bounds of each type, the longitude from the offset, the
// type and duplicate questions, and what bad input leaves untouched.
#include "../LocationsFixture.h"
#include "PaneWindowOrder.h"
#include "QuietPaneShell.h"

#include "panes/cities/CitiesAndTimeZones.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>

namespace hrl {
namespace {

using test::zoneRecord;

// Drives the time-zone sheet of a real pane by filling its fields and calling the pane's slots,
// then looks at the alerts, the stored zones and the posted messages. SetUp() stores three zones
// before it builds the pane and keeps a copy to compare with later. newZone() opens the sheet and
// fills it in; a test then calculates, confirms or cancels. Answers to questions are queued before
// the call that asks them, since the recorder replies at once.
class ZoneSheet : public test::LocationsTest {
protected:
    // The window owns the pane's view once that is its central widget. Left alone, the members
    // would go in reverse order of declaration, the pane before the window, so both are handed to
    // the helper first.
    ~ZoneSheet() override { test::endWindowThenPane(ownedWindow, pane); }
    void SetUp() override {
        prefs.setArray(key::TimeZones,
                       {zoneRecord("Coordinated Universal Time", "UTC", 0, 0, 0, false),
                        zoneRecord("Central European Time", "CET", 1, 3600),
                        zoneRecord("", "NN", 2, 7200)});
        // The baseline for expectNothingStored(), read back through the same call that is used
        // there.
        stored = prefs.locationsForKey(key::TimeZones);
        pane = std::make_unique<CitiesAndTimeZones>(shell);
        window.setCentralWidget(pane->view());
    }
    const CitiesAndTimeZones::TimeZoneSheet& sheet() const { return pane->timeZoneSheet(); }
    // setText() does not emit textEdited(), which Qt keeps for changes by the user, so the signal
    // is sent by hand to make the pane see typing.
    static void typeInto(QLineEdit* field, const QString& text) {
        field->setText(text);
        Q_EMIT field->textEdited(text);
    }
    // A new zone of that type and offset ("-05:30" or "+14:00"), named and abbreviated.
    void newZone(int type, const QString& offset, const QString& name = {},
                 const QString& abbreviation = "TST") {
        pane->onNewTimeZone();
        typeInto(sheet().timeZone, name);
        typeInto(sheet().abbreviation, abbreviation);
        sheet().type->setCurrentIndex(type);
        // setCurrentIndex() does not emit activated(), the signal of a user's choice, so the pane
        // is told of the type directly.
        pane->onType(type);
        // The checked state of the sign button means minus.
        sheet().plusMinus->setChecked(offset.startsWith('-'));
        // The offset needs a sign and two digits on each side of the colon: "-05:30" gives "05"
        // from position 1 and "30" from position 4.
        typeInto(sheet().offsetHours, offset.mid(1, 2));
        typeInto(sheet().offsetMinutes, offset.mid(4, 2));
    }
    // Puts the three controls into one text such as "82 30 E", so that a single comparison covers
    // degrees, minutes and side. The checked button means west.
    QString longitude() const {
        return QStringLiteral("%1 %2 %3")
            .arg(sheet().longitudeDegrees->text(), sheet().longitudeMinutes->text(),
                 sheet().eastWest->isChecked() ? "W" : "E");
    }
    // Both halves matter: the array must equal the baseline and no message may have gone out, not
    // even one about an unchanged list.
    void expectNothingStored() {
        EXPECT_EQ(prefs.locationsForKey(key::TimeZones), stored);
        EXPECT_TRUE(posted.isEmpty());
    }

    test::QuietPaneShell shell;
    std::unique_ptr<QMainWindow> ownedWindow = std::make_unique<QMainWindow>();
    QMainWindow& window = *ownedWindow;
    std::unique_ptr<CitiesAndTimeZones> pane;
    Array stored;
};

TEST_F(ZoneSheet, OffsetBoundsDependOnTheType) {
    // The bounds are inclusive. Type 0 runs from -12:00 to +14:00; type 1 is one hour later at
    // both ends, from -11:00 to +15:00. "+05:60" lies within the range but fails because minutes
    // stop at 59.
    struct Case {
        int type;
        const char* offset;
        bool accepted;
    } cases[] = {{0, "+14:00", true},  {0, "+14:30", false}, {0, "-12:00", true},
                 {0, "-12:01", false}, {1, "+15:00", true},  {1, "-11:30", false},
                 {1, "-11:00", true},  {0, "+05:60", false}};
    for (const Case& c : cases) {
        alerts.alerts.clear();
        newZone(c.type, c.offset);
        EXPECT_EQ(pane->_calculateLongitude(c.type == 1), c.accepted) << c.offset;
        EXPECT_EQ(alerts.alerts.size(), c.accepted ? 0 : 1) << c.offset;
        // Cancelling closes the sheet, so that the next case starts from a new zone rather than
        // from leftovers of this one.
        pane->onTimeZoneCancel();
    }
}

TEST_F(ZoneSheet, CalculateGivesTheLongitudeOfTheStandardOffset) {
    // An hour is 15 degrees, and type 1 first loses its hour of daylight saving: +02:00 becomes 1
    // hour, or 15 E. Past 180 degrees the result goes round to the other side: +14:00 is 210 E,
    // which is 150 W. A quarter of an hour gives 3 degrees 45 minutes, so +05:45 is 86 15 E.
    struct Case {
        int type;
        const char* offset;
        const char* longitude;
    } cases[] = {{0, "+05:30", "82 30 E"}, {1, "+02:00", "15 0 E"},  {0, "-12:00", "180 0 W"},
                 {1, "+13:00", "180 0 E"}, {0, "+14:00", "150 0 W"}, {0, "+05:45", "86 15 E"},
                 {0, "-03:30", "52 30 W"}};
    for (const Case& c : cases) {
        newZone(c.type, c.offset);
        pane->onCalculateLongitude();
        EXPECT_EQ(longitude(), c.longitude) << c.offset;
        // The side is held twice, in the button and in the pane's coordinates, and the two must
        // agree after a calculation.
        EXPECT_EQ((*pane->coordinates())["EastWest"].boolValue(),
                  QString(c.longitude).endsWith('W'));
        pane->onTimeZoneCancel();
    }
    EXPECT_TRUE(alerts.alerts.isEmpty());
}

// The compass-point button stays as narrow as the sign beside the offset, E or W, in the
// sheet as laid out.
TEST_F(ZoneSheet, TheEastWestButtonKeepsItsSize) {
    // The window is shown first because widths mean little before the layout has run.
    window.show();
    newZone(0, "+05:30");
    const QSize size = sheet().eastWest->size();
    EXPECT_EQ(size.width(), sheet().plusMinus->width());
    sheet().eastWest->click();
    EXPECT_EQ(sheet().eastWest->text(), "W");
    EXPECT_EQ(sheet().eastWest->size(), size);
    pane->onTimeZoneCancel();
}

TEST_F(ZoneSheet, TheTypeCheckLooksForWordsOfTheOtherType) {
    // The search ignores case, but the message quotes the word as the name spells it: "summer"
    // here, "Standard" below. An empty result means that there is nothing to ask.
    EXPECT_EQ(pane->_checkType(0, "Standard Time", "British summer Time"),
              "The time zone is of the type “Standard Time”, but its name contains “summer”.");
    EXPECT_EQ(pane->_checkType(1, "Daylight Saving Time", "Eastern Standard Time"),
              "The time zone is of the type “Daylight Saving Time”, but its name contains “Standard”.");
    EXPECT_EQ(pane->_checkType(1, "Daylight Saving Time", "British Summer Time"), "");
    EXPECT_EQ(pane->_checkType(0, "Standard Time", ""), "");
}

TEST_F(ZoneSheet, SavesANewZoneAsAUserZone) {
    newZone(0, "+05:45", "Nepal Time", "NPT");
    pane->onCalculateLongitude();
    pane->onTimeZoneOK();
    EXPECT_TRUE(alerts.alerts.isEmpty());
    const Array zones = prefs.locationsForKey(key::TimeZones);
    ASSERT_EQ(zones.size(), 4);
    const TimeZoneInfo info = timeZoneInfo(zones[3]["Info"].data());
    // 5 hours and 45 minutes are 18000 + 2700 = 20700 seconds.
    EXPECT_EQ(info.location.gmtDelta, 20700);
    EXPECT_EQ(info.user, 1);
    EXPECT_EQ(info.beats, 0);
    // The longitude is stored as a fraction of 90 degrees, so 86.25 degrees is about 0.9583.
    // Rounding in that form is why the comparison allows a small difference.
    EXPECT_NEAR(fractToDouble(info.location.longitude) * 90, 86.25, 1e-6);
    EXPECT_EQ(zones[3]["Index"].integerValue(), 3);
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].name, msg::TimeZoneAdded);
    EXPECT_FALSE(sheet().sheet->isVisible());
    // Table rows need not follow the stored order, so the selected row is turned back into a
    // stored index before it is compared with the new zone's 3.
    EXPECT_EQ(pane->timeZonesTable().indexForLocationInRow(
                  pane->timeZonesTable().selectedRowList().value(0)),
              3);
}

TEST_F(ZoneSheet, BadInputKeepsTheSheetOpenAndTheTableUnchanged) {
    // One sheet stays open through the whole test, and each stage mends the previous mistake and
    // makes another. The stages therefore depend on their order.
    newZone(0, "+01:00");
    typeInto(sheet().longitudeDegrees, "181");
    pane->onTimeZoneOK();
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].title, "The longitude is not valid.");
    EXPECT_EQ(alerts.alerts[0].message,
              "The longitude lies between 0° and 180°, with 0 to 59 minutes.");
    EXPECT_EQ(sheet().sheet->focusWidget(), sheet().longitudeDegrees);
    EXPECT_TRUE(sheet().sheet->isVisible());
    expectNothingStored();

    alerts.alerts.clear();
    typeInto(sheet().longitudeDegrees, "15");
    typeInto(sheet().offsetHours, "14");
    typeInto(sheet().offsetMinutes, "30");
    pane->onTimeZoneOK();
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].title, "The offset from UTC is not valid.");
    EXPECT_EQ(alerts.alerts[0].message, "A standard time zone lies between −12:00 and +14:00.");
    // The hours alone are within the bounds and the 30 minutes push the offset over, so the focus
    // goes to the minutes.
    EXPECT_EQ(sheet().sheet->focusWidget(), sheet().offsetMinutes);
    expectNothingStored();

    // The name speaks of summer time: Cancel to the question.
    alerts.alerts.clear();
    // This makes the offset +14:00, which is just allowed. The longitude stays at 15 degrees, and
    // no alert objects that the two do not match.
    typeInto(sheet().offsetMinutes, "0");
    typeInto(sheet().timeZone, "Summer Time");
    // Answers are button positions: 1 is Cancel and 0 goes ahead.
    alerts.answers = {1};
    pane->onTimeZoneOK();
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].title, "Is the type of this time zone correct?");
    EXPECT_EQ(alerts.alerts[0].message,
              "The time zone is of the type “Standard Time”, but its name contains “Summer”.");
    expectNothingStored();

    // Accepted once, it is not asked again; Cancel to the duplicate question.
    alerts.alerts.clear();
    typeInto(sheet().abbreviation, "CET");
    // The first answer accepts the type and the second cancels at the duplicate. Cancelling late
    // must still store nothing.
    alerts.answers = {0, 1};
    pane->onTimeZoneOK();
    ASSERT_EQ(alerts.alerts.size(), 2);
    EXPECT_EQ(alerts.alerts[1].title, "The abbreviation is already used by Central European Time. "
                                      "Do you want to add this time zone anyway?");
    EXPECT_EQ(alerts.alerts[1].buttons, QStringList({"Add", "Cancel"}));
    EXPECT_EQ(sheet().sheet->focusWidget(), sheet().timeZone);
    EXPECT_FALSE(pane->checkTimeZoneType());
    expectNothingStored();

    pane->onTimeZoneCancel();
    expectNothingStored();
    EXPECT_FALSE(sheet().sheet->isVisible());
    // Cancel also clears the fields, so the 14 typed above does not show up in the next new zone.
    EXPECT_EQ(sheet().offsetHours->text(), "0");
}

TEST_F(ZoneSheet, DuplicateQuestionsAndUnchangedEdits) {
    // No name, and another zone's abbreviation.
    newZone(0, "+01:00", "", "CET");
    alerts.answers = {0};
    pane->onTimeZoneOK();
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].title,
              "This time zone has no name, and its abbreviation is already used by Central "
              "European Time. Do you want to add this time zone anyway?");
    EXPECT_EQ(prefs.locationsForKey(key::TimeZones).size(), 4);

    // An edit that changes nothing asks nothing and stores the record as it was, with the
    // latitude and longitude that no field shows exactly.
    const Dict odd =
        zoneRecord("Odd Time", "ODD", 9, 3600 * 5 + 60 * 7, 0, true, false, 123456789, -987654321);
    Array zones = prefs.locationsForKey(key::TimeZones);
    zones << Value(odd);
    prefs.setArray(key::TimeZones, zones);
    // The array was changed behind the pane's back, so the table has to reread it before a row for
    // index 4 can be found.
    pane->timeZonesTable().synchronizeLocations();
    // Drops the message of the zone added above, so that only the edit is counted.
    posted.clear();
    alerts.alerts.clear();
    pane->timeZonesTable().selectRows({pane->timeZonesTable().rowForLocationAtIndex(4)});
    pane->onEditTimeZone();
    EXPECT_FALSE(pane->checkTimeZoneType());
    pane->onTimeZoneOK();
    EXPECT_TRUE(alerts.alerts.isEmpty());
    EXPECT_EQ(prefs.locationsForKey(key::TimeZones).at(4).dict(), odd);
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].name, msg::TimeZoneEdited);
    // The message gives the position in the stored array, 4, not the 9 held in the record.
    EXPECT_EQ(posted[0].userInfo.value("Edited Location").integerValue(), 4);

    // Built-in zones are never edited.
    pane->timeZonesTable().selectRows({pane->timeZonesTable().rowForLocationAtIndex(0)});
    pane->onEditTimeZone();
    // No record is under edit, which shows that onEditTimeZone() turned the built-in zone away
    // before the sheet took it up.
    EXPECT_FALSE(pane->editedRecord());
}

} // namespace
} // namespace hrl
