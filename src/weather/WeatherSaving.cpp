// Saving reports as RTF through the save panel and its options, and dragging reports out
// of the window or to another place in the list.
#include "weather/WeatherController.h"

#include "controls/date-time/VLDateTime.h"
#include "controls/tables/VLOutlineView.h"
#include "model/DefaultsKeys.h"
#include "model/Preferences.h"
#include "platform/bundles/Bundle.h"
#include "platform/desktop/Alerts.h"
#include "platform/desktop/UserFolders.h"
#include "platform/text/TextFormat.h"
#include "weather/WeatherKeys.h"
#include "weather/WeatherReportsModel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMimeData>
#include <QRadioButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace hrl {

namespace {

QString loc(const char* key, const QString& table = kWeatherTable) {
    return Bundle::mainBundle().localizedString(QString::fromUtf8(key), table);
}
const QString kDefaultTable = QStringLiteral("Localizable");

} // namespace

// Opens a window-modal save panel and returns at once; the reports are chosen and written later,
// in saveCompletion, when the panel has finished.
void WeatherController::onSaveReports() {
    if (m_reports.isEmpty()) {
        alertPresenter().beep();
        enableDeleteAndSave(false);
        return;
    }
    const bool anySelected = !selectedReports().isEmpty();
    // The accessory is built on first use and outlives its panel, so the chosen option and day
    // carry over to the next one.
    if (!m_saveReportsView) {
        m_saveReportsView = new QWidget;
        auto* layout = new QVBoxLayout(m_saveReportsView);
        layout->setContentsMargins(0, 6, 0, 0);
        m_saveOptions = new QButtonGroup(m_saveReportsView);
        int id = 0;
        // Ids 0, 1 and 2 follow the order of this list, and the buttons are looked up later by
        // SaveAll, SaveSelected and SaveFromDay, so the order has to match those constants.
        for (const char* k : {"SaveAllReports", "SaveSelectedReports", "SaveReportsFrom"}) {
            auto* b = new QRadioButton(loc(k), m_saveReportsView);
            m_saveOptions->addButton(b, id++);
            layout->addWidget(b);
        }
        m_saveReportsDate = new VLDateTime(m_saveReportsView, &m_service);
        m_saveReportsDate->setHasStepper(true);
        m_saveReportsDate->setFixedWidth(140);
        layout->addWidget(m_saveReportsDate, 0, Qt::AlignLeft);
        m_skipErrors = new QCheckBox(loc("SkipErrors"), m_saveReportsView);
        layout->addWidget(m_skipErrors);
        QObject::connect(m_saveOptions, &QButtonGroup::idClicked, this,
                         [this](int) { onSaveOptions(); });
    }
    // A new panel each time; the accessory moves over to it.
    QString folder = m_preferences.getSavePanelPathForKey(key::WeatherReportsDirectory);
    if (!QFileInfo(folder).isDir())
        folder = documentsFolder();
    QFileDialog* panel = new QFileDialog(m_window);
    panel->setDirectory(folder);
    // A native dialog has no Qt layout to extend, and the accessory goes into the grid layout of
    // Qt's own dialog.
    panel->setOption(QFileDialog::DontUseNativeDialog, true);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setNameFilter(QStringLiteral("RTF (*.rtf)"));
    panel->setDefaultSuffix(QStringLiteral("rtf"));
    panel->setWindowModality(Qt::WindowModal);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    if (auto* grid = qobject_cast<QGridLayout*>(panel->layout()))
        grid->addWidget(m_saveReportsView, grid->rowCount(), 0, 1, grid->columnCount());
    m_saveReportsView->show();
    if (m_savePanel)
        m_savePanel->close();
    m_savePanel = panel;

    QAbstractButton* selectedOption = m_saveOptions->button(SaveSelected);
    if (m_saveReportsNeverShown) {
        m_saveExtensionHidden = true;
        m_saveOptions->button(SaveAll)->setChecked(true);
        prepareDayControl(*m_saveReportsDate);
        m_saveReportsNeverShown = false;
    } else if (!anySelected && m_saveOptions->checkedId() == SaveSelected) {
        // A choice of selected reports kept from last time would save nothing without a selection,
        // so it falls back to all.
        m_saveOptions->button(SaveAll)->setChecked(true);
    }
    selectedOption->setEnabled(anySelected);
    m_skipErrors->setChecked(m_preferences.boolForKey(key::SkipErrors));
    panel->selectFile(QString());

    // Runs on cancel as well as on accept. The panel is deleted on close and would take its
    // children along, so the accessory has to leave it here.
    QObject::connect(panel, &QFileDialog::finished, this, [this, panel](int result) {
        // Keep the accessory for the next panel.
        m_saveReportsView->setParent(nullptr);
        m_saveReportsView->hide();
        const QStringList files = panel->selectedFiles();
        saveCompletion(result == QDialog::Accepted && !files.isEmpty(), files.value(0));
    });
    panel->open();
}

void WeatherController::onSaveOptions() {
    m_saveReportsDate->setEnabled(m_saveOptions->checkedId() == SaveFromDay);
}

QList<Dict> WeatherController::_saveAllReports() const {
    // This is the stored setting, not the check box, so saveCompletion has to store the box first.
    const bool skip = m_preferences.boolForKey(key::SkipErrors);
    QList<Dict> out;
    for (const Dict& r : m_reports)
        if (!skip || !r.contains(field::Error))
            out << r;
    return out;
}

QList<Dict> WeatherController::_saveSelectedReports() const {
    const bool skip = m_preferences.boolForKey(key::SkipErrors);
    QList<Dict> out;
    for (int p : selectedReports())
        if (!skip || !m_reports[p].contains(field::Error))
            out << m_reports[p];
    return out;
}

QList<Dict> WeatherController::_saveReportsFromDate() const {
    const Day day = dayOfControl(*m_saveReportsDate);
    QList<Dict> out;
    // Reports with an "Error" are left out here whatever the skip setting says; the others stay
    // unless the comparison with the day gives -1.
    for (const Dict& r : m_reports)
        if (!r.contains(field::Error) && _compareReportDate(r, day) != -1)
            out << r;
    return out;
}

void WeatherController::saveCompletion(bool accepted, const QString& path) {
    // Stored before the early return, so the choice survives a cancel, and before the reports are
    // gathered, because _saveAllReports and _saveSelectedReports read it back from the
    // preferences.
    m_preferences.setBool(key::SkipErrors, m_skipErrors->isChecked());
    if (!accepted)
        return;
    const int option = m_saveOptions->checkedId();
    const QList<Dict> chosen = option == SaveSelected  ? _saveSelectedReports()
                               : option == SaveFromDay ? _saveReportsFromDate()
                                                       : _saveAllReports();
    StyledText text = _attributedTextForReports(chosen);
    // Fewer than two characters counts as no match. Passing this test also means there is a last
    // run to trim below.
    if (plainText(text).size() < 2) {
        showSheetAlert(loc("NoReportsMatchSaveOptions"), QString(), {loc("OK", kDefaultTable)},
                       nullptr);
        return;
    }
    // The file ends with one line break after the last report.
    text.last().text.chop(1);
    if (text.last().text.isEmpty())
        text.removeLast();
    const QByteArray rtf = rtfForStyledText(text);
    QSaveFile file(path);
    // QSaveFile replaces an existing file only at commit(), so an earlier failure leaves the old
    // one as it was. The path is remembered only after a complete save.
    if (!rtf.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(rtf) == rtf.size() &&
        file.commit()) {
        m_preferences.setSavePanelPath(path, key::WeatherReportsDirectory);
        return;
    }
    QString shown = path;
    if (m_saveExtensionHidden && shown.endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive))
        shown.chop(4);
    showSheetAlert(loc("Save", kDefaultTable), formatText(loc("SaveReportsError"), {shown}),
                   {loc("OK", kDefaultTable)}, nullptr);
}

// Gives null, and so no drag, during a download or when any item is a line. Positions are made
// unique and sorted because acceptDrop relies on ascending order.
QMimeData* WeatherController::mimeDataForItems(const QModelIndexList& items) {
    if (m_downloading || items.isEmpty())
        return nullptr;
    QList<int> positions;
    for (const QModelIndex& i : items) {
        if (!WeatherReportsModel::isReport(i))
            return nullptr;
        if (!positions.contains(i.row()))
            positions << i.row();
    }
    std::sort(positions.begin(), positions.end());
    QList<Dict> dragged;
    for (int p : positions)
        dragged << m_reports[p];
    auto* data = new QMimeData;
    // This type only marks the drag as a move within the list; the positions themselves travel in
    // m_draggedReports.
    data->setData(kWeatherReportsType, QByteArray());
    data->setData(QStringLiteral("text/rtf"), _RTFdataForReports(dragged));
    data->setText(_stringForReports(dragged));
    m_draggedReports = positions;
    return data;
}

bool WeatherController::canAcceptDrop(const QMimeData* data, const QModelIndex& parent) const {
    return data && data->hasFormat(kWeatherReportsType) && !parent.isValid() &&
           m_draggedReports.has_value();
}

bool WeatherController::acceptDrop(int a) {
    if (!m_draggedReports || m_draggedReports->isEmpty())
        return false;
    const QList<int> dragged = *m_draggedReports;
    const QList<int> selected = selectedReports();
    const bool firstSelected = selected.contains(dragged.first());
    QList<Dict> moved;
    // Taking from the last position down keeps the lower ones valid, and each report taken from
    // before the target moves the target down by one. With A B C D E, dragging 1 and 3 to 4 takes
    // D (a becomes 3), then B (a becomes 2), and inserting into A C E gives A C B D E.
    for (qsizetype i = dragged.size() - 1; i >= 0; --i) {
        const int p = dragged[i];
        if (p < 0 || p >= m_reports.size())
            continue;
        moved.prepend(m_reports.takeAt(p));
        if (p < a)
            --a;
    }
    a = std::clamp(a, 0, int(m_reports.size()));
    for (qsizetype i = 0; i < moved.size(); ++i)
        m_reports.insert(a + i, moved[i]);
    reloadOutline();
    m_reportsTable->clearSelection();
    // The selection was read before the reload, in old rows. If the first dragged report was
    // selected, the moved block becomes the selection at its new place.
    if (firstSelected) {
        QList<int> rows;
        for (qsizetype i = 0; i < moved.size(); ++i)
            rows << int(a + i);
        selectReports(rows);
    } else {
        const int l = dragged.first();
        QList<int> rows;
        for (int p : selected) {
            // With one row moved from 1 to 3, selected rows 2 and 3 become 1 and 2; from 3 to 1,
            // selected rows 1 and 2 become 2 and 3.
            if (l < a && p > l && p <= a)
                --p;
            else if (a < l && p >= a && p < l)
                ++p;
            rows << p;
        }
        selectReports(rows);
    }
    // Ends the drag: canAcceptDrop refuses further drops until mimeDataForItems records new
    // positions.
    m_draggedReports.reset();
    return true;
}

} // namespace hrl
