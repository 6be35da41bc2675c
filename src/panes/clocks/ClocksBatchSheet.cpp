// The batch sheet of the Clocks pane: the display settings of several clocks at once. A
// setting the clocks agree on shows its value; one they differ on shows as mixed and is
// left alone unless the user picks a value.
#include "panes/clocks/Clocks.h"

#include "panes/clocks/ClocksSheetParts.h"
#include "panes/clocks/ClocksTable.h"

#include "controls/DefaultButton.h"
#include "model/ClocksList.h"
#include "model/DateAndTimeFormats.h"
#include "model/DefaultsKeys.h"
#include "model/Preferences.h"
#include "platform/bundles/Bundle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace hrl {

namespace {

QString L(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
}

// Positions in the arrays of display boxes and in displayKeys(), which share one order, so a box
// index also picks its key.
constexpr int kSecondsBox = 0, kTimeZoneBox = 6;
// The settings compared: the eight switches, then these.
enum Setting { kWeekday = 8, kTime, kLabel, kDate, kSettings };

qint64 number(const Dict& d, QLatin1String key) {
    return d.value(key).integerValue();
}

} // namespace

// Builds the sheet once, without a parent; _startMultipleClocksSheet attaches it to the main
// window and fills it at each opening. The controls made here hold no clock data until then.
void Clocks::buildBatchSheet() {
    auto* sheet = new QDialog;
    sheet->setObjectName(QStringLiteral("multipleClocksSheet"));
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setWindowTitle(L("EditClocksTitle"));
    m_bs.sheet = sheet;
    auto* column = new QVBoxLayout(sheet);
    auto* message = new QLabel(L("MultipleClocksMessage"));
    message->setWordWrap(true);
    column->addWidget(message);
    auto* middle = new QHBoxLayout;
    middle->addWidget(displayBoxesGroup(m_bs.boxes, true));
    // clicked comes only from the user, not from setCheckState, so filling the boxes at opening
    // does not write back into m_batchChanges. Each lambda keeps its own copy of b.
    for (int b = 0; b < 8; ++b)
        connect(m_bs.boxes[b], &QCheckBox::clicked, this, [this, b] { onMultipleBox(b); });
    auto* form = new QFormLayout;
    m_bs.timeFormat = new QComboBox;
    m_bs.dateFormat = new QComboBox;
    m_bs.weekdayFormat = new QComboBox;
    m_bs.label = new QComboBox;
    fillFixedPopUpItems(*m_bs.timeFormat, *m_bs.dateFormat, *m_bs.weekdayFormat, *m_bs.label);
    m_bs.timeFormatLabel = new QLabel(L("TimeFormatCaption"));
    form->addRow(m_bs.timeFormatLabel, m_bs.timeFormat);
    form->addRow(L("DateFormatCaption"), m_bs.dateFormat);
    form->addRow(L("WeekdayFormatCaption"), m_bs.weekdayFormat);
    form->addRow(L("LabelCaption"), m_bs.label);
    middle->addLayout(form);
    column->addLayout(middle);
    // activated, unlike currentIndexChanged, stays silent when code sets the index, so the opening
    // of the sheet can select items without these handlers running.
    connect(m_bs.timeFormat, &QComboBox::activated, this, [this] { onMultipleTimeFormat(); });
    connect(m_bs.dateFormat, &QComboBox::activated, this, [this] { onMultipleDateFormat(); });
    connect(m_bs.weekdayFormat, &QComboBox::activated, this, [this] { onMultipleWeekdayFormat(); });
    connect(m_bs.label, &QComboBox::activated, this, [this] { onMultipleLabel(); });
    auto* buttons = new QDialogButtonBox(sheet); // in the sheet already: OK can be its default
    m_bs.cancel = buttons->addButton(L("Cancel"), QDialogButtonBox::RejectRole);
    m_bs.ok = buttons->addButton(L("OK"), QDialogButtonBox::AcceptRole);
    connect(m_bs.cancel, &QPushButton::clicked, this, [this] { onMultipleCancel(); });
    connect(m_bs.ok, &QPushButton::clicked, this, [this] { onMultipleOK(); });
    // Covers a dismissal that bypasses the Cancel button, such as the Escape key. The test keeps
    // the cancel code from running when no batch change is in progress.
    connect(sheet, &QDialog::rejected, this, [this] {
        if (m_batchChanges)
            onMultipleCancel();
    });
    column->addWidget(buttons);
    makeDefaultButton(*sheet, *m_bs.ok);
}

// Compares the selected clocks and collects in m_batchChanges the settings they share, which the
// sheet shows, its handlers alter and onMultipleOK writes. Does nothing on an empty selection or
// while a clock or batch edit is under way; an engaged m_editedClock or m_batchChanges is the sign
// of that.
void Clocks::onBatchChange() {
    const QList<int> rows = selectedRows();
    if (rows.isEmpty() || !gClocksList || m_editedClock || m_batchChanges)
        return;
    // A single clock has nothing to compare, so it goes to the ordinary clock sheet, whose state
    // must be filled in before _startClockSheet.
    if (rows.size() == 1) {
        m_editedIndex = rows.first();
        m_editedClock = gClocksList->clockAtIndex(rows.first());
        m_savedShowSeconds = m_editedClock->value(field::ShowSeconds).boolValue();
        m_savedTimeFormat = number(*m_editedClock, field::TimeFormat);
        _startClockSheet();
        return;
    }
    // The reference is the row selected last.
    const int current = m_clocksTable->selectionModel()->currentIndex().row();
    // The current row can lie outside the selection or be -1, hence the fallback to the last of
    // the rows.
    const Dict reference =
        gClocksList->clockAtIndex(rows.contains(current) ? current : rows.last());
    QList<bool> agreed(kSettings, true);
    // Both flags start true and one counterexample clears them. They are members that outlive the
    // sheet, so they must be set anew for each batch.
    m_allBeatsClocks = true;
    m_noCityClocks = true;
    for (int row : rows) {
        const Dict& clock = gClocksList->clockAtIndex(row);
        for (int b = 0; b < 8; ++b)
            if (clock.value(displayKeys()[b]).boolValue() !=
                reference.value(displayKeys()[b]).boolValue())
                agreed[b] = false;
        const std::pair<int, QLatin1String> numbers[] = {
            {kWeekday, field::WeekdayStyle}, {kTime, field::TimeFormat}, {kLabel, field::Label}};
        for (const auto& [setting, key] : numbers)
            if (number(clock, key) != number(reference, key))
                agreed[setting] = false;
        // DateStyle counts only while DateFormat is 0. Two clocks with DateFormat 0 and styles 1
        // and 2 differ; two with DateFormat 3 and the same styles agree, and the reference's style
        // then goes into the changes for both.
        const qint64 date = number(clock, field::DateFormat);
        if (date != number(reference, field::DateFormat) ||
            (date == 0 && number(clock, field::DateStyle) != number(reference, field::DateStyle)))
            agreed[kDate] = false;
        if (!clock.value(field::UseBeats).boolValue())
            m_allBeatsClocks = false;
        if (clock.value(field::IsCityIndex).boolValue())
            m_noCityClocks = false;
    }
    // A key is present only if the clocks agree on it; a missing key is what marks a setting as
    // mixed, both for the controls and for onMultipleOK.
    Dict changes;
    for (int b = 0; b < 8; ++b)
        if (agreed[b])
            changes.insert(displayKeys()[b], reference.value(displayKeys()[b]).boolValue());
    if (agreed[kWeekday])
        changes.insert(field::WeekdayStyle, number(reference, field::WeekdayStyle));
    if (agreed[kTime])
        changes.insert(field::TimeFormat, number(reference, field::TimeFormat));
    if (agreed[kLabel])
        changes.insert(field::Label, number(reference, field::Label));
    if (agreed[kDate]) {
        changes.insert(field::DateFormat, number(reference, field::DateFormat));
        changes.insert(field::DateStyle, number(reference, field::DateStyle));
    }
    // Even an empty dictionary engages the optional, so a batch whose clocks differ in everything
    // still counts as under way. It must be set before the sheet starts, which dereferences it.
    m_batchChanges = changes;
    _startMultipleClocksSheet();
}

// Sets every control from m_batchChanges, which must be engaged. The sheet is reused, so the state
// left by the previous batch has to be overwritten, including tristate and blank items.
void Clocks::_startMultipleClocksSheet() {
    const Dict& changes = *m_batchChanges;
    for (int b = 0; b < 8; ++b) {
        QCheckBox* box = m_bs.boxes[b];
        const auto it = changes.constFind(displayKeys()[b]);
        // Only a mixed box gets the third state, so the user can click through on and off and
        // return to leaving the setting alone. A box the clocks agree on just toggles.
        box->setTristate(it == changes.constEnd());
        box->setCheckState(it == changes.constEnd() ? Qt::PartiallyChecked
                           : it->boolValue()        ? Qt::Checked
                                                    : Qt::Unchecked);
    }
    // A control is disabled only if it applies to none of the clocks. In a mixed selection it
    // stays enabled, and onMultipleOK passes over the clocks it does not suit.
    m_bs.boxes[kSecondsBox]->setEnabled(!m_allBeatsClocks);
    m_bs.boxes[kTimeZoneBox]->setEnabled(!m_noCityClocks);
    // A mixed setting gets a blank item at index 0. For an agreed one the blank is removed before
    // select runs, because the indexes computed there do not allow for it.
    auto show = [&changes](QComboBox& popUp, QLatin1String key,
                           const std::function<void()>& select) {
        if (changes.contains(key)) {
            removeBlankItem(popUp);
            select();
        } else {
            insertBlankItem(popUp);
            popUp.setCurrentIndex(0);
        }
    };
    show(*m_bs.weekdayFormat, field::WeekdayStyle,
         [&] { selectTag(*m_bs.weekdayFormat, int(number(changes, field::WeekdayStyle))); });
    show(*m_bs.timeFormat, field::TimeFormat, [&] {
        m_bs.timeFormat->setCurrentIndex(
            timeFormatItem(number(changes, field::TimeFormat), gTimeFormats));
    });
    show(*m_bs.dateFormat, field::DateFormat, [&] {
        if (const std::optional<int> item =
                dateFormatItem(number(changes, field::DateFormat), gDateFormats))
            m_bs.dateFormat->setCurrentIndex(*item);
        else
            selectTag(*m_bs.dateFormat, int(number(changes, field::DateStyle)));
    });
    // Labels 1 to 10 sit one item further down than their number, so label 3 selects item 4; other
    // values select item 0. onMultipleLabel does the reverse.
    show(*m_bs.label, field::Label, [&] {
        const qint64 label = number(changes, field::Label);
        m_bs.label->setCurrentIndex(label > 0 && label <= 10 ? int(label) + 1 : 0);
    });
    m_bs.timeFormatLabel->setEnabled(!m_allBeatsClocks);
    m_bs.timeFormat->setEnabled(!m_allBeatsClocks);
    // setParent replaces the window flags, so Qt::Dialog has to be passed again or the sheet would
    // become a plain child widget inside the main window.
    m_bs.sheet->setParent(mainWindow(), Qt::Dialog);
    // open() returns at once; the outcome arrives later through onMultipleOK or onMultipleCancel.
    m_bs.sheet->open();
    (m_allBeatsClocks ? m_bs.boxes[1] : m_bs.boxes[kSecondsBox])->setFocus();
}

// Only hides the sheet, which is kept for the next batch. Callers clear m_batchChanges first.
void Clocks::_endMultipleClocksSheet() {
    m_bs.sheet->hide();
}

// The box has already moved to its new state when this runs. The partial state drops the key, so
// the clocks keep their own values.
void Clocks::onMultipleBox(int b) {
    if (!m_batchChanges)
        return;
    const Qt::CheckState state = m_bs.boxes[b]->checkState();
    if (state == Qt::PartiallyChecked)
        m_batchChanges->remove(displayKeys()[b]);
    else
        m_batchChanges->insert(displayKeys()[b], state == Qt::Checked);
}

void Clocks::onMultipleTimeFormat() {
    if (!m_batchChanges)
        return;
    // Positions are counted without the blank item: with one present, index 0 gives -1 and drops
    // the key, while index 3 gives item 2.
    const int blank = blankItems(*m_bs.timeFormat);
    const int item = m_bs.timeFormat->currentIndex() - blank;
    if (item < 0)
        m_batchChanges->remove(field::TimeFormat);
    else
        m_batchChanges->insert(field::TimeFormat, timeFormatValue(item, gTimeFormats));
}

// DateFormat and DateStyle are set or removed together, since a DateFormat of 0 hands the choice
// to DateStyle. An item below kDateFormatsOffset without a positive tag changes nothing.
void Clocks::onMultipleDateFormat() {
    if (!m_batchChanges)
        return;
    const int item = m_bs.dateFormat->currentIndex() - blankItems(*m_bs.dateFormat);
    if (item < 0) {
        m_batchChanges->remove(field::DateFormat);
        m_batchChanges->remove(field::DateStyle);
    } else if (item >= kDateFormatsOffset) {
        m_batchChanges->insert(field::DateFormat, dateFormatValue(item, gDateFormats));
        m_batchChanges->insert(field::DateStyle, 1);
    } else if (const int tag = m_bs.dateFormat->currentData().toInt(); tag > 0) {
        m_batchChanges->insert(field::DateFormat, 0);
        m_batchChanges->insert(field::DateStyle, tag);
    }
}

// Reads the item's tag instead of its position, so a blank item needs no offset. Tag 0, which
// toInt also gives for an item without data, means leaving the setting alone.
void Clocks::onMultipleWeekdayFormat() {
    if (!m_batchChanges)
        return;
    const int tag = m_bs.weekdayFormat->currentData().toInt();
    if (tag == 0)
        m_batchChanges->remove(field::WeekdayStyle);
    else
        m_batchChanges->insert(field::WeekdayStyle, tag);
}

void Clocks::onMultipleLabel() {
    if (!m_batchChanges)
        return;
    const int item = m_bs.label->currentIndex() - blankItems(*m_bs.label);
    // Items 0 and 1 both store label 0; from there the label is the item less one, so item 4
    // stores 3.
    if (item < 0)
        m_batchChanges->remove(field::Label);
    else
        m_batchChanges->insert(field::Label, item > 1 ? item - 1 : 0);
}

// Writes the collected settings into each selected clock, re-sorts the list if it has to stay
// arranged, then saves, reloads and announces the result.
void Clocks::onMultipleOK() {
    if (!m_batchChanges || !gClocksList)
        return;
    ClocksList& list = *gClocksList;
    // Both counts are taken before anything changes, because
    // updateDisplayedClocksOnClocksRearranged needs the state from before the sort.
    const qsizetype firstCount = list.firstDisplayedClockCount();
    const qsizetype displayed = list.displayedClocks();
    const QList<int> rows = selectedRows();
    for (int row : rows) {
        // The edits go into a copy, which reaches the list only through replaceClockAtIndex.
        Dict clock = list.clockAtIndex(row);
        const bool beats = clock.value(field::UseBeats).boolValue();
        const bool city = clock.value(field::IsCityIndex).boolValue();
        for (auto it = m_batchChanges->cbegin(); it != m_batchChanges->cend(); ++it) {
            // Clocks with UseBeats keep their own seconds and time format, and those without
            // IsCityIndex their own ShowTimeZone, even when the rest of the selection takes the
            // new value.
            if ((it.key() == field::ShowSeconds || it.key() == field::TimeFormat) && beats)
                continue;
            if (it.key() == field::ShowTimeZone && !city)
                continue;
            clock.insert(it.key(), it.value());
        }
        list.replaceClockAtIndex(row, clock);
    }
    bool resorted = false;
    // clocksAreSorted is asked after the edits, so a list they left in order is not sorted again
    // and no change of order is announced.
    if (gPreferences->boolForKey(key::KeepClocksArranged) &&
        (list.clocksAreSortedBy(0) || list.clocksAreSortedBy(4)) && !list.clocksAreSorted()) {
        const QList<qsizetype> order = list.sortClocks();
        resorted = true;
        // Sorting moves the edited clocks to other rows; their old row numbers are translated so
        // that the selection follows the clocks.
        const QList<int> moved = rowsAfterReordering(rows, order);
        selectRows(moved);
        if (!moved.isEmpty())
            m_clocksTable->scrollTo(m_model->index(moved.first(), 0));
    }
    // Saving comes after the sort, so the stored list has the final order, and before the
    // announcement.
    list.saveClocks();
    reloadTable();
    m_clocksTable->setFocus();
    if (resorted)
        list.updateDisplayedClocksOnClocksRearranged(firstCount, displayed);
    // The index is -1 because the change is not tied to one row.
    postChanged(resorted, -1);
    m_batchChanges.reset();
    _endMultipleClocksSheet();
}

// The list needs no restoring, as the choices were held only in m_batchChanges. Clearing it before
// hiding also keeps the rejected handler from calling back in here.
void Clocks::onMultipleCancel() {
    m_batchChanges.reset();
    _endMultipleClocksSheet();
}

} // namespace hrl
