/*
 * Holds the editing state behind the date and time format sheets. Opening a sheet copies a record
 * into it, edits change that copy and rebuild its patterns, and the derived sheets show the result
 * through samples formatted in UTC. The derived class fills its own controls and reacts to a new
 * separator through virtual calls, so start() must run before the record means anything.
 */
#include "preferences/FormatSheet.h"

#include "model/DateAndTimeFormats.h"
#include "model/DateTimePreferences.h"
#include "model/DefaultsKeys.h"
#include "platform/bundles/Bundle.h"
#include "platform/desktop/Alerts.h"
#include "preferences/FormatSheetRules.h"

#include <QLineEdit>
#include <QPushButton>

namespace hrl {

FormatSamples FormatSamples::forNow(VLDateTimePreferences& dateTime, Date now) {
    UErrorCode status = U_ZERO_ERROR;
    int32_t raw = 0, dst = 0;
    dateTime.localTimeZone().getOffset(now.toUDate(), false, raw, dst, status);
    // ICU gives the offsets in milliseconds. Shifting by them before reading the UTC year yields
    // the local year: at 23:30 UTC on 31 December, one hour ahead, it is already the next one. If
    // the lookup fails, the UTC year is used.
    const int64_t year =
        now.addingSeconds(U_SUCCESS(status) ? (raw + dst) / 1000.0 : 0).civilUTC().year;
    return {Date::fromCivilUTC(year, 1, 5), Date::fromCivilUTC(year, 1, 5, 0, 34),
            Date::fromCivilUTC(year, 1, 5, 16, 56)};
}

FormatSheet::FormatSheet(bool date, VLDateTimePreferences& dateTime, const FormatSamples& samples,
                         QWidget* parent)
    : QDialog(parent), m_date(date), m_dateTime(dateTime), m_samples(samples) {
    setWindowModality(Qt::WindowModal);
    const Bundle& bundle = Bundle::mainBundle();
    m_name = new QLineEdit(this);
    m_ok = new QPushButton(bundle.localizedString(QStringLiteral("OK")), this);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(bundle.localizedString(QStringLiteral("Cancel")), this);
    connect(m_name, &QLineEdit::textEdited, this, [this] { onNameChanged(); });
}

void FormatSheet::start(const Dict& record, std::optional<QString> startingName) {
    m_record = record;
    m_startingName = std::move(startingName);
    // Setting the text from code does not emit textEdited, so the record keeps its stored name
    // until the user types.
    m_name->setText(HRLLocalizedFormatName(m_record));
    m_name->selectAll();
    fill();
    m_ok->setEnabled(!m_name->text().isEmpty());
    open();
    m_name->setFocus();
}

void FormatSheet::onNameChanged() {
    const QString text = m_name->text();
    // Keeping a built-in format's shown name keeps its key.
    if (m_startingName && text == HRLLocalizedFormatName({{field::Name, *m_startingName}}))
        m_record.insert(field::Name, *m_startingName);
    else
        m_record.insert(field::Name, text);
    m_ok->setEnabled(!text.trimmed().isEmpty());
}

void FormatSheet::onSeparatorChanged(QLineEdit* field) {
    bool cut = false;
    const QString separator = HRLFirstCharacter(field->text(), &cut);
    if (cut) {
        field->setText(separator);
        alertPresenter().beep();
    }
    // Compared after the cut, so typing a second character behind an unchanged separator beeps but
    // rebuilds nothing.
    if (separator == m_record.value(field::Separator).string())
        return;
    setField(field::Separator, separator);
    separatorChanged();
}

void FormatSheet::setField(const QString& key, const Value& value) {
    m_record.insert(key, value);
    // The patterns are derived from the other fields, so a switch written without this step would
    // leave the samples on the old format.
    m_record = HRLWithFormatPatterns(m_record, m_date);
}

QString FormatSheet::sampleOf(Date date) const {
    const icu::TimeZone& utc = *icu::TimeZone::getGMT();
    return m_date ? m_dateTime.stringForDateCustomDateFormat(date, utc, m_record)
                  : m_dateTime.stringForDateCustomTimeFormat(date, utc, m_record, false);
}

} // namespace hrl
