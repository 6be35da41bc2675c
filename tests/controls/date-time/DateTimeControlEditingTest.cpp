// The date and time entry control: typing, stepping, AM/PM letters and the component setters
// over real locale data, the calendars' year limits, focus and Tab, and format changes.
#include "DateTimeControlFixture.h"

#include <QVBoxLayout>

namespace hrl::test {
namespace {

// Drives the date and time control as a user would, with focus, clicks and keys, and through its
// setters, then compares the resulting date, edited cell, stepper and action count. The fixture's
// makeControl() builds a control over a service for one locale, edit() focuses it and clicks a
// cell, and key() or type() sends keys and tells whether they were taken. Only user input may
// raise the fixture's `actions` counter. A second makeControl() in the same test destroys the
// earlier control, so references to that one must not be used afterwards.
enum class Element { Year, Month, Day, Hour, Minute, AMPM, Beats };

// One row of the typing table: a control is made from `locale`, `type` and `start`, the cell of
// `element` is edited, and `keys` are sent in order. With `taken` false the control must ignore
// the key, leave the date alone and send no action.
struct EditCase {
    const char* name;
    const char* locale;
    unsigned type;
    Date start;
    Element element;
    std::vector<QString> keys; // "Up" and "Down" are the arrows (with the stepper on)
    Date expected;
    bool taken = true;
};

using DateTimeControlEditing = DateTimeControlTest;

// Looks the cell up in the current layout, because its index depends on locale and type. The beats
// layout is "@" followed by the number, hence the fixed 1. Call it after setUseBeats() and
// setType(), which replace the layout.
int cellOf(const VLDateTime& c, Element e) {
    const DateTimeCellLayout& l = c.cellLayout();
    switch (e) {
    case Element::Year:
        return l.yearCell;
    case Element::Month:
        return l.monthCell;
    case Element::Day:
        return l.dayCell;
    case Element::Hour:
        return l.hourCell;
    case Element::Minute:
        return l.minuteCell;
    case Element::AMPM:
        return l.ampmCell;
    case Element::Beats:
        return 1;
    }
    return -1;
}

// The controls run at UTC offset 0, so the civil UTC times in the table are also the times shown
// in the cells.
TEST_F(DateTimeControlEditing, KeysChangeTheEditedComponent) {
    using D = Date;
    const auto T = VLDateTime::TimeType;
    const auto Dt = VLDateTime::DateType;
    // A typed digit is appended to the shown number if the result is allowed, otherwise it starts
    // a new one: hour 01 and 5 give 15, then 9 gives 09. Minute 30 with 5, 7, 8 runs 05, 57, 08.
    // The half of the day is kept, so 9 PM with 1, 2 ends at 12 PM, which is noon. A lone 0 that
    // makes no valid month changes nothing but is still taken. Beats 123 and 4 drop the leading 1:
    // 234 beats are 20217.6 seconds, and the time set is 05:36:58.
    const std::vector<EditCase> cases = {
        {"24-hour 01, 5",
         "de_DE",
         T,
         D::fromCivilUTC(2024, 3, 5, 1, 30),
         Element::Hour,
         {"5"},
         D::fromCivilUTC(2024, 3, 5, 15, 30)},
        {"24-hour 01, 5 then 9",
         "de_DE",
         T,
         D::fromCivilUTC(2024, 3, 5, 1, 30),
         Element::Hour,
         {"5", "9"},
         D::fromCivilUTC(2024, 3, 5, 9, 30)},
        {"12-hour 1 PM, 0",
         "en_US",
         T,
         D::fromCivilUTC(2024, 3, 5, 13, 0),
         Element::Hour,
         {"0"},
         D::fromCivilUTC(2024, 3, 5, 22, 0)},
        {"12-hour 11 AM, 0",
         "en_US",
         T,
         D::fromCivilUTC(2024, 3, 5, 11, 0),
         Element::Hour,
         {"0"},
         D::fromCivilUTC(2024, 3, 5, 10, 0)},
        {"12-hour 9 PM, 1 2",
         "en_US",
         T,
         D::fromCivilUTC(2024, 3, 5, 21, 0),
         Element::Hour,
         {"1", "2"},
         D::fromCivilUTC(2024, 3, 5, 12, 0)},
        {"minute 5 7 8",
         "de_DE",
         T,
         D::fromCivilUTC(2024, 3, 5, 1, 30),
         Element::Minute,
         {"5", "7", "8"},
         D::fromCivilUTC(2024, 3, 5, 1, 8)},
        {"month 12, 3",
         "en_US",
         Dt,
         D::fromCivilUTC(2024, 12, 15, 12),
         Element::Month,
         {"3"},
         D::fromCivilUTC(2024, 3, 15, 12)},
        {"month 1, 0",
         "en_US",
         Dt,
         D::fromCivilUTC(2024, 1, 15, 12),
         Element::Month,
         {"0"},
         D::fromCivilUTC(2024, 10, 15, 12)},
        {"month 03, 0 keeps March",
         "de_DE",
         Dt,
         D::fromCivilUTC(2024, 3, 15, 12),
         Element::Month,
         {"0"},
         D::fromCivilUTC(2024, 3, 15, 12)},
        {"day 31 in February",
         "de_DE",
         Dt,
         D::fromCivilUTC(2024, 2, 15, 12),
         Element::Day,
         {"3", "1"},
         D::fromCivilUTC(2024, 2, 1, 12)},
        {"two-digit year 24, 5",
         "en_US",
         Dt,
         D::fromCivilUTC(2024, 3, 15, 12),
         Element::Year,
         {"5"},
         D::fromCivilUTC(2045, 3, 15, 12)},
        {"four-digit year",
         "ja_JP",
         Dt,
         D::fromCivilUTC(2024, 3, 15, 12),
         Element::Year,
         {"1", "9", "9", "9"},
         D::fromCivilUTC(1999, 3, 15, 12)},
        {"beats 123, 4",
         "de_DE",
         T,
         D::fromCivilUTC(2024, 3, 5, 2, 57, 8),
         Element::Beats,
         {"4"},
         D::fromCivilUTC(2024, 3, 5, 5, 36, 58)},
        {"hour 23 up",
         "de_DE",
         T,
         D::fromCivilUTC(2024, 3, 5, 23, 10),
         Element::Hour,
         {"Up"},
         D::fromCivilUTC(2024, 3, 5, 0, 10)},
        {"minute 0 down",
         "de_DE",
         T,
         D::fromCivilUTC(2024, 3, 5, 23, 0),
         Element::Minute,
         {"Down"},
         D::fromCivilUTC(2024, 3, 5, 23, 59)},
        {"December up",
         "en_US",
         Dt,
         D::fromCivilUTC(2024, 12, 15, 12),
         Element::Month,
         {"Up"},
         D::fromCivilUTC(2024, 1, 15, 12)},
        {"January down",
         "en_US",
         Dt,
         D::fromCivilUTC(2024, 1, 15, 12),
         Element::Month,
         {"Down"},
         D::fromCivilUTC(2024, 12, 15, 12)},
        {"day 1 down",
         "en_US",
         Dt,
         D::fromCivilUTC(2024, 2, 1, 12),
         Element::Day,
         {"Down"},
         D::fromCivilUTC(2024, 2, 29, 12)},
        {"year 9999 up",
         "ko_KR",
         Dt,
         D::fromCivilUTC(9999, 6, 15, 12),
         Element::Year,
         {"Up"},
         D::fromCivilUTC(9999, 6, 15, 12)},
        {"year up",
         "ko_KR",
         Dt,
         D::fromCivilUTC(2024, 2, 29, 12),
         Element::Year,
         {"Up"},
         D::fromCivilUTC(2025, 2, 28, 12)},
        {"p at 09:00",
         "en_US",
         T,
         D::fromCivilUTC(2024, 3, 5, 9, 0),
         Element::AMPM,
         {"p"},
         D::fromCivilUTC(2024, 3, 5, 21, 0)},
        {"a at 21:00",
         "en_US",
         T,
         D::fromCivilUTC(2024, 3, 5, 21, 0),
         Element::AMPM,
         {"a"},
         D::fromCivilUTC(2024, 3, 5, 9, 0)},
        {"m in both halves",
         "en_US",
         T,
         D::fromCivilUTC(2024, 3, 5, 21, 0),
         Element::AMPM,
         {"M"},
         D::fromCivilUTC(2024, 3, 5, 9, 0)},
        {"x goes on",
         "en_US",
         T,
         D::fromCivilUTC(2024, 3, 5, 9, 0),
         Element::AMPM,
         {"x"},
         D::fromCivilUTC(2024, 3, 5, 9, 0),
         false},
        {"digit in the AM/PM cell goes on",
         "en_US",
         T,
         D::fromCivilUTC(2024, 3, 5, 9, 0),
         Element::AMPM,
         {"5"},
         D::fromCivilUTC(2024, 3, 5, 9, 0),
         false},
        // Arabic-Indic digits: the cell shows ١ for 13:00; typed ١ reads 11, ٠ is zero.
        {"Arabic-Indic 1 then 1",
         "ar_EG",
         T,
         D::fromCivilUTC(2024, 3, 5, 13, 0),
         Element::Hour,
         {QString(QChar(0x0661))},
         D::fromCivilUTC(2024, 3, 5, 23, 0)},
        {"Arabic-Indic 0",
         "ar_EG",
         T,
         D::fromCivilUTC(2024, 3, 5, 13, 0),
         Element::Hour,
         {QString(QChar(0x0660))},
         D::fromCivilUTC(2024, 3, 5, 22, 0)},
        {"ASCII 2 after Arabic-Indic 1",
         "ar_EG",
         T,
         D::fromCivilUTC(2024, 3, 5, 13, 0),
         Element::Hour,
         {"2"},
         D::fromCivilUTC(2024, 3, 5, 12, 0)},
    };
    for (const EditCase& k : cases) {
        SCOPED_TRACE(k.name);
        // Taken anew for each row, since makeControl() has just deleted the previous row's
        // control.
        VLDateTime& c = makeControl(k.locale, k.type, k.start);
        // Must come before cellOf(): switching to beats swaps the whole cell layout.
        c.setUseBeats(k.element == Element::Beats);
        // The arrow keys work only with a stepper. They wrap within the component and leave the
        // larger ones alone: 23 up gives 0 on the same day, and 1 February 2024 down gives the
        // 29th. The year does not wrap but stops at 9999, and 29 February becomes the 28th in
        // 2025.
        c.setHasStepper(true);
        c.resize(200, 26);
        edit(cellOf(c, k.element));
        // Keys sent to the wrong cell would make the rest of the row meaningless. A failed ASSERT
        // leaves the whole test, not just this row.
        ASSERT_EQ(c.editingCell(), cellOf(c, k.element));
        // Becomes false if a single key is ignored. The call stands left of && below, so later
        // keys are still sent after a refused one.
        bool taken = true;
        // The loop variable hides the fixture's key() method, which is why the call below needs
        // `this->`.
        for (const QString& key : k.keys) {
            if (key == "Up" || key == "Down")
                taken = this->key(key == "Up" ? Qt::Key_Up : Qt::Key_Down) && taken;
            else
                taken = type(key.front()) && taken;
        }
        EXPECT_EQ(c.date().toIsoString(), k.expected.toIsoString());
        EXPECT_EQ(taken, k.taken);
        // One action for each key taken, even when the date stays the same, as with 0 typed into
        // month 03 or Up at year 9999.
        EXPECT_EQ(actions, k.taken ? int(k.keys.size()) : 0);
        // The stepper follows the edited component.
        if (k.taken) {
            EXPECT_EQ(c.stepper().intValue(), k.element == Element::AMPM     ? c.ampm()
                                              : k.element == Element::Beats  ? c.beats()
                                              : k.element == Element::Hour   ? c.hour()
                                              : k.element == Element::Minute ? c.minute()
                                              : k.element == Element::Year   ? c.year()
                                              : k.element == Element::Month  ? c.month()
                                                                             : c.day());
        }
        // makeControl() does not reset the counter, so it is cleared here for the next row.
        actions = 0;
    }
}

TEST_F(DateTimeControlEditing, ArabicHourCellShowsArabicIndicDigits) {
    VLDateTime& c =
        makeControl("ar_EG", VLDateTime::TimeType, Date::fromCivilUTC(2024, 3, 5, 13, 0));
    // The digits start with the locale's zero, U+0660, so the hour cell's U+0661 is a one: 13:00
    // on a 12-hour clock.
    EXPECT_EQ(service->digits().front(), QString(QChar(0x0660)));
    EXPECT_EQ(cellText(c.cellLayout().hourCell), QString(QChar(0x0661)));
}

// The setters clamp values out of range where the arrow keys would wrap, and shorten the day when
// the target month or year lacks it.
TEST_F(DateTimeControlEditing, ComponentSetters) {
    VLDateTime& c = makeControl("en_US", VLDateTime::DateType, Date::fromCivilUTC(2024, 1, 31, 8));
    // 31 January has no counterpart in February, so the day becomes the 29th in 2024 and, below,
    // the 28th in 2023.
    c.setMonth(2);
    EXPECT_EQ(c.date(), Date::fromCivilUTC(2024, 2, 29, 8));
    c.setDate(Date::fromCivilUTC(2023, 1, 31, 8));
    c.setMonth(2);
    EXPECT_EQ(c.date(), Date::fromCivilUTC(2023, 2, 28, 8));
    // 13 is clamped to 12. The day stays 28: the 31 lost on the way through February is not
    // remembered.
    c.setMonth(13);
    EXPECT_EQ(c.date(), Date::fromCivilUTC(2023, 12, 28, 8));
    c.setMonth(-4);
    EXPECT_EQ(c.date(), Date::fromCivilUTC(2023, 1, 28, 8));
    c.setDate(Date::fromCivilUTC(2024, 2, 29, 8));
    c.setYear(2023);
    EXPECT_EQ(c.date(), Date::fromCivilUTC(2023, 2, 28, 8));
    // The upper bound is the length of the current month, here February 2023.
    c.setDay(40);
    EXPECT_EQ(c.day(), 28);
    c.setDay(0);
    EXPECT_EQ(c.day(), 1);
    c.setYear(12345);
    EXPECT_EQ(c.year(), 9999);
    // Clamped to year 1 of the same era; the setter does not cross into the years before Christ.
    c.setYear(-3);
    EXPECT_EQ(c.year(), 1);
    EXPECT_EQ(c.era(), 1);

    c.setDate(Date::fromCivilUTC(2024, 3, 5, 15, 0));
    // 15:00 is already in the second half, so nothing moves; 0 then takes off twelve hours, and 7
    // counts as 1 and puts them back.
    c.setAMPM(1);
    EXPECT_EQ(c.date(), Date::fromCivilUTC(2024, 3, 5, 15, 0));
    c.setAMPM(0);
    EXPECT_EQ(c.date(), Date::fromCivilUTC(2024, 3, 5, 3, 0));
    c.setAMPM(7);
    EXPECT_EQ(c.date(), Date::fromCivilUTC(2024, 3, 5, 15, 0));
    // The setter takes hours of the 24-hour day even though this locale shows a 12-hour clock.
    c.setHour(30);
    EXPECT_EQ(c.hour(), 23);
    c.setMinute(-1);
    EXPECT_EQ(c.minute(), 0);
    EXPECT_EQ(actions, 0); // setters are not user changes
}

TEST_F(DateTimeControlEditing, BeatsRoundTripInTheControlsZone) {
    VLDateTime& c =
        makeControl("de_DE", VLDateTime::TimeType, Date::fromCivilUTC(2024, 3, 5, 0, 0), 3600);
    c.setUseBeats(true);
    // A beat lasts 86.4 seconds, so 500 begins at 43200 seconds, exactly noon in the control's
    // zone. The setter lands one second later, inside the beat.
    c.setBeats(500);
    EXPECT_EQ(c.date(), Date::fromCivilUTC(2024, 3, 5, 11, 0, 1)); // 12:00:01 at UTC+1
    EXPECT_EQ(c.beats(), 500);
    // Since 86.4 is not whole, most beats start at a fraction of a second. Going through all 1000
    // shows that no value reads back as its neighbour.
    for (int b = 0; b <= 999; ++b) {
        c.setBeats(b);
        ASSERT_EQ(c.beats(), b);
    }
    c.setBeats(1200);
    EXPECT_EQ(c.beats(), 999);
}

// The year limits of calendars other than the Gregorian one.
TEST_F(DateTimeControlEditing, CalendarYearLimits) {
    {
        SCOPED_TRACE("Buddhist");
        VLDateTime& c =
            makeControl("th_TH", VLDateTime::DateType, Date::fromCivilUTC(2024, 3, 15, 12));
        // The Buddhist calendar counts 543 years ahead: 2024 + 543 = 2567. The limits of 1 and
        // 9999 apply to this number, not to the Gregorian year.
        EXPECT_EQ(c.year(), 2567);
        c.setYear(12000);
        EXPECT_EQ(c.year(), 9999);
        c.setYear(0);
        EXPECT_EQ(c.year(), 1);
        // Two clamped year changes have left the month and day untouched.
        EXPECT_EQ(c.month(), 3);
        EXPECT_EQ(c.day(), 15);
    }
    {
        SCOPED_TRACE("Ethiopic and Indian");
        VLDateTime& e = makeControl("am_ET@calendar=ethiopic", VLDateTime::DateType,
                                    Date::fromCivilUTC(2024, 3, 15, 12));
        EXPECT_EQ(e.era(), 1);
        e.setYear(12000);
        EXPECT_EQ(e.year(), 9999);
        // This replaces the Ethiopic control, so `e` dangles from here on and its checks have to
        // come first.
        VLDateTime& i = makeControl("hi_IN@calendar=indian", VLDateTime::DateType,
                                    Date::fromCivilUTC(2024, 3, 15, 12));
        i.setYear(12000);
        EXPECT_EQ(i.year(), 9999);
    }
    {
        SCOPED_TRACE("Chinese");
        VLDateTime& c = makeControl("zh@calendar=chinese", VLDateTime::DateType,
                                    Date::fromCivilUTC(2024, 3, 15, 12));
        // In the Chinese calendar the era is the sixty-year cycle and the year runs from 1 to 60
        // within it. 75 is held at 60 rather than carried over as year 15 of the next cycle.
        const int cycle = c.era();
        c.setYear(75);
        EXPECT_EQ(c.year(), 60);
        EXPECT_EQ(c.era(), cycle);
        c.setYear(0);
        EXPECT_EQ(c.year(), 1);
        EXPECT_EQ(c.era(), cycle);
    }
    {
        SCOPED_TRACE("Japanese, within the current era");
        VLDateTime& c = makeControl("ja_JP@calendar=japanese", VLDateTime::DateType,
                                    Date::fromCivilUTC(2024, 3, 15, 12));
        // The era number is read from the control, so the test needs no ICU constant. 2024 is
        // Reiwa 6, as 2019 was its first year.
        const int reiwa = c.era();
        EXPECT_EQ(c.year(), 6);
        // The era is still open, so no end date limits the year; the cap is 99.
        c.setYear(150);
        EXPECT_EQ(c.year(), 99);
        EXPECT_EQ(c.era(), reiwa);
    }
    {
        SCOPED_TRACE("Japanese, past the era's end");
        // Heisei 12; Heisei 40 would be Reiwa 10, so the year falls back to Heisei's last
        // year with a 1 June (Heisei 30; 1 June 2019 is Reiwa 1).
        VLDateTime& c = makeControl("ja_JP@calendar=japanese", VLDateTime::DateType,
                                    Date::fromCivilUTC(2000, 6, 1, 12));
        const int heisei = c.era();
        c.setYear(40);
        EXPECT_EQ(c.era(), heisei);
        EXPECT_EQ(c.year(), 30);
        EXPECT_EQ(c.date(), Date::fromCivilUTC(2018, 6, 1, 12));
        // With 5 January, Heisei 31 still began in Heisei.
        c.setDate(Date::fromCivilUTC(2000, 1, 5, 12));
        // Heisei ended on 30 April 2019, so 5 January 2019 still belongs to it, and 31 is allowed
        // here where the June date had to stop at 30.
        c.setYear(40);
        EXPECT_EQ(c.date(), Date::fromCivilUTC(2019, 1, 5, 12));
    }
    {
        SCOPED_TRACE("Japanese, before the era began");
        // 5 January of Heisei 1 was still Showa 64: Heisei 2 is taken.
        VLDateTime& c = makeControl("ja_JP@calendar=japanese", VLDateTime::DateType,
                                    Date::fromCivilUTC(1995, 1, 5, 12));
        // Heisei began on 8 January 1989, so the first 5 January within it is that of 1990.
        c.setYear(1);
        EXPECT_EQ(c.date(), Date::fromCivilUTC(1990, 1, 5, 12));
    }
}

// Era 0 is BC, where year numbers fall as time passes: Up from 5 BC must give 4 BC, not 6 BC.
TEST_F(DateTimeControlEditing, YearsBeforeChristStepForwardInTime) {
    VLDateTime& c = makeControl("ko_KR", VLDateTime::DateType, gregorian(0, 5, 6, 1));
    ASSERT_EQ(c.era(), 0);
    c.setHasStepper(true);
    edit(c.cellLayout().yearCell);
    key(Qt::Key_Up);
    EXPECT_EQ(c.era(), 0);
    EXPECT_EQ(c.year(), 4);
    EXPECT_EQ(c.date(), gregorian(0, 4, 6, 1));
    // From 1 AD the stepper's 0 reaches 1 BC.
    c.setDate(gregorian(1, 1, 6, 1));
    // There is no year 0 between the eras, so one step down from 1 AD is 1 BC. setDate() kept the
    // year cell in editing, so no new click is needed.
    key(Qt::Key_Down);
    EXPECT_EQ(c.era(), 0);
    EXPECT_EQ(c.year(), 1);
}

TEST_F(DateTimeControlEditing, StepperClickStepsAndSendsTheActionOnce) {
    VLDateTime& c =
        makeControl("de_DE", VLDateTime::TimeType, Date::fromCivilUTC(2024, 3, 5, 10, 0));
    c.setHasStepper(true);
    c.resize(120, 26);
    edit(c.cellLayout().hourCell);
    const QRectF s = c.stepperRect();
    // The stepper rectangle counts y from the bottom, Qt's events from the top, hence the flip.
    // With a rectangle 22 high at y = 0 in a control 26 high, the point is 26 - 16.5 = 9.5 from
    // the top, in the upper half.
    const QPointF upper(s.center().x(), c.height() - (s.y() + s.height() * 0.75));
    QMouseEvent press(QEvent::MouseButtonPress, upper, c.mapToGlobal(upper), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&c, &press);
    // The press already steps the hour, but the action waits for the release, so a click reports
    // once.
    EXPECT_EQ(c.hour(), 11);
    EXPECT_EQ(actions, 0);
    QMouseEvent release(QEvent::MouseButtonRelease, upper, c.mapToGlobal(upper), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&c, &release);
    EXPECT_EQ(actions, 1);
    // Disabled, the control stops editing and so does the stepper.
    c.setEnabled(false);
    EXPECT_EQ(c.editingCell(), -1);
    EXPECT_FALSE(c.stepper().enabled);
    c.setEnabled(true);
    EXPECT_TRUE(c.stepper().enabled);
    // Without a stepper the arrows go on to the parent.
    c.setHasStepper(false);
    // Disabling ended the editing, so the cell is chosen again. That way the refused key is due to
    // the absent stepper and not to the lack of an edited cell.
    edit(c.cellLayout().hourCell);
    EXPECT_FALSE(key(Qt::Key_Up));
    EXPECT_EQ(c.hour(), 11);
}

TEST_F(DateTimeControlEditing, ClicksChooseCells) {
    VLDateTime& c = makeControl("de_DE", VLDateTime::DateType, Date::fromCivilUTC(2024, 3, 5, 12));
    c.resize(150, 26);
    // Focus arriving by Tab picks the first editable cell. In this layout the day, month and year
    // are cells 1, 3 and 5, with the separators between them.
    focusIn();
    EXPECT_EQ(c.editingCell(), 1);
    click(5);
    EXPECT_EQ(c.editingCell(), 5);
    click(4); // a separator, while a cell is edited
    EXPECT_EQ(c.editingCell(), 5);
    // Ending the focus clears the edited cell, which sets up the other case: a separator clicked
    // while nothing is edited.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&c, &out);
    EXPECT_EQ(c.editingCell(), -1);
    click(4); // a separator edits the first editable cell
    EXPECT_EQ(c.editingCell(), 1);
}

TEST_F(DateTimeControlEditing, TabMovesThroughCellsAndThenLeaves) {
    VLDateTime& c =
        makeControl("en_US", VLDateTime::TimeType, Date::fromCivilUTC(2024, 3, 5, 13, 5));
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QWidget;
    auto* after = new QWidget;
    before->setFocusPolicy(Qt::StrongFocus);
    after->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(before);
    // Ownership passes to the window, so `c` stays valid as long as `window` lives. The fixture's
    // `control` is now null, so its helpers cannot be used, and the key events below are built by
    // hand.
    layout->addWidget(control.release());
    layout->addWidget(after);
    window.show();
    // Real focus changes need a shown, active window; without one the hasFocus() checks would
    // fail.
    QApplication::setActiveWindow(&window);

    // Shift-Tab into the control edits its last editable cell.
    after->setFocus(Qt::OtherFocusReason);
    c.setFocus(Qt::BacktabFocusReason);
    ASSERT_TRUE(c.hasFocus());
    const DateTimeCellLayout& l = c.cellLayout();
    EXPECT_EQ(c.editingCell(), l.ampmCell);
    QKeyEvent backtab(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::sendEvent(&c, &backtab);
    EXPECT_EQ(c.editingCell(), l.minuteCell);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(&c, &tab);
    EXPECT_EQ(c.editingCell(), l.ampmCell);
    // Tab from the last editable cell leaves the control.
    QApplication::sendEvent(&c, &tab);
    // The control does not use up this second Tab, so Qt's own focus chain moves on to the next
    // widget and the editing ends.
    EXPECT_FALSE(c.hasFocus());
    EXPECT_TRUE(after->hasFocus());
    EXPECT_EQ(c.editingCell(), -1);
    // Tab into it edits the first.
    c.setFocus(Qt::TabFocusReason);
    EXPECT_EQ(c.editingCell(), l.hourCell);
}

TEST_F(DateTimeControlEditing, FormatChangeKeepsTheEditedElement) {
    VLDateTime& c =
        makeControl("en_US", VLDateTime::TimeType, Date::fromCivilUTC(2024, 3, 5, 13, 5));
    edit(c.cellLayout().minuteCell);
    // Saved as a number, because the layout it comes from is rebuilt by the locale change.
    const int before = c.cellLayout().minuteCell;
    ASSERT_EQ(c.editingCell(), before);
    // Korean times put the marker first, so the minute moves to another cell.
    locale->id = QStringLiteral("ko_KR");
    // Nothing is called on the control itself: the reset of the service alone must make it rebuild
    // its cells and move the edited index along with the minute.
    service->resetCurrentLocale();
    EXPECT_NE(c.cellLayout().minuteCell, before);
    EXPECT_EQ(c.editingCell(), c.cellLayout().minuteCell);
    // The stepper's range still belongs to the minute, so it moved together with the edited cell.
    EXPECT_EQ(c.stepper().maxValue, 59);

    // An edited AM/PM cell becomes the hour when the new format has no marker.
    edit(c.cellLayout().ampmCell);
    locale->id = QStringLiteral("de_DE");
    service->resetCurrentLocale();
    EXPECT_EQ(c.editingCell(), c.cellLayout().hourCell);
    // The range changes with the element: the German hour runs to 23.
    EXPECT_EQ(c.stepper().maxValue, 23);

    // A type change starts over at the first editable cell.
    edit(c.cellLayout().minuteCell);
    c.setType(VLDateTime::DateType);
    // Cell 1 is the day in the German date layout; the minute has no counterpart there to carry
    // over.
    EXPECT_EQ(c.editingCell(), 1);
}

} // namespace
} // namespace hrl::test
