#pragma once

#include "panes/locations-table/LocationsTableViewController.h"
#include "panes/window/PaneCapabilities.h"

#include "controls/tables/ColumnToggle.h"
#include "controls/windows/WindowViewController.h"
#include "platform/plist/Date.h"
#include "platform/plist/Value.h"

#include <QPixmap>
#include <QPointer>
#include <array>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDialog;
class QGroupBox;
class QLabel;
class QMenu;
class QStackedWidget;
class QTextDocument;

namespace hrl {

class EmbeddedLocationsTableView;
class VLDateTime;
class VLDateTimePreferences;
class VLNDSegmentedControl;
struct ConverterLocationInfo;

// The Time Converter pane: one instant shown at two places side by side, each picked in a
// locations table of cities or time zones, with the date, the time (or beats), the offset,
// the DST state and the difference. Editing either side moves the one instant; the other
// follows. The conversion is copied as rich or plain text, or shared by e-mail.
class TimeConverter final : public WindowViewController,
                            public CopyingPane,
                            public LocationsTableViewController,
                            public LocationsTablePopUpMenus,
                            public ColumnToggleController,
                            public LocationsTableTruncation,
                            public LocationsTableSaving,
                            public LocationsTableSelection {
    Q_OBJECT
public:
    // Contents menu tags: the four characters "cITy" and "zONe".
    static constexpr int kCityTag = 1665750137;
    static constexpr int kTimeZoneTag = 2052017765;

    // The widgets of one side.
    struct Side {
        QGroupBox* box = nullptr;
        EmbeddedLocationsTableView* table = nullptr;
        QStackedWidget* tabs = nullptr; // pages "Cities", "Time Zones", "DateTime"
        VLDateTime *date = nullptr, *time = nullptr;
        QDateEdit* datePicker = nullptr;
        QLabel *dstIndicator = nullptr, *timeZone = nullptr, *dstLabel = nullptr, *dst = nullptr;
        QLabel *differenceLabel = nullptr, *difference = nullptr;
        QMenu* contentsMenu = nullptr;
        QString tableKey, indexKey;
        // As last shown.
        std::optional<int32_t> offset;
        bool daylight = false;
        QString stateKey;
    };

    // `service`: the date and time service (the shared one when null).
    explicit TimeConverter(VLDateTimePreferences* service = nullptr);
    ~TimeConverter() override;

    void initPane() override;
    void updatePane() override;

    // CopyingPane
    void copy(QObject* sender) override;
    bool validateCopyMenuItem(QAction* item) override;

    // LocationsTableViewController callbacks
    QMenu* popUpMenuForColumn(const QString& columnIdentifier, LocationsTableView& table) override;
    bool columnIsTogglable(const QString& columnIdentifier) const override;
    bool columnIsTruncable(const QString&) const override { return true; }
    void saveLocationsTable(LocationsTableView& table) override;
    void selectionChangedInTableView(LocationsTableView& table) override;

    void toggleContents(QAction* item);
    void onSegmentedControl1(int segment);
    void onSegmentedControl2(int segment);
    // The action of a side's date field, time field or date picker.
    void onDateTime(Side& side, QWidget* sender);
    void _onCurrentDateTime();
    void _onInvert();
    void _onCopy();
    void _onOptions();
    void onOK();
    void onCancel();
    void onDateFormat();
    // Fills the share menu; performing a chosen item hands it the text.
    void menuNeedsUpdate(QMenu* menu);
    void onShareItem(QAction* item);

    // The copied text: plain, or rich in a document; nothing while a side has no location.
    std::optional<QString> _copyPlainText() const;
    std::unique_ptr<QTextDocument> _copyRichText() const;
    std::optional<ConverterLocationInfo> _infoForSide(const Side& side) const;

    Date instant() const { return m_instant; }
    // A side as shown: its stored selection restored.
    Side& left() {
        restoreSelections();
        return m_left;
    }
    Side& right() {
        restoreSelections();
        return m_right;
    }
    VLNDSegmentedControl& segmentedControl1() const { return *m_segmented1; }
    VLNDSegmentedControl& segmentedControl2() const { return *m_segmented2; }
    QMenu* sharingMenu() const { return m_sharingMenu; }
    bool supportsSharing() const { return m_supportsSharing; }
    bool copyEnabled() const { return m_copyEnabled; }

    // The options sheet.
    struct Options {
        QPointer<QDialog> sheet;
        QCheckBox* automaticallySetDateTime = nullptr;
        QGroupBox* copyAndShareBox = nullptr;
        QComboBox *textFormat = nullptr, *layout = nullptr, *dateFormat = nullptr;
        QLabel* dateSample = nullptr;
        QCheckBox *includeTimeZone = nullptr, *includeDST = nullptr, *includeDifference = nullptr;
    };
    const Options& options() const { return m_options; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Selects each side's stored location and shows both sides, once: when the pane is first
    // shown or first used, since it needs the tables' sorted rows.
    void restoreSelections();
    void buildView();
    QGroupBox* buildSide(Side& side, const QString& prefix);
    void buildOptionsSheet();
    void setUpTable(Side& side);
    void selectStoredIndex(Side& side);
    // Selects `row` and scrolls to it; a row outside the table selects nothing.
    void selectRow(Side& side, int row);
    QMenu* buildContentsMenu(Side& side);
    void markContents(Side& side);
    void setStateCaption(Side& side);
    Side& sideOf(const LocationsTableView& table);

    std::optional<int32_t> _setDate(Side& side);
    // Both sides; `whileTyping` keeps the field being typed in as typed.
    void _setDatesAndTimes(bool whileTyping = false);
    void _setDifferences();
    QString _toolTipForLocation(const Dict& city) const;
    bool _syncDateWithCalendar();
    Date _currentDate() const;
    void storeInstant();
    void _setDateSample();
    void setOptionsFromDefaults();
    void observeNotifications();
    void onLocationAdded(const QString& contents);
    void onLocationEdited(const QString& contents);
    void onLocationsDeleted(const QString& contents);
    void onDateTimePreferencesChanged();
    void setPickerLocales();
    QWidget* window() const;

    VLDateTimePreferences& m_service;
    Side m_left, m_right;
    VLNDSegmentedControl *m_segmented1 = nullptr, *m_segmented2 = nullptr;
    QMenu* m_sharingMenu = nullptr;
    Options m_options;
    Date m_instant;
    bool m_suspendSelectedRow = false;
    bool m_selectionsRestored = false;
    // Until the selections are restored: each side's stored position and the records it
    // counts in, as they were when the pane was made.
    struct StoredSelection {
        qint64 index = -1;
        Array records;
    };
    std::array<StoredSelection, 2> m_storedSelections;
    bool m_supportsSharing = false;
    bool m_copyEnabled = false;
    // Set while the pane itself changes a side's controls.
    bool m_showing = false;
    // The date or time field a person is typing in, from its first change until it is left.
    QPointer<VLDateTime> m_typedField;
    QPixmap m_dstImage, m_noDSTImage;
};

} // namespace hrl
