#pragma once

#include "CitiesImport.h"
#include "CitiesImporter.h"
#include "PreferenceFiles.h"

#include "controls/tables/VLTableViewDelegate.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QButtonGroup;
class QComboBox;
class QDialog;
class QLabel;
class QPushButton;
class QRadioButton;

namespace hrl {

class Bundle;
class HRLPreferences;
class ImportRowsModel;
class VLDaylightSavingTimeInfo;
class VLTableView;

// Copies cities out of an earlier version's preference file into "Cities": asks for the
// file, shows one list per language with ticks and the selected city's details, reviews
// clashes with stored cities in a sheet, and appends the ticked cities.
class ImportationController final : public QObject,
                                    public CitiesImporter,
                                    public VLTableViewDelegate,
                                    public VLTableViewSelectString {
    Q_OBJECT
public:
    // Asks for the file to read, starting at a path; empty when the user cancels.
    using FileChooser = std::function<QString(const QString& start)>;

    // Over the given settings and main bundle; the DST sentences come from `dstInfo` (the
    // shared one when null).
    ImportationController(HRLPreferences& preferences, const Bundle& bundle,
                          VLDaylightSavingTimeInfo* dstInfo = nullptr);
    ~ImportationController() override;

    void importCities() override;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    // Where the default file is looked for (normally "~/Library/Preferences" and "~").
    void setSearchFolders(const QString& preferences, const QString& home);

    void onLanguage(int languageIndex);
    void onImport();
    void onCancel();
    void onSingleImport();
    void onSingleDontImport();
    void onSingleCancel();
    void onMultipleImportOrNot(bool import);
    void onMultiplePrevious();
    void onMultipleNext();
    void onMultipleSkipAll();
    void onMultipleImportAll();
    void onMultipleCancel();
    void onHeaderClicked(int column);
    // The "Import" tick of a shown row.
    void setImport(int row, bool import);
    bool selectString(const QString& typed, VLTableView& table) override;

    // Window state, for the import command and tests.
    bool isOpen() const { return m_citiesDict.has_value(); }
    const QString& path() const { return m_path; }
    QWidget* window() const { return m_window; }
    VLTableView* table() const { return m_table; }
    QComboBox* languagePopUp() const { return m_language; }
    QDialog* singleSheet() const { return m_singleSheet; }
    QDialog* multipleSheet() const { return m_multipleSheet; }
    const Array& currentCities() const;
    const QList<ImportConflict>& conflicts() const { return m_existingCities; }
    QStringList sortKeys() const { return {m_sortKey1, m_sortKey2, m_sortKey3}; }
    bool ascending() const { return m_ascendingSort; }
    // The detail texts: city and country, latitude, longitude, offset, DST begin and end.
    QStringList details() const;
    QString selectedCitiesText() const;
    bool importEnabled() const;
    QString multipleIndexText() const;
    QString multipleNextTitle() const;
    bool multiplePreviousEnabled() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString L(const char* key, const char* table = "Importation") const;
    bool readFile(const QString& path);
    void loadWindow();
    void showLists();
    void showLanguage(int languageIndex);
    void sortAndReload(std::optional<Dict> keepSelected);
    void selectRow(int row);
    int selectedRow() const;
    void refreshDetails();
    void updateSelectedCount();
    void setColumnWidths();
    void showConflicts();
    void showMultipleConflict(qsizetype k);
    void closeSheets();
    void importTicked();
    void finish();
    QString fitted(const QString& text, const QLabel* field) const;

    HRLPreferences& m_preferences;
    const Bundle& m_bundle;
    VLDaylightSavingTimeInfo* m_dstInfo;
    PreferenceFileReader m_reader;
    FileChooser m_chooseFile;
    QString m_preferencesFolder, m_homeFolder;

    QPointer<QWidget> m_window;
    QComboBox* m_language = nullptr;
    VLTableView* m_table = nullptr;
    ImportRowsModel* m_model = nullptr;
    QLabel *m_cityCountry = nullptr, *m_latitude = nullptr, *m_longitude = nullptr, *m_utcOffset = nullptr,
           *m_dstBegins = nullptr, *m_dstEnds = nullptr, *m_selectedCities = nullptr;
    QPushButton* m_import = nullptr;
    QDialog* m_multipleSheet = nullptr;
    QLabel *m_multipleCityCountry = nullptr, *m_multipleMessage = nullptr, *m_multipleIndex = nullptr;
    QRadioButton *m_multipleYes = nullptr, *m_multipleNo = nullptr;
    QPushButton *m_multiplePrevious = nullptr, *m_multipleNext = nullptr;
    QDialog* m_singleSheet = nullptr;
    QLabel *m_singleCityCountry = nullptr, *m_singleMessage = nullptr;

    QString m_path;
    std::optional<CitiesByLanguage> m_citiesDict;
    int m_currentLanguage = 0;
    QString m_sortKey1, m_sortKey2, m_sortKey3;
    bool m_ascendingSort = true;
    int m_importationCount = 0;
    QList<ImportConflict> m_existingCities;
    qsizetype m_existingCitiesIndex = 0;
};

} // namespace hrl
