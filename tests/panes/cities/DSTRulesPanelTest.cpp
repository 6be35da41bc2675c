// The DST rules panel: where it first shows, the order of its rules, applying a rule to the
// city sheet, the rule sheet's checks and saving, and deleting rules.
#include "CitiesPaneFixture.h"
#include "RecordingSounds.h"
#include "RuleFixtures.h"
#include "TestEnvironment.h"

#include "../../model/ClockFixtures.h"

#include "controls/services-bar/VLServiceButton.h"
#include "controls/tables/VLTableView.h"
#include "model/DSTRules.h"
#include "panes/cities/DSTRuleEditor.h"
#include "panes/cities/DSTRulesOrdering.h"
#include "panes/cities/RulesPanelPlacement.h"
#include "panes/cities/TimeZonesPopUpButton.h"
#include "platform/bundles/Bundle.h"
#include "platform/geometry/ScreenGeometry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QItemSelectionModel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>

namespace hrl {
namespace {

using test::dstRule;

// The panel overlaps the sheet by 5 and sits 5 below its top: 500 + 600 - 5 = 1095 on the right,
// 1500 - 260 + 5 = 1245 on the left. The right side is preferred. If neither fits, the side that
// would show more wins, at 4 from the screen edge.
TEST(RulesPanelPlacement, BesideTheSheetOrInsideTheScreenEdge) {
    const Rect primary{{0, 0}, {1920, 1080}};
    // A screen left of the primary one has negative coordinates, which catches code that takes 0
    // for the left edge: here the edge position is -1280 + 4 = -1276.
    const Rect left{{-1280, 0}, {1280, 1024}};
    struct Case {
        const char* what;
        Rect screen, sheet;
        Point origin;
    } cases[] = {
        {"right fits", primary, {{500, 300}, {600, 500}}, {1095, 305}},
        {"only left fits", primary, {{1500, 300}, {400, 500}}, {1245, 305}},
        {"neither, left shows more", primary, {{100, 300}, {1750, 500}}, {4, 305}},
        {"neither, right shows more", primary, {{50, 300}, {1800, 500}}, {1656, 305}},
        {"neither, equal", primary, {{130, 300}, {1660, 500}}, {1656, 305}},
        {"left screen, left shows more", left, {{-1200, 200}, {1180, 600}}, {-1276, 205}},
        {"left screen, right fits", left, {{-1250, 200}, {900, 600}}, {-355, 205}},
    };
    // In the third case the left side would show 105 of 260 and the right 75, so left wins. In the
    // equal case both show 135, and the tie goes to the right, at 1920 - 260 - 4 = 1656.
    for (const Case& c : cases)
        EXPECT_EQ(rulesPanelOrigin(c.screen, c.sheet, 260), c.origin) << c.what;
    // Half of a panel from -130 to 130 lies on the screen. Panels wholly past either edge give 0,
    // not a negative share.
    EXPECT_DOUBLE_EQ(visibleFraction(-130, 260, primary), 0.5);
    EXPECT_DOUBLE_EQ(visibleFraction(1921, 260, primary), 0);
    EXPECT_DOUBLE_EQ(visibleFraction(-300, 260, primary), 0);
    // Moves the frame just far enough to fit and keeps its size: 1920 - 260 = 1660. There is no
    // margin of 4 here, unlike the placement beside a sheet.
    EXPECT_EQ(rectConstrainedToScreen({{1800, -50}, {260, 300}}, primary),
              (Rect{{1660, 0}, {260, 300}}));
}

// Builds a rule record. The all-year key is added only when set, so seasonal rules lack it instead
// of holding false.
Dict rule(const QString& name, qint64 index, const DSTInfo& info, bool allYear = false) {
    Dict r{{field::Name, name},
           {field::Index, index},
           {field::DSTInfo, Value::fromData(dataWithDSTInfo(info))}};
    if (allYear)
        r.insert(field::DSTAllYearRound, true);
    return r;
}

TEST(DSTRulesOrder, ByNameThenIndex) {
    const Bundle& names = Bundle::mainBundle();
    // The input puts index 5 before index 2 for names that differ only in case, so merely keeping
    // the input order would fail. Rule 9 before Rule 10 needs numbers compared by value.
    const Array sorted =
        sortedDSTRules({rule("Zed", 0, {}), rule("alpha", 5, {}), rule("Alpha", 2, {}),
                        rule("Rule 10", 3, {}), rule("Rule 9", 4, {})},
                       names);
    QList<qint64> order;
    for (const Value& r : sorted)
        order << r.dict().value(field::Index).integerValue();
    EXPECT_EQ(order, (QList<qint64>{2, 5, 4, 3, 0}));
}

// Four rules, one of them all-year, and two cities: Paris in row 0 with DST and Quito in row 1
// without. Rule indexes run from 0 to 3, so the tests expect the next new rule to get 4.
class RulesPanel : public test::CitiesPaneTest {
protected:
    void SetUp() override {
        DSTInfo allYear;
        HRLDSTInfoInit(allYear);
        prefs.saveDSTRules(
            Array{rule("European Union", 0, test::kEURule), rule("United States", 1, test::kUSRule),
                  rule("Half Hour", 2, dstRule({7200, 0, 1, 1, 10}, {7200, 0, 1, 1, 4}, 1800)),
                  rule("All Year", 3, allYear, true)});
        Dict paris = test::cityRecord("Paris", "France", 0);
        paris.insert(field::DSTInfo, Value::fromData(dataWithDSTInfo(test::kEURule)));
        prefs.setArray(key::Cities, {paris, test::cityRecord("Quito", "Ecuador", 1)});
        // Built last, so that the pane finds the rules and cities already in the preferences.
        makePane();
    }
    const CitiesAndTimeZones::RulesPanel& panel() const { return pane->rulesPanel(); }
    // The list is sorted by name, so a rule's row is not its index and can change after a save.
    // Gives -1 for a name that is not listed.
    int rowOf(const QString& name) const {
        for (int r = 0; r < panel().rows->rowCount(); ++r)
            if (panel().rows->item(r)->text() == name)
                return r;
        return -1;
    }
    void selectRows(const QList<int>& rows) {
        QItemSelectionModel* s = panel().table->selectionModel();
        // The rows are then added one at a time, so anything selected before has to go first.
        s->clearSelection();
        for (int r : rows)
            s->select(panel().rows->index(r, 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QStringList rowNames() const {
        QStringList names;
        for (int r = 0; r < panel().rows->rowCount(); ++r)
            names << panel().rows->item(r)->text();
        return names;
    }
    // Reads the preferences, not the panel, to show what was really saved. An empty Dict means
    // that no rule has this index.
    Dict storedRule(qint64 index) const {
        for (const Value& v : prefs.dstRules().value_or(Array{}))
            if (v.dict().value(field::Index).integerValue() == index)
                return v.dict();
        return {};
    }
};

TEST_F(RulesPanel, BuiltOnFirstUse) {
    // Commands that need the panel or the sheet do nothing harmful before they exist.
    pane->onApplyRule();
    // Neither the missing panel nor the missing city sheet may lead to a beep or an alert.
    pane->onEditRule();
    pane->onDeleteRule();
    EXPECT_EQ(alerts.beeps, 0);
    EXPECT_TRUE(alerts.sheets.isEmpty());
    // Opened without a city sheet, the panel still shows.
    pane->onDSTRules();
    EXPECT_TRUE(panel().panel->isVisible());
    // Applying needs an open city sheet as its target, so the button stays off even though the
    // panel is open.
    EXPECT_FALSE(panel().applyRule->isEnabled());
}

TEST_F(RulesPanel, ListsTheRulesByNameAndOpensBesideTheSheet) {
    EXPECT_EQ(rowNames(),
              QStringList({"All Year", "European Union", "Half Hour", "United States"}));
    // One rule is selected from the start, so the disabled Apply button is due to the missing city
    // sheet and not to an empty selection.
    EXPECT_EQ(panel().table->selectionModel()->selectedRows().size(), 1);
    EXPECT_FALSE(panel().applyRule->isEnabled());
    pane->onNewCity();
    pane->onDSTRules();
    EXPECT_TRUE(panel().panel->isVisible());
    // First placed beside the city sheet, then left where it is.
    const QScreen* screen = pane->citySheet().sheet->screen();
    ASSERT_NE(screen, nullptr);
    const Rect placed = windowFrame(*panel().panel);
    // The expected place is worked out from the screen the sheet is on and the panel's real width,
    // so the test holds for different screen sizes.
    EXPECT_EQ(placed.origin,
              rulesPanelOrigin(designRect(screen->geometry()),
                               windowFrame(*pane->citySheet().sheet), placed.size.width));
    panel().panel->hide();
    // Moves the hidden panel elsewhere. If it were placed again on opening, it would return to the
    // sheet's side and miss the point checked next.
    setWindowFrame(*panel().panel, Rect{{20, 30}, placed.size});
    pane->onDSTRules();
    EXPECT_EQ(windowFrame(*panel().panel).origin, (Point{20, 30}));
    EXPECT_TRUE(panel().applyRule->isEnabled());
    // Without a parent the panel is a window of its own, which does not close or hide along with
    // the city sheet.
    EXPECT_EQ(panel().panel->parentWidget(), nullptr);
    pane->onCityCancel();
    // Closing the sheet takes the target away, so the button has to follow at once, without the
    // panel being reopened.
    EXPECT_FALSE(panel().applyRule->isEnabled());
    // Type-select by name.
    EXPECT_TRUE(pane->selectString("hal", *panel().table));
    EXPECT_EQ(panel().table->selectionModel()->selectedRows().value(0).row(), 2);
    // No name starts with these letters. The selection goes to the last row, where such a name
    // would sort, and the call still reports success.
    EXPECT_TRUE(pane->selectString("zz", *panel().table));
    EXPECT_EQ(panel().table->selectionModel()->selectedRows().value(0).row(), 3);
}

TEST_F(RulesPanel, ApplyingARuleToTheCitySheet) {
    // An all-year rule to a city without DST.
    selectCity(1);
    pane->onEditCity();
    // Quito has no DST rule, so there is no daylight abbreviation to enter until one is applied.
    EXPECT_FALSE(pane->citySheet().daylightAbbreviation->isEnabled());
    pane->onDSTRules();
    selectRows({rowOf("All Year")});
    test::RecordingSounds sounds;
    pane->onApplyRule();
    EXPECT_EQ(sounds.played, QStringList{"Pop"}) << "a rule applied pops, as the palette does";
    // The rule goes into the sheet's working record, not into the preferences. For an all-year
    // rule the flag has to come along, since its period data alone does not say that DST is in
    // use.
    EXPECT_TRUE(pane->editedRecord()->value(field::DSTAllYearRound).boolValue());
    EXPECT_TRUE(pane->citySheet().daylightAbbreviation->isEnabled());
    EXPECT_TRUE(pane->citySheet().daylightReference->isEnabled());
    // The city had no DST before, so its daylight abbreviation has to be looked at when the sheet
    // is confirmed.
    EXPECT_TRUE(pane->checkDaylightAbbreviation());
    // The reference is used again after the sheet is cancelled and reopened, so it relies on the
    // pane keeping one city sheet and its editor.
    const DSTRuleEditor& editor = *pane->citySheet().editor;
    EXPECT_TRUE(editor.daylightSavingTime()->isChecked());
    EXPECT_EQ(editor.allYearRound()->currentIndex(), 1);
    EXPECT_FALSE(editor.period(1).beginDay->isEnabled());
    pane->onCityCancel();

    // One of the same offset to a city with DST: the check stays as it was.
    selectCity(0);
    pane->onEditCity();
    selectRows({rowOf("United States")});
    pane->onApplyRule();
    EXPECT_FALSE(pane->checkDaylightAbbreviation());
    EXPECT_EQ(dstInfo(pane->editedRecord()->value(field::DSTInfo).data()), test::kUSRule);
    // A seasonal rule must leave no all-year flag in the record, or it would win over the periods
    // just copied.
    EXPECT_FALSE(pane->editedRecord()->contains(field::DSTAllYearRound));
    EXPECT_EQ(editor.period(1).beginDay->currentIndex(), 2);
    // Another offset: checked on OK.
    selectRows({rowOf("Half Hour")});
    pane->onApplyRule();
    // Half Hour shifts by 1800 s where the rule before it shifted by 3600, so the abbreviation may
    // no longer fit.
    EXPECT_TRUE(pane->checkDaylightAbbreviation());
    EXPECT_EQ(editor.adjustmentSecs()->currentText(), "30 minutes");
    // Nothing is stored before OK.
    EXPECT_EQ(dstInfo(prefs.locationsForKey(key::Cities)[0]["DSTInfo"].data()), test::kEURule);
    pane->onCityOK();
    // The offset of 1800 comes from the last rule applied. The United States rule applied before
    // it leaves no trace in the stored city.
    EXPECT_EQ(dstInfo(prefs.locationsForKey(key::Cities)[0]["DSTInfo"].data()).offset, 1800);
    // Without an open city sheet there is nothing to apply to.
    pane->onApplyRule();
    // Still three sounds after four calls: the last one, without a sheet, is silent and does not
    // beep either.
    EXPECT_EQ(sounds.played, (QStringList{"Pop", "Pop", "Pop"}));
    EXPECT_EQ(alerts.beeps, 0);
}

TEST_F(RulesPanel, NewEditAndDuplicateRules) {
    pane->onNewRule();
    // One more than the highest index in use, 3. Cities and saved lookups go by index, so a new
    // rule must not take one that exists.
    EXPECT_EQ(pane->editedRule()->value(field::Index).integerValue(), 4);
    typeInto(panel().ruleName, "Mine");
    EXPECT_TRUE(panel().ok->isEnabled());
    // The new rule begins and ends on one date.
    pane->onRuleOK();
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].title, "The DST rule is not valid.");
    EXPECT_FALSE(alerts.alerts[0].message.isEmpty());
    // A rule that fails the check is not stored, and the sheet stays open with the entries for
    // correction.
    EXPECT_EQ(prefs.dstRules()->size(), 4);
    EXPECT_TRUE(panel().sheet->isVisible());
    // Index 9 is October. Moving the end month away from the begin month is enough to make the
    // rule valid.
    panel().editor->onMonth(1, false, 9);
    // Emptied so that the next check sees only what the second OK brings up.
    alerts.alerts.clear();
    pane->onRuleOK();
    EXPECT_TRUE(alerts.alerts.isEmpty());
    EXPECT_FALSE(panel().sheet->isVisible());
    EXPECT_EQ(rowNames(),
              QStringList({"All Year", "European Union", "Half Hour", "Mine", "United States"}));
    // The saved rule is selected in its sorted place, not at the end of the list.
    EXPECT_EQ(panel().table->selectionModel()->selectedRows().value(0).row(), 3);
    EXPECT_EQ(dstInfo(storedRule(4).value(field::DSTInfo).data()).end.month, 10);

    // Renamed to another rule's name: Cancel stores nothing.
    selectRows({rowOf("Mine")});
    pane->onEditRule();
    // Names are compared without regard to case, and the question quotes the existing rule's
    // spelling, not the one typed.
    typeInto(panel().ruleName, "half hour");
    // Answers are button indexes: with Edit and Cancel, 1 is Cancel.
    alerts.answers = {1};
    pane->onRuleOK();
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].title,
              "A DST rule named “Half Hour” already exists. Keep this name anyway?");
    EXPECT_EQ(alerts.alerts[0].buttons, QStringList({"Edit", "Cancel"}));
    EXPECT_EQ(panel().sheet->focusWidget(), panel().ruleName);
    EXPECT_EQ(storedRule(4).value(field::Name).string(), "Mine");
    // Cancel in the question closes only the question. The rule sheet is still open with its
    // working record and must be cancelled by itself.
    pane->onRuleCancel();
    EXPECT_FALSE(pane->editedRule());

    // A duplicate of a rule with several further periods keeps the first.
    Dict several = storedRule(1);
    // The editor shows two periods at most, but a stored rule may hold more. This one gets two
    // further periods to show which actions trim and which copy whole.
    several.insert(
        field::DSTInfo2,
        Array{Value::fromData(dataWithDSTInfo(dstRule({0, 0, 1, 1, 12}, {0, 0, 1, 2, 12}))),
              Value::fromData(dataWithDSTInfo(test::kEURule))});
    Array rules = *prefs.dstRules();
    for (Value& v : rules)
        if (v.dict().value(field::Index).integerValue() == 1)
            v = several;
    prefs.saveDSTRules(rules);
    // The preferences were changed behind the pane's back, so it is destroyed and built again to
    // read them.
    pane.reset();
    makePane();
    selectRows({rowOf("United States")});
    pane->onDuplicateRule();
    EXPECT_EQ(panel().ruleName->text(), "United States Copy");
    EXPECT_TRUE(panel().editor->period2Shown());
    // The duplicate keeps one of the two further periods, the one that the editor can show.
    EXPECT_EQ(pane->editedRule()->value(field::DSTInfo2).count(), 1);
    pane->onRuleOK();
    // This is still the alert about the name from before. Saving the duplicate adds none.
    EXPECT_TRUE(alerts.alerts.size() == 1);
    EXPECT_EQ(storedRule(5).value(field::DSTInfo2).count(), 1);
    // Duplicating works on a copy, so the source rule keeps both further periods.
    EXPECT_EQ(storedRule(1).value(field::DSTInfo2).count(), 2);
    // Applied to a city, the rule is copied as it is.
    selectCity(0);
    pane->onEditCity();
    selectRows({rowOf("United States")});
    pane->onApplyRule();
    // Applying does not trim, although the city sheet's editor shows only the second period.
    // Periods it cannot show have to survive in the record.
    EXPECT_EQ(pane->editedRecord()->value(field::DSTInfo2), several.value(field::DSTInfo2));
    EXPECT_TRUE(pane->citySheet().editor->period2Shown());
    pane->onCityCancel();

    // Both keys, read back by Python's plistlib.
    ASSERT_TRUE(prefs.saveToDefaults());
    // A reader outside this program shows that the file is a valid property list and that the flag
    // has the right type, which reading it back with the same code could not.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import plistlib,sys\n"
                                 "d=plistlib.load(open(sys.argv[1],'rb'))\n"
                                 "print('|'.join(r['Name'] for r in d['DSTRules']))\n"
                                 "print('|'.join(r['Name'] for r in d['DSTRules_AllYearRound']))\n"
                                 "print(d['DSTRules_AllYearRound'][0]['DSTAllYearRound'])"),
                  dir.path() + QStringLiteral("/com.vellora.Horalith4.plist")});
    ASSERT_TRUE(python.waitForFinished(20000));
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split('\n');
    ASSERT_GE(lines.size(), 3) << python.readAllStandardError().toStdString();
    // Sorted first, because the order within the file is not part of what is checked.
    QStringList seasonal = lines[0].split('|');
    seasonal.sort();
    EXPECT_EQ(seasonal, QStringList({"European Union", "Half Hour", "Mine", "United States",
                                     "United States Copy"}));
    // All-year rules are stored under a key of their own and must not appear among the seasonal
    // ones.
    EXPECT_EQ(lines[1], "All Year");
    // Python prints True only for a real boolean. A flag saved as the number 1 would come out as
    // 1.
    EXPECT_EQ(lines[2], "True");
}

TEST_F(RulesPanel, DeletingTheLastRowThenAll) {
    pane->onDSTRules();
    selectRows({3});
    // No answer is queued, so the confirmation takes its default, the first button, Delete.
    pane->onDeleteRule();
    ASSERT_EQ(alerts.sheets.size(), 1);
    EXPECT_EQ(alerts.sheets[0].title, "Do you want to delete the DST rule “United States”?");
    EXPECT_EQ(alerts.sheets[0].message, "You cannot undo this action.");
    EXPECT_EQ(alerts.sheets[0].buttons, QStringList({"Delete", "Cancel"}));
    EXPECT_EQ(rowNames(), QStringList({"All Year", "European Union", "Half Hour"}));
    // Nothing follows the deleted last row, so the selection moves up to the new last one, row 2.
    EXPECT_EQ(panel().table->selectionModel()->selectedRows().value(0).row(), 2);
    // Cancel keeps them.
    alerts.sheetAnswers = {1};
    // With more than one rule selected, the question uses a general wording instead of a name.
    selectRows({0, 1});
    pane->onDeleteRule();
    EXPECT_EQ(alerts.sheets[1].title, "Do you want to delete the selected DST rules?");
    EXPECT_EQ(prefs.dstRules()->size(), 3);
    // The middle one: the row that followed it is selected.
    selectRows({1});
    pane->onDeleteRule();
    EXPECT_EQ(rowNames(), QStringList({"All Year", "Half Hour"}));
    // Half Hour moved up from row 2 into the gap, so the same row number now selects the rule that
    // followed.
    EXPECT_EQ(panel().table->selectionModel()->selectedRows().value(0).row(), 1);
    selectRows({0, 1});
    // The table's own delete command goes the same way as the button and reports whether there was
    // anything to delete, hence false on the empty list below.
    EXPECT_TRUE(pane->deleteRowInTable(*panel().table));
    EXPECT_EQ(panel().rows->rowCount(), 0);
    EXPECT_FALSE(panel().deleteRule->isEnabled());
    EXPECT_FALSE(panel().applyRule->isEnabled());
    EXPECT_FALSE(pane->deleteRowInTable(*panel().table));
    // An empty list is stored, which is not the same as no list at all: dstRules() can also be
    // without a value.
    EXPECT_EQ(prefs.dstRules(), Array{});
    EXPECT_TRUE(posted.isEmpty());
}

TEST_F(RulesPanel, ShippedRulesOpenedAndKeptStayAsStored) {
    const Array shipped =
        Bundle(test::buildBundlePath()).propertyListResource(QStringLiteral("DSTRules")).array();
    // Guards the loops below, which would prove nothing if no rules were loaded.
    ASSERT_GT(shipped.size(), 10);
    prefs.saveDSTRules(shipped);
    pane.reset();
    makePane();
    for (int row = 0; row < panel().rows->rowCount(); ++row) {
        selectRows({row});
        pane->onEditRule();
        // OK without an edit saves the working record, so anything the sheet normalised on opening
        // would show up as a difference below.
        pane->onRuleOK();
    }
    // Each shipped rule passes the validity check and clashes with no other name, since either
    // would have raised an alert.
    EXPECT_TRUE(alerts.alerts.isEmpty());
    // Rules are matched by index, because the list's order by name need not be the order in the
    // resource.
    for (const Value& v : shipped)
        EXPECT_EQ(storedRule(v.dict().value(field::Index).integerValue()), v.dict())
            << v.dict().value(field::Name).string().toStdString();
}

} // namespace
} // namespace hrl
