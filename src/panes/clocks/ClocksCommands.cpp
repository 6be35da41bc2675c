// The Clocks pane's commands (deletion, weather, menu validation, editing from outside),
// its sort box, and the notices that keep the table and the open sheets in step.
#include "panes/clocks/Clocks.h"

#include "panes/clocks/ClocksSheetParts.h"
#include "panes/clocks/ClocksTable.h"
#include "panes/locations-table/LocationsTableView.h"
#include "panes/window/PaneWindowShell.h"

#include "controls/AccessibleNames.h"
#include "controls/services-bar/VLServiceButton.h"
#include "controls/services-bar/VLServicesBarAppearance.h"
#include "model/ClockRecord.h"
#include "model/ClocksList.h"
#include "model/DateAndTimeFormats.h"
#include "model/DefaultsKeys.h"
#include "model/MessageNames.h"
#include "model/Preferences.h"
#include "platform/bundles/Bundle.h"
#include "platform/desktop/Alerts.h"
#include "platform/process/NotificationCenter.h"
#include "platform/text/TextFormat.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionHeader>
#include <QToolButton>

namespace hrl {

namespace {

QString L(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
}

// The position is the criterion's number: the pop-up stores it as item data, and showSortState
// uses it as an item position. A title must keep its place.
const char* const kCriteriaTitles[kSortCriteria] = {
    "SortByName", "SortByUTCOffset", "SortByLongitude", "SortByLongitudeFromHere", "SortByLabel"};

// The style's header sort arrows: ascending off, descending on.
QIcon sortOrderIcon(const QWidget& w) {
    QIcon icon;
    for (const bool descending : {false, true}) {
        // The pixmap is sized in device pixels while the drawing uses 12 by 12 logical ones. At a
        // ratio of 2 it holds 24 by 24 pixels and the arrow stays sharp.
        QPixmap pixmap(QSize(12, 12) * w.devicePixelRatioF());
        pixmap.setDevicePixelRatio(w.devicePixelRatioF());
        // A new pixmap's contents are undefined until filled.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        QStyleOptionHeader option;
        option.initFrom(&w);
        option.rect = QRect(0, 0, 12, 12);
        option.sortIndicator =
            descending ? QStyleOptionHeader::SortDown : QStyleOptionHeader::SortUp;
        w.style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &option, &painter, &w);
        // The painter has to finish before the pixmap is handed to the icon.
        painter.end();
        // The arrow is tied to the button's checked state, so Qt swaps the picture on a click and
        // no handler has to.
        icon.addPixmap(pixmap, QIcon::Normal, descending ? QIcon::On : QIcon::Off);
    }
    return icon;
}

QToolButton* toolButton(bool checkable) {
    auto* button = new QToolButton;
    button->setCheckable(checkable);
    button->setAutoRaise(false);
    button->setFixedSize(24, 22);
    return button;
}

} // namespace

// ---- Commands ----

void Clocks::onDeleteClock() {
    // Only asks; the clocks are removed in _deleteClockAlertDidEnd once the alert is answered.
    const QList<int> rows = selectedRows();
    if (rows.isEmpty() || !gClocksList)
        return;
    qsizetype shown = 0;
    for (int row : rows)
        shown += gClocksList->isVisibleAtIndex(row);
    QString cant, want;
    if (rows.size() > 1) {
        cant = L("CantDeleteSelectedClocks");
        want = L("WantToDeleteSelectedClocks");
    } else {
        const Dict& clock = gClocksList->clockAtIndex(rows.first());
        const QString alternate = clock.value(field::AlternateText).string();
        // The kind completes both message keys, so a city clock uses CantDeleteCityClock and
        // WantToDeleteCityClock. Alternate text comes first here as well, and is then the name
        // shown.
        const char* kind = !alternate.isEmpty()    ? "AlternateTextClock"
                           : HRLClockIsCity(clock) ? "CityClock"
                                                   : "TimeZoneClock";
        const QString name = !alternate.isEmpty() ? alternate : HRLClockLocalizedCity(clock);
        cant = formatText(L(QByteArray("CantDelete").append(kind).constData()), {name});
        want = formatText(L(QByteArray("WantToDelete").append(kind).constData()), {name});
    }
    // Compares the visible clocks in the selection with all visible ones. With three visible and
    // two hidden clocks, deleting the three is refused, but two of them may go, and so may the
    // hidden ones.
    if (shown == gClocksList->visibleClocks()) {
        // The palette would be left empty.
        alertPresenter().beginSheet(mainWindow(), Alert{cant, {}, {L("OK")}}, {});
        return;
    }
    // Set before the alert opens, so that editClockAtIndex doesn't put a clock sheet over it.
    m_deleteSheetShown = true;
    // Button 0 is the first title in the list, Delete; a different answer counts as cancelling.
    alertPresenter().beginSheet(mainWindow(),
                                Alert{want, L("CantUndo"), {L("Delete"), L("Cancel")}},
                                [this](int button) { _deleteClockAlertDidEnd(button == 0); });
}

void Clocks::_deleteClockAlertDidEnd(bool confirmed) {
    // Cleared on both answers, or editing from outside would stay blocked after a cancelled
    // deletion.
    m_deleteSheetShown = false;
    if (!confirmed || !gClocksList)
        return;
    ClocksList& list = *gClocksList;
    // Read again, since the selection now counts and not the one at the time of asking.
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    // The rows are used in ascending order, so the last is the largest. These values and the
    // counts below describe the list before the removal and can't be obtained afterwards.
    const int last = rows.last();
    const int k = int(rows.size());
    const int count = m_model->rowCount();
    const qsizetype displayed = list.displayedClocks();
    const qsizetype firstCount = list.firstDisplayedClockCount();
    const qsizetype dockBefore = list.visibleClocksInDock();
    const qsizetype menuBarBefore = list.visibleClocksInMenuBar();
    const bool buttonFocused = m_deleteClock->hasFocus();
    // Goes from the back, because each removal moves up the clocks behind it and would shift the
    // rows still to be removed.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        list.removeClockAtIndex(*it);
    list.saveClocks();
    reloadTable();
    if (m_model->rowCount() > 0) {
        // Selects the clock that followed the last deleted one. Deleting rows 1 and 3 of six gives
        // 3 - 2 + 1 = 2, where the former row 4 now stands. If the bottom row was among them, the
        // new bottom row is taken.
        const int row = count == last + 1 ? m_model->rowCount() - 1 : last - k + 1;
        m_clocksTable->clearSelection();
        selectRows({row});
        m_clocksTable->scrollTo(m_model->index(row, 0));
    }
    if (buttonFocused) {
        // A disabled button can't take the focus back, so in that case the focus is cleared from
        // whichever widget in the window holds it.
        if (m_deleteClock->isEnabled())
            m_deleteClock->setFocus();
        else if (QWidget* w = m_deleteClock->window(); w && w->focusWidget())
            w->focusWidget()->clearFocus();
    }
    // A deleted clock may have been the one with the next DST change, so the date is worked out
    // afresh and the old timer replaced.
    const std::optional<Date> change = list.dstChangeDate();
    list.removeDSTChangeTimer();
    list.scheduleDSTChangeTimerAt(change);
    list.updateDisplayedClocksOnClocksDeleted(firstCount, displayed);
    // The counterpart of the start in onOK: rotation stops only when the last visible clock there
    // has gone.
    if (m_shell.applicationIconInDockIsVisible() &&
        gPreferences->boolForKey(key::RotateClocksInDock) && dockBefore > 0 &&
        list.visibleClocksInDock() == 0)
        m_shell.stopRotationInDock();
    if (gPreferences->boolForKey(key::ShowClocksInMenuBar) &&
        gPreferences->boolForKey(key::RotateClocksInMenuBar) && menuBarBefore > 0 &&
        list.visibleClocksInMenuBar() == 0)
        m_shell.stopRotationInMenuBar();
    postChanged(true, -1);
}

void Clocks::onShowWeather() {
    if (!gClocksList)
        return;
    QList<qint64> cities;
    for (int row : selectedRows()) {
        const Dict& clock = gClocksList->clockAtIndex(row);
        const qint64 index = clock.value(field::Index).integerValue();
        // Time zone clocks and clocks without a location are skipped. Two clocks of the same city
        // ask for it once.
        if (HRLClockIsCity(clock) && index >= 0 && !cities.contains(index))
            cities << index;
    }
    if (!cities.isEmpty())
        m_shell.showWeatherForCities(cities);
}

// The item's data holds the name of its command. Duplicating and editing need exactly one selected
// clock, a batch change more than one, and weather at least one city clock. An item with another
// name, or none at all, is enabled.
bool Clocks::validateMenuItem(QAction* item) const {
    const QString action = item ? item->data().toString() : QString();
    const QList<int> rows = selectedRows();
    if (action == QLatin1String("onDuplicateClock") || action == QLatin1String("onEditClock"))
        return rows.size() == 1;
    if (action == QLatin1String("onBatchChange"))
        return rows.size() > 1;
    if (action == QLatin1String("onShowWeather"))
        return gClocksList && std::any_of(rows.begin(), rows.end(), [](int row) {
                   return HRLClockIsCity(gClocksList->clockAtIndex(row));
               });
    return true;
}

void Clocks::editClockAtIndex(qint64 index) {
    // Opens only when no alert or sheet is up and the row exists. The selection is set first,
    // because onEditClock works on the selected row.
    if (!m_deleteSheetShown && !m_batchChanges && !m_editedClock && index >= 0 &&
        index < m_model->rowCount()) {
        selectRows({int(index)});
        m_clocksTable->scrollTo(m_model->index(int(index), 0));
        onEditClock();
        return;
    }
    // A request for the clock already being edited is met by the open sheet and passes without a
    // sound; the others that can't be carried out beep.
    if (m_editedClock && m_editedIndex == index)
        return;
    alertPresenter().beep();
}

// ---- The sort box ----

QWidget* Clocks::buildSortBox() {
    SortBox& s = m_sort;
    s.box = new QGroupBox;
    s.box->setObjectName(QStringLiteral("sortBox"));
    auto* grid = new QGridLayout(s.box);
    s.keepArranged = new QCheckBox(L("KeepClocksArranged"));
    s.primarySortBy = new QComboBox;
    for (int c = 0; c < kSortCriteria; ++c)
        s.primarySortBy->addItem(L(kCriteriaTitles[c]), c);
    // Checked means descending, for both order buttons; the handlers negate it to get ascending.
    s.primarySortOrder = toolButton(true);
    s.primarySortOrder->setIcon(sortOrderIcon(*s.primarySortOrder));
    // Checked means that there is a second criterion, so one button offers plus without it and
    // minus with it.
    s.primaryPlusMinus = toolButton(true);
    QIcon plusMinus;
    plusMinus.addPixmap(VLServicesBarAppearance::addTemplate().pixmap(16), QIcon::Normal,
                        QIcon::Off);
    plusMinus.addPixmap(VLServicesBarAppearance::removeTemplate().pixmap(16), QIcon::Normal,
                        QIcon::On);
    s.primaryPlusMinus->setIcon(plusMinus);
    s.then = new QLabel(L("ThenBy"));
    s.secondarySortBy = new QComboBox;
    s.secondarySortOrder = toolButton(true);
    s.secondarySortOrder->setIcon(sortOrderIcon(*s.secondarySortOrder));
    s.secondaryMinus = toolButton(false);
    s.secondaryMinus->setIcon(VLServicesBarAppearance::removeTemplate());
    // The image buttons, by what they do.
    for (QToolButton* order : {s.primarySortOrder, s.secondarySortOrder})
        order->setAccessibleName(accessibleString("Descending"));
    s.primaryPlusMinus->setAccessibleName(accessibleString("SecondCriterion"));
    s.secondaryMinus->setAccessibleName(accessibleString("RemoveCriterion"));
    s.then->setBuddy(s.secondarySortBy);
    grid->addWidget(s.keepArranged, 0, 0);
    grid->addWidget(s.primarySortBy, 0, 1);
    grid->addWidget(s.primarySortOrder, 0, 2);
    grid->addWidget(s.primaryPlusMinus, 0, 3);
    grid->addWidget(s.then, 1, 0, Qt::AlignRight);
    grid->addWidget(s.secondarySortBy, 1, 1);
    grid->addWidget(s.secondarySortOrder, 1, 2);
    grid->addWidget(s.secondaryMinus, 1, 3);
    // The empty fifth column takes the spare width, so the controls stay close together.
    grid->setColumnStretch(4, 1);
    // These signals come from the user's actions only, so showSortState can set the controls
    // without starting a re-sort.
    connect(s.keepArranged, &QCheckBox::clicked, this, [this] { onKeepArranged(); });
    connect(s.primarySortBy, &QComboBox::activated, this, [this] { onPrimarySortBy(); });
    connect(s.primarySortOrder, &QToolButton::clicked, this, [this] { onPrimarySortOrder(); });
    connect(s.primaryPlusMinus, &QToolButton::clicked, this, [this] { onPrimaryPlusMinus(); });
    connect(s.secondarySortBy, &QComboBox::activated, this, [this] { onSecondarySortBy(); });
    connect(s.secondarySortOrder, &QToolButton::clicked, this, [this] { onSecondarySortOrder(); });
    connect(s.secondaryMinus, &QToolButton::clicked, this, [this] { onSecondaryMinus(); });
    return s.box;
}

// Sets the whole box from m_sortState and the stored preference, not from what the controls show.
// A handler changes the state first and then calls this through applySortBox.
void Clocks::showSortState() {
    const SortBoxState& state = m_sortState;
    SortBox& s = m_sort;
    s.keepArranged->setChecked(gPreferences->boolForKey(key::KeepClocksArranged));
    s.primarySortBy->setCurrentIndex(state.primary());
    s.primarySortOrder->setChecked(!state.primaryAscending());
    s.primaryPlusMinus->setChecked(state.hasSecondary());
    // The choices for the second criterion depend on the state, so the list is rebuilt each time.
    // Positions there needn't match criterion numbers, which is why each item carries its number
    // as data.
    s.secondarySortBy->clear();
    for (int c : state.secondaryItems)
        s.secondarySortBy->addItem(s.primarySortBy->itemText(c), c);
    // With no second criterion selected the position is negative; the first item is then shown in
    // a row that is hidden anyway.
    s.secondarySortBy->setCurrentIndex(std::max(state.secondarySelectedItem(), 0));
    s.secondarySortOrder->setChecked(state.hasSecondary() && !state.secondaryAscending());
    _hideSecondarySortBy(!state.hasSecondary());
    // Reads the keepArranged box, so it comes after that box has been set above.
    enableSortControls();
}

// The keepArranged box is left out, or switching it off would leave no way to switch it on again.
void Clocks::enableSortControls() {
    const bool on = m_sort.keepArranged->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(m_sort.primarySortBy),
                       static_cast<QWidget*>(m_sort.primarySortOrder),
                       static_cast<QWidget*>(m_sort.primaryPlusMinus),
                       static_cast<QWidget*>(m_sort.secondarySortBy),
                       static_cast<QWidget*>(m_sort.secondarySortOrder),
                       static_cast<QWidget*>(m_sort.secondaryMinus)})
        w->setEnabled(on);
}

void Clocks::_hideSecondarySortBy(bool hide) {
    // The layout gives the table the room of a hidden row.
    for (QWidget* w :
         {static_cast<QWidget*>(m_sort.then), static_cast<QWidget*>(m_sort.secondarySortBy),
          static_cast<QWidget*>(m_sort.secondarySortOrder),
          static_cast<QWidget*>(m_sort.secondaryMinus)})
        w->setHidden(hide);
}

// Saves the criteria and then redraws the box. It doesn't sort: handlers that change the order
// call _rearrangeClocks afterwards, when the preference is already up to date.
void Clocks::applySortBox() {
    gPreferences->setArray(key::SortClocksBy, m_sortState.sortBy);
    showSortState();
}

// Does nothing if clocks aren't kept arranged or are already in order, so handlers can call it
// without checking. No notice is posted in those cases.
void Clocks::_rearrangeClocks() {
    if (!gClocksList || !gPreferences->boolForKey(key::KeepClocksArranged) ||
        gClocksList->clocksAreSorted())
        return;
    ClocksList& list = *gClocksList;
    // Selection and display counts refer to the old order and must be read before sorting.
    const QList<int> selected = selectedRows();
    const qsizetype firstCount = list.firstDisplayedClockCount();
    const qsizetype displayed = list.displayedClocks();
    const QList<qsizetype> order = list.sortClocks();
    list.saveClocks();
    reloadTable();
    if (!selected.isEmpty()) {
        // Through the permutation: equal clocks stay apart.
        const QList<int> rows = rowsAfterReordering(selected, order);
        selectRows(rows);
        if (!rows.isEmpty())
            m_clocksTable->scrollTo(m_model->index(rows.first(), 0));
    }
    list.updateDisplayedClocksOnClocksRearranged(firstCount, displayed);
    postChanged(true, -1);
}

// Switching it off leaves the clocks in their present order. The preference is written before the
// re-sort, because _rearrangeClocks returns at once while it is off.
void Clocks::onKeepArranged() {
    const bool on = m_sort.keepArranged->isChecked();
    gPreferences->setBool(key::KeepClocksArranged, on);
    enableSortControls();
    if (on)
        _rearrangeClocks();
}

void Clocks::onPrimarySortBy() {
    // The same item can be picked again, which also sends activated. When setPrimary returns
    // false, nothing is saved or sorted.
    if (!m_sortState.setPrimary(m_sort.primarySortBy->currentIndex()))
        return;
    applySortBox();
    _rearrangeClocks();
}

void Clocks::onPrimarySortOrder() {
    // clicked arrives after the button has changed over, so isChecked() already gives the new
    // direction.
    m_sortState.setPrimaryAscending(!m_sort.primarySortOrder->isChecked());
    applySortBox();
    _rearrangeClocks();
}

void Clocks::onPrimaryPlusMinus() {
    // The click has also toggled the button itself; applySortBox then sets it again from the
    // state, so the two can't drift apart.
    m_sortState.primaryPlusMinus();
    applySortBox();
    _rearrangeClocks();
}

void Clocks::onSecondarySortBy() {
    // Takes the item's data and not its position, since this list needn't hold all the criteria.
    if (!m_sortState.setSecondary(m_sort.secondarySortBy->currentData().toInt()))
        return;
    applySortBox();
    _rearrangeClocks();
}

void Clocks::onSecondarySortOrder() {
    m_sortState.setSecondaryAscending(!m_sort.secondarySortOrder->isChecked());
    applySortBox();
    _rearrangeClocks();
}

void Clocks::onSecondaryMinus() {
    // Already in order by the remaining criterion: no re-sort.
    if (m_sortState.removeSecondary())
        applySortBox();
}

// ---- Notices ----

void Clocks::observeNotifications() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    const QString object(msg::Object);
    auto on = [&](QLatin1String name, std::function<void(const Notification&)> handler) {
        center.addObserver(this, name, object, std::move(handler));
    };
    on(msg::ClocksChanged, [this](const Notification& n) { onClocksChanged(n); });
    on(msg::ClocksChangedFromPalette, [this](const Notification& n) { onClocksChanged(n); });
    // The first argument tells cities from time zones. The second asks for the edited clock's
    // location to be selected again after the table has been brought up to date.
    on(msg::CityAdded, [this](const Notification&) { onLocationsChanged(true, true); });
    on(msg::CitiesImported, [this](const Notification&) { onLocationsChanged(true, true); });
    on(msg::CityEdited, [this](const Notification&) { onLocationsChanged(true, false); });
    on(msg::CitiesDeleted, [this](const Notification&) { onLocationsChanged(true, false); });
    on(msg::TimeZoneAdded, [this](const Notification&) { onLocationsChanged(false, false); });
    on(msg::TimeZoneEdited, [this](const Notification&) { onLocationsChanged(false, false); });
    on(msg::TimeZonesDeleted, [this](const Notification&) { onLocationsChanged(false, false); });
    // Date and time formats share their handlers. The flag is captured by value, because the loop
    // variable is gone when a notice arrives.
    for (const bool date : {false, true}) {
        on(date ? msg::DateFormatAdded : msg::TimeFormatAdded,
           [this, date](const Notification&) { onFormatAdded(date); });
        on(date ? msg::DateFormatEdited : msg::TimeFormatEdited,
           [this, date](const Notification& n) { onFormatEdited(date, n); });
        on(date ? msg::DateFormatsDeleted : msg::TimeFormatsDeleted,
           [this, date](const Notification& n) { onFormatsDeleted(date, n); });
    }
    on(msg::LabelColorChanged, [this](const Notification& n) { onLabelColorChanged(n); });
    on(msg::LabelNameChanged, [this](const Notification& n) { onLabelNameChanged(n); });
    on(msg::DockIconVisibilityChanged,
       [this](const Notification&) { onDockIconVisibilityChanged(); });
}

void Clocks::onClocksChanged(const Notification& n) {
    // A notice that only moves the date on needs no full reload of the table.
    if (n.userInfo.value(msg::UpdateClocksTableDateKey).boolValue())
        _updateClocksTableDate();
    else
        reloadTable();
    if (n.userInfo.contains(msg::ClocksOrderKey)) {
        QList<qsizetype> order;
        for (const Value& v : n.userInfo.value(msg::ClocksOrderKey).array())
            order << qsizetype(v.integerValue());
        // The order lists former positions, so the selection moves with its clocks and doesn't
        // stay on the same rows.
        selectRows(rowsAfterReordering(selectedRows(), order));
        // An existing clock being edited is followed to its new row, or OK would replace a
        // different one. A new clock isn't in the list yet and keeps -1.
        if (m_editedClock && m_editedIndex != -1)
            m_editedIndex = order.indexOf(qsizetype(m_editedIndex));
    }
    if (!m_editedClock)
        return;
    const Value preview = n.userInfo.value(msg::UpdateCurrentClockPreviewKey);
    // A notice without this key still refreshes the preview; only an explicit false prevents it.
    if (preview.isNull() || preview.boolValue())
        _updatePreview(true);
    // A palette change of the edited clock's visibility survives OK.
    if (m_editedIndex >= 0 && gClocksList && m_editedIndex < gClocksList->numClocks()) {
        const Value visible = gClocksList->clockAtIndex(m_editedIndex).value(field::Visible);
        if (visible.boolValue() != m_editedClock->value(field::Visible).boolValue())
            m_editedClock->insert(field::Visible, visible);
    }
}

void Clocks::onLocationsChanged(bool cities, bool added) {
    LocationsTableView& table = *m_cs.locationsTable;
    // A change to the kind of location not listed at present doesn't concern the table.
    if ((table.contents() == key::Cities) != cities)
        return;
    table.synchronizeLocations();
    if (!added || !m_editedClock)
        return;
    const qint64 index = m_editedClock->value(field::Index).integerValue();
    // A clock without a location gets the first row, since there is now something to choose.
    // Otherwise its index is turned into a row again, because an addition can move rows in the
    // sorted table.
    const int row = index == -1 ? 0 : table.rowForLocationAtIndex(index);
    table.selectRows({row});
    if (row >= 0 && row < table.model()->rowCount())
        table.scrollTo(table.model()->index(row, 0));
}

void Clocks::onFormatAdded(bool date) {
    const DateAndTimeFormats* list = date ? gDateFormats : gTimeFormats;
    if (!list || list->numFormats() == 0)
        return;
    // The new format is the last one in stored order, but the pop-ups list formats sorted by name,
    // so its place has to be looked up.
    const qsizetype s = list->sortedFormatsIndexForPrefsIndex(list->numFormats() - 1);
    const int offset = date ? kDateFormatsOffset : kTimeFormatsOffset;
    for (QComboBox* popUp :
         {date ? m_cs.dateFormat : m_cs.timeFormat, date ? m_bs.dateFormat : m_bs.timeFormat}) {
        const int o = offset + blankItems(*popUp);
        // The list already includes the new format, so a count of 1 means it is the first and the
        // separator is still missing.
        if (list->numFormats() == 1)
            popUp->insertSeparator(popUp->count());
        // With sorted index 2 the item goes two places after the first format, and one further if
        // the pop-up has a blank item.
        popUp->insertItem(o + int(s), list->localizedNameAtSortedFormatsIndex(s), 0);
    }
}

void Clocks::onFormatEdited(bool date, const Notification& n) {
    const DateAndTimeFormats* list = date ? gDateFormats : gTimeFormats;
    if (!list)
        return;
    // The preview is refreshed before the positions are looked at, so it follows the edit even if
    // the pop-ups can't be updated.
    if (m_editedClock)
        _updatePreview(false);
    const qsizetype edited = n.userInfo.value(msg::EditedFormatKey).integerValue();
    // Editing can change the format's name and with it its sorted place: s is the new one, s0 the
    // one the notice gives from before.
    const int s = int(list->sortedFormatsIndexForPrefsIndex(edited));
    const int s0 = int(n.userInfo.value(msg::OldSortedFormatsIndexKey).integerValue());
    if (s < 0 || s0 < 0)
        return;
    const QString name = list->localizedNameAtSortedFormatsIndex(s);
    const int offset = date ? kDateFormatsOffset : kTimeFormatsOffset;
    for (QComboBox* popUp :
         {date ? m_cs.dateFormat : m_cs.timeFormat, date ? m_bs.dateFormat : m_bs.timeFormat}) {
        const int o = offset + blankItems(*popUp);
        if (o + s0 >= popUp->count())
            continue;
        if (s == s0) {
            popUp->setItemText(o + s, name);
            continue;
        }
        // Removing the current item makes Qt select another, so the choice is remembered and
        // restored at the new position.
        const bool wasSelected = popUp->currentIndex() == o + s0;
        // The new place counts without the old item, so removal comes first. Moving B from 1 to 3
        // in A B C D leaves A C D and then gives A C D B.
        popUp->removeItem(o + s0);
        popUp->insertItem(o + s, name, 0);
        if (wasSelected)
            popUp->setCurrentIndex(o + s);
    }
}

void Clocks::onFormatsDeleted(bool date, const Notification& n) {
    // Applied largest first and each once, whatever order the notice lists them in.
    const QList<qint64> deleted =
        descendingUnique(n.userInfo.value(msg::DeletedFormatsKey).array());
    const QList<qint64> rows =
        descendingUnique(n.userInfo.value(msg::OldSortedFormatsIndicesKey).array());
    const QLatin1String key = date ? field::DateFormat : field::TimeFormat;
    bool sheetLost = false, batchLost = false;
    if (m_editedClock) {
        // For time the saved value counts, since it is what returns when a beats lock ends. It has
        // to be renumbered along with the clock's field.
        const qint64 old = date ? m_editedClock->value(key).integerValue() : m_savedTimeFormat;
        const qint64 now = renumberedFormatValue(old, deleted);
        // A format number that turns into 0 means the chosen format itself was deleted. One that
        // merely shifts keeps its item and needs no new selection.
        sheetLost = old != 0 && now == 0;
        if (!date)
            m_savedTimeFormat = now;
        m_editedClock->insert(key, now);
        _updatePreview(false);
    }
    // The batch sheet holds only some fields; one that isn't there must not be added by this
    // notice.
    if (m_batchChanges && m_batchChanges->contains(key)) {
        const qint64 old = m_batchChanges->value(key).integerValue();
        const qint64 now = renumberedFormatValue(old, deleted);
        batchLost = old != 0 && now == 0;
        m_batchChanges->insert(key, now);
    }
    const int offset = date ? kDateFormatsOffset : kTimeFormatsOffset;
    for (QComboBox* popUp :
         {date ? m_cs.dateFormat : m_cs.timeFormat, date ? m_bs.dateFormat : m_bs.timeFormat}) {
        const int o = offset + blankItems(*popUp);
        // Going from the largest down, each removal leaves the smaller positions valid. With 3 and
        // 1, item 3 goes first and item 1 is still where the notice says.
        for (qint64 row : rows)
            if (o + row < popUp->count())
                popUp->removeItem(int(o + row));
        // Only the system items and the separator left: the separator goes too.
        if (popUp->count() == o)
            popUp->removeItem(o - 1);
    }
    // Done after the items are removed, because the removal itself can move the selection. A date
    // falls back to the clock's system style, a time to the system format.
    if (sheetLost) {
        if (date)
            selectTag(*m_cs.dateFormat, int(m_editedClock->value(field::DateStyle).integerValue()));
        else
            m_cs.timeFormat->setCurrentIndex(0);
    }
    if (batchLost) {
        if (date)
            selectTag(*m_bs.dateFormat,
                      int(m_batchChanges->value(field::DateStyle).integerValue()));
        else
            m_bs.timeFormat->setCurrentIndex(blankItems(*m_bs.timeFormat));
    }
}

void Clocks::onLabelColorChanged(const Notification& n) {
    // Counts from 1, like a clock's label. Label 3 is item 4, or item 5 in a pop-up with a blank
    // item.
    const int label = int(n.userInfo.value(msg::IndexKey).integerValue());
    if (label < 1 || label > 10)
        return;
    for (QComboBox* popUp : {m_cs.label, m_bs.label}) {
        const int item = label + 1 + blankItems(*popUp);
        popUp->setItemIcon(item, QIcon());
        popUp->setItemIcon(item, labelIcon(label));
    }
}

void Clocks::onLabelNameChanged(const Notification& n) {
    // Counts from 0, unlike the number in the colour notice. Position 2 is therefore the same item
    // as label 3: item 4 without a blank item.
    const int position = int(n.userInfo.value(msg::IndexKey).integerValue());
    if (position < 0 || position > 9)
        return;
    for (QComboBox* popUp : {m_cs.label, m_bs.label})
        popUp->setItemText(position + 2 + blankItems(*popUp), labelName(position));
}

} // namespace hrl
