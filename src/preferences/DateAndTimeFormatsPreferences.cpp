/*
 * Builds two format tables and runs their add, edit, duplicate and delete commands, with one set
 * of methods that takes the kind as an argument. Rows follow the sorted order while clocks refer
 * to formats by stored position, so edit and delete translate a row before they change the list.
 * New, edit and duplicate open a sheet through openSheet, and m_editedPosition tells onFormatOK
 * whether to replace or add. A change to the list is then saved, the model reloaded, a row
 * selected and the notification posted, in that order.
 */
#include "preferences/DateAndTimeFormatsPreferences.h"

#include "controls/services-bar/VLServiceButton.h"
#include "controls/services-bar/VLServicePopUpButton.h"
#include "controls/services-bar/VLServicesBar.h"
#include "controls/services-bar/VLServicesBarAppearance.h"
#include "controls/tables/EmbeddedVLTableView.h"
#include "controls/tables/VLFocusDrawer.h"
#include "model/ClocksList.h"
#include "model/DateAndTimeFormats.h"
#include "model/DateTimePreferences.h"
#include "model/DefaultsKeys.h"
#include "model/MessageNames.h"
#include "model/Preferences.h"
#include "platform/bundles/Bundle.h"
#include "platform/desktop/Alerts.h"
#include "platform/process/NotificationCenter.h"
#include "platform/text/FinderCompare.h"
#include "platform/text/IcuText.h"
#include "platform/text/TextFormat.h"
#include "platform/time/TimeSource.h"
#include "preferences/DateFormatSheet.h"
#include "preferences/FormatDeletion.h"
#include "preferences/FormatSheetRules.h"
#include "preferences/FormatsTableModel.h"
#include "preferences/TimeFormatSheet.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <unicode/smpdtfmt.h>

namespace hrl {

namespace {

// The name column's width as the pane opens; the sample column takes the rest.
constexpr int kNameColumnWidth = 260;

QString localized(const QString& key) {
    return Bundle::mainBundle().localizedString(key);
}
QString localized(const char* key) {
    return localized(QString::fromLatin1(key));
}

// The global list is looked up at the time of the call and may be null, so callers test the result
// before using it.
DateAndTimeFormats* formatsOf(DateAndTimeFormatsPreferences::Kind kind) {
    return kind == DateAndTimeFormatsPreferences::Date ? gDateFormats : gTimeFormats;
}
QString kindName(DateAndTimeFormatsPreferences::Kind kind) {
    return kind == DateAndTimeFormatsPreferences::Date ? QStringLiteral("Date")
                                                       : QStringLiteral("Time");
}
QLatin1String clockKey(DateAndTimeFormatsPreferences::Kind kind) {
    return kind == DateAndTimeFormatsPreferences::Date ? field::DateFormat : field::TimeFormat;
}
QLatin1String listKey(DateAndTimeFormatsPreferences::Kind kind) {
    return kind == DateAndTimeFormatsPreferences::Date ? key::DateFormats : key::TimeFormats;
}

// A clock stores the position plus one: the format at position 0 is matched by a stored 1, and a
// stored 0 matches no format. Without a clocks list nothing counts as used.
bool usedByClocks(DateAndTimeFormatsPreferences::Kind kind, qsizetype position) {
    if (!gClocksList)
        return false;
    for (qsizetype i = 0; i < gClocksList->numClocks(); ++i)
        if (gClocksList->clockAtIndex(i).value(clockKey(kind)).integerValue() == position + 1)
            return true;
    return false;
}

Array numbers(const QList<qsizetype>& values) {
    Array a;
    for (qsizetype v : values)
        a << Value(qint64(v));
    return a;
}

} // namespace

// The initialiser of m_samples calls the dateTime() method, which reads m_dateTime, so m_dateTime
// has to stay declared before m_samples in the class. The parameter hides the method of the same
// name, hence the explicit this.
DateAndTimeFormatsPreferences::DateAndTimeFormatsPreferences(VLDateTimePreferences* dateTime,
                                                             QObject* parent)
    : WindowViewController(parent), m_dateTime(dateTime),
      m_samples(FormatSamples::forNow(this->dateTime(), hrl::now())) {
    auto* view = new QWidget;
    auto* top = new QVBoxLayout(view);
    for (Kind kind : {Date, Time}) {
        top->addWidget(new QLabel(
            localized(kind == Date ? "DateFormatsCaption" : "TimeFormatsCaption"), view));
        top->addWidget(makePart(kind, view), 1);
    }
    m_dateSheet = new DateFormatSheet(this->dateTime(), m_samples, view);
    m_timeSheet = new TimeFormatSheet(this->dateTime(), m_samples, view);
    for (Kind kind : {Date, Time}) {
        FormatSheet* s = sheet(kind);
        connect(s->okButton(), &QPushButton::clicked, this, [this, kind] { onFormatOK(kind); });
        connect(s->cancelButton(), &QPushButton::clicked, this,
                [this, kind] { onFormatCancel(kind); });
        connect(s, &QDialog::rejected, this, [this, kind] {
            if (sheet(kind)->isVisible())
                onFormatCancel(kind);
        });
        fitColumns(kind);
    }
    // The callback captures this, so the destructor has to remove the observer before the pane is
    // gone.
    NotificationCenter::defaultCenter().addObserver(
        this, msg::DateTimePreferencesDidChange, std::nullopt,
        [this](const Notification&) { onDateTimePreferencesChanged(); });
    view->resize(QSize(560, 520));
    setView(view);
    setViewInitialFirstResponder(m_parts[Date].table);
}

DateAndTimeFormatsPreferences::~DateAndTimeFormatsPreferences() {
    NotificationCenter::defaultCenter().removeObserver(this);
}

VLDateTimePreferences& DateAndTimeFormatsPreferences::dateTime() const {
    return m_dateTime ? *m_dateTime : VLDateTimePreferences::prefs();
}

// The two sheet classes have no common pointer type that the conditional operator could find by
// itself, so one branch is cast to the base class.
FormatSheet* DateAndTimeFormatsPreferences::sheet(Kind kind) const {
    return kind == Date ? static_cast<FormatSheet*>(m_dateSheet) : m_timeSheet;
}

// Fills m_parts[kind] and wires its controls. The lambdas capture the kind by value, so the same
// handlers serve both tables. The order matters: the selection model exists once setModel has run,
// and validateCommands needs the remove button and the edit and duplicate actions to be made
// already.
QWidget* DateAndTimeFormatsPreferences::makePart(Kind kind, QWidget* parent) {
    Part& part = m_parts[kind];
    auto* box = new QWidget(parent);
    part.focus = new VLFocusDrawer(box);
    auto* focusLayout = new QVBoxLayout(part.focus);
    focusLayout->setContentsMargins(3, 3, 3, 3);
    focusLayout->setSpacing(0);
    part.table = new EmbeddedVLTableView(part.focus);
    part.model = new FormatsTableModel(
        [kind] { return formatsOf(kind); },
        [this, kind](qsizetype row) { return sampleForRow(kind, row); }, this);
    part.table->setModel(part.model);
    part.table->setColumnIdentifiers({QStringLiteral("Name"), QStringLiteral("Sample")});
    part.table->setSelectionBehavior(QAbstractItemView::SelectRows);
    part.table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    part.table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    part.table->verticalHeader()->hide();
    part.table->verticalHeader()->setDefaultSectionSize(part.table->fontMetrics().height() + 4);
    part.table->horizontalHeader()->setStretchLastSection(true);
    part.table->horizontalHeader()->resizeSection(0, kNameColumnWidth);
    part.table->setDelegate(this);
    part.table->setFocusDrawer(part.focus);
    focusLayout->addWidget(part.table);

    auto* bar = new VLServicesBar(box);
    bar->setBottomBarStyle(VLServicesBar::Bottom);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);
    part.add = new VLServicePopUpButton(bar);
    part.add->setIcon(VLServicesBarAppearance::addTemplate());
    auto* addMenu = new QMenu(part.add);
    addMenu->addAction(localized(kind == Date ? "NewDateFormat" : "NewTimeFormat"), this,
                       [this, kind] { onNewFormat(kind); });
    part.add->setMenu(addMenu);
    part.remove = new VLServiceButton(bar);
    part.remove->setIcon(VLServicesBarAppearance::removeTemplate());
    part.remove->setEnabled(false);
    connect(part.remove, &QPushButton::clicked, this, [this, kind] { onDeleteFormat(kind); });
    part.actions = new VLServicePopUpButton(bar);
    part.actions->setIcon(VLServicesBarAppearance::actionTemplate());
    auto* actionMenu = new QMenu(part.actions);
    part.edit =
        actionMenu->addAction(localized("Edit"), this, [this, kind] { onEditFormat(kind); });
    part.duplicate = actionMenu->addAction(localized("DuplicateCommand"), this,
                                           [this, kind] { onDuplicateFormat(kind); });
    part.actions->setMenu(actionMenu);
    // The commands are checked again as the menu opens, because a model reload can empty the
    // selection without a selectionChanged signal.
    connect(actionMenu, &QMenu::aboutToShow, this, [this, kind] { validateCommands(kind); });
    nameServicesButtons(part.add, part.remove, part.actions);
    barLayout->addWidget(part.add);
    barLayout->addWidget(part.remove);
    barLayout->addWidget(part.actions);
    barLayout->addStretch();

    connect(part.table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, kind] { validateCommands(kind); });
    connect(part.table, &QAbstractItemView::doubleClicked, this,
            [this, kind](const QModelIndex& index) {
                // onEditFormat does nothing unless exactly one row is selected. If a double click
                // lands while several are, the selection is first reduced to the clicked row.
                if (selectedRows(kind).size() > 1)
                    selectRow(kind, index.row());
                onEditFormat(kind);
            });
    connect(part.table->horizontalHeader(), &QHeaderView::sectionPressed, part.table,
            [table = part.table] { table->setFocus(); });
    validateCommands(kind);

    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(part.focus, 1);
    layout->addWidget(bar);
    return box;
}

// The row is a sorted index, as the table shows it. A date format gives one text; a time format
// gives a morning and an afternoon time joined by a dash, so that the difference between the
// halves of the day can be seen. Formatting in GMT keeps the result independent of the computer's
// time zone.
QString DateAndTimeFormatsPreferences::sampleForRow(Kind kind, qsizetype row) const {
    const DateAndTimeFormats* list = formatsOf(kind);
    if (!list)
        return {};
    const Dict format = list->formatAtSortedFormatsIndex(row);
    const icu::TimeZone& utc = *icu::TimeZone::getGMT();
    if (kind == Date)
        return dateTime().stringForDateCustomDateFormat(m_samples.date, utc, format);
    return formatText(
        QStringLiteral("%@ - %@"),
        {dateTime().stringForDateCustomTimeFormat(m_samples.beforeNoon, utc, format, false),
         dateTime().stringForDateCustomTimeFormat(m_samples.afterNoon, utc, format, false)});
}

QList<int> DateAndTimeFormatsPreferences::selectedRows(Kind kind) const {
    QList<int> rows;
    for (const QModelIndex& index : m_parts[kind].table->selectionModel()->selectedRows())
        rows << index.row();
    // Qt returns the rows in no promised order. Sorting turns a selection made as 4, then 1 into
    // 1, 4, so front() is the topmost row, which onDeleteFormat uses for the name in its question.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void DateAndTimeFormatsPreferences::validateCommands(Kind kind) {
    const qsizetype selected = selectedRows(kind).size();
    m_parts[kind].remove->setEnabled(selected > 0);
    // Edit and Duplicate take exactly one row.
    m_parts[kind].edit->setEnabled(selected == 1);
    m_parts[kind].duplicate->setEnabled(selected == 1);
}

// Replaces the selection by one row, or leaves it empty when the row is negative. The row is a
// sorted index, and the model must have been reloaded before the call, since a later reload would
// drop the selection again.
void DateAndTimeFormatsPreferences::selectRow(Kind kind, int row) {
    EmbeddedVLTableView* table = m_parts[kind].table;
    table->clearSelection();
    // A reloaded table announces no change of its selection.
    validateCommands(kind);
    if (row < 0)
        return;
    table->selectionModel()->select(m_parts[kind].model->index(row, 0),
                                    QItemSelectionModel::ClearAndSelect |
                                        QItemSelectionModel::Rows);
    // NoUpdate moves the current index, from which keyboard movement starts, without touching the
    // selection just made.
    table->selectionModel()->setCurrentIndex(m_parts[kind].model->index(row, 0),
                                             QItemSelectionModel::NoUpdate);
    table->scrollTo(m_parts[kind].model->index(row, 0));
}

// Runs for both kinds when the pane is built, and again for dates when the preferences change,
// because the date table's sample title contains a formatted date whose width can differ.
void DateAndTimeFormatsPreferences::fitColumns(Kind kind) {
    Part& part = m_parts[kind];
    if (kind == Date) {
        // The sample column's title shows the sample date in the program's own locale.
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale locale(localized("LocaleIdentifier").toLatin1().constData());
        icu::SimpleDateFormat formatter(toIcu(localized("TitlePattern")), locale, status);
        // If the localized pattern or locale gives no usable formatter, the title stays as it was
        // and the widths are still fitted.
        if (U_SUCCESS(status)) {
            formatter.setTimeZone(*icu::TimeZone::getGMT());
            part.model->setSampleTitle(
                formatText(localized("Title"),
                           {VLDateTimePreferences::formatDate(formatter, m_samples.date)}));
        }
    }
    // Each column is at least as wide as its title (with the header's margins) plus 6; the
    // sample column, last, stretches, so what it lacks is taken from the name column.
    QHeaderView* header = part.table->horizontalHeader();
    const QFontMetricsF metrics(header->font());
    const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    auto minimum = [&](int section) {
        const QString title =
            part.model->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
        return int(std::ceil(metrics.horizontalAdvance(title))) + 6 + margins;
    };
    // A header has a single minimum for its sections, so the smaller of the two is set. The larger
    // one would keep the other column wider than its own title needs.
    header->setMinimumSectionSize(std::min(minimum(0), minimum(1)));
    const int lacking = minimum(1) - header->sectionSize(1);
    // For example, if the sample title needs 200 and the column has 180, 20 are lacking and a name
    // column of 260 shrinks to 240. If the name title itself needs 250, the column stops at 250.
    if (lacking > 0)
        header->resizeSection(0, std::max(minimum(0), header->sectionSize(0) - lacking));
}

// The position is kept in m_editedPosition until onFormatOK reads it: a stored position means
// replace, and -1 means add. The one member serves both sheets, so it has to be set at each
// opening.
void DateAndTimeFormatsPreferences::openSheet(Kind kind, const Dict& record,
                                              std::optional<QString> startingName,
                                              qsizetype position) {
    m_editedPosition = position;
    FormatSheet* s = sheet(kind);
    s->setSamples(m_samples);
    s->start(record, std::move(startingName));
}

// The list is not changed here. It supplies the new format's index, and the record lives in the
// sheet until onFormatOK adds it.
void DateAndTimeFormatsPreferences::onNewFormat(Kind kind) {
    const DateAndTimeFormats* list = formatsOf(kind);
    const qint64 index = list ? list->newIndex() : 0;
    const LocalizedText text = [](const QString& key) { return localized(key); };
    openSheet(kind,
              kind == Date ? HRLNewDateFormatRecord(text, index)
                           : HRLNewTimeFormatRecord(text, index),
              std::nullopt, -1);
}

void DateAndTimeFormatsPreferences::onEditFormat(Kind kind) {
    const QList<int> rows = selectedRows(kind);
    const DateAndTimeFormats* list = formatsOf(kind);
    if (rows.size() != 1 || !list)
        return;
    // The stored position is kept rather than the row, because renaming can move the format to
    // another row while its position stays the same for the clocks.
    const qsizetype position = list->prefsIndexForSortedFormatsIndex(rows.front());
    Dict record = list->formatAtPrefsIndex(position);
    // CalendarFormat alone is taken from the result of HRLWithFormatPatterns; the other fields of
    // the record stay as they were read.
    record.insert(field::CalendarFormat,
                  HRLWithFormatPatterns(record, kind == Date).value(field::CalendarFormat));
    openSheet(kind, record, record.value(field::Name).string(), position);
}

void DateAndTimeFormatsPreferences::onDuplicateFormat(Kind kind) {
    const QList<int> rows = selectedRows(kind);
    const DateAndTimeFormats* list = formatsOf(kind);
    if (rows.size() != 1 || !list)
        return;
    Dict record = list->formatAtSortedFormatsIndex(rows.front());
    // The original's name is read before the next statement overwrites it with the name of the
    // copy, since the sheet is given both.
    const QString startingName = record.value(field::Name).string();
    record.insert(field::Name,
                  formatText(localized("Duplicate"), {HRLLocalizedFormatName(record)}));
    // The copy gets an index of its own, and the position -1 below makes onFormatOK add it instead
    // of replacing the original.
    record.insert(field::Index, list->newIndex());
    record.insert(field::CalendarFormat,
                  HRLWithFormatPatterns(record, kind == Date).value(field::CalendarFormat));
    openSheet(kind, record, startingName, -1);
}

// Takes the sheet's record into the list, after asking about a name that is already in use.
// Cancelling that question leaves the sheet open and m_editedPosition unchanged, so OK can be
// pressed again with another name.
void DateAndTimeFormatsPreferences::onFormatOK(Kind kind) {
    DateAndTimeFormats* list = formatsOf(kind);
    FormatSheet* s = sheet(kind);
    if (!list)
        return;
    const Dict record = s->record();
    const QString name = record.value(field::Name).string();
    const bool editing = m_editedPosition >= 0;
    auto same = [&name](const QString& other) {
        return name.compare(other, Qt::CaseInsensitive) == 0;
    };
    // An edited format may keep its stored or its localized name without a question, even with
    // other capitals: changing "Short" to "short" counts as the same name.
    const bool keepsOwnName = editing && (same(list->nameAtPrefsIndex(m_editedPosition)) ||
                                          same(list->localizedNameAtPrefsIndex(m_editedPosition)));
    if (!keepsOwnName) {
        for (qsizetype i = 0; i < list->numFormats(); ++i) {
            // Stored and localized names are both compared, because the table shows the localized
            // one and either could be typed. The format being edited is passed over.
            if (i == m_editedPosition ||
                !(same(list->nameAtPrefsIndex(i)) || same(list->localizedNameAtPrefsIndex(i))))
                continue;
            // The key is put together from the kind, a fixed part and a digit: editing a time
            // format gives "TimeFormatExistsAlready2", adding a date format gives
            // "DateFormatExistsAlready1".
            const QString kindKey =
                kindName(kind) + QStringLiteral("FormatExistsAlready") + (editing ? u'2' : u'1');
            const Alert alert{formatText(localized(kindKey), {list->localizedNameAtPrefsIndex(i)}),
                              QString(),
                              {localized(editing ? "Edit" : "Add"), localized("Cancel")}};
            if (alertPresenter().runModal(alert) != 0) {
                s->nameField()->setFocus();
                s->nameField()->selectAll();
                return;
            }
            // One question is enough: after the first match has been accepted, further formats
            // with that name are not asked about.
            break;
        }
    }
    qsizetype position = m_editedPosition;
    qsizetype oldRow = -1;
    if (editing) {
        // The old row has to be read before the replacement, since a new name can change the
        // sorted order. Observers receive it with the stored position.
        oldRow = list->sortedFormatsIndexForPrefsIndex(position);
        list->replaceFormatAtIndex(position, record);
    } else {
        // The count before the addition is the new format's position: with three formats at 0 to
        // 2, the new one is looked up at 3.
        position = list->numFormats();
        list->addFormat(record);
    }
    list->saveFormatsForKey(listKey(kind));
    Part& part = m_parts[kind];
    part.model->reload();
    // The row is worked out again from the position, as the new or changed name decides where the
    // format now stands.
    selectRow(kind, int(list->sortedFormatsIndexForPrefsIndex(position)));
    part.table->setFocus();
    const QString object(msg::Object);
    if (editing)
        NotificationCenter::defaultCenter().post(
            kind == Date ? msg::DateFormatEdited : msg::TimeFormatEdited, object,
            {{msg::EditedFormatKey, qint64(position)},
             {msg::OldSortedFormatsIndexKey, qint64(oldRow)}});
    else
        NotificationCenter::defaultCenter().post(
            kind == Date ? msg::DateFormatAdded : msg::TimeFormatAdded, object);
    m_editedPosition = -1;
    s->done(QDialog::Accepted);
}

// There is nothing to undo in the list, because edits stay in the sheet until onFormatOK.
void DateAndTimeFormatsPreferences::onFormatCancel(Kind kind) {
    m_editedPosition = -1;
    sheet(kind)->done(QDialog::Rejected);
}

// Collects what HRLDeletionTitle needs to word the question: how many formats are selected, how
// many are used by clocks, and whether the default is among them. Nothing is removed until the
// answer reaches deleteConfirmed.
void DateAndTimeFormatsPreferences::onDeleteFormat(Kind kind) {
    const QList<int> rows = selectedRows(kind);
    const DateAndTimeFormats* list = formatsOf(kind);
    if (rows.isEmpty() || !list)
        return;
    FormatDeletion d;
    d.selected = int(rows.size());
    // The default clock format uses the same numbering as the clocks, so a stored 1 means position
    // 0. A stored 0 becomes -1, which equals no position.
    const qsizetype defaultPosition =
        gPreferences->dictForKey(key::DefaultClockFormat).value(clockKey(kind)).integerValue() - 1;
    for (int row : rows) {
        const qsizetype position = list->prefsIndexForSortedFormatsIndex(row);
        const bool used = usedByClocks(kind, position);
        d.used += used;
        if (position == defaultPosition) {
            d.withDefault = true;
            d.defaultUsed = used;
            d.defaultName = list->localizedNameAtPrefsIndex(position);
        } else if (used) {
            // A later used format overwrites an earlier one, so with several of them the name of
            // the lowest selected row remains.
            d.otherUsedName = list->localizedNameAtPrefsIndex(position);
        }
    }
    d.name = list->localizedNameAtSortedFormatsIndex(rows.front());
    const DeletionTitle title = HRLDeletionTitle(kindName(kind), d);
    QList<FormatArg> args;
    for (const QString& a : title.arguments)
        args << a;
    const Alert alert{formatText(localized(title.key), args),
                      localized("CantUndo"),
                      {localized("Delete"), localized("Cancel")}};
    // Button 0 is Delete, the first in the list of titles. The rows are not handed over;
    // deleteConfirmed reads the selection again when the answer arrives.
    alertPresenter().beginSheet(view()->window(), alert, [this, kind](int button) {
        if (button == 0)
            deleteConfirmed(kind);
    });
}

// Rows and positions are gathered while the list is still whole, because every removal changes
// what the remaining numbers refer to. An empty selection or a missing list ends the call without
// a change.
void DateAndTimeFormatsPreferences::deleteConfirmed(Kind kind) {
    DateAndTimeFormats* list = formatsOf(kind);
    Part& part = m_parts[kind];
    const QList<int> rows = selectedRows(kind);
    if (!list || rows.isEmpty())
        return;
    const int rowCount = int(list->numFormats());
    QList<qsizetype> sortedIndexes, positions;
    for (int row : rows) {
        sortedIndexes << row;
        positions << list->prefsIndexForSortedFormatsIndex(row);
    }
    std::sort(sortedIndexes.begin(), sortedIndexes.end(), std::greater<>());
    // Removing from the highest position down keeps the lower ones valid. For positions 1 and 3,
    // removing 1 first would move the other format to 2, and the second removal would miss it.
    std::sort(positions.begin(), positions.end(), std::greater<>());
    // This is noted beforehand because selectRow clears the selection, which disables the button
    // for a moment and makes it lose the keyboard focus.
    const bool deleteHadFocus = part.remove->hasFocus();
    for (qsizetype position : positions)
        list->removeFormatAtIndex(position);
    list->saveFormatsForKey(listKey(kind));
    part.model->reload();
    // The rule for the next row gets the old rows and the old count, not those after the removal.
    selectRow(kind, HRLRowAfterDeletion(rows, rowCount));
    if (deleteHadFocus) {
        if (part.remove->isEnabled())
            part.remove->setFocus();
        else
            view()->window()->setFocus();
    }
    // Both lists hold the numbers from before the deletion, highest first.
    NotificationCenter::defaultCenter().post(
        kind == Date ? msg::DateFormatsDeleted : msg::TimeFormatsDeleted, QString(msg::Object),
        {{msg::DeletedFormatsKey, numbers(positions)},
         {msg::OldSortedFormatsIndicesKey, numbers(sortedIndexes)}});
}

// The formats themselves are unchanged, so the tables are repainted instead of reloaded, which
// keeps their selection. A sheet that is not visible is passed over; openSheet starts it afresh
// with a record.
void DateAndTimeFormatsPreferences::onDateTimePreferencesChanged() {
    fitColumns(Date);
    for (Kind kind : {Date, Time}) {
        m_parts[kind].table->viewport()->update();
        m_parts[kind].table->horizontalHeader()->viewport()->update();
        if (sheet(kind)->isVisible())
            sheet(kind)->systemFormatsChanged();
    }
}

// False means that nothing was done, either because no row is selected or because the table
// belongs to neither kind. True means the deletion was passed to onDeleteFormat, even if the user
// then cancels.
bool DateAndTimeFormatsPreferences::deleteRowInTable(VLTableView& table) {
    for (Kind kind : {Date, Time}) {
        if (&table != m_parts[kind].table)
            continue;
        if (selectedRows(kind).isEmpty())
            return false;
        onDeleteFormat(kind);
        return true;
    }
    return false;
}

// Selects the first row whose name sorts at or after the typed text, which relies on the rows
// being in name order. With Long, Medium and Short, typing "m" selects Medium, and "t" finds
// nothing later and falls back to the last row, Short. An empty table is not handled and gives
// false.
bool DateAndTimeFormatsPreferences::selectString(const QString& typed, VLTableView& table) {
    for (Kind kind : {Date, Time}) {
        const DateAndTimeFormats* list = formatsOf(kind);
        if (&table != m_parts[kind].table || !list || list->numFormats() == 0)
            continue;
        qsizetype row = list->numFormats() - 1;
        for (qsizetype s = 0; s < list->numFormats(); ++s) {
            if (finderCompare(list->localizedNameAtSortedFormatsIndex(s), typed) >= 0) {
                row = s;
                break;
            }
        }
        selectRow(kind, int(row));
        return true;
    }
    return false;
}

} // namespace hrl
