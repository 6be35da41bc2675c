/*
 * Edits a date format's record through its controls and shows a sample of the result. Data runs
 * two ways: fill copies m_record into the controls, and the handlers write a user's change back
 * with setField, then refresh what depends on it. The order menu is rebuilt from the record when
 * the separator, the day-of-year choice or the year changes, so the field has to be set before the
 * rebuild.
 */
#include "preferences/DateFormatSheet.h"

#include "model/DefaultsKeys.h"
#include "platform/bundles/Bundle.h"
#include "preferences/FormatSheetRules.h"
#include "preferences/PopUpTags.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace hrl {

namespace {

QString localized(const QString& key) {
    return Bundle::mainBundle().localizedString(key);
}
QString localized(const char* key) {
    return localized(QString::fromLatin1(key));
}

} // namespace

DateFormatSheet::DateFormatSheet(VLDateTimePreferences& dateTime, const FormatSamples& samples,
                                 QWidget* parent)
    : FormatSheet(true, dateTime, samples, parent) {
    setWindowTitle(localized("DateFormatSheetTitle"));
    m_name->setProperty("tag", 1);
    m_order = new QComboBox(this);
    m_separator = new QLineEdit(this);
    m_separator->setProperty("tag", 2);
    m_separator->setMaximumWidth(40);
    m_dayOfYear = new QButtonGroup(this);
    m_dayOfYearRows[0] = new QRadioButton(localized("DayAndMonth"), this);
    m_dayOfYearRows[1] = new QRadioButton(localized("DayOfYear"), this);
    // The ids match the indexes of m_dayOfYearRows: 0 is day and month, 1 is day of the year. fill
    // and onShowDayOfYear depend on this.
    m_dayOfYear->addButton(m_dayOfYearRows[0], 0);
    m_dayOfYear->addButton(m_dayOfYearRows[1], 1);
    m_dayZero = new QCheckBox(localized("LeadingZeroForDay"), this);
    m_monthZero = new QCheckBox(localized("LeadingZeroForMonth"), this);
    m_dayOfYearZeros = new QCheckBox(localized("LeadingZerosForDayOfYear"), this);
    // Starts hidden because it shares a grid cell with the leading zero box for days.
    // toggleLeadingZeroButtons takes this hidden state as its starting point.
    m_dayOfYearZeros->hide();
    m_showYear = new QCheckBox(localized("ShowYear"), this);
    m_showCentury = new QCheckBox(localized("ShowCentury"), this);
    m_sample = new QLabel(this);

    auto* form = new QFormLayout;
    form->addRow(localized("FormatName"), m_name);
    form->addRow(localized("OrderCaption"), m_order);
    form->addRow(localized("SeparatorCaption"), m_separator);
    auto* parts = new QGridLayout;
    parts->addWidget(m_dayOfYearRows[0], 0, 0);
    parts->addWidget(m_dayOfYearRows[1], 1, 0);
    parts->addWidget(m_dayZero, 0, 1);
    parts->addWidget(m_monthZero, 1, 1);
    parts->addWidget(m_dayOfYearZeros, 0, 1);
    parts->addWidget(m_showYear, 2, 0);
    parts->addWidget(m_showCentury, 2, 1);
    form->addRow(QString(), parts);
    form->addRow(localized("Sample"), m_sample);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addWidget(buttons);

    // The signals used here come from user actions, not from setText or setChecked, so fill can
    // load the controls without writing back to the record.
    connect(m_order, &QComboBox::activated, this, [this] { onOrder(); });
    connect(m_separator, &QLineEdit::textEdited, this, [this] { onSeparatorChanged(m_separator); });
    connect(m_dayOfYear, &QButtonGroup::idClicked, this, [this] { onShowDayOfYear(); });
    connect(m_dayZero, &QCheckBox::clicked, this, [this](bool on) {
        setField(field::LeadingZeroForDay, on);
        refreshSamples();
    });
    connect(m_monthZero, &QCheckBox::clicked, this, [this](bool on) {
        setField(field::LeadingZeroForMonth, on);
        refreshSamples();
    });
    connect(m_dayOfYearZeros, &QCheckBox::clicked, this, [this](bool on) {
        setField(field::LeadingZerosForDayOfYear, on);
        refreshSamples();
    });
    connect(m_showYear, &QCheckBox::clicked, this, [this] { onShowYear(); });
    connect(m_showCentury, &QCheckBox::clicked, this, [this](bool on) {
        setField(field::ShowCentury, on);
        refreshSamples();
    });
}

void DateFormatSheet::fill() {
    rebuildOrderMenu();
    m_separator->setText(m_record.value(field::Separator).string());
    m_dayOfYearRows[m_record.value(field::ShowDayOfYear).boolValue() ? 1 : 0]->setChecked(true);
    m_dayZero->setChecked(m_record.value(field::LeadingZeroForDay).boolValue());
    m_monthZero->setChecked(m_record.value(field::LeadingZeroForMonth).boolValue());
    m_dayOfYearZeros->setChecked(m_record.value(field::LeadingZerosForDayOfYear).boolValue());
    toggleLeadingZeroButtons();
    m_showYear->setChecked(m_record.value(field::ShowYear).boolValue());
    m_showCentury->setChecked(m_record.value(field::ShowCentury).boolValue());
    m_showCentury->setEnabled(m_showYear->isChecked());
    refreshSamples();
}

// Clearing the menu loses its selection, so the order is selected again afterwards. It is found by
// tag, which does not depend on the item's place in the menu.
void DateFormatSheet::rebuildOrderMenu() {
    const int order = int(m_record.value(field::Order).integerValue());
    m_order->clear();
    const auto items = HRLOrderMenuItems([](const QString& key) { return localized(key); },
                                         m_record.value(field::Separator).string(), order,
                                         m_record.value(field::ShowDayOfYear).boolValue(),
                                         m_record.value(field::ShowYear).boolValue());
    for (const OrderMenuItem& item : items)
        addTaggedItem(*m_order, item.title, item.tag);
    selectItemWithTag(*m_order, order);
}

void DateFormatSheet::toggleLeadingZeroButtons() {
    const bool dayOfYear = m_record.value(field::ShowDayOfYear).boolValue();
    // Unequal values mean that the boxes already fit. With the day-of-year box hidden (true) and
    // the field false, nothing is done; once the field is true the values are equal and the boxes
    // are swapped. isHidden also works while the sheet itself is not on screen, where isVisible
    // would be false.
    if (m_dayOfYearZeros->isHidden() != dayOfYear)
        return;
    m_dayZero->setHidden(dayOfYear);
    m_monthZero->setHidden(dayOfYear);
    m_dayOfYearZeros->setHidden(!dayOfYear);
}

void DateFormatSheet::onOrder() {
    const int tag = selectedTag(*m_order);
    // The activated signal also comes when the current item is chosen again, and then there is
    // nothing to store.
    if (tag == m_record.value(field::Order).integerValue())
        return;
    setField(field::Order, tag);
    refreshSamples();
}

// The field is written first because the menu and the leading zero boxes are both derived from the
// record, not from the radio buttons.
void DateFormatSheet::onShowDayOfYear() {
    setField(field::ShowDayOfYear, m_dayOfYear->checkedId() == 1);
    rebuildOrderMenu();
    toggleLeadingZeroButtons();
    refreshSamples();
}

void DateFormatSheet::onShowYear() {
    setField(field::ShowYear, m_showYear->isChecked());
    rebuildOrderMenu();
    // Turning the year off disables the century box but leaves its field and check mark alone, so
    // the earlier choice returns with the year.
    m_showCentury->setEnabled(m_showYear->isChecked());
    refreshSamples();
}

// The order menu's items are made with the separator, so they are rebuilt along with the sample.
void DateFormatSheet::separatorChanged() {
    rebuildOrderMenu();
    refreshSamples();
}

void DateFormatSheet::refreshSamples() {
    m_sample->setText(sampleOf(m_samples.date));
}

} // namespace hrl
