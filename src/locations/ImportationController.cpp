/*
 * Leads an import of cities from an old preferences file: choose the file, tick rows in a window,
 * settle conflicts, append to the stored cities. m_citiesDict holds the lists by language and
 * marks an import as under way; finish drops it but keeps the window. Changes of tick, sort key or
 * language go through sortAndReload, which sorts the held list itself, so a shown row number is
 * also an index into it. onImport stores conflicts by row number in m_existingCities, the sheets
 * set their flags, and importTicked applies these to a copy of the rows.
 */
#include "ImportationController.h"

#include "ImportRowsModel.h"
#include "LocationTexts.h"

#include "controls/DefaultButton.h"
#include "controls/WaitCursor.h"
#include "controls/tables/VLTableView.h"
#include "controls/windows/MultiPaneWindow.h"
#include "model/ClockZone.h"
#include "model/DaylightSavingTimeInfo.h"
#include "model/DefaultsKeys.h"
#include "model/LocationRecords.h"
#include "model/LocationsBundle.h"
#include "model/MessageNames.h"
#include "model/OperatingSystem.h"
#include "model/Preferences.h"
#include "platform/bundles/Bundle.h"
#include "platform/desktop/Alerts.h"
#include "platform/process/NotificationCenter.h"
#include "platform/text/FinderCompare.h"
#include "platform/text/TextFormat.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

namespace hrl {

namespace {

const Bundle& locationsBundle() { return gLocationsBundle ? *gLocationsBundle : Bundle::mainBundle(); }

// `start` may be a file or a folder. An empty result stands for a cancelled dialog, which
// importCities takes as a quiet end.
QString chooseWithDialog(const QString& start, const QString& title, const QString& prompt) {
    QFileDialog dialog(nullptr, title);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setLabelText(QFileDialog::Accept, prompt);
    const QFileInfo info(start);
    if (info.isFile()) {
        dialog.setDirectory(info.absolutePath());
        // Older systems open the panel on the file's folder without choosing the file.
        if (VLOperatingSystem::is10_7orLater())
            dialog.selectFile(info.fileName());
    } else {
        dialog.setDirectory(start);
    }
    // Old preference files may be AppleDouble companions ("._name"), which are hidden.
    dialog.setFilter(dialog.filter() | QDir::Hidden);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                   : QString();
}

QLabel* detailLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText); // names from the imported file
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

ImportationController::ImportationController(HRLPreferences& preferences, const Bundle& bundle,
                                             VLDaylightSavingTimeInfo* dstInfo)
    : m_preferences(preferences),
      m_bundle(bundle),
      m_dstInfo(dstInfo),
      m_reader(ImportLanguages::fromBundle(bundle)),
      m_preferencesFolder(QDir::home().filePath(QStringLiteral("Library/Preferences"))),
      m_homeFolder(QDir::homePath()),
      m_sortKey1(QStringLiteral("City")),
      m_sortKey2(QStringLiteral("Country")),
      m_sortKey3(QStringLiteral("Import")) {
    m_chooseFile = [this](const QString& start) {
        return chooseWithDialog(start, L("SelectPreferences"), L("Open"));
    };
}

// The observer's callback holds `this`, so it is removed before the object goes. m_window has no
// parent and needs the delete, which takes its child widgets and both sheets along.
ImportationController::~ImportationController() {
    NotificationCenter::defaultCenter().removeObserver(this);
    delete m_window;
}

QString ImportationController::L(const char* key, const char* table) const {
    return m_bundle.localizedString(QString::fromLatin1(key), QString::fromLatin1(table));
}

void ImportationController::setSearchFolders(const QString& preferences, const QString& home) {
    m_preferencesFolder = preferences;
    m_homeFolder = home;
}

// Gives an empty list when no import is under way or the language has none, so callers need no
// test of their own. The reference can point into m_citiesDict and must not be used after
// finish().
const Array& ImportationController::currentCities() const {
    static const Array kNone;
    if (!m_citiesDict || m_currentLanguage < 0 || m_currentLanguage >= m_reader.languages().languages.size())
        return kNone;
    const auto it = m_citiesDict->constFind(m_reader.languages().languages[m_currentLanguage]);
    return it == m_citiesDict->constEnd() ? kNone : *it;
}

// 1. Opening
void ImportationController::importCities() {
    // An import is already open: its window comes forward with lists and ticks as they were.
    if (m_citiesDict) {
        centerOrderFront(*m_window, false);
        return;
    }
    // The file chosen last is offered again while it exists. Otherwise the reader proposes one for
    // the user's language, found by its position: `languages` and `localizedLanguages` run in
    // parallel.
    if (m_path.isEmpty() || !QFileInfo::exists(m_path)) {
        const ImportLanguages& languages = m_reader.languages();
        const qsizetype shown = languages.localizedLanguages.indexOf(L("Language"));
        const QString userLanguage = shown >= 0 && shown < languages.languages.size() ? languages.languages[shown] : QString();
        m_path = m_reader.defaultFile(m_preferencesFolder, m_homeFolder, userLanguage);
    }
    const QString chosen = m_chooseFile(m_path);
    if (chosen.isEmpty())
        return;
    // Kept even when reading fails, so the next attempt starts from the same file.
    m_path = chosen;
    if (!readFile(chosen)) {
        alertPresenter().runModal({L("Error"), QString(), {L("OK", "Localizable")}});
        return;
    }
    showLists();
}

// Tries the two file forms in turn, the second only when the first gives no lists. m_citiesDict is
// not set before lists were found, so after a failure importCities can start again.
bool ImportationController::readFile(const QString& path) {
    CitiesByLanguage cities;
    m_reader.readCitiesFrom320Preferences(path, cities);
    if (cities.isEmpty())
        m_reader.readCitiesFrom311Preferences(path, cities);
    if (cities.isEmpty())
        return false;
    // The sort is set up along with the window. Later imports keep the keys and direction the user
    // left.
    const bool first = !m_window;
    m_citiesDict = std::move(cities);
    if (first) {
        m_sortKey1 = QStringLiteral("City");
        m_sortKey2 = QStringLiteral("Country");
        m_sortKey3 = QStringLiteral("Import");
        m_ascendingSort = true;
        loadWindow();
    }
    return true;
}

// Runs once, for the first file that gives lists. The end of an import hides these widgets and
// does not delete them, so what depends on the file is filled in elsewhere.
void ImportationController::loadWindow() {
    m_window = new QWidget(nullptr, Qt::Window);
    m_window->setObjectName(QStringLiteral("importationWindow"));
    m_window->setWindowTitle(L("WindowTitle"));
    // Lets eventFilter see the close event of the window.
    m_window->installEventFilter(this);
    auto* layout = new QVBoxLayout(m_window);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(L("LanguageLabel"), m_window));
    m_language = new QComboBox(m_window);
    top->addWidget(m_language);
    top->addStretch();
    layout->addLayout(top);

    m_table = new VLTableView(m_window);
    m_table->setColumnIdentifiers(ImportRowsModel::columnKeys());
    // The first lambda fetches the current list at each call, so another language or file needs a
    // reload but no new model. The second routes ticks to setImport, which may reset the model.
    m_model = new ImportRowsModel({L("Import"), L("City"), L("Country")}, [this] { return &currentCities(); },
                                  [this](int row, bool import) { setImport(row, import); }, m_table);
    // The view has a selection model only once a model is set, so this comes before the connection
    // to selectionChanged below.
    m_table->setModel(m_model);
    m_table->setDelegate(this);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->horizontalHeader()->setSortIndicatorShown(true);
    m_table->horizontalHeader()->setSectionsClickable(true);
    m_table->setMinimumSize(420, 220);
    layout->addWidget(m_table, 1);

    auto* details = new QGridLayout;
    m_cityCountry = detailLabel(m_window);
    QFont bold = m_cityCountry->font();
    bold.setBold(true);
    m_cityCountry->setFont(bold);
    m_cityCountry->setMinimumWidth(300);
    // refreshDetails cuts this text to the width of the label. With Ignored the text has no say in
    // that width, so a long name cannot widen the window instead of being cut.
    m_cityCountry->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    details->addWidget(m_cityCountry, 0, 0, 1, 2);
    m_latitude = detailLabel(m_window);
    m_longitude = detailLabel(m_window);
    m_utcOffset = detailLabel(m_window);
    m_dstBegins = detailLabel(m_window);
    m_dstEnds = detailLabel(m_window);
    details->addWidget(m_latitude, 1, 0);
    details->addWidget(m_longitude, 1, 1);
    details->addWidget(m_utcOffset, 2, 0, 1, 2);
    details->addWidget(m_dstBegins, 3, 0, 1, 2);
    details->addWidget(m_dstEnds, 4, 0, 1, 2);
    layout->addLayout(details);

    auto* bottom = new QHBoxLayout;
    m_selectedCities = new QLabel(m_window);
    bottom->addWidget(m_selectedCities, 1);
    auto* cancel = new QPushButton(L("Cancel"), m_window);
    m_import = new QPushButton(L("Import"), m_window);
    bottom->addWidget(cancel);
    bottom->addWidget(m_import);
    layout->addLayout(bottom);
    makeDefaultButton(*m_window, *m_import);

    // `activated` comes from the user alone, so the setCurrentIndex calls in showLists and
    // onLanguage do not lead back here.
    QObject::connect(m_language, &QComboBox::activated, this,
                     [this](int item) { onLanguage(m_language->itemData(item).toInt()); });
    QObject::connect(m_table->horizontalHeader(), &QHeaderView::sectionPressed, this,
                     [this](int) { m_table->setFocus(); });
    QObject::connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this,
                     &ImportationController::onHeaderClicked);
    QObject::connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     [this] { refreshDetails(); });
    QObject::connect(cancel, &QPushButton::clicked, this, &ImportationController::onCancel);
    QObject::connect(m_import, &QPushButton::clicked, this, &ImportationController::onImport);

    // The conflict sheets, window-modal on the import window.
    m_singleSheet = new QDialog(m_window);
    m_singleSheet->setWindowModality(Qt::WindowModal);
    m_singleSheet->setWindowTitle(m_window->windowTitle());
    {
        auto* v = new QVBoxLayout(m_singleSheet);
        m_singleCityCountry = new QLabel(m_singleSheet);
        m_singleCityCountry->setTextFormat(Qt::PlainText);
        m_singleCityCountry->setFont(bold);
        m_singleMessage = new QLabel(m_singleSheet);
        m_singleMessage->setTextFormat(Qt::PlainText);
        m_singleMessage->setWordWrap(true);
        v->addWidget(m_singleCityCountry);
        v->addWidget(m_singleMessage);
        auto* buttons = new QHBoxLayout;
        auto* no = new QPushButton(L("DontImport"), m_singleSheet);
        auto* cancelSheet = new QPushButton(L("Cancel"), m_singleSheet);
        auto* yes = new QPushButton(L("Import"), m_singleSheet);
        buttons->addWidget(no);
        buttons->addStretch();
        buttons->addWidget(cancelSheet);
        buttons->addWidget(yes);
        v->addLayout(buttons);
        makeDefaultButton(*m_singleSheet, *yes);
        QObject::connect(yes, &QPushButton::clicked, this, &ImportationController::onSingleImport);
        QObject::connect(no, &QPushButton::clicked, this, &ImportationController::onSingleDontImport);
        QObject::connect(cancelSheet, &QPushButton::clicked, this, &ImportationController::onSingleCancel);
        // Escape and the close box of the sheet end in `rejected`, so they count as Cancel too.
        QObject::connect(m_singleSheet, &QDialog::rejected, this, &ImportationController::onSingleCancel);
    }
    m_multipleSheet = new QDialog(m_window);
    m_multipleSheet->setWindowModality(Qt::WindowModal);
    m_multipleSheet->setWindowTitle(m_window->windowTitle());
    {
        auto* v = new QVBoxLayout(m_multipleSheet);
        m_multipleCityCountry = new QLabel(m_multipleSheet);
        m_multipleCityCountry->setTextFormat(Qt::PlainText);
        m_multipleCityCountry->setFont(bold);
        m_multipleCityCountry->setMinimumWidth(320);
        m_multipleCityCountry->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_multipleMessage = new QLabel(m_multipleSheet);
        m_multipleMessage->setTextFormat(Qt::PlainText);
        m_multipleMessage->setWordWrap(true);
        v->addWidget(m_multipleCityCountry);
        v->addWidget(m_multipleMessage);
        auto* radios = new QHBoxLayout;
        m_multipleYes = new QRadioButton(L("Import"), m_multipleSheet);
        m_multipleNo = new QRadioButton(L("DontImport"), m_multipleSheet);
        radios->addWidget(m_multipleYes);
        radios->addWidget(m_multipleNo);
        radios->addStretch();
        m_multipleIndex = new QLabel(m_multipleSheet);
        radios->addWidget(m_multipleIndex);
        v->addLayout(radios);
        auto* nav = new QHBoxLayout;
        m_multiplePrevious = new QPushButton(L("Previous"), m_multipleSheet);
        m_multipleNext = new QPushButton(L("Next"), m_multipleSheet);
        nav->addWidget(m_multiplePrevious);
        nav->addWidget(m_multipleNext);
        v->addLayout(nav);
        auto* buttons = new QHBoxLayout;
        auto* skipAll = new QPushButton(L("SkipAll"), m_multipleSheet);
        auto* importAll = new QPushButton(L("ImportAll"), m_multipleSheet);
        auto* cancelSheet = new QPushButton(L("Cancel"), m_multipleSheet);
        buttons->addWidget(cancelSheet);
        buttons->addStretch();
        buttons->addWidget(skipAll);
        buttons->addWidget(importAll);
        v->addLayout(buttons);
        makeDefaultButton(*m_multipleSheet, *m_multipleNext);
        // `clicked` is not emitted by setChecked, so showing a conflict in showMultipleConflict
        // does not write a choice back.
        QObject::connect(m_multipleYes, &QRadioButton::clicked, this, [this] { onMultipleImportOrNot(true); });
        QObject::connect(m_multipleNo, &QRadioButton::clicked, this, [this] { onMultipleImportOrNot(false); });
        QObject::connect(m_multiplePrevious, &QPushButton::clicked, this, &ImportationController::onMultiplePrevious);
        QObject::connect(m_multipleNext, &QPushButton::clicked, this, &ImportationController::onMultipleNext);
        QObject::connect(skipAll, &QPushButton::clicked, this, &ImportationController::onMultipleSkipAll);
        QObject::connect(importAll, &QPushButton::clicked, this, &ImportationController::onMultipleImportAll);
        QObject::connect(cancelSheet, &QPushButton::clicked, this, &ImportationController::onMultipleCancel);
        QObject::connect(m_multipleSheet, &QDialog::rejected, this, &ImportationController::onMultipleCancel);
    }
    m_window->resize(m_window->sizeHint().expandedTo(QSize(560, 500)));
}

// 5. Column widths from the header titles.
void ImportationController::setColumnWidths() {
    const QFontMetrics metrics(m_table->horizontalHeader()->font());
    const auto titleWidth = [&](int column) {
        return int(std::ceil(metrics.horizontalAdvance(m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString())));
    };
    QHeaderView* header = m_table->horizontalHeader();
    const int importWidth = titleWidth(0) + 28;
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    header->resizeSection(0, importWidth);
    header->setMinimumSectionSize(std::min(titleWidth(1), titleWidth(2)) + 16);
    header->setStretchLastSection(true);
    // City and Country share what the Import column leaves. With short titles, a viewport of 520
    // and an Import column of 80, the rest is 440 and City gets 220; Country, as the last section,
    // stretches over what remains. The lower bound keeps both usable in a narrow window.
    const int rest = std::max(m_table->viewport()->width() - importWidth, 2 * header->minimumSectionSize());
    header->resizeSection(1, std::max(titleWidth(1) + 16, int(std::lround(rest / 2.0))));
}

// 4. Showing the lists
void ImportationController::showLists() {
    // Starts the window on freshly read lists. The language is set first, because the sort, the
    // selection and the count below work on currentCities().
    const ImportLanguages& languages = m_reader.languages();
    m_language->clear();
    // Languages without a list in the file are left out, so positions in the box and in
    // `languages` can differ. Each item therefore carries its language index: with lists for
    // languages 0 and 3, the second item holds 3.
    for (int i = 0; i < languages.languages.size(); ++i) {
        if (m_citiesDict->contains(languages.languages[i]))
            m_language->addItem(languages.localizedLanguages.value(i), i);
    }
    // findText gives -1 when the user's language has no list here; the first item is then taken.
    const int preferred = std::max(0, m_language->findText(L("Language")));
    m_language->setCurrentIndex(preferred);
    m_currentLanguage = m_language->itemData(preferred).toInt();
    // Rows from readCitiesFromData start unticked, so there is nothing to count yet.
    m_importationCount = 0;
    sortAndReload(std::nullopt);
    selectRow(0);
    updateSelectedCount();
    centerOrderFront(*m_window, true);
    // The widths are taken from the viewport, so the window is shown first.
    setColumnWidths();
    m_table->setFocus();
    // The daylight sentences are written anew when the date and time preferences change. Removing
    // first keeps this at one observer for the message.
    NotificationCenter::defaultCenter().removeObserver(this, msg::DateTimePreferencesDidChange);
    NotificationCenter::defaultCenter().addObserver(this, msg::DateTimePreferencesDidChange, std::nullopt,
                                                    [this](const Notification&) { refreshDetails(); });
}

// Ticks stay in the rows of their own language, so they are back when the user returns to it. The
// import takes those of the shown language alone, and the count is therefore made anew for each
// switch.
void ImportationController::onLanguage(int languageIndex) {
    if (!m_citiesDict || languageIndex == m_currentLanguage)
        return;
    m_currentLanguage = languageIndex;
    const int item = m_language->findData(languageIndex);
    if (item >= 0)
        m_language->setCurrentIndex(item);
    sortAndReload(std::nullopt);
    m_importationCount = 0;
    int firstTicked = -1;
    const Array& rows = currentCities();
    // Comes after the sort, since firstTicked has to be a row as shown.
    for (int r = 0; r < rows.size(); ++r) {
        if (rows[r][QStringLiteral("Import")].boolValue()) {
            ++m_importationCount;
            if (firstTicked < 0)
                firstTicked = r;
        }
    }
    // Without a tick the first row is chosen; an empty list makes selectRow clear the selection.
    selectRow(std::max(firstTicked, 0));
    updateSelectedCount();
}

// Sorts the list inside m_citiesDict, so that model and controller number the rows alike. The
// reload drops the selection: `keepSelected` names the row to select again, while nullopt leaves
// that to the caller.
void ImportationController::sortAndReload(std::optional<Dict> keepSelected) {
    if (!m_citiesDict)
        return;
    Array& rows = (*m_citiesDict)[m_reader.languages().languages.value(m_currentLanguage)];
    sortImportRows(rows, sortKeys(), m_ascendingSort);
    m_model->reload();
    const int column = int(ImportRowsModel::columnKeys().indexOf(m_sortKey1));
    m_table->horizontalHeader()->setSortIndicator(column, m_ascendingSort ? Qt::AscendingOrder : Qt::DescendingOrder);
    if (keepSelected) {
        // Rows are compared whole. The "Index" given by readCitiesFromData tells two otherwise
        // equal cities of one list apart. If the row is not found, the first one is selected.
        const qsizetype row = rows.indexOf(Value(*keepSelected));
        selectRow(int(std::max<qsizetype>(row, 0)));
    }
}

void ImportationController::selectRow(int row) {
    if (row < 0 || row >= m_model->rowCount()) {
        m_table->clearSelection();
        refreshDetails();
        return;
    }
    m_table->selectRow(row);
    m_table->scrollTo(m_model->index(row, 1));
    // Called directly as well, because selectionChanged does not come when a model reset has
    // dropped the selection or when the row was selected already.
    refreshDetails();
}

int ImportationController::selectedRow() const {
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// 6. Sorting by a header click
void ImportationController::onHeaderClicked(int column) {
    const QString key = ImportRowsModel::columnKeys().value(column);
    if (key.isEmpty() || !m_citiesDict)
        return;
    // A second click on the primary column turns the direction round; a click on another column
    // keeps it.
    if (key == m_sortKey1) {
        m_ascendingSort = !m_ascendingSort;
    } else {
        // Third = second, second = primary, primary = clicked; a key standing twice keeps
        // only its first place (the later one could never decide).
        QStringList keys{key, m_sortKey1, m_sortKey2, m_sortKey3};
        // From City, Country, Import a click on Country makes Country, City, Country, Import,
        // which shrinks to Country, City, Import. The list names three columns, so three keys
        // remain.
        keys.removeDuplicates();
        m_sortKey1 = keys.value(0);
        m_sortKey2 = keys.value(1);
        m_sortKey3 = keys.value(2);
    }
    // The row is remembered by content, because its number means another city once the list is
    // sorted.
    const int row = selectedRow();
    std::optional<Dict> selected;
    if (row >= 0)
        selected = currentCities()[row].dict();
    sortAndReload(selected);
}

// Selects the nearest row at or after the typed text in the primary column. Sorted by ticks there
// is no name to compare, so it returns false and leaves the selection alone.
bool ImportationController::selectString(const QString& typed, VLTableView& table) {
    Q_UNUSED(table);  // the one table of this window
    const Array& rows = currentCities();
    if (rows.isEmpty() || m_sortKey1 == QLatin1String("Import"))
        return false;
    int found = -1;
    // In Berlin, Madrid, Paris a typed "L" finds Madrid, and "Z", beyond the end, takes Paris.
    if (m_ascendingSort) {
        for (int r = 0; r < rows.size() && found < 0; ++r)
            if (finderCompare(rows[r][m_sortKey1].string(), typed) >= 0)
                found = r;
        if (found < 0)
            found = int(rows.size()) - 1;
    } else {
        // Descending, the search runs from the bottom up, so it stops at the same city as the
        // ascending one: in Paris, Madrid, Berlin "L" finds Madrid, and "Z" takes row 0, Paris.
        for (int r = int(rows.size()) - 1; r >= 0 && found < 0; --r)
            if (finderCompare(rows[r][m_sortKey1].string(), typed) >= 0)
                found = r;
        if (found < 0)
            found = 0;
    }
    selectRow(found);
    return true;
}

// Ticking
void ImportationController::setImport(int row, bool import) {
    if (!m_citiesDict)
        return;
    Array& rows = (*m_citiesDict)[m_reader.languages().languages.value(m_currentLanguage)];
    // A tick that changes nothing ends here. Otherwise m_importationCount would drift away from
    // the rows.
    if (row < 0 || row >= rows.size() || rows[row][QStringLiteral("Import")].boolValue() == import)
        return;
    // sortAndReload looks the row up by content, so it needs the changed dictionary; the old one
    // is no longer in the list. The selection thus follows the row when a sort by "Import" moves
    // it.
    const Dict changed = withValue(rows[row].dict(), QStringLiteral("Import"), import);
    rows[row] = changed;
    m_importationCount += import ? 1 : -1;
    sortAndReload(changed);
    updateSelectedCount();
}

// The text for a single tick takes the total alone, the other one takes count and total, such as 3
// and 40. The Import button follows the count and cannot start an import with no row ticked.
void ImportationController::updateSelectedCount() {
    const qsizetype total = currentCities().size();
    m_selectedCities->setText(m_importationCount == 1 ? formatText(L("SelectedCity"), {total})
                                                      : formatText(L("SelectedCities"), {m_importationCount, total}));
    m_import->setEnabled(m_importationCount > 0);
}

// Takes characters off the end until the rest and "..." fit the label's width less 20. One
// character stays even if the label is too narrow for it. The result holds for the present width
// and font and is not renewed when the label is resized.
QString ImportationController::fitted(const QString& text, const QLabel* field) const {
    const QFontMetrics metrics(field->font());
    const int width = field->width() - 20;
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    QString head = text;
    const QString ellipsis = QStringLiteral("...");
    while (head.size() > 1 && metrics.horizontalAdvance(head + ellipsis) > width)
        head.chop(1);
    return head + ellipsis;
}

// Details of the selected row
void ImportationController::refreshDetails() {
    if (!m_window)
        return;
    const int row = selectedRow();
    const QList<QLabel*> fields{m_cityCountry, m_latitude, m_longitude, m_utcOffset, m_dstBegins, m_dstEnds};
    // Without a valid row the fields are emptied, so the previous city does not linger.
    if (row < 0 || row >= currentCities().size()) {
        for (QLabel* field : fields)
            field->clear();
        return;
    }
    const Value& city = currentCities()[row];
    m_cityCountry->setText(fitted(formatText(L("CityCountry", "Localizable"),
                                             {city[QStringLiteral("City")].string(), city[QStringLiteral("Country")].string()}),
                                  m_cityCountry));
    const MachineLocation loc = machineLoc(city[QStringLiteral("Loc")].data());
    const QString table = QStringLiteral("Importation");
    m_latitude->setText(formatText(L("Latitude"), {coordinateText(loc.latitude, true, m_bundle, table)}));
    m_longitude->setText(formatText(L("Longitude"), {coordinateText(loc.longitude, false, m_bundle, table)}));
    m_utcOffset->setText(formatText(L("UTCOffset"), {importOffsetText(loc.gmtDelta, m_bundle)}));
    const DSTInfo dst = dstInfo(city[QStringLiteral("DSTInfo")].data());
    // Without daylight saving time the two halves say nothing about the city, so both lines stay
    // empty.
    if (!dst.observes) {
        m_dstBegins->clear();
        m_dstEnds->clear();
        return;
    }
    // Without an object from the constructor the shared default one is used. The zone has offset
    // zero because the seconds of a half are a time of day already: 7200 is two o'clock.
    VLDaylightSavingTimeInfo& info = m_dstInfo ? *m_dstInfo : VLDaylightSavingTimeInfo::defaultInfo();
    const icu::SimpleTimeZone utc = HRLFixedOffsetZone(0);
    const auto sentence = [&](const DSTInfoHalf& half) {
        return info.infoForSeconds(half.seconds, half.day, half.weekday, half.week, half.month, utc, QString());
    };
    m_dstBegins->setText(formatText(L("DSTBegins"), {sentence(dst.begin)}));
    m_dstEnds->setText(formatText(L("DSTEnds"), {sentence(dst.end)}));
}

// The texts as shown, so the first may have been shortened by fitted(). The list is empty before
// the window is first built.
QStringList ImportationController::details() const {
    if (!m_window)
        return {};
    return {m_cityCountry->text(), m_latitude->text(), m_longitude->text(),
            m_utcOffset->text(), m_dstBegins->text(), m_dstEnds->text()};
}

// These read the widgets themselves, and answer with an empty text or false until loadWindow has
// run.
QString ImportationController::selectedCitiesText() const { return m_window ? m_selectedCities->text() : QString(); }
bool ImportationController::importEnabled() const { return m_window && m_import->isEnabled(); }
QString ImportationController::multipleIndexText() const { return m_window ? m_multipleIndex->text() : QString(); }
QString ImportationController::multipleNextTitle() const { return m_window ? m_multipleNext->text() : QString(); }
bool ImportationController::multiplePreviousEnabled() const { return m_window && m_multiplePrevious->isEnabled(); }

// 7. Conflicts
void ImportationController::onImport() {
    if (!m_citiesDict)
        return;
    {
        // The wait pointer ends with this block, before a sheet asks the user something.
        const WaitCursor busy;
        // The conflicts refer to rows by number, which holds only while the order stays. The
        // sheets are modal to the window, so the user cannot sort, tick or switch the language
        // until they are closed.
        m_existingCities =
            findImportConflicts(currentCities(), m_preferences.locationsForKey(key::Cities), locationsBundle());
    }
    if (m_existingCities.isEmpty()) {
        importTicked();
    } else {
        showConflicts();
    }
}

void ImportationController::showConflicts() {
    // `message` of a conflict is the key of a text, not the text itself.
    const auto message = [this](const ImportConflict& c) {
        return formatText(L(c.message.toLatin1().constData()), {c.cityCountry});
    };
    if (m_existingCities.size() == 1) {
        const ImportConflict& c = m_existingCities.first();
        const Value& row = currentCities()[c.row];
        m_singleCityCountry->setText(formatText(L("CityCountry", "Localizable"),
                                                {row[QStringLiteral("City")].string(), row[QStringLiteral("Country")].string()}));
        m_singleMessage->setText(message(c));
        // open() returns at once. The answer arrives later through the slots of the buttons, so
        // m_existingCities has to outlive this call.
        m_singleSheet->open();
        return;
    }
    // Opened before it is filled, because fitted() measures the label, which gets its width when
    // the sheet is laid out.
    m_multipleSheet->open();
    showMultipleConflict(0);
    m_multipleYes->setFocus();
}

// `k` has to be a position in m_existingCities. The radio buttons are set from the conflict, so
// going back shows the choice made earlier.
void ImportationController::showMultipleConflict(qsizetype k) {
    m_existingCitiesIndex = k;
    const ImportConflict& c = m_existingCities[k];
    const Value& row = currentCities()[c.row];
    m_multipleCityCountry->setText(fitted(formatText(L("CityCountry", "Localizable"),
                                                     {row[QStringLiteral("City")].string(), row[QStringLiteral("Country")].string()}),
                                          m_multipleCityCountry));
    m_multipleMessage->setText(formatText(L(c.message.toLatin1().constData()), {c.cityCountry}));
    (c.import ? m_multipleYes : m_multipleNo)->setChecked(true);
    // Counted from one for the reader: the first of three conflicts gives 1 and 3.
    m_multipleIndex->setText(formatText(L("Index"), {k + 1, m_existingCities.size()}));
    m_multiplePrevious->setEnabled(k > 0);
    // On the last conflict the button reads Import, and onMultipleNext then imports where it would
    // otherwise move on.
    m_multipleNext->setText(k + 1 < m_existingCities.size() ? L("Next") : L("Import"));
}

// 8. The sheets
void ImportationController::closeSheets() {
    // Closing must not count as the user's Cancel.
    const QSignalBlocker single(m_singleSheet), multiple(m_multipleSheet);
    // Hiding a sheet that is not open changes nothing, so callers need not say which one was in
    // use.
    m_singleSheet->hide();
    m_multipleSheet->hide();
}

void ImportationController::onSingleImport() {
    // A conflict starts with `import` true, so there is no flag to set here.
    closeSheets();
    importTicked();
}

void ImportationController::onSingleDontImport() {
    // Turns down this one row. Other ticked rows are still imported.
    if (!m_existingCities.isEmpty())
        m_existingCities.first().import = false;
    closeSheets();
    importTicked();
}

// Back to the window with the ticks as they were. The conflicts are dropped because the next
// Import looks for them again.
void ImportationController::onSingleCancel() {
    closeSheets();
    m_existingCities.clear();
}

void ImportationController::onMultipleImportOrNot(bool import) {
    // Changes the conflict on show and nothing else; the choice takes effect in importTicked.
    if (m_existingCitiesIndex < m_existingCities.size())
        m_existingCities[m_existingCitiesIndex].import = import;
}

void ImportationController::onMultiplePrevious() {
    if (m_existingCitiesIndex == 0) {
        m_multiplePrevious->setEnabled(false);
        return;
    }
    showMultipleConflict(m_existingCitiesIndex - 1);
}

void ImportationController::onMultipleNext() {
    if (m_existingCitiesIndex + 1 < m_existingCities.size()) {
        showMultipleConflict(m_existingCitiesIndex + 1);
        return;
    }
    closeSheets();
    importTicked();
}

void ImportationController::onMultipleSkipAll() {
    // Overrides choices made one by one before. Ticked rows without a conflict are still imported.
    for (ImportConflict& c : m_existingCities)
        c.import = false;
    closeSheets();
    importTicked();
}

void ImportationController::onMultipleImportAll() {
    // Also takes back an earlier choice not to import.
    for (ImportConflict& c : m_existingCities)
        c.import = true;
    closeSheets();
    importTicked();
}

// The choices made so far go with the conflicts, while the ticks in the window stay.
void ImportationController::onMultipleCancel() {
    closeSheets();
    m_existingCities.clear();
}

// 9. Importing
void ImportationController::importTicked() {
    // hide() sends no close event, so eventFilter does not take this for a Cancel.
    m_window->hide();
    // The window is gone and the cities' tables change only after the work: the pointer
    // tells that it goes on.
    const WaitCursor busy;
    // Rows the user turned down lose their tick in this copy, so appendImportedCities goes by
    // "Import" alone and needs no knowledge of the conflicts. The row numbers still fit, as
    // nothing was sorted since onImport.
    Array rows = currentCities();
    for (const ImportConflict& c : m_existingCities) {
        if (!c.import && c.row < rows.size())
            rows[c.row] = withValue(rows[c.row].dict(), QStringLiteral("Import"), false);
    }
    int appended = 0;
    const Array cities = appendImportedCities(rows, m_preferences.locationsForKey(key::Cities), locationsBundle(), &appended);
    // When each ticked row was turned down, the stored cities are not written and no message goes
    // out.
    if (appended > 0) {
        // Stored before the message is posted, so that an observer reading the preferences finds
        // the new cities.
        m_preferences.setArray(key::Cities, cities);
        NotificationCenter::defaultCenter().post(msg::CitiesImported, QString(msg::Object));
    }
    finish();
}

void ImportationController::onCancel() {
    m_window->hide();
    finish();
}

// Closing the window from its title bar is the Cancel button.
bool ImportationController::eventFilter(QObject* watched, QEvent* event) {
    // Without lists there is no import to cancel. The event is passed on, not swallowed, so the
    // window closes as usual.
    if (watched == m_window && event->type() == QEvent::Close && m_citiesDict)
        onCancel();
    return QObject::eventFilter(watched, event);
}

// Ends an import, whether carried out or cancelled. The window, the sort and m_path stay for the
// next one, and importCities can start again once m_citiesDict is empty.
void ImportationController::finish() {
    m_existingCities.clear();
    NotificationCenter::defaultCenter().removeObserver(this, msg::DateTimePreferencesDidChange);
    m_citiesDict.reset();
    // Comes after the reset, so that the model finds an empty list and the table lets go of the
    // old rows.
    m_model->reload();
}

} // namespace hrl
