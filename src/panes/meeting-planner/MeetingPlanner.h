#pragma once

#include "panes/locations-table/LocationsTableViewController.h"
#include "panes/meeting-planner/MeetingPlannerGrid.h"
#include "panes/window/PaneCapabilities.h"

#include "controls/tables/VLTableViewDelegate.h"
#include "controls/windows/WindowViewController.h"
#include "platform/plist/Value.h"

#include <QDialog>
#include <QPointer>
#include <array>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QClipboard;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QMenu;
class QMimeData;
class QPushButton;
class QStringListModel;

namespace hrl {

class LabelImage;
class LocationsTableView;
class MeetingPlannerCell;
class MeetingPlannerTableView;
class PaneWindowShell;
class Timer;
class VLDateTimePreferences;
class VLFocusDrawer;
class VLNDSegmentedControl;
class VLServiceButton;
class VLTableView;

// The Meeting Planner pane of the main window: a grid of the time slots of one planned day
// across the user's chosen cities (and UTC), the planned day with its picker, year steps and
// today, the display options, slot length and colours, the options sheet, the city columns
// with the city sheet, favourites and the add-city menu, the duration of the selected rows
// and the meeting's text for Copy, double-click, drags and sharing. Its settings are element
// 0 of "MeetingPlanners", written back at every change.
class MeetingPlanner final : public WindowViewController,
                             public CopyingPane,
                             public LocationsTableViewController,
                             public LocationsTableSaving,
                             public LocationsTableSelection,
                             public LocationsTableDoubleClick,
                             public VLTableViewDelegate,
                             public VLTableViewDeleteRow,
                             public VLTableViewSelectString {
    Q_OBJECT
public:
    // `service` formats every text (the shared one without it).
    explicit MeetingPlanner(PaneWindowShell& shell, VLDateTimePreferences* service = nullptr);
    ~MeetingPlanner() override;

    void initPane() override;
    void updatePane() override;

    // CopyingPane
    void copy(QObject* sender) override;
    bool validateCopyMenuItem(QAction* item) override;

    // The planned day.
    void onDatePicker(QDate picked);
    void onPreviousYear();
    void onNextYear();
    void _onCurrentDate();
    // Segment 0 options, 1 copy; the share services come from the share menu's items.
    void onSegmentedControl1(int segment);
    void onShareItem(QAction& item);
    void onSegmentedControl2(int segment);

    // The Show, Interval and Appearance menus.
    void onToggleUTC();
    void onToggleWeekday();
    void onToggleDateChange();
    void onToggleUTCOffset();
    void onToggleTimeZone();
    void onToggleDaylightSavingTime();
    void onInterval(qint64 interval);
    void onApperance(qint64 appearance);

    // The options sheet.
    void _onOptions();
    void onDateFormat();
    void onOptionsOK();
    void onOptionsCancel();

    // Copying.
    void _onCopy();
    bool _writeRows(const QList<int>& rows, QClipboard& pasteboard);
    void _onMeetingPlannerTableDoubleClick(int clickedRow);
    // The meeting of these rows (none for no rows or no grid).
    QMimeData* mimeDataForRows(const QList<int>& rows);

    // Cities.
    void onAddCity();
    void onChangeCity();
    void onOK();
    void onCancel();
    void onAddFavoriteCity(qint64 city) { _addCityWithIndex(city); }
    void onAddClockCity(qint64 city) { _addCityWithIndex(city); }
    void onRemoveCity() { _removeCity(); }
    void onAddToFavorites(bool fromCitySheet);
    void onRemoveFromFavorites(bool fromFavoritesSheet);
    void onDone();
    void _addCityWithIndex(qint64 city);
    void _replaceCityWithIndex(qint64 city);
    bool _removeCity();
    bool _removeFavorites();
    // Rebuilds the add-city menu or the share menu (before it opens).
    void menuNeedsUpdate(QMenu& menu);
    bool validateMenuItem(QAction* item) const;

    // Notices.
    void onCitiesAdded();
    void onCityEdited(qint64 city);
    void onCitiesDeleted(const QList<qint64>& deleted);
    void onDateTimePreferencesChanged();
    void onDateTimeChanged();
    void onWake();

    // VLTableView delegate
    bool deleteRowInTable(VLTableView& table) override;
    bool selectString(const QString& typed, VLTableView& table) override;
    // Locations table controller (the city sheet)
    void saveLocationsTable(LocationsTableView& table) override;
    void selectionChangedInTableView(LocationsTableView& table) override;
    void doubleClickedRow(int row, LocationsTableView& table) override;

    // For the window and for tests.
    MeetingPlannerTableView& meetingPlannerTable() const { return *m_table; }
    const MeetingPlannerInfo& info() const { return m_info; }
    Dict record() const;
    QLabel& meetingDate() const { return *m_meetingDate; }
    QLabel& meetingDuration() const { return *m_meetingDuration; }
    QDateEdit& datePicker() const { return *m_datePicker; }
    VLNDSegmentedControl& segmentedControl1() const { return *m_segmented1; }
    VLNDSegmentedControl& segmentedControl2() const { return *m_segmented2; }
    QMenu& showMenu() const { return *m_showMenu; }
    QMenu& intervalMenu() const { return *m_intervalMenu; }
    QMenu& appearanceMenu() const { return *m_appearanceMenu; }
    QMenu& addCityMenu() const { return *m_addCityMenu; }
    QMenu& actionsMenu() const { return *m_actionsMenu; }
    QMenu* shareMenu() const { return m_shareMenu; }
    VLServiceButton& removeCity() const { return *m_removeCity; }
    QDialog& optionsSheet() const { return *m_optionsSheet; }
    QDialog& meetingLocationsSheet() const { return *m_citySheet; }
    LocationsTableView& meetingLocationsTable() const { return *m_cityTable; }
    QDialog& favoritesSheet() const { return *m_favoritesSheet; }
    VLTableView& favoritesTable() const { return *m_favoritesTable; }
    std::array<QComboBox*, 4> startHourMenus() const { return m_startHours; }
    QComboBox& textFormat() const { return *m_textFormat; }
    QComboBox& layout() const { return *m_layout; }
    QComboBox& dateFormat() const { return *m_dateFormat; }
    QLabel& dateSample() const { return *m_dateSample; }
    std::array<QCheckBox*, 3> includeBoxes() const { return {m_includeUTC, m_includeTimeZone, m_includeDST}; }
    QLabel& mondayFriday() const { return *m_mondayFriday; }
    QLabel& saturdaySunday() const { return *m_saturdaySunday; }
    bool hasPastDatesTimer() const { return bool(m_showPastDatesTimer); }
    const std::optional<qint64>& currentCityIndex() const { return m_currentCityIndex; }

private:
    void buildView();
    void buildOptionsSheet();
    void buildCitySheet();
    void buildFavoritesSheet();
    QWidget* mainWindow() const;
    void awakeFromNib();
    void restoreCitySheet();
    void shareMenuNeedsUpdate();
    void repairStoredPositions();

    // Write-back of one key of the record.
    void setRecordValue(const QString& key, const Value& value);
    void setRecordValues(const Dict& values);
    VLDateTimePreferences& service() const;
    Array cities() const;
    QList<qint64> cityIndexes() const;
    QList<qint64> favorites() const;
    QString cityName(qint64 city) const;
    int utcShift() const { return m_showUTC && hasUTCColumn() ? 1 : 0; }
    bool hasUTCColumn() const;

    void _calculateMeetingPlannerInfo();
    void _scheduleShowPastDatesTimer(bool timerFired = false);
    void _removeShowPastDatesTimer();
    void _showPastDatesTimerAction();
    void _adjustLabels();
    void buildPalettes();
    void configureCell(MeetingPlannerCell& cell, const QModelIndex& index) const;
    void updateSegments();
    void _setMeetingDuration();
    void _adjustWeekdays();
    void _adjustStartHourMenus();
    void _setDateSample();
    bool _syncDateWithCalendar();
    QString _meetingDateStringForDate(Date plannedDay) const;
    void showPlannedDay();
    void toggle(QLatin1String key, QAction* item);
    void selectOptionControls();
    void onRowSelectionChanged();

    void _adjustColumns(bool extraPoint);
    void _showUTC();
    void _hideUTC();
    void addCityColumn(qint64 city);
    void selectAndReveal(int column);
    void onColumnDragged(int from, int to);
    void _sortFavorites();
    void reloadFavorites();
    void onFavoritesSelectionChanged();
    void closeSheet(QDialog& sheet);

    PaneWindowShell& m_shell;
    VLDateTimePreferences* m_service;
    bool m_supportsSharing = false;

    MeetingPlannerInfo m_info;
    std::unique_ptr<Timer> m_showPastDatesTimer;
    bool m_showUTC = false, m_showDST = true;
    MeetingPlannerStartHours m_hours;
    MeetingPlannerPalette m_colors{}, m_weekendColors{}, m_utcColors{};
    std::optional<qint64> m_currentCityIndex;

    MeetingPlannerTableView* m_table = nullptr;
    MeetingPlannerCell* m_cell = nullptr;
    VLFocusDrawer* m_focusDrawer = nullptr;
    QDateEdit* m_datePicker = nullptr;
    QLabel *m_meetingDate = nullptr, *m_meetingDuration = nullptr;
    QLabel *m_mondayFriday = nullptr, *m_saturdaySunday = nullptr;
    // Legends: day, morning-evening, night; the weekend's; the options sheet's morning,
    // day, evening, night.
    std::array<QLabel*, 3> m_labels{}, m_weekendLabels{};
    std::array<QLabel*, 4> m_optionsLabels{};
    VLNDSegmentedControl *m_segmented1 = nullptr, *m_segmented2 = nullptr;
    QMenu *m_showMenu = nullptr, *m_intervalMenu = nullptr, *m_appearanceMenu = nullptr;
    QMenu *m_addCityMenu = nullptr, *m_actionsMenu = nullptr, *m_shareMenu = nullptr;
    VLServiceButton* m_removeCity = nullptr;

    // Sheets live with the window they are shown on; the guards see them go with it.
    QPointer<QDialog> m_optionsSheet;
    std::array<QComboBox*, 4> m_startHours{};
    QGroupBox* m_copyAndShareBox = nullptr;
    QComboBox *m_textFormat = nullptr, *m_layout = nullptr, *m_dateFormat = nullptr;
    QLabel* m_dateSample = nullptr;
    QCheckBox *m_includeUTC = nullptr, *m_includeTimeZone = nullptr, *m_includeDST = nullptr;

    QPointer<QDialog> m_citySheet;
    LocationsTableView* m_cityTable = nullptr;
    QPushButton *m_addToFavorites = nullptr, *m_ok = nullptr;
    QPointer<QDialog> m_favoritesSheet;
    VLTableView* m_favoritesTable = nullptr;
    QStringListModel* m_favoritesModel = nullptr;
    QPushButton* m_removeFromFavorites = nullptr;
};

} // namespace hrl
