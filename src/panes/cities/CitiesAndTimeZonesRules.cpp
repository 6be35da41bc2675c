// The DST rules panel of the Cities and Time Zones pane and its rule sheet.
#include "panes/cities/CitiesAndTimeZones.h"

#include "panes/cities/DSTRuleEditor.h"
#include "panes/cities/DSTRulesOrdering.h"
#include "panes/cities/RulesPanelPlacement.h"
#include "panes/cities/TimeZonesPopUpButton.h"

#include "controls/DefaultButton.h"
#include "controls/services-bar/FramedServicesBar.h"
#include "controls/services-bar/VLServiceButton.h"
#include "controls/tables/TypeSelect.h"
#include "controls/tables/VLTableView.h"
#include "model/ClockRecord.h"
#include "model/DSTRules.h"
#include "model/DefaultsKeys.h"
#include "model/LocationRecords.h"
#include "model/Preferences.h"
#include "model/SystemLocation.h"
#include "platform/bundles/Bundle.h"
#include "platform/desktop/Alerts.h"
#include "platform/desktop/Sounds.h"
#include "platform/geometry/ScreenGeometry.h"
#include "platform/text/TextFormat.h"

#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace hrl {

namespace {

// Shows the saved DST rules in a panel and edits, duplicates, deletes or applies them. The table
// mirrors m_dstRules row for row, a sorted copy that reloadRules takes afresh from the preferences
// after a save. New, edit and duplicate put a copy of a rule in m_editedRule and open the rule
// sheet; OK writes the copy back and Cancel drops it. m_editedRuleIndex says which rule the copy
// replaces, with -1 for one to be appended. Apply touches no rule: it copies the selected one into
// m_editedRecord, the city open in the city sheet.
QString L(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
}

const QString kRuleTable = QStringLiteral("DSTRule");

// The stored name serves as a key into the names bundle, so the text on screen can differ from the
// text in the record. Names are therefore compared in onRuleOK through their localized forms.
QString ruleName(const Dict& rule) {
    return HRLLocationsNamesBundle().localizedString(rule.value(field::Name).string(), kRuleTable);
}

// A rule counts as using DST if its info says so or if it carries the all-year-round flag; either
// is enough.
bool ruleUsesDST(const Dict& rule) {
    return dstInfo(rule.value(field::DSTInfo).data()).observes ||
           HRLBoolValue(rule.value(field::DSTAllYearRound));
}

} // namespace

// Panel and rule sheet are built together on first use, and the panel pointer stands for both.
// Entry points that may run before the panel was ever opened, such as onNewRule, call this before
// they touch the m_rules widgets.
void CitiesAndTimeZones::ensureRulesPanel() {
    if (m_rules.panel)
        return;
    buildRulesPanel();
    buildRuleSheet();
}

void CitiesAndTimeZones::buildRulesPanel() {
    // A window of its own, not a child of the main window: the city sheet, modal to the main
    // window, must leave it usable (its Apply fills in that sheet), and the rule sheet and the
    // delete alert, modal to the panel, block the panel alone.
    auto* panel = new QWidget(nullptr, Qt::Tool);
    panel->setObjectName(QStringLiteral("rulesPanel"));
    panel->setWindowTitle(L("DSTRulesTitle"));
    panel->resize(260, 320);
    m_rules.panel = panel;
    auto* column = new QVBoxLayout(panel);
    m_rules.table = new VLTableView;
    m_rules.table->setObjectName(QStringLiteral("rulesTable"));
    // The model is a child of the table and is deleted with it.
    m_rules.rows = new QStandardItemModel(0, 1, m_rules.table);
    m_rules.table->setModel(m_rules.rows);
    m_rules.table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_rules.table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Names are changed in the rule sheet, not in the cell, so a double click is free to open that
    // sheet.
    m_rules.table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rules.table->horizontalHeader()->hide();
    m_rules.table->horizontalHeader()->setStretchLastSection(true);
    m_rules.table->verticalHeader()->hide();
    m_rules.table->setShowGrid(false);
    m_rules.table->setDelegate(this);
    // The row is selected first because onEditRule returns at once unless exactly one row is
    // selected.
    connect(m_rules.table, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& at) {
        // A double click reduces a multiple selection to the row clicked.
        if (at.row() >= 0) {
            selectRuleRow(at.row());
            onEditRule();
        }
    });
    // The selection model comes into being with setModel, so this connection has to follow that
    // call. Setting another model later would bring a new selection model without it.
    connect(m_rules.table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { ruleSelectionChanged(); });
    column->addWidget(m_rules.table, 1);

    const FramedServicesBar bar = makeFramedServicesBar();
    m_rules.addRule = bar.addMenu;
    m_rules.deleteRule = bar.removeButton;
    m_rules.ruleActions = bar.actionMenu;
    auto command = [this](QMenu* menu, const char* title, const char* action,
                          void (CitiesAndTimeZones::*slot)()) {
        QAction* item = menu->addAction(L(title));
        item->setData(QString::fromLatin1(action));
        connect(item, &QAction::triggered, this, slot);
    };
    command(m_rules.addRule, "NewRuleMenu", "onNewRule", &CitiesAndTimeZones::onNewRule);
    command(m_rules.ruleActions, "EditRuleMenu", "onEditRule", &CitiesAndTimeZones::onEditRule);
    command(m_rules.ruleActions, "DuplicateRuleMenu", "onDuplicateRule",
            &CitiesAndTimeZones::onDuplicateRule);
    // Items are validated each time their menu is about to open, so their state follows the
    // selection of that moment and needs no upkeep in between.
    for (QMenu* menu : {m_rules.addRule, m_rules.ruleActions})
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            for (QAction* item : menu->actions())
                item->setEnabled(validateMenuItem(item));
        });
    connect(m_rules.deleteRule, &QPushButton::clicked, this, &CitiesAndTimeZones::onDeleteRule);
    m_rules.applyRule = new QPushButton(L("ApplyRule"));
    connect(m_rules.applyRule, &QPushButton::clicked, this, &CitiesAndTimeZones::onApplyRule);
    auto* row = new QHBoxLayout;
    row->addWidget(bar.bar, 1);
    row->addWidget(m_rules.applyRule);
    column->addLayout(row);

    // Filling and selecting come after the buttons exist: selecting row 0 fires
    // ruleSelectionChanged, which dereferences deleteRule and applyRule.
    reloadRules();
    if (!m_dstRules.isEmpty())
        selectRuleRow(0);
    // With an empty list nothing gets selected and no signal fires, so Delete is switched off by
    // this direct call.
    ruleSelectionChanged();
    // Apply starts disabled whatever the selection; onDSTRules works its state out again before it
    // shows the panel.
    m_rules.applyRule->setEnabled(false);
    m_rulesPanelNeverShown = true;
}

void CitiesAndTimeZones::buildRuleSheet() {
    // Created without a parent; _startRuleSheet attaches it to the panel, which is the window its
    // modality then blocks.
    auto* sheet = new QDialog;
    sheet->setObjectName(QStringLiteral("ruleSheet"));
    sheet->setWindowModality(Qt::WindowModal);
    m_rules.sheet = sheet;
    auto* column = new QVBoxLayout(sheet);
    auto* nameRow = new QHBoxLayout;
    m_rules.ruleName = new QLineEdit;
    m_rules.ruleName->setProperty("tag", 18);
    // textEdited fires for typing but not for setText, so filling the field in _startRuleSheet
    // does not pass through controlTextDidChange.
    connect(m_rules.ruleName, &QLineEdit::textEdited, this,
            [this] { controlTextDidChange(*m_rules.ruleName); });
    auto* nameLabel = new QLabel(L("RuleNameLabel"));
    nameLabel->setBuddy(m_rules.ruleName);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(m_rules.ruleName, 1);
    column->addLayout(nameRow);
    m_rules.editor = new DSTRuleEditor(false);
    // The editor gets the address of the m_editedRule member once. Later edits assign a new value
    // to the same member and call fillFromRecord, so the member must stay where it is as long as
    // the editor lives.
    m_rules.editor->setRecord(&m_editedRule);
    column->addWidget(m_rules.editor);
    m_rules.cancel = new QPushButton(L("Cancel"));
    connect(m_rules.cancel, &QPushButton::clicked, this, &CitiesAndTimeZones::onRuleCancel);
    m_rules.ok = new QPushButton(L("OK"));
    connect(m_rules.ok, &QPushButton::clicked, this, &CitiesAndTimeZones::onRuleOK);
    // Escape and the title bar's close button arrive here. A rule still held in m_editedRule shows
    // that the edit has not been ended yet.
    connect(sheet, &QDialog::rejected, this, [this] {
        if (m_editedRule)
            onRuleCancel();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_rules.cancel);
    buttons->addWidget(m_rules.ok);
    column->addLayout(buttons);
    makeDefaultButton(*sheet, *m_rules.ok);
}

// Rebuilds list and rows in the same order, so row r shows m_dstRules[r]; missing preferences give
// an empty list. Clearing the rows also drops the selection, and row numbers taken earlier may now
// point at other rules, so callers select again afterwards.
void CitiesAndTimeZones::reloadRules() {
    m_dstRules =
        sortedDSTRules(gPreferences->dstRules().value_or(Array{}), HRLLocationsNamesBundle());
    m_rules.rows->setRowCount(0);
    for (const Value& rule : m_dstRules)
        m_rules.rows->appendRow(new QStandardItem(ruleName(rule.dict())));
}

// Rows come back in ascending order, which the selection model does not promise.
// _deleteRuleAlertDidDismiss depends on it when it removes from the end and takes rows.last() as
// the lowest selected row. Before the table is built the result is empty.
QList<int> CitiesAndTimeZones::selectedRuleRows() const {
    QList<int> rows;
    if (!m_rules.table)
        return rows;
    for (const QModelIndex& index : m_rules.table->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The selection is cleared before the range check, so a row outside the list, such as -1 from a
// failed indexOf, leaves nothing selected.
void CitiesAndTimeZones::selectRuleRow(int row) {
    QItemSelectionModel* selection = m_rules.table->selectionModel();
    selection->clearSelection();
    if (row < 0 || row >= m_rules.rows->rowCount())
        return;
    const QModelIndex index = m_rules.rows->index(row, 0);
    selection->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // NoUpdate moves the keyboard's current row without altering the selection just made.
    selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_rules.table->scrollTo(index);
}

void CitiesAndTimeZones::ruleSelectionChanged() {
    const qsizetype n = selectedRuleRows().size();
    m_rules.deleteRule->setEnabled(n > 0);
    // m_editedRecord also holds a time zone while the time-zone sheet is in use, so the City field
    // is checked as well as the sheet's visibility.
    const bool citySheetOpen = m_editedRecord && m_editedRecord->contains(field::City) &&
                               m_city.sheet && m_city.sheet->isVisible();
    m_rules.applyRule->setEnabled(n == 1 && citySheetOpen);
}

// True means the request was taken up, not that a rule is gone, since onDeleteRule asks first.
// Another table or an empty selection gives false.
bool CitiesAndTimeZones::deleteRowInTable(VLTableView& table) {
    if (&table != m_rules.table || selectedRuleRows().isEmpty())
        return false;
    onDeleteRule();
    return true;
}

bool CitiesAndTimeZones::selectString(const QString& typed, VLTableView& table) {
    if (&table != m_rules.table)
        return false;
    // The search runs over localized names in row order, so the number found serves both
    // m_dstRules and the table. Without a match the selection stays as it was.
    const std::optional<int> row = rowForTypedString(
        typed, int(m_dstRules.size()), [this](int r) { return ruleName(m_dstRules.at(r).dict()); });
    if (!row)
        return false;
    selectRuleRow(*row);
    return true;
}

// Besides opening the panel, this hands the keyboard back to the table after a sheet or alert.
// Those callers test isVisible first, so a closed panel is not reopened.
void CitiesAndTimeZones::showRulesPanel() {
    m_rules.panel->show();
    m_rules.panel->raise();
    m_rules.panel->activateWindow();
    m_rules.table->setFocus();
}

// A visible panel just comes forward where it stands; a hidden one is placed before it is shown.
void CitiesAndTimeZones::onDSTRules() {
    ensureRulesPanel();
    QWidget* panel = m_rules.panel;
    if (panel->isVisible()) {
        showRulesPanel();
        return;
    }
    // Placed on the city sheet's screen, in the y-up system of the screens' full geometry.
    const QWidget* sheet =
        m_city.sheet && m_city.sheet->isVisible() ? m_city.sheet.data() : mainWindow();
    const QScreen* screen =
        sheet && sheet->screen() ? sheet->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const Rect s = designRect(screen->geometry());
        Rect frame = windowFrame(*panel);
        // The first opening places the panel by the sheet, later ones keep its frame and only fit
        // it to the screen. With neither a city sheet nor a main window the flag stays set, so the
        // first placement is still to come.
        if (m_rulesPanelNeverShown && sheet) {
            frame.origin = rulesPanelOrigin(s, windowFrame(*sheet), frame.size.width);
            m_rulesPanelNeverShown = false;
        } else {
            frame = rectConstrainedToScreen(frame, s);
        }
        setWindowFrame(*panel, frame);
    }
    // Apply needs exactly one rule and an open city sheet.
    ruleSelectionChanged();
    showRulesPanel();
}

void CitiesAndTimeZones::onApplyRule() {
    const QList<int> rows = selectedRuleRows();
    if (!m_rules.applyRule || !m_rules.applyRule->isEnabled() || rows.size() != 1 ||
        !m_editedRecord)
        return;
    const Dict rule = m_dstRules.at(rows.first()).dict();
    const bool usesDST = ruleUsesDST(rule);
    const bool cityUsedDST = cityUsesDST();
    // The old offset must be read before DSTInfo is overwritten below, or the later comparison
    // would set the new offset against itself.
    const qint64 oldOffset = dstInfo(m_editedRecord->value(field::DSTInfo).data()).offset;
    if (QWidget* window = mainWindow()) {
        window->raise();
        window->activateWindow();
    }
    Dict& city = *m_editedRecord;
    city.insert(field::DSTInfo, rule.value(field::DSTInfo));
    // A key the rule lacks is removed from the city. Otherwise the city would keep, say, an
    // all-year-round flag from its former rule.
    for (QLatin1String key : {field::DSTInfo2, field::DSTAllYearRound}) {
        if (rule.contains(key))
            city.insert(key, rule.value(key));
        else
            city.remove(key);
    }
    enableDaylightControls(usesDST);
    _setGmtDeltaForLocation(*m_city.daylightReference);
    // The abbreviation needs another check if the city did not use DST before or if the offset
    // changes. Swapping one rule for another with the same offset leaves the flag alone.
    if (!cityUsedDST || oldOffset != dstInfo(rule.value(field::DSTInfo).data()).offset)
        m_checkDaylightAbbreviation = true;
    m_city.editor->fillFromRecord(false, false);
    // The rule took: the sound of a done change, as the palette's anchor plays it.
    soundPlayer().play(QStringLiteral("Pop"));
}

// Starts from an initialized info with DST switched on. The name is empty, so _startRuleSheet
// opens the sheet with OK disabled.
void CitiesAndTimeZones::onNewRule() {
    ensureRulesPanel();
    DSTInfo info;
    HRLDSTInfoInit(info);
    info.observes = 1;
    m_editedRuleIndex = -1;
    m_storedRuleName.reset();
    m_editedRule = Dict{{field::Name, QString()},
                        {field::Index, HRLFirstFreeIndex(m_dstRules)},
                        {field::DSTInfo, Value::fromData(dataWithDSTInfo(info))}};
    _startRuleSheet();
}

void CitiesAndTimeZones::onEditRule() {
    const QList<int> rows = selectedRuleRows();
    if (rows.size() != 1)
        return;
    m_editedRuleIndex = rows.first();
    m_editedRule = m_dstRules.at(rows.first()).dict();
    // Kept so that onRuleOK can tell a renamed rule from one whose name was left alone.
    m_storedRuleName = m_editedRule->value(field::Name).string();
    _startRuleSheet();
}

void CitiesAndTimeZones::onDuplicateRule() {
    const QList<int> rows = selectedRuleRows();
    if (rows.size() != 1)
        return;
    m_editedRuleIndex = -1;
    m_editedRule = m_dstRules.at(rows.first()).dict();
    m_storedRuleName = m_editedRule->value(field::Name).string();
    // The new name is formatted from the localized old one, which must be read before the insert
    // replaces it.
    m_editedRule->insert(field::Name, formatText(L("Duplicate"), {ruleName(*m_editedRule)}));
    // The copy brought along the original's Index and needs a free one of its own.
    m_editedRule->insert(field::Index, HRLFirstFreeIndex(m_dstRules));
    _startRuleSheet();
}

void CitiesAndTimeZones::_startRuleSheet() {
    ensureRulesPanel();
    m_rules.ruleName->setText(ruleName(*m_editedRule));
    m_rules.editor->fillFromRecord(true);
    m_rules.ok->setEnabled(!m_rules.ruleName->text().isEmpty());
    // Qt::Dialog is passed again because reparenting replaces the window flags; without it the
    // sheet would be embedded in the panel as a plain child.
    m_rules.sheet->setParent(m_rules.panel, Qt::Dialog);
    m_rules.sheet->setWindowTitle(L(m_editedRuleIndex == -1 ? "NewRuleTitle" : "EditRuleTitle"));
    m_rules.sheet->adjustSize();
    // open() returns at once, so the outcome is handled in onRuleOK and onRuleCancel rather than
    // here.
    m_rules.sheet->open();
    m_rules.ruleName->setFocus();
}

void CitiesAndTimeZones::_endRuleSheet() {
    // hide() does not emit rejected, so ending the sheet does not run the cancel handler.
    m_rules.sheet->hide();
    if (m_rules.panel->isVisible())
        showRulesPanel();
}

// Checks the rule, asks about a name already in use, then saves. Each early return after the first
// leaves the sheet open with the edits intact.
void CitiesAndTimeZones::onRuleOK() {
    if (!m_editedRule)
        return;
    const DSTInfo rule = dstInfo(m_editedRule->value(field::DSTInfo).data());
    // A rule that does not observe DST skips validation.
    if (rule.observes) {
        QString reason;
        if (!HRLValidateDSTInfo(m_editedRule->value(field::DSTInfo2), &reason, rule)) {
            alertPresenter().runModal(Alert{L("InvalidDSTRule"), reason, {L("OK")}});
            return;
        }
    }
    const bool isNew = m_editedRuleIndex == -1;
    const QString name = m_editedRule->value(field::Name).string();
    // An existing rule whose name is unchanged raises no question, even if another rule already
    // shares that name.
    if (isNew || m_storedRuleName != name) {
        const Bundle& names = HRLLocationsNamesBundle();
        for (qsizetype i = 0; i < m_dstRules.size(); ++i) {
            const Dict other = m_dstRules.at(i).dict();
            if (i == m_editedRuleIndex ||
                !HRLPreferences::_localizedStringIsEqual(name, other.value(field::Name).string(),
                                                         kRuleTable, names))
                continue;
            const Alert question{formatText(L(isNew ? "RuleExistsAlready1" : "RuleExistsAlready2"),
                                            {ruleName(other)}),
                                 {},
                                 {L(isNew ? "Add" : "Edit"), L("Cancel")}};
            // Button 0 is Add or Edit. Another answer returns to the name field with its text
            // selected, ready to be overtyped.
            if (alertPresenter().runModal(question) != 0) {
                focusField(m_rules.ruleName);
                m_rules.ruleName->selectAll();
                return;
            }
            // One confirmation is enough, however many rules share the name.
            break;
        }
    }
    Array rules = m_dstRules;
    const Value saved(*m_editedRule);
    // An index beyond the end also appends, so the edit is kept rather than written outside the
    // list.
    if (isNew || m_editedRuleIndex >= rules.size())
        rules << saved;
    else
        rules[m_editedRuleIndex] = saved;
    gPreferences->saveDSTRules(rules);
    reloadRules();
    // Sorting may have moved the rule, so it is looked up by value; the old index holds only for
    // the list before the reload.
    selectRuleRow(int(m_dstRules.indexOf(saved)));
    m_editedRule.reset();
    m_storedRuleName.reset();
    _endRuleSheet();
}

void CitiesAndTimeZones::onRuleCancel() {
    m_editedRule.reset();
    m_storedRuleName.reset();
    _endRuleSheet();
}

void CitiesAndTimeZones::onDeleteRule() {
    const QList<int> rows = selectedRuleRows();
    if (rows.isEmpty())
        return;
    const QString title =
        rows.size() == 1
            ? formatText(L("WantToDeleteRule"), {ruleName(m_dstRules.at(rows.first()).dict())})
            : L("WantToDeleteRules");
    alertPresenter().beginSheet(m_rules.panel,
                                Alert{title, L("CantUndo"), {L("Delete"), L("Cancel")}},
                                [this](int button) { _deleteRuleAlertDidDismiss(button == 0); });
}

// Runs for either button. The rows are read from the selection again, not handed over by
// onDeleteRule, so the selection has to last until the alert is answered.
void CitiesAndTimeZones::_deleteRuleAlertDidDismiss(bool confirmed) {
    const QList<int> rows = selectedRuleRows();
    if (confirmed && !rows.isEmpty()) {
        // Rows are positions in the sorted list.
        Array rules = m_dstRules;
        const bool lastSelected = rows.contains(int(rules.size()) - 1);
        // Removing from the highest row down keeps the lower positions valid.
        for (auto row = rows.crbegin(); row != rows.crend(); ++row)
            rules.removeAt(*row);
        gPreferences->saveDSTRules(rules);
        reloadRules();
        const int count = m_rules.rows->rowCount();
        if (count > 0) {
            // Selects the rule that followed the lowest deleted one. With rows 1 and 3 deleted out
            // of six, 3 - 2 + 1 = 2, where old row 4 now stands. If the last row was among them,
            // the new last row is taken.
            const int next =
                lastSelected ? count - 1 : std::min(rows.last() - int(rows.size()) + 1, count - 1);
            selectRuleRow(next);
        }
        // If the list is now empty no row gets selected, so the buttons are brought up to date
        // here.
        ruleSelectionChanged();
    }
    if (m_rules.panel->isVisible())
        showRulesPanel();
}

} // namespace hrl
