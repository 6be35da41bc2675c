// The clock sheet of the Clocks pane: a new, edited or duplicated clock, its location picked
// in a locations table, its display switches, formats and label, and a preview.
#include "panes/clocks/Clocks.h"

#include "panes/clocks/ClocksSheetParts.h"
#include "panes/clocks/ClocksTable.h"
#include "panes/locations-table/LocationsTableState.h"
#include "panes/locations-table/LocationsTableView.h"
#include "panes/window/PaneWindowShell.h"

#include "controls/DefaultButton.h"
#include "faces/LabelImage.h"
#include "model/ClockRecord.h"
#include "model/ClocksList.h"
#include "model/DSTRules.h"
#include "model/DateAndTimeFormats.h"
#include "model/DefaultsKeys.h"
#include "model/LocationRecords.h"
#include "model/Preferences.h"
#include "platform/bundles/Bundle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <limits>

namespace hrl {

namespace {

QString L(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
}

// Must stay in the order of displayKeys(): the box at position b writes the field
// displayKeys()[b], so a title moved here alone would switch the wrong field.
const char* const kBoxTitles[8] = {"ShowSeconds", "ShowWeekday",   "ShowDate",     "ShowDateChange",
                                   "ShowOffset",  "ShowUTCOffset", "ShowTimeZone", "ShowCity"};
// The boxes with special treatment: seconds are locked for a beats zone, the time zone box is
// hidden while time zones are listed, and the city box changes its title.
constexpr int kSecondsBox = 0, kTimeZoneBox = 6, kCityBox = 7;

// What a new clock takes from the default clock format. The location fields are absent because
// they come from a row of the locations table.
const QStringList kTemplateKeys = {
    field::Visible,       field::VisibleInDock, field::VisibleInMenuBar, field::ShowSeconds,
    field::ShowWeekday,   field::ShowDate,      field::ShowDateChange,   field::ShowOffset,
    field::ShowUTCOffset, field::ShowTimeZone,  field::ShowCity,         field::TimeFormat,
    field::DateFormat,    field::DateStyle,     field::WeekdayStyle,     field::Label};

bool flag(const Dict& d, QLatin1String key) {
    return d.value(key).boolValue();
}
qint64 number(const Dict& d, QLatin1String key) {
    return d.value(key).integerValue();
}

// Used where no location supplies DST rules: for a time zone clock, and for a new city clock while
// the table is empty.
QByteArray noDSTRecord() {
    DSTInfo info{};
    HRLDSTInfoInit(info);
    return dataWithDSTInfo(info);
}

// The location data of a zone copied into a clock.
Dict clockWithZone(Dict clock, const Dict& zone, qint64 position) {
    const TimeZoneInfo info = timeZoneInfo(zone.value(field::Info).data());
    clock.insert(field::Index, position);
    // The abbreviation goes into the City field, so a time zone clock shows it where a city clock
    // shows its city. retitleCityBox words the box to match.
    clock.insert(field::City, zone.value(field::Abbreviation).string());
    clock.insert(field::Loc, Value::fromData(dataWithMachineLoc(info.location)));
    clock.insert(field::UseBeats, info.beats != 0);
    // The clock passed in may have held a city before. Its DST records and both zone names are
    // replaced or removed here, or they would stay behind with the new zone.
    clock.insert(field::DSTInfo, Value::fromData(noDSTRecord()));
    clock.remove(field::DSTInfo2);
    clock.remove(field::DSTAllYearRound);
    clock.insert(field::STZ, QString());
    clock.insert(field::DTZ, QString());
    return clock;
}

// Only spaces and tabs count as blank, and an empty string has no text. A single other character
// is enough to give true.
bool hasText(const QString& s) {
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c != u' ' && c != u'\t'; });
}

// The tag is stored as the item's user data, where selectTag and currentData() look for it. It is
// independent of the item's position.
void addTagged(QComboBox& popUp, const QString& title, int tag) {
    popUp.addItem(title, tag);
}

} // namespace

// Takes the first item with this tag and leaves the selection alone if there is none. Items
// without data, such as separators, are passed over, since an invalid value would read as tag 0.
void selectTag(QComboBox& popUp, int tag) {
    // The blank item carries tag 0 as well, so the search starts behind it.
    for (int i = blankItems(popUp); i < popUp.count(); ++i)
        if (popUp.itemData(i).isValid() && popUp.itemData(i).toInt() == tag) {
            popUp.setCurrentIndex(i);
            return;
        }
}

// The position counts from 0 while a clock's label counts from 1, so label 3 is named by position
// 2. The stored name itself serves as the localization key.
QString labelName(qsizetype position) {
    const Array labels = gPreferences->arrayForKey(key::Labels);
    return Bundle::mainBundle().localizedString(
        labels.value(position).dict().value(field::Name).string(), QStringLiteral("Label"));
}

// A label without an image gets a null icon, and its item then shows the text alone.
QIcon labelIcon(int label) {
    const LabelImage* image = labelImageForLabel(label);
    return image ? QIcon(QPixmap::fromImage(image->image())) : QIcon();
}

namespace {
// The blank item needs a mark of its own: its tag 0 is also the tag of the user's formats, and
// Qt::UserRole already holds the tags.
constexpr int kBlankRole = Qt::UserRole + 1;
}

// Gives 1 or 0 so that it can be added straight to an item position. Label 3 is item 4 in a label
// pop-up, and item 5 once the blank item is in.
int blankItems(const QComboBox& popUp) {
    return popUp.count() > 0 && popUp.itemData(0, kBlankRole).toBool() ? 1 : 0;
}

// May be called repeatedly, since a second blank item is refused. The other items move down by
// one, so positions worked out earlier no longer hold.
void insertBlankItem(QComboBox& popUp) {
    if (blankItems(popUp))
        return;
    popUp.insertItem(0, QStringLiteral(" "), 0);
    popUp.setItemData(0, true, kBlankRole);
}

void removeBlankItem(QComboBox& popUp) {
    if (blankItems(popUp))
        popUp.removeItem(0);
}

// Built at the first call and kept for the rest of the run, so the returned reference stays valid.
const std::array<QLatin1String, 8>& Clocks::displayKeys() {
    static const std::array<QLatin1String, 8> keys{
        field::ShowSeconds, field::ShowWeekday,   field::ShowDate,     field::ShowDateChange,
        field::ShowOffset,  field::ShowUTCOffset, field::ShowTimeZone, field::ShowCity};
    return keys;
}

// The fixed items of the format and label pop-ups; the user's formats come later.
void fillFixedPopUpItems(QComboBox& time, QComboBox& date, QComboBox& weekday, QComboBox& label) {
    // Time formats are told apart by position, not by tag, so this item has none. lockForBeats
    // relies on it being item 0.
    time.addItem(L("SystemTimeFormat"));
    // The first item only titles the system styles.
    addTagged(date, L("SystemDateFormat"), -1);
    // Disabled in the model so that it can't be chosen. The cast relies on the pop-up still having
    // the standard model QComboBox creates; onDateFormat also turns away the negative tag.
    qobject_cast<QStandardItemModel*>(date.model())->item(0)->setEnabled(false);
    addTagged(date, L("ShortDateStyle"), 1);
    addTagged(date, L("MediumDateStyle"), 2);
    addTagged(date, L("LongDateStyle"), 3);
    // The tags are the stored WeekdayStyle values and need not be consecutive. Changing one would
    // change what existing clocks select.
    addTagged(weekday, L("ShortWeekday"), 1);
    addTagged(weekday, L("FullWeekday"), 4);
    label.addItem(L("NoLabel"));
    // With the separator at position 1, label n is item n + 1: label 1 is item 2 and label 10 is
    // item 11. onLabel and _startClockSheet convert by this rule.
    label.insertSeparator(1);
    for (int n = 1; n <= 10; ++n)
        label.addItem(labelIcon(n), labelName(n - 1));
}

// Creates the boxes and hands them back through the array. They belong to the group once laid out,
// so the pointers are good only as long as the group lives.
QWidget* displayBoxesGroup(std::array<QCheckBox*, 8>& boxes, bool tristate) {
    auto* group = new QGroupBox(L("ClockShows"));
    auto* grid = new QHBoxLayout(group);
    // A hidden Time zone box leaves its row to the City box below it.
    for (int column = 0; column < 2; ++column) {
        auto* stack = new QVBoxLayout;
        // The first column takes boxes 0 to 3, the second 4 to 7.
        for (int b = column * 4; b < column * 4 + 4; ++b) {
            boxes[b] = new QCheckBox(L(kBoxTitles[b]));
            boxes[b]->setTristate(tristate);
            stack->addWidget(boxes[b]);
        }
        // Keeps the boxes together at the top when a column has room to spare, as when one of its
        // boxes is hidden.
        stack->addStretch();
        grid->addLayout(stack);
    }
    return group;
}

// The sheet is built without a parent and stays hidden until _startClockSheet attaches it to the
// main window. _endClockSheet only hides it, so the widgets and the table's state carry over to
// the next opening.
void Clocks::buildClockSheet() {
    auto* sheet = new QDialog;
    sheet->setObjectName(QStringLiteral("clockSheet"));
    sheet->setWindowModality(Qt::WindowModal);
    m_cs.sheet = sheet;
    auto* column = new QVBoxLayout(sheet);
    m_cs.message = new QLabel;
    m_cs.message->setWordWrap(true);
    column->addWidget(m_cs.message);
    m_cs.locationsTable = new LocationsTableView;
    m_cs.locationsTable->setObjectName(QStringLiteral("locationsTable"));
    m_cs.locationsTable->setMinimumSize(420, 180);
    m_cs.locationsTable->horizontalHeader()->resizeSection(0, 250);
    column->addWidget(m_cs.locationsTable, 1);

    auto* alternate = new QHBoxLayout;
    m_cs.alternateTextLabel = new QLabel(L("AlternateTextLabel"));
    m_cs.alternateText = new QLineEdit;
    m_cs.alternateTextLabel->setBuddy(m_cs.alternateText);
    alternate->addWidget(m_cs.alternateTextLabel);
    alternate->addWidget(m_cs.alternateText, 1);
    column->addLayout(alternate);
    // textEdited reports typing only, so filling the field in _startClockSheet doesn't come back
    // as an edit.
    connect(m_cs.alternateText, &QLineEdit::textEdited, this, [this] { alternateTextDidChange(); });

    auto* middle = new QHBoxLayout;
    middle->addWidget(displayBoxesGroup(m_cs.boxes, false));
    // clicked, unlike toggled, is not sent for setChecked(). Otherwise the box cleared by
    // lockForBeats would overwrite m_savedShowSeconds, and the user's choice could not be
    // restored.
    for (int b = 0; b < 8; ++b)
        connect(m_cs.boxes[b], &QCheckBox::clicked, this, [this, b] { onClockSheetBox(b); });
    auto* form = new QFormLayout;
    m_cs.timeFormat = new QComboBox;
    m_cs.dateFormat = new QComboBox;
    m_cs.weekdayFormat = new QComboBox;
    m_cs.label = new QComboBox;
    fillFixedPopUpItems(*m_cs.timeFormat, *m_cs.dateFormat, *m_cs.weekdayFormat, *m_cs.label);
    m_cs.timeFormatLabel = new QLabel(L("TimeFormatCaption"));
    form->addRow(m_cs.timeFormatLabel, m_cs.timeFormat);
    form->addRow(L("DateFormatCaption"), m_cs.dateFormat);
    form->addRow(L("WeekdayFormatCaption"), m_cs.weekdayFormat);
    form->addRow(L("LabelCaption"), m_cs.label);
    middle->addLayout(form);
    column->addLayout(middle);
    // activated is sent for the user's choices only. The pop-ups can therefore be set from code
    // without writing to the clock or to m_savedTimeFormat.
    connect(m_cs.timeFormat, &QComboBox::activated, this, [this] { onTimeFormat(); });
    connect(m_cs.dateFormat, &QComboBox::activated, this, [this] { onDateFormat(); });
    connect(m_cs.weekdayFormat, &QComboBox::activated, this, [this] { onWeekdayFormat(); });
    connect(m_cs.label, &QComboBox::activated, this, [this] { onLabel(); });

    m_cs.preview = new QLabel;
    m_cs.preview->setTextFormat(Qt::PlainText); // the clock's text, a typed one included
    m_cs.preview->setObjectName(QStringLiteral("preview"));
    m_cs.preview->setAlignment(Qt::AlignCenter);
    m_cs.preview->setFrameShape(QFrame::StyledPanel);
    // One line of text and some padding, so that the frame keeps its height while the preview is
    // empty.
    m_cs.preview->setMinimumHeight(m_cs.preview->fontMetrics().height() + 12);
    column->addWidget(m_cs.preview);

    auto* buttons = new QDialogButtonBox(sheet); // in the sheet already: OK can be its default
    m_cs.cancel = buttons->addButton(L("Cancel"), QDialogButtonBox::RejectRole);
    m_cs.ok = buttons->addButton(L("OK"), QDialogButtonBox::AcceptRole);
    connect(m_cs.cancel, &QPushButton::clicked, this, [this] { onCancel(); });
    connect(m_cs.ok, &QPushButton::clicked, this, [this] { onOK(); });
    // Escape and the title bar's close button cancel.
    connect(sheet, &QDialog::rejected, this, [this] {
        // The dialog has already hidden itself when rejected arrives, but the edited clock must
        // still be dropped, or onNewClock would go on refusing to open. With no clock being edited
        // there is nothing to cancel.
        if (m_editedClock)
            onCancel();
    });
    column->addWidget(buttons);
    makeDefaultButton(*sheet, *m_cs.ok);

    // The location table, in the order it is set up: state, contents, controller.
    LocationsTableView& table = *m_cs.locationsTable;
    restoreLocationsTable(table, gPreferences->dictForKey(key::LocationsTable), key::Cities, this);
    table.reloadData();
    table.adjustColumns();
    // Comes after the restoring, because the message and the time zone box depend on what the
    // table now lists.
    _toggleOptions();
}

// Serves the clock sheet and the batch sheet together, so both must have been built. A second call
// would append the formats again.
void Clocks::fillFormatPopUps() {
    for (bool date : {false, true}) {
        const DateAndTimeFormats* list = date ? gDateFormats : gTimeFormats;
        if (!list || list->numFormats() == 0)
            continue;
        for (QComboBox* popUp :
             {date ? m_cs.dateFormat : m_cs.timeFormat, date ? m_bs.dateFormat : m_bs.timeFormat}) {
            // The separator exists only while there are user formats; onFormatAdded and
            // onFormatsDeleted keep to the same rule. After the four system items and the
            // separator, the first date format is item 5.
            popUp->insertSeparator(popUp->count());
            for (qsizetype s = 0; s < list->numFormats(); ++s)
                addTagged(*popUp, list->localizedNameAtSortedFormatsIndex(s), 0);
        }
    }
}

// Flips nothing: it fits the sheet to the table's present contents, so it can be repeated freely
// but has to follow each change of contents.
void Clocks::_toggleOptions() {
    const bool cities = m_cs.locationsTable->contents() == key::Cities;
    m_cs.boxes[kTimeZoneBox]->setVisible(cities);
    m_cs.message->setText(L(cities ? "CitiesMessage" : "TimeZonesMessage"));
}

// ---- Opening ----

void Clocks::onNewClock() {
    if (m_editedClock || m_batchChanges)
        return; // one sheet at a time
    const Dict format = gPreferences->dictForKey(key::DefaultClockFormat);
    Dict r;
    for (const QString& k : kTemplateKeys)
        r.insert(k, format.value(k));
    r.insert(field::HasDST, false);
    // These have no default in the format, so they start out empty. A location copied in below may
    // still fill them.
    for (QLatin1String k : {field::AlternateText, field::STZ, field::DTZ, field::TimeZone})
        r.insert(k, QString());
    const LocationsTableView& table = *m_cs.locationsTable;
    const bool rows = !table.locations().isEmpty();
    if (table.contents() == key::Cities) {
        r.insert(field::IsCityIndex, true);
        r.insert(field::UseBeats, false);
        if (rows) {
            // Row 0 is only the first in the current sort order. The clock stores the location's
            // index from indexForLocationInRow, which doesn't depend on sorting.
            r = HRLClockWithCity(r, table.locations().at(0).dict(), table.indexForLocationInRow(0));
        } else {
            // No city to choose: the clock stands at the machine's location with index -1, which
            // means no location and makes onOK refuse it.
            r.insert(field::Index, -1);
            r.insert(field::City, QStringLiteral("N/A"));
            r.insert(field::Loc, Value::fromData(dataWithMachineLoc(
                                     gClocksList ? gClocksList->machineLocation()
                                                 : ClocksList::systemMachineLocation())));
            r.insert(field::DSTInfo, Value::fromData(noDSTRecord()));
        }
    } else {
        r.insert(field::IsCityIndex, false);
        if (rows)
            r = clockWithZone(r, table.locations().at(0).dict(), table.indexForLocationInRow(0));
        else
            r.insert(field::Index, -1);
    }
    m_editedClock = r;
    // With -1 here onOK adds a clock instead of replacing one, and the sheet takes the title for a
    // new clock.
    m_editedIndex = -1;
    // _startClockSheet reads these two when it fills the controls, so they must be set first.
    // Later they hold the user's choices while a beats zone locks the controls.
    m_savedShowSeconds = flag(r, field::ShowSeconds);
    m_savedTimeFormat = number(r, field::TimeFormat);
    _startClockSheet();
}

// Goes on to onBatchChange for exactly one selected clock; with none or several selected nothing
// happens.
void Clocks::onEditClock() {
    if (selectedRows().size() == 1)
        onBatchChange();
}

void Clocks::onDuplicateClock() {
    const QList<int> rows = selectedRows();
    if (rows.size() != 1 || !gClocksList || m_editedClock)
        return;
    // The clock opens with its own values but without its index, so OK adds it as another clock
    // and leaves the one it came from in place.
    m_editedIndex = -1;
    m_editedClock = gClocksList->clockAtIndex(rows.first());
    m_savedShowSeconds = flag(*m_editedClock, field::ShowSeconds);
    m_savedTimeFormat = number(*m_editedClock, field::TimeFormat);
    _startClockSheet();
}

// Switches the table between cities and time zones and carries the sorting over. A table sorted by
// time zone becomes cities by city, then country; any other zone sorting becomes country, then
// city. The direction is kept. Reloading the table and calling _toggleOptions are left to the
// caller.
void Clocks::setLocationsContents(bool cities) {
    LocationsTableView& t = *m_cs.locationsTable;
    const QString primary = t.primarySortKey();
    QString first, second;
    if (cities) {
        first = primary == field::TimeZone ? QString(field::City) : QString(field::Country);
        second = first == field::City ? QString(field::Country) : QString(field::City);
    } else {
        first = primary == field::City ? QString(field::TimeZone) : QString(field::Abbreviation);
        second = first == field::TimeZone ? QString(field::Abbreviation) : QString(field::TimeZone);
    }
    t.setContents(cities ? QString(key::Cities) : QString(key::TimeZones), first, second,
                  t.isAscending());
    // The switch may come from opening a clock and not from the menu, so the ticks are set here
    // for both cases. There may be no menu yet.
    if (QMenu* menu = t.toggleMenu())
        for (QAction* item : menu->actions())
            if (!item->isSeparator())
                item->setChecked(item->property("tag").toInt() ==
                                 (cities ? kCityItemTag : kTimeZoneItemTag));
}

// Acts only when the enabled state changes, so it can be called after each selection. Say seconds
// are on and a beats zone is picked: the box is cleared and disabled, but m_savedShowSeconds stays
// true, and the next ordinary zone ticks it again. The clock's own fields are untouched; onOK
// settles them.
void Clocks::lockForBeats(bool beats) {
    QCheckBox* seconds = m_cs.boxes[kSecondsBox];
    if (beats) {
        if (seconds->isEnabled()) {
            seconds->setChecked(false);
            seconds->setEnabled(false);
        }
        if (m_cs.timeFormat->isEnabled()) {
            m_cs.timeFormat->setCurrentIndex(0);
            m_cs.timeFormat->setEnabled(false);
            m_cs.timeFormatLabel->setEnabled(false);
        }
        return;
    }
    if (!seconds->isEnabled()) {
        seconds->setEnabled(true);
        seconds->setChecked(m_savedShowSeconds);
    }
    if (!m_cs.timeFormat->isEnabled()) {
        m_cs.timeFormat->setEnabled(true);
        m_cs.timeFormat->setCurrentIndex(timeFormatItem(m_savedTimeFormat, gTimeFormats));
        m_cs.timeFormatLabel->setEnabled(true);
    }
}

// Needs an edited clock. Alternate text decides first, whatever the location; without it a city
// clock gets the city title and a time zone clock the abbreviation title.
void Clocks::retitleCityBox() {
    const Dict& r = *m_editedClock;
    const char* title = !r.value(field::AlternateText).string().isEmpty() ? "ShowAlternateText"
                        : flag(r, field::IsCityIndex)                     ? "ShowCity"
                                                                          : "ShowAbbreviation";
    m_cs.boxes[kCityBox]->setText(L(title));
    m_cs.boxes[kCityBox]->adjustSize();
}

// Fills the controls from m_editedClock, m_editedIndex and the two saved values, all of which the
// caller sets first. Selection changes are suspended meanwhile, or selecting the clock's row would
// copy the location into the clock again.
void Clocks::_startClockSheet() {
    m_suspendSelectedRow = true;
    Dict& r = *m_editedClock;
    LocationsTableView& table = *m_cs.locationsTable;
    const bool city = flag(r, field::IsCityIndex);
    if (city != (table.contents() == key::Cities)) {
        // Shown for this clock only: the stored state stays.
        setLocationsContents(city);
        table.reloadData();
        _toggleOptions();
    }
    const qint64 index = number(r, field::Index);
    // Index -1 has no row to show, so a selection left from the previous opening is cleared. A
    // location no longer found gives a negative row, which can't be scrolled to.
    if (index != -1) {
        const int row = table.rowForLocationAtIndex(index);
        table.selectRows({row});
        if (row >= 0)
            table.scrollTo(table.model()->index(row, 0));
    } else if (!table.locations().isEmpty()) {
        table.clearSelection();
        table.scrollToTop();
    }
    m_cs.alternateText->setText(r.value(field::AlternateText).string());
    QCheckBox* seconds = m_cs.boxes[kSecondsBox];
    const bool beats = flag(r, field::UseBeats);
    // Set directly, not through lockForBeats: that acts only on a change between locked and
    // unlocked, and would leave the previous clock's values standing when both clocks are of the
    // same kind.
    seconds->setEnabled(!beats);
    seconds->setChecked(!beats && m_savedShowSeconds);
    m_cs.timeFormatLabel->setEnabled(!beats);
    m_cs.timeFormat->setEnabled(!beats);
    m_cs.timeFormat->setCurrentIndex(beats ? 0 : timeFormatItem(m_savedTimeFormat, gTimeFormats));
    // Starts at 1 because the seconds box is already set, with the beats rule applied.
    for (int b = 1; b < 8; ++b)
        m_cs.boxes[b]->setChecked(flag(r, displayKeys()[b]));
    retitleCityBox();
    selectTag(*m_cs.weekdayFormat, int(number(r, field::WeekdayStyle)));
    // A user format takes precedence over the system style. The style is looked up only when the
    // clock's format number has no item.
    if (const std::optional<int> item = dateFormatItem(number(r, field::DateFormat), gDateFormats))
        m_cs.dateFormat->setCurrentIndex(*item);
    else
        selectTag(*m_cs.dateFormat, int(number(r, field::DateStyle)));
    const qint64 label = number(r, field::Label);
    // Label 3 selects item 4. Zero and numbers outside 1 to 10 select the item for no label.
    m_cs.label->setCurrentIndex(label > 0 && label <= 10 ? int(label) + 1 : 0);
    // Exactly one location must be selected, so a clock whose location isn't in the table opens
    // with OK disabled.
    m_cs.ok->setEnabled(table.selectedRowList().size() == 1);
    // Setting a parent also replaces the window flags. Without Qt::Dialog the sheet would become a
    // child widget inside the main window.
    m_cs.sheet->setParent(mainWindow(), Qt::Dialog);
    m_cs.sheet->setWindowTitle(L(m_editedIndex == -1 ? "NewClockTitle" : "EditClockTitle"));
    m_cs.sheet->open();
    // Laid out now: the preview knows its width.
    _updatePreview(true);
    table.setFocus();
    // Tracking lasts only while the sheet is open; _endClockSheet turns it off again.
    table.setColumnToggleTracking(true);
    m_suspendSelectedRow = false;
}

void Clocks::_endClockSheet() {
    m_cs.locationsTable->setColumnToggleTracking(false);
    m_cs.sheet->hide();
}

// ---- Controls ----

void Clocks::onClockSheetBox(int box) {
    if (!m_editedClock)
        return;
    const bool on = m_cs.boxes[box]->isChecked();
    // A locked box can't be clicked, so this records real choices only, for lockForBeats to bring
    // back later.
    if (box == kSecondsBox)
        m_savedShowSeconds = on;
    m_editedClock->insert(displayKeys()[box], on);
    _updatePreview(false);
}

void Clocks::onTimeFormat() {
    if (!m_editedClock)
        return;
    const qint64 value = timeFormatValue(m_cs.timeFormat->currentIndex(), gTimeFormats);
    m_savedTimeFormat = value;
    // activated is also sent when the current item is chosen again; then the clock and the preview
    // need no update.
    if (value != number(*m_editedClock, field::TimeFormat)) {
        m_editedClock->insert(field::TimeFormat, value);
        _updatePreview(false);
    }
}

void Clocks::onDateFormat() {
    if (!m_editedClock)
        return;
    const int item = m_cs.dateFormat->currentIndex();
    // An item from the offset on is a user format, stored by its number with style 1. A system
    // item is stored as format 0 with its tag as the style, so the long style gives 0 and 3.
    const qint64 format = item >= kDateFormatsOffset ? dateFormatValue(item, gDateFormats) : 0;
    const qint64 style = item >= kDateFormatsOffset ? 1 : m_cs.dateFormat->currentData().toInt();
    if (style < 0)
        return;
    if (format != number(*m_editedClock, field::DateFormat) ||
        style != number(*m_editedClock, field::DateStyle)) {
        m_editedClock->insert(field::DateFormat, format);
        m_editedClock->insert(field::DateStyle, style);
        _updatePreview(false);
    }
}

void Clocks::onWeekdayFormat() {
    if (!m_editedClock)
        return;
    const qint64 style = m_cs.weekdayFormat->currentData().toInt();
    if (style != number(*m_editedClock, field::WeekdayStyle)) {
        m_editedClock->insert(field::WeekdayStyle, style);
        _updatePreview(false);
    }
}

void Clocks::onLabel() {
    if (!m_editedClock)
        return;
    const int item = m_cs.label->currentIndex();
    // Undoes the item order of the pop-up: item 5 is label 4, and item 0 is no label.
    const qint64 label = item > 1 ? item - 1 : 0;
    if (label != number(*m_editedClock, field::Label))
        m_editedClock->insert(field::Label, label);
}

void Clocks::alternateTextDidChange() {
    if (!m_editedClock)
        return;
    const QString text = m_cs.alternateText->text();
    const bool had = !m_editedClock->value(field::AlternateText).string().isEmpty();
    // Text made up of blanks is stored as an empty string, so it counts as no alternate text
    // elsewhere too. Other text is kept exactly as typed.
    const bool present = hasText(text);
    m_editedClock->insert(field::AlternateText, present ? text : QString());
    // The box title depends only on whether there is text, so it changes with the first character
    // and again when the text is emptied, not at each key.
    if (had != present) {
        retitleCityBox();
        m_cs.sheet->update();
    }
    _updatePreview(false);
}

// updateDST is for a changed location or date; a change of format or text passes false and keeps
// the DST fields as they are. Those fields are written into the edited clock, so OK stores them.
void Clocks::_updatePreview(bool updateDST) {
    if (!m_editedClock)
        return;
    Dict& r = *m_editedClock;
    if (updateDST) {
        // A clock without a location has no DST state to ask for, hence the index test first.
        const bool dst =
            number(r, field::Index) != -1 && HRLClockDSTStateAtDate(r, m_tableDate).inDST;
        r.insert(field::HasDST, dst);
        r.insert(field::TimeZone, r.value(dst ? field::DTZ : field::STZ).string());
    }
    const QString text = gClocksList ? gClocksList->previewClock(r, m_tableDate) : QString();
    const QFontMetrics fm = m_cs.preview->fontMetrics();
    // A hidden label has no settled width yet, so the limit is set high enough to elide
    // practically nothing. A visible one counts as at least 40 pixels wide.
    const int width = m_cs.preview->isVisible() ? std::max(m_cs.preview->contentsRect().width(), 40)
                                                : std::numeric_limits<int>::max() / 2;
    m_cs.preview->setText(fm.elidedText(text, Qt::ElideMiddle, width));
    // The tooltip gives the full text once it comes within 8 pixels of the limit. At a width of
    // 200 it appears from 193 pixels, a little before the text is shortened.
    m_cs.preview->setToolTip(fm.horizontalAdvance(text) > width - 8 ? text : QString());
}

// ---- The location table ----

bool Clocks::columnIsTogglable(const QString& id) const {
    return id == column::kCity || id == column::kTimeZone;
}

QMenu* Clocks::popUpMenuForColumn(const QString& id, LocationsTableView&) {
    auto* menu = new QMenu(m_cs.sheet);
    menu->setTitle(QStringLiteral("PopUpCell"));
    menu->addSeparator();
    const std::pair<const char*, int> items[] = {{"City", kCityItemTag},
                                                 {"Time Zone", kTimeZoneItemTag}};
    for (const auto& [title, tag] : items) {
        QAction* item = menu->addAction(L(title));
        item->setCheckable(true);
        item->setProperty("tag", tag);
        // The column id is compared with the unlocalized title; only the text shown in the menu is
        // translated.
        item->setChecked(id == QLatin1String(title));
        // triggered is not sent for setChecked(), so the ticks set in setLocationsContents don't
        // call toggleContents again.
        connect(item, &QAction::triggered, this, [this, item] { toggleContents(item); });
    }
    return menu;
}

void Clocks::toggleContents(QAction* item) {
    LocationsTableView& t = *m_cs.locationsTable;
    const bool cities = item->property("tag").toInt() == kCityItemTag;
    if (cities == (t.contents() == key::Cities)) {
        item->setChecked(true); // the ticked item changes nothing
        return;
    }
    // Reloading and selecting would report selections from a half-switched table. They are held
    // back, and one call below handles the final selection.
    m_suspendSelectedRow = true;
    setLocationsContents(cities);
    _toggleOptions();
    // Has to precede the selection call below: copyLocation keeps whatever kind the clock has at
    // that moment.
    if (m_editedClock)
        m_editedClock->insert(field::IsCityIndex, cities);
    t.reloadData();
    if (!t.locations().isEmpty()) {
        t.selectRows({0});
        t.scrollToTop();
    }
    m_suspendSelectedRow = false;
    selectionChangedInTableView(t);
    // With alternate text the title is the same for both kinds.
    if (m_editedClock && m_editedClock->value(field::AlternateText).string().isEmpty())
        retitleCityBox();
    if (m_cs.sheet)
        m_cs.sheet->update();
    // A switch made by the user is stored, unlike the one _startClockSheet makes to show a clock.
    saveLocationsTable(t);
}

void Clocks::saveLocationsTable(LocationsTableView& table) {
    gPreferences->setDict(key::LocationsTable, locationsTableState(table, true));
}

void Clocks::doubleClickedRow(int row, LocationsTableView& table) {
    if (row >= 0 && table.selectedRowList().size() == 1 && m_editedClock)
        onOK();
}

// Needs an edited clock and an existing row. The clock keeps its other settings, such as formats
// and label, where the zone or city data doesn't replace them.
void Clocks::copyLocation(int row) {
    const LocationsTableView& t = *m_cs.locationsTable;
    const Dict location = t.locations().at(row).dict();
    const qint64 position = t.indexForLocationInRow(row);
    const bool city = t.contents() == key::Cities;
    const bool wasCity = flag(*m_editedClock, field::IsCityIndex);
    Dict r = city ? HRLClockWithCity(*m_editedClock, location, position)
                  : clockWithZone(*m_editedClock, location, position);
    // Cities don't use beats. clockWithZone has already set this from the zone's own data.
    if (city)
        r.insert(field::UseBeats, false);
    // The kind of clock changes with the table's contents, not with a row, so the earlier value is
    // put back.
    r.insert(field::IsCityIndex, wasCity);
    m_editedClock = r;
}

void Clocks::selectionChangedInTableView(LocationsTableView& table) {
    if (m_suspendSelectedRow || !m_editedClock || &table != m_cs.locationsTable)
        return;
    const QList<int> rows = table.selectedRowList();
    // Anything but one row with a valid index counts as no location: the index becomes -1, the
    // zone names are emptied and OK is disabled.
    if (rows.size() == 1 && table.indexForLocationInRow(rows.first()) >= 0) {
        copyLocation(rows.first());
        // Follows the copying, because UseBeats belongs to the newly chosen location.
        lockForBeats(flag(*m_editedClock, field::UseBeats));
        m_cs.ok->setEnabled(true);
    } else {
        m_editedClock->insert(field::Index, -1);
        m_editedClock->insert(field::STZ, QString());
        m_editedClock->insert(field::DTZ, QString());
        lockForBeats(false);
        m_cs.ok->setEnabled(false);
    }
    _updatePreview(true);
}

// ---- OK and Cancel ----

void Clocks::onOK() {
    // Also guards the double click, which calls this directly and doesn't depend on the button
    // being enabled.
    if (!m_editedClock || !gClocksList || number(*m_editedClock, field::Index) == -1)
        return;
    ClocksList& list = *gClocksList;
    // Read before the list changes: the updates further down compare these counts with the new
    // state.
    const qsizetype firstCount = list.firstDisplayedClockCount();
    const qsizetype displayed = list.displayedClocks();
    const qsizetype dockBefore = list.visibleClocksInDock();
    const qsizetype menuBarBefore = list.visibleClocksInMenuBar();
    Dict r = *m_editedClock;
    // The lock affects only the controls, so the clock may still hold seconds or a user format
    // here. A beats clock is stored without either.
    if (flag(r, field::UseBeats)) {
        r.insert(field::ShowSeconds, false);
        r.insert(field::TimeFormat, 0);
    }
    // The time zone box is hidden for these clocks, and a setting left from a city must not be
    // stored unseen.
    if (!flag(r, field::IsCityIndex)) {
        r.insert(field::ShowTimeZone, false);
        r.insert(field::STZ, QString());
        r.insert(field::DTZ, QString());
    }
    const bool added = m_editedIndex == -1;
    if (added) {
        list.addClock(r);
        m_editedIndex = list.numClocks() - 1;
    } else {
        list.replaceClockAtIndex(m_editedIndex, r);
    }
    const std::optional<Date> change = list.dstChangeDate();
    bool resorted = false;
    if (gPreferences->boolForKey(key::KeepClocksArranged) && !list.clocksAreSorted()) {
        // Followed through the permutation: a duplicate equal to another clock stays apart.
        const QList<qsizetype> order = list.sortClocks();
        // The order lists former positions in their new sequence. With 2, 0, 1 the clock formerly
        // at 2 is now at 0.
        m_editedIndex = order.indexOf(qsizetype(m_editedIndex));
        resorted = true;
    }
    list.saveClocks();
    // The old timer goes before the new one is set, so that a change date from before the edit
    // doesn't stay scheduled.
    list.removeDSTChangeTimer();
    list.scheduleDSTChangeTimerAt(change);
    reloadTable();
    selectRows({int(m_editedIndex)});
    m_clocksTable->scrollTo(m_model->index(int(m_editedIndex), 0));
    m_clocksTable->setFocus();
    const bool visible = list.isVisibleAtIndex(m_editedIndex);
    // A new clock, an edited visible one and a mere re-sort each need their own update. A hidden
    // clock edited in place leaves the displayed clocks alone.
    if (added)
        list.updateDisplayedClocksOnClockAddedShowed(m_editedIndex, displayed, true);
    else if (visible)
        list.updateDisplayedClocksOnClockEdited(m_editedIndex, displayed, firstCount);
    else if (resorted)
        list.updateDisplayedClocksOnClocksRearranged(firstCount, displayed);
    // Rotation starts only when the count goes from none to some; with clocks there before, this
    // edit is no reason to start it.
    if (m_shell.applicationIconInDockIsVisible() &&
        gPreferences->boolForKey(key::RotateClocksInDock) && dockBefore == 0 &&
        list.visibleClocksInDock() > 0)
        m_shell.startRotationInDock();
    if (gPreferences->boolForKey(key::ShowClocksInMenuBar) &&
        gPreferences->boolForKey(key::RotateClocksInMenuBar) && menuBarBefore == 0 &&
        list.visibleClocksInMenuBar() > 0)
        m_shell.startRotationInMenuBar();
    // Sent while m_editedIndex still holds the clock's row. A clock that isn't visible is reported
    // as -1.
    postChanged(resorted, visible ? m_editedIndex : -1);
    m_editedClock.reset();
    m_editedIndex = -1;
    _endClockSheet();
}

// The edits lived only in m_editedClock, so dropping it is enough and the list needs no undoing.
void Clocks::onCancel() {
    m_editedClock.reset();
    m_editedIndex = -1;
    _endClockSheet();
}

} // namespace hrl
