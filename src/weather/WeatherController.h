#pragma once

#include "controls/tables/VLOutlineViewDelegate.h"
#include "platform/plist/Date.h"
#include "platform/plist/Value.h"
#include "weather/WeatherReportText.h"
#include "weather/WeatherWindow.h"

#include <QFileDialog>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QDialog;
class QLabel;
class QMimeData;
class QProgressBar;
class QPushButton;
class QToolButton;
class QWidget;

namespace hrl {

class HRLPreferences;
class NetworkTransfer;
class Timer;
class VLDateTime;
class VLDateTimePreferences;
class VLOutlineView;
class WeatherReportParser;
class WeatherReportsModel;

// The weather window and its downloader: downloads the decoded observations of chosen
// cities one after another, keeps the reports (stored in "WeatherReports" at quit), shows
// them as an outline in the user's units, and deletes, saves (RTF) and drags them.
//
// The download lives in WeatherDownload.cpp, the texts in WeatherDisplay.cpp, deleting in
// WeatherDeletion.cpp, saving and dragging in WeatherSaving.cpp.
class WeatherController final : public QObject,
                                public WeatherWindow,
                                public VLOutlineViewDelegate,
                                public VLOutlineViewDeleteRow,
                                public VLOutlineViewChangeSelection,
                                public VLOutlineViewExpandCollapse {
    Q_OBJECT
public:
    // The answer of one city stays below this; past it the city has no usable report.
    static constexpr qsizetype kMaxAnswerBytes = 64 * 1024;
    // The quiet wait (re-armed by every piece) and the bound on one city's whole answer.
    static constexpr double kConnectionTimeout = 60.0;
    static constexpr double kTransferDeadline = 120.0;
    static constexpr double kHideProgressDelay = 0.5;
    static constexpr qsizetype kSpinningThreshold = 100;

    // `service`: the date and time service of the texts (the shared one when null).
    explicit WeatherController(HRLPreferences& preferences,
                               VLDateTimePreferences* service = nullptr);
    ~WeatherController() override;

    // WeatherWindow
    void orderFront(bool center) override;
    bool downloading() const override { return m_downloading; }
    void saveWeatherReportsPrefs() override;
    void downloadWeatherReportForCities(const QList<qint64>& cityPositions) override;

    void onStopDownloading();

    // VLOutlineView delegate
    bool deleteRowInOutlineView(VLOutlineView& view) override;
    bool changeSelectionInOutlineView(VLOutlineView& view, bool scrollUp, bool toFirstLast,
                                      bool byExtendingSelection) override;
    void itemExpandedOrCollapsedInOutlineView(const QModelIndex& item,
                                              VLOutlineView& view) override;

    // The reports and the number of them without "Error".
    const QList<Dict>& reports() const { return m_reports; }
    qint64 reportsNum() const { return m_reportsNum; }
    QList<int> selectedReports() const;
    void selectReports(const QList<int>& positions);

    // --- Texts (WeatherDisplay.cpp) ---------------------------------------------------
    // The sentence of one record string in the chosen units; `error` for "a", "o" and "c".
    QString _displayStringForString(const QString& record, bool* error = nullptr) const;
    QString _cityCountryDateStringForReport(const Dict& report) const;
    // A stored date put into `format` ("%@"), in the report's own offset with style 1.
    QString _reportDateStringForDate(const QString& stored, const QString& format) const;
    QString _reportsNumberString() const;
    // The header then the lines of each report, as styled runs; the text ends in two line
    // breaks, reports are separated by an empty line.
    StyledText _attributedTextForReports(const QList<Dict>& reports) const;
    void _addReport(const Dict& report, StyledText& text, bool error) const;
    QString _stringForReports(const QList<Dict>& reports) const;
    QByteArray _RTFdataForReports(const QList<Dict>& reports) const;

    // --- Report records (WeatherDownload.cpp) -----------------------------------------
    // Collects the parser's records after the station record into "Report"; false (and
    // nothing changed) when the text has none of them.
    bool _setReportArrayForReport(Dict& report, const QString& station) const;
    // The city's offset from UTC at `date`, with its own DST rule, in seconds east.
    static int32_t _secondsFromUTCForCity(const Dict& city, Date date);
    // A stored date of the standard form; nothing when unreadable.
    std::optional<Date> parseStoredDate(const QString& stored) const;

    // --- Recent-only rule --------------------------------------------------------------
    void _updateRecentReports();

    // --- Deleting (WeatherDeletion.cpp) -----------------------------------------------
    enum DeleteOption { DeleteAll = 0, DeleteSelected = 1, DeleteBeforeDay = 2, DeleteErrors = 3 };
    enum SaveOption { SaveAll = 0, SaveSelected = 1, SaveFromDay = 2 };
    struct Day {
        int era = 1, year = 2001, month = 1, day = 1;
    };
    void onDeleteReports();
    void onDeleteOptions();
    void onDeleteReportsSheetCancel();
    void onDeleteReportsSheetOK();
    bool _allErrors(bool selectedOnly) const;
    bool _reportsBeforeDate() const;
    // -1, 0 or 1: the report observed before, at or after the start of the day, the day
    // taken in the zone of the date display style.
    int _compareReportDate(const Dict& report, const Day& day) const;
    void _deleteAllReports();
    void _deleteSelectedReports();
    void _deleteReportsBeforeDate();
    void _deleteErrors();
    // The day a date control shows.
    Day dayOfControl(const VLDateTime& control) const;

    // --- Saving and dragging (WeatherSaving.cpp) --------------------------------------
    void onSaveReports();
    void onSaveOptions();
    // The save panel's end: whether it was accepted, and the chosen path.
    void saveCompletion(bool accepted, const QString& path);
    QList<Dict> _saveAllReports() const;
    QList<Dict> _saveSelectedReports() const;
    QList<Dict> _saveReportsFromDate() const;
    // The drag of these outline rows; null (refused) during a download or for a line.
    QMimeData* mimeDataForItems(const QModelIndexList& items);
    bool canAcceptDrop(const QMimeData* data, const QModelIndex& parent) const;
    bool acceptDrop(int childIndex);

    // --- Window parts, for the layout and for tests -------------------------------------
    QWidget* window() const { return m_window; }
    VLOutlineView* reportsTable() const { return m_reportsTable; }
    WeatherReportsModel* model() const { return m_model; }
    QLabel* reportsNumber() const { return m_reportsNumber; }
    QProgressBar* progressIndicator() const { return m_progressIndicator; }
    QToolButton* stopButton() const { return m_stopButton; }
    QPushButton* deleteReportsButton() const { return m_deleteReports; }
    QPushButton* saveReportsButton() const { return m_saveReports; }
    QDialog* deleteReportsSheet() const { return m_deleteReportsSheet; }
    QButtonGroup* deleteOptions() const { return m_deleteOptions; }
    VLDateTime* deleteReportsDate() const { return m_deleteReportsDate; }
    QFileDialog* savePanel() const { return m_savePanel; }
    QButtonGroup* saveOptions() const { return m_saveOptions; }
    VLDateTime* saveReportsDate() const { return m_saveReportsDate; }
    QCheckBox* skipErrors() const { return m_skipErrors; }
    bool hasSheet() const;
    QString stopButtonImageName() const { return m_stopImageName; }

    VLDateTimePreferences& dateTimeService() const { return m_service; }
    HRLPreferences& preferences() const { return m_preferences; }

private:
    friend class WeatherReportsModel;

    void buildWindow();
    void buildDeleteSheet();
    void readSettings();
    void readUnits();
    void observeNotifications();
    void _fillReportsTable();
    // Whether a report with dates is too old under the recent-only rule.
    bool isTooOld(const Dict& report) const;
    // Reloads the outline and expands the reports whose "Expanded" is set.
    void reloadOutline();
    void expandReport(int position, bool expand);
    void scrollToReport(int position);
    void scrollToLastRow();
    void redrawOutline();
    void setCountText();
    void enableDeleteAndSave(bool enable);
    // The report of the first top-level row in view, else the nearest one above it, else
    // the first report; -1 with no report.
    int anchorReport() const;
    void _expandOrCollapseAllReports(int clicked);
    void _showSpinningIndicator();
    void _hideSpinningIndicator();

    // Download
    void _downloadNextReport();
    void _reportDownloaded(int status, const QByteArray& bytes);
    void _reportError();
    void appendAndShow(const Dict& report);
    void _stopDownloading();
    void _serverNotFound();
    void _lostConnection();
    void showAlert(const QString& key);
    void _connectionTimedOut();
    void _scheduleConnectionTimeoutTimer(double interval);
    void _unscheduleConnectionTimeoutTimer();
    void _showProgressBar();
    void _hideProgressBar();
    void advanceProgress();
    void onReplyReadyRead();
    void onReplyFinished();
    // Detaches and cancels the transfer under way.
    void endTransfer();
    // After one city: the next one, or the end of the batch.
    void continueBatch();
    void setStopImage(const QString& name);

    // Delete helpers
    void _endDeleteReportsSheet();
    void prepareDayControl(VLDateTime& control);
    void removeReportsAt(const QList<int>& positionsDescending, int anchor);
    void showSheetAlert(const QString& title, const QString& message, const QStringList& buttons,
                        std::function<void()> onDefault);

    HRLPreferences& m_preferences;
    VLDateTimePreferences& m_service;

    // Settings
    bool m_showRecentOnly = true;
    qint64 m_maxDays = 7;
    qint64 m_dateAndTimeStyle = 1;
    qint64 m_dateStyle = 1;
    qint64 m_temperatureUnit = 0, m_pressureUnit = 0, m_visibilityUnit = 0, m_windSpeedUnit = 0;

    // Reports
    QList<Dict> m_reports;
    qint64 m_reportsNum = 0;
    bool m_suspendItemExpandedOrCollapsed = false;

    // Download
    bool m_downloading = false;
    bool m_stopped = false;
    QList<Dict> m_selectedCities;
    std::unique_ptr<WeatherReportParser> m_reportParser;
    QPointer<NetworkTransfer> m_reply;
    QByteArray m_answer;
    std::unique_ptr<Timer> m_connectionTimer;
    std::unique_ptr<Timer> m_transferDeadlineTimer;
    std::unique_ptr<Timer> m_hideProgressIndicatorTimer;
    int m_progressIndicatorWidth = 0;
    bool m_tracking = false;
    QString m_stopImageName, m_stopPressedImageName;

    // Delete and save
    bool m_deleteReportsNeverShown = true;
    bool m_saveReportsNeverShown = true;
    bool m_saveExtensionHidden = false;
    std::optional<QList<int>> m_draggedReports;

    // Window
    QWidget* m_window = nullptr;
    VLOutlineView* m_reportsTable = nullptr;
    WeatherReportsModel* m_model = nullptr;
    QLabel* m_reportsNumber = nullptr;
    QProgressBar* m_progressIndicator = nullptr;
    QToolButton* m_stopButton = nullptr;
    QPushButton* m_deleteReports = nullptr;
    QPushButton* m_saveReports = nullptr;
    QDialog* m_deleteReportsSheet = nullptr;
    QButtonGroup* m_deleteOptions = nullptr;
    VLDateTime* m_deleteReportsDate = nullptr;
    QPointer<QFileDialog> m_savePanel;
    QWidget* m_saveReportsView = nullptr;
    QButtonGroup* m_saveOptions = nullptr;
    VLDateTime* m_saveReportsDate = nullptr;
    QCheckBox* m_skipErrors = nullptr;
    int m_alertSheetOpen = 0; // alert sheets on the window
};

} // namespace hrl
