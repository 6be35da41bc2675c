/*
 * Edits the time fields of the format record that the base sheet holds. fill() loads the record
 * into the widgets, and the handlers store a field and then refresh what depends on it. The cycle,
 * the separator and the leading zero affect the midnight choices and both samples; a midnight
 * choice affects the samples alone, and a designator just its own sample. The midnight captions
 * are worked out from the record, not from the widgets, so a field has to be stored before they
 * are refreshed.
 */
#include "preferences/TimeFormatSheet.h"

#include "model/DateTimePreferences.h"
#include "model/DefaultsKeys.h"
#include "platform/bundles/Bundle.h"
#include "platform/text/IcuText.h"
#include "preferences/FormatSheetRules.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <unicode/smpdtfmt.h>

namespace hrl {

namespace {

QString localized(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
}

} // namespace

TimeFormatSheet::TimeFormatSheet(VLDateTimePreferences& dateTime, const FormatSamples& samples,
                                 QWidget* parent)
    : FormatSheet(false, dateTime, samples, parent) {
    setWindowTitle(localized("TimeFormatSheetTitle"));
    m_name->setProperty("tag", 3);
    // Radio buttons with the same parent exclude each other unless they are in groups. Without the
    // two groups, choosing a cycle would clear the midnight choice.
    m_cycle = new QButtonGroup(this);
    m_cycleRows[0] = new QRadioButton(localized("24HourClock"), this);
    m_cycleRows[1] = new QRadioButton(localized("12HourClock"), this);
    m_midnight = new QButtonGroup(this);
    // The button id is the row number, and checkedId() is stored in the record as it is: 0 for the
    // 24-hour row, 1 for the 12-hour row. Changing the order of the rows would change what stored
    // records mean.
    for (int row = 0; row < 2; ++row) {
        m_cycle->addButton(m_cycleRows[row], row);
        // Created without text; syncNoonAndMidnight() supplies the caption.
        m_midnightRows[row] = new QRadioButton(this);
        m_midnight->addButton(m_midnightRows[row], row);
    }
    m_noonAndMidnightLabel = new QLabel(this);
    m_beforeNoon = new QLineEdit(this);
    m_beforeNoon->setProperty("tag", 4);
    m_afterNoon = new QLineEdit(this);
    m_afterNoon->setProperty("tag", 5);
    m_separator = new QLineEdit(this);
    m_separator->setProperty("tag", 6);
    m_separator->setMaximumWidth(40);
    m_leadingZero = new QCheckBox(localized("UseLeadingZero"), this);
    m_sampleBeforeNoon = new QLabel(this);
    m_sampleAfterNoon = new QLabel(this);

    auto* form = new QFormLayout;
    form->addRow(localized("FormatName"), m_name);
    auto* cycle = new QVBoxLayout;
    cycle->addWidget(m_cycleRows[0]);
    cycle->addWidget(m_cycleRows[1]);
    form->addRow(localized("CycleCaption"), cycle);
    auto* midnight = new QHBoxLayout;
    midnight->addWidget(m_midnightRows[0]);
    midnight->addWidget(m_midnightRows[1]);
    midnight->addStretch();
    form->addRow(m_noonAndMidnightLabel, midnight);
    form->addRow(localized("BeforeNoon"), m_beforeNoon);
    form->addRow(localized("AfterNoon"), m_afterNoon);
    form->addRow(localized("SeparatorCaption"), m_separator);
    form->addRow(QString(), m_leadingZero);
    form->addRow(localized("SampleBeforeNoon"), m_sampleBeforeNoon);
    form->addRow(localized("SampleAfterNoon"), m_sampleAfterNoon);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addWidget(buttons);

    // These signals are sent for the user's input, not for setChecked() or setText(), so fill()
    // can load the widgets without writing to the record.
    connect(m_cycle, &QButtonGroup::idClicked, this, [this] { onCycle(); });
    connect(m_midnight, &QButtonGroup::idClicked, this, [this] { onNoonAndMidnight(); });
    connect(m_leadingZero, &QCheckBox::clicked, this, [this] { onUseLeadingZero(); });
    connect(m_separator, &QLineEdit::textEdited, this, [this] { onSeparatorChanged(m_separator); });
    connect(m_beforeNoon, &QLineEdit::textEdited, this, [this] { onDesignatorChanged(false); });
    connect(m_afterNoon, &QLineEdit::textEdited, this, [this] { onDesignatorChanged(true); });
}

// Each cycle has its own field for the midnight choice, so changing the cycle leaves the other
// cycle's choice stored.
QString TimeFormatSheet::midnightKey() const {
    return twelveHour() ? field::NoonAndMidnight : field::Midnight;
}

void TimeFormatSheet::fill() {
    m_cycleRows[twelveHour() ? 1 : 0]->setChecked(true);
    showCycle();
    // The texts are used only when the array has exactly two entries; otherwise both fields are
    // left empty and no missing entry is read.
    const QStringList designators =
        m_record.value(field::AMPMDesignation).array().size() == 2
            ? QStringList{m_record.value(field::AMPMDesignation).at(0).string(),
                          m_record.value(field::AMPMDesignation).at(1).string()}
            : QStringList{QString(), QString()};
    m_beforeNoon->setText(designators[0]);
    m_afterNoon->setText(designators[1]);
    m_separator->setText(m_record.value(field::Separator).string());
    m_leadingZero->setChecked(m_record.value(field::UseLeadingZero).boolValue());
    syncNoonAndMidnight();
    refreshSamples();
}

// The label and the chosen row of the midnight choices follow the cycle.
void TimeFormatSheet::showCycle() {
    m_noonAndMidnightLabel->setText(localized(twelveHour() ? "NoonAndMidnight" : "Midnight"));
    // A value other than 0 selects the second row.
    m_midnightRows[m_record.value(midnightKey()).integerValue() ? 1 : 0]->setChecked(true);
}

// Captions the two midnight rows with the same sample date under two patterns, so the user picks
// by appearance. The patterns depend on the cycle, the leading zero and the separator, and this
// has to run again when one of them changes.
void TimeFormatSheet::syncNoonAndMidnight() {
    const auto [zero, full] =
        HRLMidnightPatterns(twelveHour(), m_record.value(field::UseLeadingZero).boolValue(),
                            m_record.value(field::Separator).string());
    icu::SimpleDateFormat& formatter = m_dateTime.customFormatter();
    // A fixed zone keeps the captions the same wherever the program runs.
    formatter.setTimeZone(*icu::TimeZone::getGMT());
    // Row 0 gets zero and row 1 gets full, in step with the 0 or 1 that onNoonAndMidnight()
    // stores.
    const QString* patterns[2] = {&zero, &full};
    for (int row = 0; row < 2; ++row) {
        formatter.applyPattern(toIcu(*patterns[row]));
        m_midnightRows[row]->setText(VLDateTimePreferences::formatDate(formatter, m_samples.date));
    }
}

// The cycle is stored first because the calls after it ask twelveHour(). Choosing row 1 stores 1,
// midnightKey() then names NoonAndMidnight, and showCycle() checks the row stored there.
void TimeFormatSheet::onCycle() {
    setField(field::Cycle, m_cycle->checkedId());
    showCycle();
    syncNoonAndMidnight();
    refreshSamples();
}

void TimeFormatSheet::onNoonAndMidnight() {
    setField(midnightKey(), m_midnight->checkedId());
    refreshSamples();
}

void TimeFormatSheet::onUseLeadingZero() {
    setField(field::UseLeadingZero, m_leadingZero->isChecked());
    syncNoonAndMidnight();
    refreshSamples();
}

// The record holds both texts in one array, so both are written although one was edited. Only the
// sample on the edited side is made again.
void TimeFormatSheet::onDesignatorChanged(bool afterNoon) {
    setField(field::AMPMDesignation, Value(QStringList{m_beforeNoon->text(), m_afterNoon->text()}));
    (afterNoon ? m_sampleAfterNoon : m_sampleBeforeNoon)
        ->setText(sampleOf(afterNoon ? m_samples.afterNoon : m_samples.beforeNoon));
}

// Stores nothing itself: the record must already hold the new separator, as the midnight patterns
// are built from it.
void TimeFormatSheet::separatorChanged() {
    syncNoonAndMidnight();
    refreshSamples();
}

void TimeFormatSheet::refreshSamples() {
    m_sampleBeforeNoon->setText(sampleOf(m_samples.beforeNoon));
    m_sampleAfterNoon->setText(sampleOf(m_samples.afterNoon));
}

} // namespace hrl
