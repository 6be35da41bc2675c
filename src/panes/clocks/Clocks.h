#pragma once

#include "panes/clocks/ClocksPaneRules.h"
#include "panes/locations-table/LocationsTableViewController.h"
#include "panes/window/PaneCapabilities.h"

#include "controls/tables/ColumnToggle.h"
#include "controls/tables/VLTableViewDelegate.h"
#include "controls/windows/WindowViewController.h"
#include "platform/plist/Date.h"
#include "platform/plist/Value.h"

#include <QDialog>
#include <QPointer>
#include <array>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace hrl {

class ClocksTableModel;
class ClocksTableView;
class LocationsTableView;
class PaneWindowShell;
class VLFocusDrawer;
class VLServiceButton;
struct Notification;

// The Clocks pane of the main window: the clock list in a table whose check boxes say where
// each clock shows (palette, taskbar icon, tray), reordered by dragging, with optional
// columns; the clock sheet that makes, edits and duplicates one clock; the batch sheet that
// changes several; deletion; the sort box that keeps the list arranged; and the notices that
// keep all of it in step with the rest of the program. Every change it makes to the list is
// saved and announced with "Horalith Message Clocks Changed From Pane".
class Clocks final : public WindowViewController,
                     public ClockEditingPane,
                     public VLTableViewDelegate,
                     public VLTableViewDeleteRow,
                     public LocationsTableViewController,
                     public ColumnToggleController,
                     public LocationsTablePopUpMenus,
                     public LocationsTableTruncation,
                     public LocationsTableDoubleClick,
                     public LocationsTableSaving,
                     public LocationsTableSelection {
    Q_OBJECT
public:
    static constexpr QLatin1String kTableDragType{"com.vellora.Horalith Clocks - Table"};
    // The tags of the location table's header items (the codes cITy and zONe).
    static constexpr int kCityItemTag = 1665750137;
    static constexpr int kTimeZoneItemTag = 2052017765;

    explicit Clocks(PaneWindowShell& shell);
    ~Clocks() override;

    void updatePane() override;
    // ClockEditingPane
    void editClockAtIndex(qint64 index) override;

    // ---- The clock table ----
    ClocksTableView& clocksTable() const { return *m_clocksTable; }
    ClocksTableModel& clocksModel() const { return *m_model; }
    Date tableDate() const { return m_tableDate; }
    QList<int> selectedRows() const;
    void selectRows(const QList<int>& rows);
    // A click on a visibility box: `value` for column `key` of `row`, with the click's
    // modifier word.
    void checkBoxClicked(const QString& key, int row, bool value, quint32 modifiers);
    // Whether the box of `row` in column `key` takes clicks.
    bool checkBoxEnabled(const QString& key, int row) const;
    // Drag and drop of rows inside the table.
    bool writeRows(const QList<int>& rows);
    bool validateDrop(int row, bool between, bool ownType) const;
    bool acceptDrop(int row);
    void dragEnded();
    const std::optional<QList<int>>& draggedRows() const { return m_draggedRows; }
    void onClockDoubleClick(int row);
    // VLTableViewDeleteRow
    bool deleteRowInTable(VLTableView& table) override;

    // ---- The configure-list sheet ----
    void onConfigureList();
    void onConfigureListOK();
    void onConfigureListCancel();
    QDialog& configureListSheet() const { return *m_configureListSheet; }
    QCheckBox& columnBox(int i) const {
        return *m_columnBoxes.at(i);
    } // palette, Dock, menu bar, label
    void onDockIconVisibilityChanged();

    // ---- Commands ----
    void onNewClock();
    void onEditClock();
    void onDuplicateClock();
    void onBatchChange();
    void onDeleteClock();
    void onShowWeather();
    // The services-bar menus' items name their action in their data.
    bool validateMenuItem(QAction* item) const;
    QMenu& addMenu() const { return *m_addMenu; }
    QMenu& actionsMenu() const { return *m_actionsMenu; }
    VLServiceButton& deleteButton() const { return *m_deleteClock; }
    bool deleteSheetShown() const { return m_deleteSheetShown; }

    // ---- The sort box ----
    void onKeepArranged();
    void onPrimarySortBy();
    void onPrimarySortOrder();
    void onPrimaryPlusMinus();
    void onSecondarySortBy();
    void onSecondarySortOrder();
    void onSecondaryMinus();
    struct SortBox {
        QGroupBox* box = nullptr;
        QCheckBox* keepArranged = nullptr;
        QComboBox *primarySortBy = nullptr, *secondarySortBy = nullptr;
        QToolButton *primarySortOrder = nullptr, *primaryPlusMinus = nullptr;
        QToolButton *secondarySortOrder = nullptr, *secondaryMinus = nullptr;
        QLabel* then = nullptr;
    };
    const SortBox& sortBox() const { return m_sort; }

    // ---- The clock sheet ----
    struct ClockSheet {
        QPointer<QDialog> sheet;
        LocationsTableView* locationsTable = nullptr;
        QLabel *message = nullptr, *alternateTextLabel = nullptr, *timeFormatLabel = nullptr;
        QLineEdit* alternateText = nullptr;
        // Seconds, weekday, date, date change, offset, UTC offset, time zone, city.
        std::array<QCheckBox*, 8> boxes{};
        QComboBox *timeFormat = nullptr, *dateFormat = nullptr, *weekdayFormat = nullptr,
                  *label = nullptr;
        QLabel* preview = nullptr;
        QPushButton *cancel = nullptr, *ok = nullptr;
    };
    const ClockSheet& clockSheet() const { return m_cs; }
    const std::optional<Dict>& editedClock() const { return m_editedClock; }
    qint64 editedIndex() const { return m_editedIndex; }
    void onClockSheetBox(int box);
    void onTimeFormat();
    void onDateFormat();
    void onWeekdayFormat();
    void onLabel();
    void alternateTextDidChange();
    void onOK();
    void onCancel();
    void toggleContents(QAction* item);

    // LocationsTableViewController callbacks of the sheet's location table.
    bool columnIsTogglable(const QString& columnIdentifier) const override;
    QMenu* popUpMenuForColumn(const QString& columnIdentifier, LocationsTableView& table) override;
    bool columnIsTruncable(const QString&) const override { return true; }
    void doubleClickedRow(int row, LocationsTableView& table) override;
    void saveLocationsTable(LocationsTableView& table) override;
    void selectionChangedInTableView(LocationsTableView& table) override;

    // ---- The batch sheet ----
    struct BatchSheet {
        QPointer<QDialog> sheet;
        std::array<QCheckBox*, 8> boxes{}; // as in the clock sheet
        QLabel* timeFormatLabel = nullptr;
        QComboBox *timeFormat = nullptr, *dateFormat = nullptr, *weekdayFormat = nullptr,
                  *label = nullptr;
        QPushButton *cancel = nullptr, *ok = nullptr;
    };
    const BatchSheet& batchSheet() const { return m_bs; }
    const std::optional<Dict>& batchChanges() const { return m_batchChanges; }
    void onMultipleBox(int box);
    void onMultipleTimeFormat();
    void onMultipleDateFormat();
    void onMultipleWeekdayFormat();
    void onMultipleLabel();
    void onMultipleOK();
    void onMultipleCancel();

    // The keys of the eight display boxes of both sheets, in their order.
    static const std::array<QLatin1String, 8>& displayKeys();

private:
    void buildView();
    QWidget* buildSortBox();
    void buildConfigureListSheet();
    void buildClockSheet();
    void buildBatchSheet();
    void fillFormatPopUps();
    void observeNotifications();
    QWidget* mainWindow() const;
    void postChanged(bool orderChanged, qint64 index,
                     const std::optional<QStringList>& affects = {});
    void _updateClocksTableDate();
    void reloadTable();
    void updateDeleteButton();
    bool deleteAllowed() const;

    // Columns.
    void _initColumnWidths();
    void _adjustColumns();
    void applyColumnWidths();
    int layoutWidth(int column) const;
    void addColumn(const QString& identifier, int position);
    void removeColumn(const QString& identifier);
    void _showDockCheckbox();
    void _hideDockCheckbox();

    // Deletion and sorting.
    void _deleteClockAlertDidEnd(bool confirmed);
    void _rearrangeClocks();
    void applySortBox();
    void showSortState();
    void _hideSecondarySortBy(bool hide);
    void enableSortControls();

    // The clock sheet.
    void _startClockSheet();
    void _endClockSheet();
    void _toggleOptions();
    void _updatePreview(bool updateDST);
    void copyLocation(int row);
    void lockForBeats(bool beats);
    void retitleCityBox();
    // Shows the cities or the zones, sorted by the matching column, in the same direction.
    void setLocationsContents(bool cities);

    // The batch sheet.
    void _startMultipleClocksSheet();
    void _endMultipleClocksSheet();

    // Notices.
    void onClocksChanged(const Notification& n);
    void onLocationsChanged(bool cities, bool added);
    void onFormatAdded(bool date);
    void onFormatEdited(bool date, const Notification& n);
    void onFormatsDeleted(bool date, const Notification& n);
    void onLabelColorChanged(const Notification& n);
    void onLabelNameChanged(const Notification& n);

    PaneWindowShell& m_shell;
    ClocksTableView* m_clocksTable = nullptr;
    ClocksTableModel* m_model = nullptr;
    VLFocusDrawer* m_focusDrawer = nullptr;
    QMenu *m_addMenu = nullptr, *m_actionsMenu = nullptr;
    VLServiceButton* m_deleteClock = nullptr;
    SortBox m_sort;
    SortBoxState m_sortState;
    QPointer<QDialog> m_configureListSheet;
    std::array<QCheckBox*, 4> m_columnBoxes{};
    ClockSheet m_cs;
    BatchSheet m_bs;

    Date m_tableDate;
    std::optional<Dict> m_editedClock;
    qint64 m_editedIndex = -1;
    bool m_savedShowSeconds = false;
    qint64 m_savedTimeFormat = 0;
    std::optional<Dict> m_batchChanges;
    bool m_allBeatsClocks = false, m_noCityClocks = false;
    bool m_deleteSheetShown = false;
    bool m_suspendSelectedRow = false;
    std::optional<QList<int>> m_draggedRows;
    std::optional<std::array<int, 4>> m_columnWidths;
};

} // namespace hrl
