// The digit and station formatters, and the time-zone pop-up's list and offset text.
#include "../LocationsFixture.h"

#include "panes/cities/LocationFormatter.h"
#include "panes/cities/TimeZonesPopUpButton.h"

#include <unicode/simpletz.h>
#include <unicode/smpdtfmt.h>

namespace hrl {
namespace {

using test::zoneRecord;

// Runs the number and station formatters over short texts, then the time-zone pop-up over stored
// zone records. A text is first checked as partial input, which may beep, and then converted by
// getObjectValue(), which stays quiet. Offset texts are compared with ICU's own, so the expected
// values do not come from the code under test. The pop-up works in steps: type and offset are set
// first, and fillTimeZones() then reads the zones from the preferences.
struct DigitCase {
    const char* text;
    quint64 limit;
    bool partial; // accepted while editing
    // The final check agrees with the partial one in each row, so a text that passes while typing
    // is not refused at the end.
    bool final;   // accepted when editing ends
    int value;
};

TEST(LocationFormatter, AcceptsShortDigitRunsOnly) {
    // A limit of 0 means no limit on the length: "12345678" passes with 0, while "123" fails with
    // 2. Digits of other scripts are refused, although Unicode counts them as digits.
    const DigitCase cases[] = {
        {"", 2, true, true, 0},
        {"07", 2, true, true, 7},
        {"123", 2, false, false, 0},
        {"1a", 2, false, false, 0},
        {"-1", 0, false, false, 0},
        {"١٢", 0, false, false, 0},
        {"12345678", 0, true, true, 12345678},
        {"99999999999", 0, false, false, 0}, // too large for an integer: refused, never wrapped
        {"2147483647", 0, true, true, 2147483647},
    };
    for (const DigitCase& c : cases) {
        // A new recorder for each case starts the beep count at 0, so the expected count is 0 or
        // 1.
        test::RecordingAlerts alerts;
        LocationFormatter f(c.limit);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(f.isPartialStringValid(text), c.partial) << c.text;
        EXPECT_EQ(alerts.beeps, c.partial ? 0 : 1) << c.text;
        QVariant value;
        EXPECT_EQ(f.getObjectValue(&value, text), c.final) << c.text;
        EXPECT_EQ(alerts.beeps, c.partial ? 0 : 1) << "the final check is quiet: " << c.text;
        if (c.final) {
            EXPECT_EQ(value.toInt(), c.value) << c.text;
        }
    }
    EXPECT_EQ(LocationFormatter::stringForObjectValue(42), "42");
    // A string is refused even when it holds digits; the object value has to be a number.
    EXPECT_EQ(LocationFormatter::stringForObjectValue(QStringLiteral("42")), QString());
}

TEST(StationFormatter, UpperCasesLettersAndDigits) {
    test::RecordingAlerts alerts;
    StationFormatter f(4);
    // validate() takes its text by reference and upper-cases it in place, so a named variable is
    // needed and is compared afterwards.
    QString input = QStringLiteral("ab1");
    int pos = 3;
    EXPECT_EQ(f.validate(input, pos), QValidator::Acceptable);
    EXPECT_EQ(input, "AB1");
    // One text for each reason to refuse: a character that is neither letter nor digit, five
    // characters against a limit of 4, and a letter outside ASCII.
    for (const char* bad : {"ab-1", "abcde", "äb"}) {
        QString s = QString::fromUtf8(bad);
        EXPECT_EQ(f.validate(s, pos), QValidator::Invalid) << bad;
    }
    EXPECT_EQ(alerts.beeps, 3);
    QVariant value;
    EXPECT_TRUE(f.getObjectValue(&value, "ekz1"));
    EXPECT_EQ(value.toString(), "EKZ1");
    EXPECT_TRUE(f.getObjectValue(&value, ""));
    EXPECT_EQ(value.toString(), "");
    EXPECT_FALSE(f.getObjectValue(&value, "ab-1"));
    // Still 3: getObjectValue() refused "ab-1" without a beep of its own.
    EXPECT_EQ(alerts.beeps, 3);
}

// ICU's "xx" (+hhmm) of a fixed zone, which the offset text must match.
QString icuOffset(int seconds) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString("xx"), icu::Locale::getRoot(), status);
    // The format takes ownership of the zone, so nothing here deletes it. ICU counts offsets in
    // milliseconds, hence the factor 1000.
    format.adoptTimeZone(new icu::SimpleTimeZone(seconds * 1000, icu::UnicodeString("X")));
    icu::UnicodeString out;
    // The zone has no daylight rule, so the date does not matter and the epoch will do.
    format.format(0.0, out);
    EXPECT_TRUE(U_SUCCESS(status));
    return QString::fromUtf16(out.getBuffer(), out.length());
}

TEST(TimeZonesPopUpButton, OffsetTextIsUTCWithIcusHoursAndMinutes) {
    // Every whole minute is tried, including those from -59 to -1, where the hours are 00 and the
    // minus sign must still appear.
    for (int minutes = -12 * 60; minutes <= 14 * 60; ++minutes)
        ASSERT_EQ(TimeZonesPopUpButton::offsetText(minutes * 60), "UTC" + icuOffset(minutes * 60))
            << minutes;
    EXPECT_EQ(TimeZonesPopUpButton::offsetText(19800), "UTC+0530");
    EXPECT_EQ(TimeZonesPopUpButton::offsetText(20700), "UTC+0545");
    EXPECT_EQ(TimeZonesPopUpButton::offsetText(-12600), "UTC-0330");
    EXPECT_EQ(TimeZonesPopUpButton::offsetText(3600 + 59), "UTC+0100") << "seconds are dropped";
}

class ZonesPopUp : public test::LocationsTest {};

TEST_F(ZonesPopUp, ListsTheZonesOfItsTypeAndOffsetSortedAfterItsFirstItem) {
    // XYZ lies one second off and is left out although its text would also read UTC+0100: offsets
    // are compared in seconds, not as shown. BST has the right offset but type 1.
    prefs.setArray(key::TimeZones,
                   {zoneRecord("Central European Time", "CET", 0, 3600),
                    zoneRecord("", "WAT", 1, 3600),
                    zoneRecord("British Summer Time", "BST", 2, 3600, 1),
                    zoneRecord("", "XYZ", 3, 3601), zoneRecord("", "ABC", 4, 3600)});
    TimeZonesPopUpButton button(0, "Abbreviations");
    button.setGmtDelta(3600);
    button.fillTimeZones();
    QStringList titles;
    for (int i = 0; i < button.count(); ++i)
        titles << button.itemText(i);
    EXPECT_EQ(titles, QStringList({"Abbreviations", "UTC+0100 – ABC",
                                   "UTC+0100 – Central European Time (CET)", "UTC+0100 – WAT"}));
    // The item carries the abbreviation as data, so a choice can be read without taking its title
    // apart.
    EXPECT_EQ(button.itemData(2).toString(), "CET");

    // Another offset empties the list; nothing there gives the disabled "No Time Zone".
    button.setGmtDelta(7200);
    EXPECT_EQ(button.count(), 1);
    button.fillTimeZones();
    ASSERT_EQ(button.count(), 2);
    EXPECT_EQ(button.itemText(1), "No Time Zone");
    button.setType(1);
    button.setGmtDelta(3600);
    button.fillTimeZones();
    EXPECT_EQ(button.itemText(1), "UTC+0100 – British Summer Time (BST)");
}

} // namespace
} // namespace hrl
