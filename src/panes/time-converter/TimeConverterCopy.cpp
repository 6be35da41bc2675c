// The converter's text: the location info of each side, plain and rich text, Copy, the
// share menu and the options sheet.
#include "panes/time-converter/TimeConverter.h"
#include "panes/time-converter/TimeConverterText.h"

#include "panes/locations-table/EmbeddedLocationsTableView.h"

#include "controls/DefaultButton.h"
#include "controls/VLNDSegmentedControl.h"
#include "controls/date-time/VLDateTime.h"
#include "model/DateTimePreferences.h"
#include "model/DefaultsKeys.h"
#include "model/Preferences.h"
#include "platform/bundles/Bundle.h"
#include "platform/desktop/ShareService.h"
#include "platform/text/RtfWriter.h"
#include "platform/text/TextFormat.h"
#include "platform/time/TimeSource.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

namespace hrl {

namespace {

// Keys go through Latin-1, so they must stay plain Latin-1 literals; the text shown comes from the
// main bundle.
QString L(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
}

// Title of the invisible action that carries the text to share. It is set not to be visible, so it
// isn't localized.
const QString kHiddenItem = QStringLiteral("hidden");

} // namespace

// Reads what the side's widgets show rather than computing from the instant, so the side must have
// been filled first; _onCopy and menuNeedsUpdate call restoreSelections() for that reason. The
// preferences decide which optional parts are filled in.
std::optional<ConverterLocationInfo> TimeConverter::_infoForSide(const Side& side) const {
    const QList<int> rows = side.table->selectedRowList();
    // The row is checked against the current record count before at() is used, since a selected
    // row at or past the end has no record. A side whose offset isn't set yet counts as having no
    // location.
    if (rows.isEmpty() || rows.first() >= side.table->locations().size() || !side.offset)
        return std::nullopt;
    const Dict record = side.table->locations().at(rows.first()).dict();
    ConverterLocationInfo info;
    info.title = converterTitle(record, side.table->contents() == key::Cities);
    const icu::TimeZone& zone = side.date->timeZone();
    // The stored date format is a style number from 1 to 4, as set up in buildOptionsSheet, not a
    // combo box index.
    const QString date = m_service.stringForDateDateFormat(side.date->date(), zone, 0,
                                                           gPreferences->integerForKey(key::CopyDateFormat));
    // The time follows the field's own mode, so a side showing beats is copied in beats.
    const QString time = side.time->useBeats()
                             ? m_service.beatsForDate(side.time->date(), side.time->timeZone())
                             : m_service.stringForDateTimeFormat(side.time->date(), side.time->timeZone(), 0, false);
    // Date and time are joined by one space: "5 May" and "14:00" give "5 May 14:00".
    info.dateTime = formatText(QStringLiteral("%@ %@"), {date, time});
    // A part whose preference is off is left as ConverterLocationInfo initializes it.
    if (gPreferences->boolForKey(key::CopyTimeZone))
        info.timeZone = side.timeZone->text();
    // The DST part is derived from the side's state key, while the zone and difference are taken
    // as their labels show them.
    if (gPreferences->boolForKey(key::CopyDaylightSavingTime))
        info.dstInfo = converterCopyState(side.stateKey);
    if (gPreferences->boolForKey(key::CopyDifference))
        info.difference = side.difference->text();
    return info;
}

// Both sides are needed: if either has no info there is no text at all, not half a conversion.
std::optional<QString> TimeConverter::_copyPlainText() const {
    const auto l = _infoForSide(m_left), r = _infoForSide(m_right);
    if (!l || !r)
        return std::nullopt;
    return converterPlainText(*l, *r, gPreferences->integerForKey(key::CopyLayout));
}

// Returns null under the same condition that makes _copyPlainText return nothing. _onCopy relies
// on this, so keep the two checks alike.
std::unique_ptr<QTextDocument> TimeConverter::_copyRichText() const {
    const auto l = _infoForSide(m_left), r = _infoForSide(m_right);
    if (!l || !r)
        return nullptr;
    return converterRichText(*l, *r, gPreferences->integerForKey(key::CopyLayout));
}

void TimeConverter::_onCopy() {
    restoreSelections();
    // Tested before anything is allocated, so with no conversion the clipboard keeps its present
    // contents.
    const std::optional<QString> text = _copyPlainText();
    if (!text)
        return;
    auto* data = new QMimeData;
    // The rich text's characters are the plain text's.
    data->setText(*text);
    // 1 is the index of the plain text entry in the options sheet; any other value adds RTF beside
    // the plain text, and the receiving program picks. The document can be dereferenced because
    // the plain text above proved that both sides have info.
    if (gPreferences->integerForKey(key::CopyTextFormat) != 1)
        data->setData(QStringLiteral("text/rtf"), rtfFromDocument(*_copyRichText()));
    // The clipboard takes ownership of the data object, so it must not be deleted or reused here.
    QApplication::clipboard()->setMimeData(data);
}

void TimeConverter::copy(QObject*) {
    _onCopy();
}

// Copying is offered only while the pane's window is active and segment 1, the copy segment, is
// enabled. The item's title changes with the result, so this both answers and updates the menu.
bool TimeConverter::validateCopyMenuItem(QAction* item) {
    restoreSelections();
    const bool enabled = window() && window()->isActiveWindow() && m_segmented1->isSegmentEnabled(1);
    item->setText(L(enabled ? "CopyConversion" : "Copy"));
    return enabled;
}

void TimeConverter::onSegmentedControl1(int segment) {
    if (segment == 0)
        _onOptions();
    else if (segment == 1)
        _onCopy();
}

// --- Sharing ------------------------------------------------------------------------------

void TimeConverter::menuNeedsUpdate(QMenu* menu) {
    restoreSelections();
    if (menu != m_sharingMenu)
        return;
    // A mail body carries the characters of either text, which are the plain text's.
    const std::optional<QString> plain = _copyPlainText();
    if (!plain)
        return;
    const QString text = *plain;
    // The text is passed along because the services offered are found for that particular text.
    const QList<SharingService> services = menuSharingServices(shareService(), text);
    menu->clear();
    for (const SharingService& service : services) {
        QAction* item = menu->addAction(service.image, service.title);
        item->setData(service.name);
        // The lambda may hold the raw item pointer: the connection ends when the item is
        // destroyed.
        connect(item, &QAction::triggered, this, [this, item] { onShareItem(item); });
    }
    // The text travels in a hidden action placed first, where onShareItem looks for it. Two
    // services give the order hidden, first service, second service. With no services the menu
    // stays empty.
    if (!services.isEmpty()) {
        auto* hidden = new QAction(kHiddenItem, menu);
        hidden->setData(text);
        hidden->setVisible(false);
        menu->insertAction(menu->actions().value(0), hidden);
    }
}

void TimeConverter::onShareItem(QAction* item) {
    restoreSelections();
    QMenu* menu = m_sharingMenu;
    if (!menu || menu->actions().isEmpty())
        return;
    // Takes the text stored when the menu was filled, so what is sent is what the services were
    // chosen for. This needs the hidden action to stay at position 0.
    const QString text = menu->actions().first()->data().toString();
    shareService().perform(item->data().toString(), text);
    // Emptied once the menu has finished with the item.
    QMetaObject::invokeMethod(menu, &QMenu::clear, Qt::QueuedConnection);
}

// --- Options sheet ------------------------------------------------------------------------

void TimeConverter::buildOptionsSheet() {
    // Called once per sheet, by _onOptions, which then loads the stored values. The controls are
    // children of the sheet and die with it; m_options.sheet then turns null, so test it before
    // using any of the raw control pointers.
    auto* sheet = new QDialog(window());
    sheet->setObjectName(QStringLiteral("optionsSheet"));
    sheet->setWindowTitle(L("TimeConverterOptions"));
    sheet->setWindowModality(Qt::WindowModal);
    m_options.sheet = sheet;
    auto* top = new QVBoxLayout(sheet);
    m_options.automaticallySetDateTime = new QCheckBox(L("AutomaticallySetDateTime"), sheet);
    top->addWidget(m_options.automaticallySetDateTime);

    auto* box = new QGroupBox(L(m_supportsSharing ? "CopyShareConversion" : "CopyConversionBox"), sheet);
    m_options.copyAndShareBox = box;
    auto* form = new QFormLayout(box);
    m_options.textFormat = new QComboBox(box);
    // The order matters, as the index itself is stored: 0 is rich text and 1 plain, the value
    // _onCopy tests. The layout box below is stored by index too.
    m_options.textFormat->addItems({L("RichTextFormat"), L("PlainTextFormat")});
    form->addRow(L("CopyTextFormatLabel"), m_options.textFormat);
    m_options.layout = new QComboBox(box);
    m_options.layout->addItems({L("CopyLayoutLines"), L("CopyLayoutTabs")});
    form->addRow(L("CopyLayoutLabel"), m_options.layout);
    m_options.dateFormat = new QComboBox(box);
    const char* styles[] = {"ShortDateStyle", "MediumDateStyle", "LongDateStyle", "FullDateStyle"};
    // Each style carries its number as item data, one more than its index: the short style is 1
    // and the full style 4.
    for (int i = 0; i < 4; ++i)
        m_options.dateFormat->addItem(L(styles[i]), i + 1);
    form->addRow(L("CopyDateFormatLabel"), m_options.dateFormat);
    m_options.dateSample = new QLabel(box);
    m_options.dateSample->setObjectName(QStringLiteral("dateSample"));
    m_options.dateSample->setEnabled(false);
    form->addRow(QString(), m_options.dateSample);
    m_options.includeTimeZone = new QCheckBox(L("IncludeTimeZone"), box);
    m_options.includeDST = new QCheckBox(L("IncludeDST"), box);
    m_options.includeDifference = new QCheckBox(L("IncludeDifference"), box);
    form->addRow(L("CopyIncludeLabel"), m_options.includeTimeZone);
    form->addRow(QString(), m_options.includeDST);
    form->addRow(QString(), m_options.includeDifference);
    top->addWidget(box);

    auto* buttons = new QDialogButtonBox(sheet);
    QPushButton* cancel = buttons->addButton(L("Cancel"), QDialogButtonBox::RejectRole);
    QPushButton* ok = buttons->addButton(L("OK"), QDialogButtonBox::AcceptRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    ok->setObjectName(QStringLiteral("ok"));
    top->addWidget(buttons);
    makeDefaultButton(*sheet, *ok);
    connect(ok, &QPushButton::clicked, this, [this] { onOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { onCancel(); });
    // Also covers closing the sheet with Escape or its window button, which don't pass through
    // onCancel, so abandoned edits are gone when it is next opened.
    connect(sheet, &QDialog::rejected, this, [this] { setOptionsFromDefaults(); });
    // activated fires on a person's choice and not on setCurrentIndex, so code that sets the box
    // must refresh the sample itself, as _onOptions does.
    connect(m_options.dateFormat, &QComboBox::activated, this, [this] { onDateFormat(); });
}

void TimeConverter::setOptionsFromDefaults() {
    // A stored index outside the box falls back to the first entry: with two entries, 5 or -1
    // selects 0.
    const auto index = [](QComboBox* box, qint64 i) {
        box->setCurrentIndex(i >= 0 && i < box->count() ? int(i) : 0);
    };
    m_options.automaticallySetDateTime->setChecked(gPreferences->boolForKey(key::AutomaticallySetCurrentDateTime));
    index(m_options.textFormat, gPreferences->integerForKey(key::CopyTextFormat));
    index(m_options.layout, gPreferences->integerForKey(key::CopyLayout));
    // Looks the style number up among the item data: 3 is found at index 2. An unknown number
    // gives -1 and selects the first style.
    const int tagged = m_options.dateFormat->findData(int(gPreferences->integerForKey(key::CopyDateFormat)));
    m_options.dateFormat->setCurrentIndex(tagged >= 0 ? tagged : 0);
    m_options.includeTimeZone->setChecked(gPreferences->boolForKey(key::CopyTimeZone));
    m_options.includeDST->setChecked(gPreferences->boolForKey(key::CopyDaylightSavingTime));
    m_options.includeDifference->setChecked(gPreferences->boolForKey(key::CopyDifference));
}

void TimeConverter::_setDateSample() {
    // The sheet's controls live as long as the sheet (which a window it was shown on owns).
    if (!m_options.sheet)
        return;
    const Date today = now();
    // Formats with the style now chosen in the box, not the stored one, so the sample previews a
    // choice before OK.
    const QString date = m_service.stringForDateDateFormat(today, m_service.localTimeZone(), 0,
                                                           m_options.dateFormat->currentData().toInt());
    m_options.dateSample->setText(formatText(L("Example"), {date}));
}

void TimeConverter::onDateFormat() {
    _setDateSample();
}

void TimeConverter::_onOptions() {
    // The sheet is built on first use and then kept; it is built again only if it has been
    // destroyed.
    if (!m_options.sheet) {
        buildOptionsSheet();
        setOptionsFromDefaults();
    }
    _setDateSample();
    // Moves the sheet when the pane now sits in another window. The flags are passed on because
    // setParent without them would turn the dialog into an embedded child widget.
    if (QWidget* w = window(); w && m_options.sheet->parentWidget() != w)
        m_options.sheet->setParent(w, m_options.sheet->windowFlags());
    // open() returns at once; the outcome arrives later through onOK, onCancel or the rejected
    // signal.
    m_options.sheet->open();
}

void TimeConverter::onOK() {
    if (!m_options.sheet)
        return;
    // Edits reach the preferences only on OK. They are stored before the sheet closes, and
    // accept() doesn't emit rejected, so the controls keep the values just saved.
    gPreferences->setBool(key::AutomaticallySetCurrentDateTime, m_options.automaticallySetDateTime->isChecked());
    gPreferences->setInteger(key::CopyTextFormat, m_options.textFormat->currentIndex());
    gPreferences->setInteger(key::CopyLayout, m_options.layout->currentIndex());
    gPreferences->setInteger(key::CopyDateFormat, m_options.dateFormat->currentData().toInt());
    gPreferences->setBool(key::CopyTimeZone, m_options.includeTimeZone->isChecked());
    gPreferences->setBool(key::CopyDaylightSavingTime, m_options.includeDST->isChecked());
    gPreferences->setBool(key::CopyDifference, m_options.includeDifference->isChecked());
    m_options.sheet->accept();
}

void TimeConverter::onCancel() {
    if (!m_options.sheet)
        return;
    // The controls go back to the stored values first; reject() then emits rejected, which repeats
    // the reset harmlessly.
    setOptionsFromDefaults();
    m_options.sheet->reject();
}

} // namespace hrl
