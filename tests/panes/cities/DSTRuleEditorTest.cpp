// The DST controls of the city and rule sheets: the day pop-up's mapping both ways, the
// adjustment titles, what each control writes into the working record, and the shipped
// cities and rules shown as stored and entered again from scratch.
#include "RuleFixtures.h"
#include "TestEnvironment.h"

#include "../../model/ClockFixtures.h"

#include "controls/date-time/VLDateTime.h"
#include "model/DSTRules.h"
#include "model/DefaultsKeys.h"
#include "panes/cities/DSTRuleEditor.h"
#include "platform/bundles/Bundle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <unicode/basictz.h>
#include <unicode/tztrans.h>

#include <memory>

namespace hrl {
namespace {

using test::dstRule;

// Packs a rule into the data form a record stores under DSTInfo. Editor::stored() decodes the same
// form again with dstInfo.
Value ruleData(const DSTInfo& info) {
    return Value::fromData(dataWithDSTInfo(info));
}

// The cast relies on QComboBox keeping its items in a QStandardItemModel, its default. The item
// must exist, since the pointer is used unchecked.
bool itemEnabled(const QComboBox* popUp, int item) {
    return qobject_cast<QStandardItemModel*>(popUp->model())->item(item)->isEnabled();
}

// Finds an item by the number stored with it, not by its title or place, so an extra item in the
// adjustment pop-up does not shift the result. The first match wins, and -1 means that no item
// carries the tag.
int itemWithTag(const QComboBox* popUp, int tag) {
    for (int i = 0; i < popUp->count(); ++i)
        if (popUp->itemData(i).toInt() == tag)
            return i;
    return -1;
}

// Seven items make a weekday's block: first, on or after, second, third, fourth, last and a
// separator. Last Saturday is therefore 6 * 7 + 5 = 47. Fixed days follow at 48 + day, so the 25th
// is item 73.
TEST(DSTDayPopUp, MapsEveryItemToAHalfAndBack) {
    // A half lists seconds, day, weekday, week and month, with Sunday as weekday 1 and January as
    // month 1. A weekday of 0 marks a fixed day, and week 5 means the last one in the month.
    struct Case {
        DSTInfoHalf half;
        int item;
    } cases[] = {
        {{0, 0, 1, 5, 3}, 5},    // last Sunday
        {{0, 8, 1, 1, 3}, 1},    // first Sunday on or after 8 March
        {{0, 0, 1, 2, 3}, 2},    // second Sunday
        {{0, 0, 1, 1, 11}, 0},   // first Sunday
        {{0, 25, 0, 0, 12}, 73}, // fixed 25 December
        {{0, 1, 0, 0, 1}, 49},   // fixed 1 January
        {{0, 0, 7, 5, 10}, 47},  // last Saturday
        {{0, 0, 2, 0, 4}, 7},    // week 0 shows as the first
        {{0, 15, 6, 0, 4}, 36},  // a Friday on or before the 15th: the on-or-after item
    };
    // Only day, weekday and week pick the item. The mapping is not one to one: week 0 without a
    // day shares item 7 with the first Monday, and an on-or-before Friday shares item 36 with on
    // or after.
    for (const Case& c : cases)
        EXPECT_EQ(DSTRuleEditor::_itemIndexForDay(c.half.day, c.half.weekday, c.half.week), c.item)
            << c.item;
    // Back: every item but the separators gives a half that selects it again.
    for (int item = 0; item < DSTRuleEditor::kDayItems; ++item) {
        // Items 6, 13 and so on up to 48 close the weekday blocks and stand for no day. The rule
        // of seven stops at the fixed days, where an item such as 55 is a real day, the 7th.
        if (item < DSTRuleEditor::kFirstFixedDayItem && item % 7 == 6)
            continue;
        // The half passed in supplies what the item does not decide. Its 3600 seconds and month 3
        // must come through unchanged, or picking a day would reset the time or the month.
        const DSTInfoHalf h = DSTRuleEditor::halfForDayItem(item, {3600, 0, 1, 1, 3}, false);
        EXPECT_EQ(DSTRuleEditor::_itemIndexForDay(h.day, h.weekday, h.week), item) << item;
        EXPECT_EQ(h.month, 3);
        EXPECT_EQ(h.seconds, 3600);
    }
    // From an all-zero half, item 5 sets weekday 5 / 7 + 1 = 1 and week 5. The month stays 0
    // because a day item never sets it.
    const DSTInfoHalf last = DSTRuleEditor::halfForDayItem(5, {}, false);
    EXPECT_EQ(last, (DSTInfoHalf{0, 0, 1, 5, 0}));
    // On or after, chosen while shown: day and week stay.
    const DSTInfoHalf kept = DSTRuleEditor::halfForDayItem(36, {0, 10, 3, 1, 3}, true);
    // Item 36 gives weekday 36 / 7 + 1 = 6, which replaces the 3, while day 10 survives because
    // the last argument says the on-or-after form is already showing.
    EXPECT_EQ(kept, (DSTInfoHalf{0, 10, 6, 1, 3}));
}

// Whole hours are titled in hours and the rest in minutes, so 9000 s reads 150 minutes. Part
// minutes are dropped, as in 119 s. Zero counts as minutes, and only exactly 1 takes the singular,
// hence "-1 hours".
TEST(DSTAdjustment, TitlesInMinutesOrHours) {
    const std::pair<qint64, const char*> cases[] = {
        {1800, "30 minutes"}, {3600, "1 hour"},      {7200, "2 hours"},  {5400, "90 minutes"},
        {60, "1 minute"},     {119, "1 minute"},     {0, "0 minutes"},   {-1800, "-30 minutes"},
        {-3600, "-1 hours"},  {9000, "150 minutes"}, {36000, "10 hours"}};
    for (const auto& [seconds, title] : cases)
        EXPECT_EQ(DSTRuleEditor::_menuItemTitleForAdjustment(seconds), QString::fromUtf8(title))
            << seconds;
}

// The editor works directly on the fixture's record through a pointer. Tests call its handlers
// with a period, a flag that is true for the begin half, and an item index, then read the record
// back through stored().
class Editor : public ::testing::Test {
protected:
    // Starts from a new Dict, so a second period or all-year flag from an earlier call in the same
    // test cannot leak in. The record must be set before the controls are filled from it.
    void open(const DSTInfo& rule, std::optional<DSTInfo> second = {}, bool allYear = false) {
        record = Dict{{field::DSTInfo, ruleData(rule)}};
        // Further periods are stored as an array, even when there is just one, while the first
        // period is plain data under its own key.
        if (second)
            record->insert(field::DSTInfo2, Array{ruleData(*second)});
        if (allYear)
            record->insert(field::DSTAllYearRound, true);
        editor.setRecord(&record);
        editor.fillFromRecord(true);
    }
    // Decodes the record at the time of the call, so a result kept in a variable does not follow
    // later edits. Period 2 is the first element of the DSTInfo2 array.
    DSTInfo stored(int period = 1) const {
        return period == 2 ? dstInfo(record->value(field::DSTInfo2).at(0).data())
                           : dstInfo(record->value(field::DSTInfo).data());
    }
    const DSTRuleEditor::Period& p1() const { return editor.period(1); }
    QString adjustmentTitle() const { return editor.adjustmentSecs()->currentText(); }

    // Declared before the editor, which holds its address, so that it is destroyed after the
    // editor.
    std::optional<Dict> record;
    DSTRuleEditor editor{true};
};

TEST_F(Editor, OnOrAfterReplacesTheMonthAndKeepsItsDay) {
    open(test::kEURule);
    // Day items follow the block layout and month items count from 0, so the last Sunday of March
    // shows as 5 and 2.
    EXPECT_EQ(p1().beginDay->currentIndex(), 5);
    EXPECT_EQ(p1().beginMonth->currentIndex(), 2);
    EXPECT_EQ(p1().endMonth->currentIndex(), 9);
    EXPECT_TRUE(p1().beginBeginDay->isHidden());
    // Tuesday on or after, from the month form: day 1, week 1.
    editor.onDay(1, true, 3 * 7 - 6);
    // Item 3 * 7 - 6 = 15 is the on-or-after item of weekday 3. The time of 7200 s and the month
    // carry over from the old half.
    EXPECT_EQ(stored().begin, (DSTInfoHalf{7200, 1, 3, 1, 3}));
    EXPECT_FALSE(p1().beginBeginDay->isHidden());
    EXPECT_TRUE(p1().beginMonth->isHidden());
    // The on-or-after form has its own day and month pop-ups. Both count from 0, so index 0 is the
    // 1st and index 2 is March.
    EXPECT_EQ(p1().beginBeginDay->currentIndex(), 0);
    EXPECT_EQ(p1().beginBeginMonth->currentIndex(), 2);
    editor.onBeginDay(1, true, 9);
    // Then Friday: only the weekday changes.
    editor.onDay(1, true, 6 * 7 - 6);
    // The 10 comes from index 9 picked just before. Going through the month form again would have
    // reset it to 1.
    EXPECT_EQ(stored().begin, (DSTInfoHalf{7200, 10, 6, 1, 3}));
    // Back to a fixed day: the month pop-up returns with the half's month.
    editor.onDay(1, true, 48 + 20);
    // Item 68 is the 20th. A fixed day clears weekday and week to 0, which is what tells it apart
    // from an on-or-after day.
    EXPECT_EQ(stored().begin, (DSTInfoHalf{7200, 20, 0, 0, 3}));
    EXPECT_FALSE(p1().beginMonth->isHidden());
    EXPECT_EQ(p1().beginMonth->currentIndex(), 2);
    // None of the edits to the begin half may touch the end half of the same period.
    EXPECT_EQ(stored().end, test::kEURule.end);
}

// A rule holds no year, so February counts 28 days. A day past the end of the newly chosen month
// is pulled back to its last day, and the items beyond it are disabled.
TEST_F(Editor, MonthLengthsOfANonLeapYear) {
    open(dstRule({0, 31, 0, 0, 3}, {0, 0, 1, 5, 10}));
    EXPECT_EQ(p1().beginDay->currentIndex(), 79);
    editor.onMonth(1, true, 3); // April
    // The 31st becomes the 30th in the record and in the pop-up alike, since item 78 is 48 + 30.
    EXPECT_EQ(stored().begin, (DSTInfoHalf{0, 30, 0, 0, 4}));
    EXPECT_EQ(p1().beginDay->currentIndex(), 78);
    editor.onMonth(1, true, 1); // February
    EXPECT_EQ(stored().begin.day, 28);
    // These are the 29th to the 31st. Item 76, the 28th, must stay available.
    for (int item : {77, 78, 79})
        EXPECT_FALSE(itemEnabled(p1().beginDay, item)) << item;
    EXPECT_TRUE(itemEnabled(p1().beginDay, 76));
    // On or after the 31st of a month changed to June becomes the 30th.
    open(dstRule({0, 31, 1, 1, 3}, {0, 0, 1, 5, 10}));
    editor.onBeginMonth(1, true, 5);
    EXPECT_EQ(stored().begin, (DSTInfoHalf{0, 30, 1, 1, 6}));
    EXPECT_EQ(p1().beginBeginDay->currentIndex(), 29);
    // Index 30 is the 31st, which June lacks. The on-or-after day pop-up needs its own disabling,
    // apart from the main day pop-up.
    EXPECT_FALSE(itemEnabled(p1().beginBeginDay, 30));
}

// The pop-up has three items of its own: 30 minutes, 1 hour and 2 hours. Any other offset gets a
// temporary fourth item, placed in order of size.
TEST_F(Editor, AnOffsetOfItsOwnGetsAnItemUntilTheNextRecord) {
    open(dstRule({0, 0, 1, 5, 3}, {0, 0, 1, 5, 10}, 5400));
    EXPECT_EQ(editor.adjustmentSecs()->count(), 4);
    EXPECT_EQ(adjustmentTitle(), "90 minutes");
    // The temporary item carries the negated offset as its tag, which sets it apart from the
    // permanent ones. Choosing it must still store +5400.
    EXPECT_EQ(editor.adjustmentSecs()->currentData().toInt(), -5400);
    EXPECT_EQ(editor.adjustmentSecs()->currentIndex(), 2); // between 1 h and 2 h
    editor.onAdjustmentSecs(editor.adjustmentSecs()->currentIndex());
    EXPECT_EQ(stored().offset, 5400);
    // Reopened: removed, and added again.
    editor.fillFromRecord(true);
    // A count of 5 here would mean that each refill piles up another temporary item.
    EXPECT_EQ(editor.adjustmentSecs()->count(), 4);
    open(test::kEURule);
    EXPECT_EQ(editor.adjustmentSecs()->count(), 3);
    EXPECT_EQ(adjustmentTitle(), "1 hour");
}

TEST_F(Editor, AnOffsetOfZeroOrLessKeepsItsSign) {
    open(dstRule({0, 0, 1, 5, 3}, {0, 0, 1, 5, 10}, -1800));
    EXPECT_EQ(adjustmentTitle(), "-30 minutes");
    EXPECT_EQ(editor.adjustmentSecs()->currentIndex(), 0);
    editor.onAdjustmentSecs(editor.adjustmentSecs()->currentIndex());
    // The sign must survive a round trip through the pop-up. An item that lost it would store
    // +1800, the same as the permanent 30-minute item.
    EXPECT_EQ(stored().offset, -1800);
    // The search runs from the top, past the temporary item at index 0. The +1800 stored shows
    // that it reached the permanent item.
    editor.onAdjustmentSecs(itemWithTag(editor.adjustmentSecs(), 1800));
    EXPECT_EQ(stored().offset, 1800);
    open(dstRule({0, 0, 1, 5, 3}, {0, 0, 1, 5, 10}, 0));
    EXPECT_EQ(adjustmentTitle(), "0 minutes");
}

// There is one adjustment for the whole rule, so a choice is written into each period's data. The
// callback runs on a real change only: neither opening the record nor picking 7200 a second time
// counts.
TEST_F(Editor, TheAdjustmentChangesBothPeriods) {
    int changes = 0;
    editor.adjustmentChanged = [&] { ++changes; };
    open(test::kEURule, dstRule({0, 0, 1, 1, 1}, {0, 0, 1, 1, 2}));
    editor.onAdjustmentSecs(itemWithTag(editor.adjustmentSecs(), 7200));
    EXPECT_EQ(stored(1).offset, 7200);
    EXPECT_EQ(stored(2).offset, 7200);
    editor.onAdjustmentSecs(itemWithTag(editor.adjustmentSecs(), 7200));
    EXPECT_EQ(changes, 1);
}

// One button has two jobs. With a single period it adds a second one, and with two it removes the
// first and moves the second into its place.
TEST_F(Editor, PeriodsAreAddedAndRemoved) {
    open(test::kEURule);
    EXPECT_FALSE(editor.period2Shown());
    editor.onAddRemovePeriod();
    EXPECT_TRUE(editor.period2Shown());
    EXPECT_TRUE(p1().addRemove->isChecked());
    // A new period begins and ends on the first Sunday of January, a placeholder the user is
    // expected to change.
    EXPECT_EQ(stored(2), dstRule({0, 0, 1, 1, 1}, {0, 0, 1, 1, 1}));
    // Makes the second period differ from a freshly added one, so the comparison after the removal
    // proves that this very period moved up.
    editor.onDay(2, false, 5);
    // Period 1's button removes period 1: period 2 takes its place.
    const DSTInfo second = stored(2);
    editor.onAddRemovePeriod();
    EXPECT_EQ(stored(1), second);
    // The key itself has to go. An empty array left behind would make the record differ from one
    // that never had a second period.
    EXPECT_FALSE(record->contains(field::DSTInfo2));
    EXPECT_FALSE(editor.period2Shown());
    EXPECT_EQ(p1().endDay->currentIndex(), 5);
    // Period 2's button removes period 2.
    editor.onAddRemovePeriod();
    editor.onRemovePeriod();
    EXPECT_FALSE(record->contains(field::DSTInfo2));
    EXPECT_EQ(stored(1), second);
}

TEST(DSTPeriod2, TheSheetGrowsDownwardByTheBox) {
    std::optional<Dict> record = Dict{{field::DSTInfo, ruleData(test::kEURule)}};
    QDialog sheet;
    // The layout hands the editor to the dialog, which deletes it. The dialog is declared after
    // the record, so the editor is gone before the record it points to.
    auto* layout = new QVBoxLayout(&sheet);
    auto* editor = new DSTRuleEditor(false);
    layout->addWidget(editor);
    editor->setRecord(&record);
    editor->fillFromRecord(true);
    sheet.show();
    sheet.move(100, 120);
    // Taken after the move, so the later comparisons cover position as well as size.
    const QRect before = sheet.geometry();
    const int offset = editor->period2Offset();
    EXPECT_GT(offset, 40);
    editor->onAddRemovePeriod();
    EXPECT_EQ(sheet.geometry().top(), before.top());
    // The top edge stays put and the height grows by exactly the offset the editor reports.
    // Removing the period must restore the full rectangle, or repeated toggling would make the
    // sheet creep.
    EXPECT_EQ(sheet.height(), before.height() + offset);
    editor->onRemovePeriod();
    EXPECT_EQ(sheet.geometry(), before);
}

TEST_F(Editor, TheCheckBoxAndTheAllYearPopUp) {
    std::optional<bool> uses;
    editor.dstUsageChanged = [&](bool u) { uses = u; };
    open(dstRule({0, 0, 1, 5, 3}, {0, 0, 1, 5, 10}), dstRule({0, 0, 1, 1, 1}, {0, 0, 1, 1, 2}));
    editor.onDaylightSavingTime(false);
    // Turning DST off clears the flag in both periods, because each period's data carries its own.
    EXPECT_FALSE(stored(1).observes);
    EXPECT_FALSE(stored(2).observes);
    EXPECT_EQ(uses, false);
    EXPECT_FALSE(p1().beginDay->isEnabled());
    EXPECT_FALSE(editor.adjustmentSecs()->isEnabled());
    editor.onDaylightSavingTime(true);
    editor.onAllYearRound(1);
    EXPECT_TRUE(record->value(field::DSTAllYearRound).boolValue());
    // All-year DST lives in the record's own flag, so the period's observes flag is off although
    // DST is in use. Code that reads only the period would take this city for one without DST.
    EXPECT_FALSE(stored(1).observes);
    EXPECT_FALSE(p1().beginSecs->isEnabled());
    // Off in all-year mode: the flag is kept, as NO.
    editor.allYearRound()->setCurrentIndex(1);
    editor.onDaylightSavingTime(false);
    // Presence is checked first, because a stored false and a missing key are different states
    // here. Going back to seasonal DST below removes the key altogether.
    ASSERT_TRUE(record->contains(field::DSTAllYearRound));
    EXPECT_FALSE(record->value(field::DSTAllYearRound).boolValue());
    EXPECT_EQ(uses, false);
    editor.onAllYearRound(0);
    EXPECT_FALSE(record->contains(field::DSTAllYearRound));
    EXPECT_TRUE(stored(1).observes);
}

// Times are seconds from midnight and may fall outside the day: 90000 is 25:00 and shows as hour
// 1. Rewriting it from the control would store 3600 and move the change by a day.
TEST_F(Editor, TimesAreStoredAsEntered) {
    open(dstRule({90000, 0, 1, 5, 3}, {-3600, 0, 1, 5, 10}));
    // Untouched, 25:00 and -1:00 stay as stored.
    EXPECT_EQ(stored().begin.seconds, 90000);
    EXPECT_EQ(p1().beginSecs->hour(), 1);
    p1().endSecs->setHour(3);
    p1().endSecs->setMinute(45);
    // Setting hour and minute only prepares the control. This call plays the part of the user's
    // edit and leads to the write.
    p1().endSecs->sendAction();
    EXPECT_EQ(stored().end.seconds, 3 * 3600 + 45 * 60);
    // Editing the end time must not write back the begin time, whose control can show only part of
    // the stored value.
    EXPECT_EQ(stored().begin.seconds, 90000);
}

// The shipped locations.
struct Shipped {
    Array cities, rules;
};
const Shipped& shipped() {
    // Loads the bundle once, on first use. The static keeps both tables alive, so the reference
    // can be held for the rest of the run.
    static const Shipped s = [] {
        const Bundle bundle(test::buildBundlePath());
        return Shipped{bundle.propertyListResource(QStringLiteral("Cities")).array(),
                       bundle.propertyListResource(QStringLiteral("DSTRules")).array()};
    }();
    return s;
}
// Gives the first city of that name, or an empty Dict when there is none, which the caller has to
// check for.
Dict shippedCity(const QString& name) {
    for (const Value& v : shipped().cities)
        if (v.dict().value(field::City).string() == name)
            return v.dict();
    return {};
}

TEST_F(Editor, ShowingAShippedRuleWritesNothing) {
    // Guards the loop below, which would pass without checking anything if the resources failed to
    // load.
    ASSERT_GT(shipped().cities.size(), 1000);
    ASSERT_GT(shipped().rules.size(), 10);
    for (const Array* table : {&shipped().cities, &shipped().rules})
        for (const Value& v : *table) {
            // Each round works on a fresh copy, and the whole record is compared with its source
            // afterwards, so keys that have nothing to do with DST are covered too.
            record = v.dict();
            editor.setRecord(&record);
            editor.fillFromRecord(true);
            ASSERT_EQ(*record, v.dict()) << v.dict().value(field::Index).integerValue();
        }
}

TEST_F(Editor, ShippedCitiesShowAsStored) {
    auto show = [&](const char* city) {
        record = shippedCity(QString::fromLatin1(city));
        EXPECT_FALSE(record->isEmpty()) << city;
        editor.setRecord(&record);
        editor.fillFromRecord(true);
    };
    show("Paris");
    EXPECT_EQ(p1().beginDay->currentIndex(), 5);
    EXPECT_EQ(p1().endDay->currentIndex(), 5);
    // Month items count from 0, and adding 1 gives the calendar month.
    EXPECT_EQ(p1().beginMonth->currentIndex() + 1, 3);
    EXPECT_EQ(p1().endMonth->currentIndex() + 1, 10);
    EXPECT_EQ(p1().beginSecs->hour(), 2);
    EXPECT_EQ(adjustmentTitle(), "1 hour");
    show("New York");
    // Item 2 is the second Sunday, for March, and item 0 the first, for November.
    EXPECT_EQ(p1().beginDay->currentIndex(), 2);
    EXPECT_EQ(p1().endDay->currentIndex(), 0);
    EXPECT_EQ(p1().endMonth->currentIndex() + 1, 11);
    show("Havana");
    // Midnight is stored as 0 seconds and must show as a real time.
    EXPECT_EQ(p1().beginSecs->hour(), 0);
    EXPECT_EQ(p1().beginSecs->minute(), 0);
    show("Lord Howe");
    EXPECT_EQ(adjustmentTitle(), "30 minutes");
    // Half an hour is one of the three permanent items, so no temporary one is added.
    EXPECT_EQ(editor.adjustmentSecs()->count(), 3);
    show("Chatham");
    EXPECT_EQ(p1().beginSecs->hour(), 2);
    EXPECT_EQ(p1().beginSecs->minute(), 45);
    EXPECT_TRUE(editor.daylightSavingTime()->isChecked());
}

// Enters a rule through the controls and checks it against the tz database's zone.
class FromScratch : public Editor {
protected:
    void setTime(VLDateTime* control, int hour) {
        control->setHour(hour);
        control->setMinute(0);
        control->sendAction();
    }
    // Walks the zone's real transitions and asks the rule for the same dates. The standard offset
    // is in seconds, positive to the east. It reads the rule from the record, so all edits must be
    // made before the call.
    void expectTransitionsOf(const char* zoneId, int32_t standard) {
        const DSTInfo rule = stored();
        std::unique_ptr<icu::TimeZone> zone(
            icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneId)));
        // The transition search belongs to BasicTimeZone, not to the TimeZone that the factory
        // returns.
        auto* basic = dynamic_cast<icu::BasicTimeZone*>(zone.get());
        ASSERT_NE(basic, nullptr);
        icu::TimeZoneTransition t;
        UDate at = Date::fromCivilUTC(2024, 1, 1).toUDate();
        const UDate end = Date::fromCivilUTC(2031, 1, 1).toUDate();
        int count = 0;
        // The false excludes the start time itself. With true, the search would return the same
        // transition for ever, because each round starts at the one just found.
        while (basic->getNextTransition(at, false, t) && t.getTime() < end) {
            at = t.getTime();
            const Date date = Date::fromUDate(at);
            const auto around =
                HRLDSTTransitionsAroundDate(date, standard, standard + rule.offset, rule);
            // A transition into a zone rule with savings begins DST and is compared with the first
            // result, any other with the second.
            const bool begins = t.getTo()->getDSTSavings() != 0;
            EXPECT_EQ(around[begins ? 0 : 1].transitionDate, date)
                << date.toIsoString().toStdString();
            ++count;
        }
        // Two transitions a year from 2024 to 2030 make 14. Without this count, a zone with no
        // transitions would pass.
        EXPECT_EQ(count, 14);
        QString reason;
        EXPECT_TRUE(HRLValidateDSTInfo(Value(), &reason, rule)) << reason.toStdString();
    }
};

TEST_F(FromScratch, TheEuropeanRule) {
    DSTInfo fresh;
    HRLDSTInfoInit(fresh);
    open(fresh);
    editor.onDaylightSavingTime(true);
    editor.onDay(1, true, 5);
    editor.onMonth(1, true, 2);
    setTime(p1().beginSecs, 2);
    editor.onDay(1, false, 5);
    editor.onMonth(1, false, 9);
    // Times are wall-clock times just before the change. In Paris, 2:00 winter time and 3:00
    // summer time are both 1:00 UTC, so the two hours differ.
    setTime(p1().endSecs, 3);
    EXPECT_EQ(stored(), test::kEURule);
    expectTransitionsOf("Europe/Paris", 3600);
}

TEST_F(FromScratch, TheAmericanRuleAsOnOrAfter) {
    DSTInfo fresh;
    HRLDSTInfoInit(fresh);
    open(fresh);
    editor.onDaylightSavingTime(true);
    editor.onDay(1, true, 1);
    editor.onBeginMonth(1, true, 2);
    // Index 7 is the 8th. The second Sunday of a month falls on the 8th to the 14th, so Sunday on
    // or after 8 March is the same day.
    editor.onBeginDay(1, true, 7);
    setTime(p1().beginSecs, 2);
    // Only month and time are entered for the end, since a fresh rule already has the first Sunday
    // there.
    editor.onMonth(1, false, 10);
    setTime(p1().endSecs, 2);
    EXPECT_EQ(stored().begin, (DSTInfoHalf{7200, 8, 1, 1, 3}));
    EXPECT_EQ(stored().end, (DSTInfoHalf{7200, 0, 1, 1, 11}));
    expectTransitionsOf("America/New_York", -18000);
}

} // namespace
} // namespace hrl
