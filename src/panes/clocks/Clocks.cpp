// The Clocks pane: its view, the clock table with its check boxes, drag reordering and
// optional columns, and the configure-list sheet.
#include "panes/clocks/Clocks.h"

#include "panes/clocks/ClocksTable.h"
#include "panes/window/PaneWindowShell.h"

#include "controls/DefaultButton.h"
#include "controls/services-bar/FramedServicesBar.h"
#include "controls/services-bar/VLServiceButton.h"
#include "controls/tables/VLFocusDrawer.h"
#include "model/ClocksList.h"
#include "model/DefaultsKeys.h"
#include "model/MessageNames.h"
#include "model/Preferences.h"
#include "platform/bundles/Bundle.h"
#include "platform/process/NotificationCenter.h"
#include "platform/time/TimeSource.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace hrl {

namespace {

QString L(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
}

const QString kClockColumn = QStringLiteral("Clock");

// The optional columns in table order, their preference, header title and layout width.
struct OptionalColumn {
    QLatin1String identifier;
    QLatin1String preference;
    const char* title;
    int width;
};
// The index in this table is shared: it also addresses m_columnBoxes and m_columnWidths, kDockBox
// is the place of the Dock entry, and onConfigureListOK() treats index 3 as the label column.
// Reordering the entries means changing all of these together.
const OptionalColumn kOptionalColumns[4] = {
    {field::Visible, key::ShowPaletteColumn, "PaletteColumn", 30},
    {field::VisibleInDock, key::ShowDockColumn, "DockColumn", 30},
    {field::VisibleInMenuBar, key::ShowMenuBarColumn, "MenuBarColumn", 30},
    {field::Label, key::ShowLabelColumn, "LabelColumn", 44},
};
constexpr int kDockBox = 1;

// Gives -1 for an identifier outside the table, which applyColumnWidths() takes to mean the
// "Clock" column.
int optionalColumnIndex(const QString& identifier) {
    for (int i = 0; i < 4; ++i)
        if (identifier == kOptionalColumns[i].identifier)
            return i;
    return -1;
}

// The receiver is the context of the connection, so the slot is disconnected when the receiver is
// destroyed. The action name travels as the item's data and can be read back from it.
QAction* addCommand(QMenu& menu, const char* titleKey, const char* action, QObject* receiver,
                    std::function<void()> slot) {
    QAction* item = menu.addAction(L(titleKey));
    item->setData(QString::fromLatin1(action));
    QObject::connect(item, &QAction::triggered, receiver, std::move(slot));
    return item;
}

// Room for a title bar's icon and its minimize, maximize and close buttons.
constexpr int kTitleBarButtonsWidth = 100;

// Resizes the "Clock" column with the table: it takes whatever the others leave.
class ClockColumnFitter final : public QObject {
public:
    ClockColumnFitter(QObject* parent, std::function<void()> fit)
        : QObject(parent), m_fit(std::move(fit)) {}
    // Returns false so that the watched widget still handles its own resize event.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            m_fit();
        return false;
    }

private:
    std::function<void()> m_fit;
};

} // namespace

// The steps depend on each other: the model must exist before buildView() hands it to the table,
// and the table, the delete button and the column boxes must exist before the lines below fill
// them. Observing notifications comes last, when the pane is built.
Clocks::Clocks(PaneWindowShell& shell) : m_shell(shell) {
    m_sortState = SortBoxState::fromSortBy(gPreferences->arrayForKey(key::SortClocksBy));
    m_tableDate = now();
    m_model = new ClocksTableModel(*this);
    buildView();
    buildConfigureListSheet();
    buildClockSheet();
    buildBatchSheet();
    m_clocksTable->setFocusDrawer(m_focusDrawer);
    m_clocksTable->setDelegate(this);
    for (const OptionalColumn& c : kOptionalColumns)
        m_model->setColumnTitle(c.identifier, L(c.title));
    m_model->setColumnTitle(kClockColumn, L("ClockColumn"));
    _adjustColumns();
    reloadTable();
    m_deleteClock->setEnabled(false);
    showSortState();
    fillFormatPopUps();
    for (int i = 0; i < 4; ++i)
        m_columnBoxes[i]->setChecked(gPreferences->boolForKey(kOptionalColumns[i].preference));
    // Has to follow the loop above, which may have checked the Dock box from its preference; this
    // clears and hides it again.
    if (!m_shell.applicationIconInDockIsVisible())
        _hideDockCheckbox();
    m_draggedRows.reset();
    m_deleteSheetShown = false;
    observeNotifications();
}

Clocks::~Clocks() {
    // Unregistered first, so that no notification reaches the pane while its sheets are being
    // deleted.
    NotificationCenter::defaultCenter().removeObserver(this);
    delete m_configureListSheet;
    delete m_cs.sheet;
    delete m_bs.sheet;
}

// Builds the table, the bar with its menus and the sort box, and hands the finished widget to
// setView(). It needs m_model, and the sheets are built separately.
void Clocks::buildView() {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("Clocks"));
    view->resize(760, 520);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(0);

    m_focusDrawer = new VLFocusDrawer;
    auto* ring = new QVBoxLayout(m_focusDrawer);
    ring->setContentsMargins(3, 3, 3, 0);
    m_clocksTable = new ClocksTableView(*this);
    m_clocksTable->setObjectName(QStringLiteral("clocksTable"));
    m_clocksTable->setModel(m_model);
    m_clocksTable->setColumnIdentifiers(m_model->columnIdentifiers());
    ring->addWidget(m_clocksTable);
    column->addWidget(m_focusDrawer, 1);
    // The viewport is watched, not the table, because its width is what the columns share: a
    // vertical scroll bar that appears narrows the viewport while the table keeps its size.
    m_clocksTable->viewport()->installEventFilter(
        new ClockColumnFitter(this, [this] { applyColumnWidths(); }));
    connect(m_clocksTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { updateDeleteButton(); });
    connect(m_clocksTable->horizontalHeader(), &QHeaderView::sectionPressed, this, [this](int) {
        if (!m_clocksTable->hasFocus())
            m_clocksTable->setFocus(Qt::MouseFocusReason);
    });
    connect(m_clocksTable, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { onClockDoubleClick(index.row()); });

    const FramedServicesBar bar = makeFramedServicesBar();
    m_addMenu = bar.addMenu;
    m_deleteClock = bar.removeButton;
    m_actionsMenu = bar.actionMenu;
    column->addLayout(servicesBarRow(bar.bar, 3));
    column->addSpacing(10);
    column->addWidget(buildSortBox());

    addCommand(*m_addMenu, "NewClockMenu", "onNewClock", this, [this] { onNewClock(); });
    addCommand(*m_addMenu, "DuplicateClockMenu", "onDuplicateClock", this,
               [this] { onDuplicateClock(); });
    addCommand(*m_actionsMenu, "EditClockMenu", "onEditClock", this, [this] { onEditClock(); });
    addCommand(*m_actionsMenu, "EditClocksMenu", "onBatchChange", this,
               [this] { onBatchChange(); });
    addCommand(*m_actionsMenu, "ShowWeatherMenu", "onShowWeather", this,
               [this] { onShowWeather(); });
    m_actionsMenu->addSeparator();
    addCommand(*m_actionsMenu, "ConfigureListMenu", "onConfigureList", this,
               [this] { onConfigureList(); });
    // Items are validated each time their menu is about to open, so nothing has to update them
    // when the selection or the list changes in between.
    for (QMenu* menu : {m_addMenu, m_actionsMenu})
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            for (QAction* item : menu->actions())
                if (!item->isSeparator())
                    item->setEnabled(validateMenuItem(item));
        });
    connect(m_deleteClock, &QPushButton::clicked, this, [this] { onDeleteClock(); });
    setView(view);
    setViewInitialFirstResponder(m_clocksTable);
}

QWidget* Clocks::mainWindow() const {
    return view() ? view()->window() : nullptr;
}

void Clocks::updatePane() {
    _updateClocksTableDate();
}

void Clocks::_updateClocksTableDate() {
    m_tableDate = now();
    reloadTable();
}

// A reload can change the number of rows or the selection, and deletion depends on both, so the
// button is worked out again each time.
void Clocks::reloadTable() {
    m_model->reload();
    updateDeleteButton();
}

// Sorted because the selection model gives the rows in the order of its selection ranges, which
// need not run from top to bottom.
QList<int> Clocks::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : m_clocksTable->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Replaces the selection with whole rows and leaves out those outside the table. The last entry of
// the list also becomes the current row, if it exists: for rows 1 and 9 in a table of five, row 1
// is selected and the current row stays as it was.
void Clocks::selectRows(const QList<int>& rows) {
    QItemSelection selection;
    const int n = m_model->rowCount(), last = m_model->columnCount() - 1;
    for (int row : rows)
        if (row >= 0 && row < n)
            selection.select(m_model->index(row, 0), m_model->index(row, last));
    m_clocksTable->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves only the current index; the selection made just above stays as it is.
    if (!rows.isEmpty() && rows.last() >= 0 && rows.last() < n)
        m_clocksTable->selectionModel()->setCurrentIndex(m_model->index(rows.last(), 0),
                                                         QItemSelectionModel::NoUpdate);
    updateDeleteButton();
}

// At least one clock has to remain: of three rows, one or two selected may be deleted, but not
// none and not all three.
bool Clocks::deleteAllowed() const {
    const qsizetype n = selectedRows().size();
    return n > 0 && n < m_model->rowCount();
}

void Clocks::updateDeleteButton() {
    // buildView() connects the selection signal before it sets the button, so a null button is
    // passed over.
    if (m_deleteClock)
        m_deleteClock->setEnabled(deleteAllowed());
}

// The request comes from the table and not through the button, whose disabled state therefore
// cannot hold it back, so the rule is checked again here. The result tells the table whether the
// deletion was taken up.
bool Clocks::deleteRowInTable(VLTableView&) {
    if (!deleteAllowed())
        return false;
    onDeleteClock();
    return true;
}

// An invalid index has row -1 and is ignored. With several rows selected, the selection first
// shrinks to the clicked one, so that the edit that follows concerns a single clock.
void Clocks::onClockDoubleClick(int row) {
    if (row < 0)
        return;
    if (selectedRows().size() > 1)
        selectRows({row});
    onEditClock();
}

// Without `affects` the key is left out of the message altogether, which is not the same as
// sending an empty list; acceptDrop() posts that way.
void Clocks::postChanged(bool orderChanged, qint64 index,
                         const std::optional<QStringList>& affects) {
    Dict info{{msg::ClocksOrderChangedKey, orderChanged}, {msg::IndexKey, index}};
    if (affects) {
        Array keys;
        for (const QString& k : *affects)
            keys << Value(k);
        info.insert(msg::ChangeAffectsKey, keys);
    }
    NotificationCenter::defaultCenter().post(msg::ClocksChangedFromPane, QString(msg::Object),
                                             info);
}

// ---- Check boxes ----

bool Clocks::checkBoxEnabled(const QString& key, int row) const {
    // The only palette clock cannot leave the palette by a plain click.
    if (key != field::Visible || !gClocksList || gClocksList->visibleClocks() != 1 || row < 0 ||
        row >= gClocksList->numClocks())
        return true;
    // Exactly one clock is visible at this point, so the row's own flag tells whether it is that
    // one. The boxes of the other rows stay enabled.
    return !gClocksList->isVisibleAtIndex(row);
}

// Takes a snapshot of the three flags of every clock and lets checkBoxClick() derive from it what
// this click, with its modifiers, changes. The changes are then applied and saved, after which the
// displayed clocks, the two rotations and the observers are brought up to date, in that order.
void Clocks::checkBoxClicked(const QString& key, int row, bool value, quint32 modifiers) {
    if (!gClocksList || row < 0 || row >= gClocksList->numClocks())
        return;
    QList<ClockVisibility> clocks;
    for (qsizetype i = 0; i < gClocksList->numClocks(); ++i)
        clocks << ClockVisibility{gClocksList->isVisibleAtIndex(i),
                                  gClocksList->isVisibleInDockAtIndex(i),
                                  gClocksList->isVisibleInMenuBarAtIndex(i)};
    const CheckBoxClick click = checkBoxClick(clocks, key, row, value, modifiers);
    // Nothing is saved or posted for a click without effect, but the table is still reloaded so
    // that the box shows the stored state again.
    if (click.changes.isEmpty()) {
        reloadTable();
        return;
    }
    // These counts must be read before the changes are applied: the palette updates take the
    // earlier number of displayed clocks, and the rotations compare before with after.
    const qsizetype displayed = gClocksList->displayedClocks();
    const qsizetype dockBefore = gClocksList->visibleClocksInDock();
    const qsizetype menuBarBefore = gClocksList->visibleClocksInMenuBar();
    for (const VisibilityChange& c : click.changes)
        gClocksList->setIsVisible(c.value, c.row, c.key);
    gClocksList->saveClocks();
    reloadTable();
    switch (click.paletteUpdate) {
    case PaletteUpdate::ShowAll:
        gClocksList->updateDisplayedClocksOnShowAll();
        break;
    case PaletteUpdate::HideOthers:
        gClocksList->updateDisplayedClocksOnHideOthers(row);
        break;
    case PaletteUpdate::AddedShowed:
        gClocksList->updateDisplayedClocksOnClockAddedShowed(row, displayed, false);
        break;
    case PaletteUpdate::Hidden:
        gClocksList->updateDisplayedClocksOnClockHidden(row, displayed);
        break;
    case PaletteUpdate::None:
        break;
    }
    // Only a crossing between none and some matters to the rotation: going from two Dock clocks to
    // none stops it, from none to one starts it, and from two to one does neither.
    if (click.changeAffects.contains(field::VisibleInDock) &&
        m_shell.applicationIconInDockIsVisible() &&
        gPreferences->boolForKey(key::RotateClocksInDock)) {
        const qsizetype after = gClocksList->visibleClocksInDock();
        if (dockBefore > 0 && after == 0)
            m_shell.stopRotationInDock();
        else if (dockBefore == 0 && after > 0)
            m_shell.startRotationInDock();
    }
    // The same rule for the menu bar, where a preference for showing clocks there takes the place
    // of the Dock icon's visibility.
    if (click.changeAffects.contains(field::VisibleInMenuBar) &&
        gPreferences->boolForKey(key::ShowClocksInMenuBar) &&
        gPreferences->boolForKey(key::RotateClocksInMenuBar)) {
        const qsizetype after = gClocksList->visibleClocksInMenuBar();
        if (menuBarBefore > 0 && after == 0)
            m_shell.stopRotationInMenuBar();
        else if (menuBarBefore == 0 && after > 0)
            m_shell.startRotationInMenuBar();
    }
    // Switching a box off is posted with the order-changed flag set, switching it on with the flag
    // clear. The index is the one checkBoxClick() returned, not `row` itself.
    postChanged(!value, click.index, click.changeAffects);
}

// ---- Drag reordering ----

bool Clocks::writeRows(const QList<int>& rows) {
    // A list that is kept arranged cannot be reordered by hand, so no drag starts. Otherwise the
    // rows are stored in ascending order, which acceptDrop() relies on when it removes them from
    // the back.
    if (gPreferences->boolForKey(key::KeepClocksArranged) || rows.isEmpty())
        return false;
    QList<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    m_draggedRows = sorted;
    return true;
}

// m_draggedRows holds a value only from writeRows() until the drop or the end of the drag. A row
// equal to numClocks() is valid: it is the gap below the last clock.
bool Clocks::validateDrop(int row, bool between, bool ownType) const {
    // Only this table's own drag, between two rows of the list.
    return m_draggedRows && between && ownType && gClocksList && row >= 0 &&
           row <= gClocksList->numClocks();
}

// Also covers a drag that was cancelled or dropped elsewhere; stale rows would otherwise let
// validateDrop() accept a later drop.
void Clocks::dragEnded() {
    m_draggedRows.reset();
}

// Moves the dragged clocks in the list itself, saves it, and only then reloads the table and
// restores the selection. It returns false, with nothing changed, when the drop is not valid.
bool Clocks::acceptDrop(int row) {
    if (!validateDrop(row, true, true))
        return false;
    const QList<int> dragged = *m_draggedRows;
    // Both counts describe the old order and are passed on at the end, so they are read before the
    // list is touched.
    const qsizetype firstCount = gClocksList->firstDisplayedClockCount();
    const qsizetype displayed = gClocksList->displayedClocks();
    // The target is used once the dragged clocks are out, so it counts places in the shortened
    // list: rows 0 and 1 of five, dropped in the gap before row 4, belong at 2 and 3.
    const RowsDrop drop = dropRows(gClocksList->numClocks(), dragged, row, selectedRows());
    QList<Dict> moved;
    // Going from the highest row down keeps the indexes still to be removed valid. Prepending each
    // clock puts them back into ascending order.
    for (auto it = dragged.crbegin(); it != dragged.crend(); ++it) {
        moved.prepend(gClocksList->clockAtIndex(*it));
        gClocksList->removeClockAtIndex(*it);
    }
    for (qsizetype i = 0; i < moved.size(); ++i)
        gClocksList->insertClock(moved.at(i), drop.target + i);
    gClocksList->saveClocks();
    reloadTable();
    // Comes after the reload because these rows refer to the new order.
    selectRows(drop.selection);
    m_draggedRows.reset();
    gClocksList->updateDisplayedClocksOnClocksRearranged(firstCount, displayed);
    postChanged(true, drop.target);
    return true;
}

// ---- Columns ----

void Clocks::_initColumnWidths() {
    // The widths are recorded once, at the first removal of a column, and kept from then on, so a
    // column that is put back gets its earlier width. A column that is not in the table at that
    // moment gets its layout width.
    if (m_columnWidths)
        return;
    std::array<int, 4> widths{};
    for (int i = 0; i < 4; ++i) {
        const int c = m_model->columnOf(kOptionalColumns[i].identifier);
        widths[i] = c >= 0 ? m_clocksTable->horizontalHeader()->sectionSize(c) : layoutWidth(i);
    }
    m_columnWidths = widths;
}

int Clocks::layoutWidth(int column) const {
    // Wide enough for the title.
    const QFontMetrics fm = m_clocksTable->horizontalHeader()->fontMetrics();
    // A title 40 wide makes a column of 56, even where the table above asks for only 30.
    return std::max(kOptionalColumns[column].width,
                    fm.horizontalAdvance(L(kOptionalColumns[column].title)) + 16);
}

// Runs after a change of columns and on each resize of the viewport. Until widths have been
// recorded, the optional columns use their layout widths.
void Clocks::applyColumnWidths() {
    QHeaderView* header = m_clocksTable->horizontalHeader();
    int others = 0;
    int clock = -1;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const int i = optionalColumnIndex(m_model->columnIdentifiers().at(c));
        if (i < 0) {
            clock = c;
            continue;
        }
        const int w = m_columnWidths ? (*m_columnWidths)[i] : layoutWidth(i);
        // Fixed mode stops the user from dragging the section's edge, while resizeSection() still
        // works.
        header->setSectionResizeMode(c, QHeaderView::Fixed);
        header->resizeSection(c, w);
        others += w;
    }
    // The total holds: the "Clock" column takes what the others leave.
    if (clock >= 0) {
        header->setSectionResizeMode(clock, QHeaderView::Fixed);
        // With 134 taken by the others, a viewport of 500 leaves 366. Below 194 the column stays
        // at 60, and the columns together are wider than the viewport.
        header->resizeSection(clock, std::max(m_clocksTable->viewport()->width() - others, 60));
    }
}

// Does nothing for a column already present. The model changes first, then the view takes over the
// model's identifiers, and the widths come last because they go by the new column numbers.
void Clocks::addColumn(const QString& identifier, int position) {
    if (m_model->columnOf(identifier) >= 0)
        return;
    m_model->insertColumnWithIdentifier(identifier, position);
    m_clocksTable->setColumnIdentifiers(m_model->columnIdentifiers());
    applyColumnWidths();
}

void Clocks::removeColumn(const QString& identifier) {
    if (m_model->columnOf(identifier) < 0)
        return;
    // Must come before the removal, while the column still has a header section whose width can be
    // recorded.
    _initColumnWidths();
    m_model->removeColumnWithIdentifier(identifier);
    m_clocksTable->setColumnIdentifiers(m_model->columnIdentifiers());
    applyColumnWidths();
}

// Only takes columns away; one that is missing from the model is not added here. The Dock column
// needs both its preference and a visible Dock icon. The final call sets the widths even when
// nothing was removed.
void Clocks::_adjustColumns() {
    const bool dockHidden = !m_shell.applicationIconInDockIsVisible();
    for (int i = 0; i < 4; ++i) {
        const bool shown = gPreferences->boolForKey(kOptionalColumns[i].preference) &&
                           !(i == kDockBox && dockHidden);
        if (!shown)
            removeColumn(kOptionalColumns[i].identifier);
    }
    applyColumnWidths();
}

// The sheet is made once, without a parent, and reused: closing it only hides it. Its boxes
// therefore keep their state between openings, which is why cancelling has to reset them.
void Clocks::buildConfigureListSheet() {
    auto* sheet = new QDialog;
    sheet->setObjectName(QStringLiteral("configureListSheet"));
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setWindowTitle(L("ConfigureListTitle"));
    m_configureListSheet = sheet;
    // Its boxes are narrower than its title: the title bar shows the title whole, as the window
    // system writes it (" — " and the program's name after it), beside the frame's buttons.
    QFont titleFont = sheet->font();
    titleFont.setBold(true);
    const QString shownTitle = sheet->windowTitle() + QStringLiteral(" \u2014 ") +
                               QGuiApplication::applicationDisplayName();
    sheet->setMinimumWidth(QFontMetrics(titleFont).horizontalAdvance(shownTitle) + kTitleBarButtonsWidth);
    auto* column = new QVBoxLayout(sheet);
    auto* caption = new QLabel(L("ConfigureListCaption"));
    column->addWidget(caption);
    for (int i = 0; i < 4; ++i) {
        m_columnBoxes[i] = new QCheckBox(L(kOptionalColumns[i].title));
        column->addWidget(m_columnBoxes[i]);
    }
    auto* buttons = new QDialogButtonBox(sheet); // in the sheet already: OK can be its default
    QPushButton* cancel = buttons->addButton(L("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton* ok = buttons->addButton(L("OK"), QDialogButtonBox::AcceptRole);
    connect(cancel, &QPushButton::clicked, this, [this] { onConfigureListCancel(); });
    connect(ok, &QPushButton::clicked, this, [this] { onConfigureListOK(); });
    // Escape and the title bar's close button reject the dialog without a click on Cancel, so they
    // are led to the same reset.
    connect(sheet, &QDialog::rejected, this, [this] { onConfigureListCancel(); });
    column->addWidget(buttons);
    makeDefaultButton(*sheet, *ok);
}

void Clocks::onConfigureList() {
    // The sheet needs the pane's window as parent for its window modality to block that window.
    // The Dialog flag is given again because setParent() replaces the window flags, and without it
    // the sheet would be embedded as a child widget.
    m_configureListSheet->setParent(mainWindow(), Qt::Dialog);
    m_configureListSheet->open();
    m_columnBoxes[0]->setFocus();
}

// Applies only the boxes that differ from their preferences, moving the column first and then
// storing the new value.
void Clocks::onConfigureListOK() {
    const bool dockHidden = !m_shell.applicationIconInDockIsVisible();
    const bool savedDock = gPreferences->boolForKey(key::ShowDockColumn);
    // While the Dock icon is hidden its box is unchecked, whatever the preference says. Setting
    // the preference to false for the length of the loop makes the two agree, so the Dock column
    // is skipped, and the user's choice is put back afterwards.
    if (dockHidden)
        gPreferences->setBool(key::ShowDockColumn, false);
    for (int i = 0; i < 4; ++i) {
        const OptionalColumn& c = kOptionalColumns[i];
        const bool on = m_columnBoxes[i]->isChecked();
        if (on == gPreferences->boolForKey(c.preference))
            continue;
        if (!on) {
            removeColumn(c.identifier);
        } else if (i == 3) {
            // The label column goes to the far right, after "Clock".
            addColumn(c.identifier, m_model->columnCount());
        } else {
            // The check-box columns keep the order palette, Dock, menu bar at the left.
            int before = 0;
            // The columns before this one have already been settled by earlier rounds, so counting
            // those present gives the position: with the palette column off and the Dock column
            // on, the menu bar column goes in at 1.
            for (int j = 0; j < i; ++j)
                before += m_columnBoxes[j]->isChecked() &&
                          m_model->columnOf(kOptionalColumns[j].identifier) >= 0;
            addColumn(c.identifier, before);
        }
        gPreferences->setBool(c.preference, on);
    }
    if (dockHidden)
        gPreferences->setBool(key::ShowDockColumn, savedDock);
    m_configureListSheet->hide();
}

// Sets the boxes back to the stored preferences for the next opening. A hidden Dock box is left
// alone, because onConfigureListOK() counts on it staying unchecked.
void Clocks::onConfigureListCancel() {
    const bool dockVisible = m_shell.applicationIconInDockIsVisible();
    for (int i = 0; i < 4; ++i)
        if (i != kDockBox || dockVisible)
            m_columnBoxes[i]->setChecked(gPreferences->boolForKey(kOptionalColumns[i].preference));
    m_configureListSheet->hide();
}

// The preference kept its value while the icon was hidden, so the box comes back as the user last
// set it.
void Clocks::_showDockCheckbox() {
    m_columnBoxes[kDockBox]->setChecked(gPreferences->boolForKey(key::ShowDockColumn));
    m_columnBoxes[kDockBox]->show();
    m_configureListSheet->adjustSize();
}

// Clears the box only; the preference stays, so that showing the icon again can restore both the
// box and the column.
void Clocks::_hideDockCheckbox() {
    m_columnBoxes[kDockBox]->setChecked(false);
    m_columnBoxes[kDockBox]->hide();
    m_configureListSheet->adjustSize();
}

// Updates the sheet's box in any case, but touches the table only if the user wants the Dock
// column at all.
void Clocks::onDockIconVisibilityChanged() {
    const bool visible = m_shell.applicationIconInDockIsVisible();
    if (visible)
        _showDockCheckbox();
    else
        _hideDockCheckbox();
    if (!gPreferences->boolForKey(key::ShowDockColumn))
        return;
    // The Dock column belongs right after the palette column: position 1 if that is shown,
    // otherwise 0.
    if (visible)
        addColumn(field::VisibleInDock, m_model->columnOf(field::Visible) >= 0 ? 1 : 0);
    else
        removeColumn(field::VisibleInDock);
}

} // namespace hrl
