#pragma once

#include "panes/locations-table/EmbeddedLocationsTableView.h"
#include "panes/locations-table/LocationsTableViewController.h"

#include "controls/tables/VLTableViewDelegate.h"
#include "controls/windows/WindowViewController.h"
#include "platform/plist/Value.h"

#include <QPointer>
#include <optional>

class QAction;
class QComboBox;
class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QMenu;
class QPushButton;
class QValidator;

namespace hrl {

class DSTRuleEditor;
class LocationFormatter;
class PaneWindowShell;
class StationFormatter;
class TimeZonesPopUpButton;
class VLFocusDrawer;
class VLServiceButton;
class VLServicePopUpButton;
class VLTableView;

// The Cities and Time Zones pane of the main window: the "Cities" and "Time Zones" tables of
// the settings, each in a locations table with a services bar, their commands (show weather,
// new, edit, duplicate and delete), the deletion rules (nothing a clock uses, never the
// built-in zones) and their alerts, the city and time-zone sheets, the DST rules panel and
// its rule sheet, the text-change dispatch of the sheets' fields, and the notices that it
// changed a table.
class CitiesAndTimeZones final : public WindowViewController,
                                 public LocationsTableViewController,
                                 public LocationsTableTruncation,
                                 public LocationsTableDoubleClick,
                                 public LocationsTableSaving,
                                 public LocationsTableDeleteRow,
                                 public LocationsTableSelection,
                                 public VLTableViewDelegate,
                                 public VLTableViewDeleteRow,
                                 public VLTableViewSelectString {
    Q_OBJECT
public:
    explicit CitiesAndTimeZones(PaneWindowShell& shell);
    ~CitiesAndTimeZones() override;

    void initPane() override;

    void onShowWeather();
    void onNewCity();
    void onEditCity();
    void onDuplicateCity();
    void onDeleteCity();
    void onNewTimeZone();
    void onEditTimeZone();
    void onDuplicateTimeZone();
    void onDeleteTimeZone();
    void onCitiesImported();
    // The services-bar menus' items name their action in their data.
    bool validateMenuItem(QAction* item) const;
    // A user edit of a sheet field; its "tag" property picks the effect.
    void controlTextDidChange(QLineEdit& field);

    // LocationsTableViewController
    bool columnIsTruncable(const QString&) const override { return true; }
    void doubleClickedRow(int row, LocationsTableView& table) override;
    void saveLocationsTable(LocationsTableView& table) override;
    bool deleteLocationInTableView(LocationsTableView& table) override;
    void selectionChangedInTableView(LocationsTableView& table) override;

    // The time-zone sheet.
    struct TimeZoneSheet {
        QPointer<QDialog> sheet;
        QLineEdit *timeZone = nullptr, *abbreviation = nullptr;
        QComboBox* type = nullptr;
        QLineEdit *longitudeDegrees = nullptr, *longitudeMinutes = nullptr;
        QPushButton* eastWest = nullptr;
        QLineEdit *offsetHours = nullptr, *offsetMinutes = nullptr;
        QPushButton *plusMinus = nullptr, *calculate = nullptr, *cancel = nullptr, *ok = nullptr;
    };
    void onType(int index);
    void onEastWest(bool west);
    void onPlusMinus(bool negative);
    void onCalculateLongitude();
    bool _calculateLongitude(bool daylight);
    // The question to ask when the name holds a word of the other type; empty otherwise.
    QString _checkType(qint64 type, const QString& typeName, const QString& timeZone) const;
    void onTimeZoneOK();
    void onTimeZoneCancel();

    // The city sheet.
    struct CitySheet {
        QPointer<QDialog> sheet;
        QLineEdit *city = nullptr, *country = nullptr, *station = nullptr;
        QLineEdit *latitudeDegrees = nullptr, *latitudeMinutes = nullptr;
        QLineEdit *longitudeDegrees = nullptr, *longitudeMinutes = nullptr;
        QLineEdit *offsetHours = nullptr, *offsetMinutes = nullptr;
        QLineEdit *standardAbbreviation = nullptr, *daylightAbbreviation = nullptr;
        QPushButton *northSouth = nullptr, *eastWest = nullptr, *plusMinus = nullptr;
        TimeZonesPopUpButton *standardReference = nullptr, *daylightReference = nullptr;
        QLabel* daylightTimeZone = nullptr;
        DSTRuleEditor* editor = nullptr;
        QPushButton *dstRules = nullptr, *cancel = nullptr, *ok = nullptr;
    };
    void onNorthSouth(bool south);
    void onCityEastWest(bool west);
    void onCityPlusMinus(bool negative);
    void onTimeZonesReference(TimeZonesPopUpButton& reference, int item);
    // The key when the abbreviation under `key` ("STZ" or "DTZ") is doubtful for that
    // offset (with the offset's text in `offsetStr`); empty otherwise.
    QString _checkTimeZone(const QString& key, qint64 gmtDelta, QString* offsetStr) const;
    void onCityOK();
    void onCityCancel();
    // The sheets and the panel are built on first use.
    const CitySheet& citySheet() {
        ensureCitySheet();
        return m_city;
    }
    bool checkStandardAbbreviation() const { return m_checkStandardAbbreviation; }
    bool checkDaylightAbbreviation() const { return m_checkDaylightAbbreviation; }

    // The DST rules panel and its rule sheet.
    struct RulesPanel {
        QPointer<QWidget> panel;
        VLTableView* table = nullptr;
        QStandardItemModel* rows = nullptr;
        QMenu *addRule = nullptr, *ruleActions = nullptr;
        VLServiceButton* deleteRule = nullptr;
        QPushButton* applyRule = nullptr;
        QPointer<QDialog> sheet;
        QLineEdit* ruleName = nullptr;
        DSTRuleEditor* editor = nullptr;
        QPushButton *cancel = nullptr, *ok = nullptr;
    };
    void onDSTRules();
    void onApplyRule();
    void onNewRule();
    void onEditRule();
    void onDuplicateRule();
    void onDeleteRule();
    void onRuleOK();
    void onRuleCancel();
    const RulesPanel& rulesPanel() {
        ensureRulesPanel();
        return m_rules;
    }
    const Array& dstRules() const { return m_dstRules; }
    const std::optional<Dict>& editedRule() const { return m_editedRule; }
    // VLTableViewDeleteRow, VLTableViewSelectString (the rules table)
    bool deleteRowInTable(VLTableView& table) override;
    bool selectString(const QString& typed, VLTableView& table) override;

    EmbeddedLocationsTableView& citiesTable() const { return *m_citiesTable; }
    EmbeddedLocationsTableView& timeZonesTable() const { return *m_timeZonesTable; }
    VLServiceButton& deleteCity() const { return *m_deleteCity; }
    VLServiceButton& deleteTimeZone() const { return *m_deleteTimeZone; }
    QMenu& cityActions() const { return *m_cityActionsMenu; }
    QMenu& addTimeZoneMenu() const { return *m_addTimeZoneMenu; }
    QMenu& timeZoneActions() const { return *m_timeZoneActionsMenu; }
    const TimeZoneSheet& timeZoneSheet() const { return m_tz; }
    const std::optional<Dict>& editedRecord() const { return m_editedRecord; }
    const std::optional<Dict>& coordinates() const { return m_coordinates; }
    bool checkTimeZoneType() const { return m_checkTimeZoneType; }

private:
    void buildView();
    QWidget* buildTableArea(EmbeddedLocationsTableView*& table, VLFocusDrawer*& drawer, QMenu*& add,
                            VLServiceButton*& remove, QMenu*& actions, const QString& name,
                            int nameWidth);
    void setUpTable(EmbeddedLocationsTableView& table, VLFocusDrawer* drawer,
                    const QString& stateKey, const QString& contents);
    void buildTimeZoneSheet();
    void ensureCitySheet();
    void ensureRulesPanel();
    void buildCitySheet();
    void buildRulesPanel();
    void buildRuleSheet();
    void _startCitySheet();
    void _endCitySheet();
    bool cityUsesDST() const;
    // The daylight abbreviation's label, field and reference follow whether DST is used.
    void enableDaylightControls(bool usesDST);
    void _setGmtDeltaForLocation(TimeZonesPopUpButton& reference);
    // Alerts, focuses the field and answers false when the coordinates or offset are bad.
    bool checkCityNumbers();
    bool askAboutAbbreviations(qint64 offset);
    void saveCity(const Dict& city);
    // Takes the one selected city as the edited record and answers its position in the list;
    // -1, and nothing taken, when not exactly one row is selected.
    qint64 openSelectedCity();
    void reloadRules();
    QList<int> selectedRuleRows() const;
    void selectRuleRow(int row);
    void ruleSelectionChanged();
    void _startRuleSheet();
    void _endRuleSheet();
    void _deleteRuleAlertDidDismiss(bool confirmed);
    void showRulesPanel();
    QWidget* mainWindow() const;
    void alertSheet(const QString& title, const QString& message, const QStringList& buttons,
                    std::function<void(int)> done = {});
    QList<qint64> selectedPositions(const LocationsTableView& table) const;
    void selectPositions(LocationsTableView& table, const QList<qint64>& positions,
                         bool scrollToFirst);
    void _deleteCityAlertDidDismiss(bool confirmed);
    void _deleteTimeZoneAlertDidDismiss(bool confirmed);
    // The selection that follows a deletion of rows `removedRows` (descending).
    void selectAfterDeletion(LocationsTableView& table, const QList<int>& removedRows,
                             bool lastWasSelected);
    void restoreDeleteButtonFocus(VLServiceButton& button, bool wasFocused);
    QString cityDisplayName(const Dict& city) const;
    QString timeZoneDisplayName(const Dict& zone) const;
    bool zoneIsUser(const Dict& zone) const;
    void clearEditingState();
    void _startTimeZoneSheet();
    void _endTimeZoneSheet();
    void showCoordinatesInSheet();
    // Alerts with the bounds of the type and focuses the field at fault; false then.
    bool checkOffset(bool daylight);
    void saveTimeZone(const Dict& zone);
    void focusField(QWidget* field);

    // What the city and time-zone sheets share.
    // A sheet's text field: `tag` picks its handling in controlTextDidChange; a zero width
    // leaves the width free.
    QLineEdit* sheetLineEdit(int tag, QValidator* formatter, int width);
    static QLabel* sheetLabel(const char* key);
    // The widgets side by side, pushed to the leading edge.
    static QHBoxLayout* sheetRow(std::initializer_list<QWidget*> widgets);
    // A two-state button of a sign or a compass point ("+", "E", "N"): as narrow as its one
    // letter or icon whatever the style's least push-button width.
    static QPushButton* sheetSignButton();
    // The first location of `locations` other than the one edited that `matches`.
    std::optional<Dict> otherLocation(const Array& locations,
                                      const std::function<bool(const Dict&)>& matches) const;
    // Stores the edited record under `key` (appended when new), selects its row in `table`
    // and posts `added` or `edited`.
    void storeEditedLocation(QLatin1String key, const Dict& record, LocationsTableView& table,
                             QLatin1String added, QLatin1String edited);

    PaneWindowShell& m_shell;
    EmbeddedLocationsTableView *m_citiesTable = nullptr, *m_timeZonesTable = nullptr;
    VLFocusDrawer *m_citiesFocusDrawer = nullptr, *m_timeZonesFocusDrawer = nullptr;
    QMenu *m_addCityMenu = nullptr, *m_cityActionsMenu = nullptr;
    QMenu *m_addTimeZoneMenu = nullptr, *m_timeZoneActionsMenu = nullptr;
    VLServiceButton *m_deleteCity = nullptr, *m_deleteTimeZone = nullptr;
    LocationFormatter *m_limit2 = nullptr, *m_limit3 = nullptr;
    TimeZoneSheet m_tz;
    CitySheet m_city;
    RulesPanel m_rules;
    Array m_dstRules;
    qint64 m_editedRuleIndex = -1;
    bool m_rulesPanelNeverShown = true;

    // Editing state, shared by the sheets (one is open at a time).
    std::optional<Dict> m_editedRecord;
    qint64 m_editedIndex = -1;
    std::optional<Dict> m_coordinates;
    // As opened: the sheet keeps what no field changed.
    Dict m_openedCoordinates;
    QByteArray m_openedInfo;
    std::optional<QString> m_storedCity, m_storedCountry, m_storedSTZ, m_storedDTZ;
    std::optional<QString> m_storedTimeZone, m_storedAbbreviation, m_storedRuleName;
    std::optional<Dict> m_editedRule;
    bool m_checkStandardAbbreviation = false, m_checkDaylightAbbreviation = false;
    bool m_checkTimeZoneType = false;
    std::optional<QList<qint64>> m_usedLocations;
    std::optional<qint64> m_utcIndex, m_bmtIndex;
    std::optional<QList<qint64>> m_preservedSelection;
};

} // namespace hrl
