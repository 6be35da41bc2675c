// The date and time service's pieces of the user's own short date and medium time
// patterns: built on first use, kept until the system's formats or the locale change.
#include "model/DateTimePreferences.h"

#include "platform/bundles/Bundle.h"
#include "platform/text/IcuText.h"

#include <unicode/dtfmtsym.h>

namespace hrl {

namespace {

// The empty check must come first, since front() needs at least one character.
bool hourStartsWith(const QString& hour, const char* letters) {
    return !hour.isEmpty() && QLatin1String(letters).contains(hour.front());
}

} // namespace

QStringList VLDateTimePreferences::_formatElementsForLocale(const icu::Locale& locale, bool isDateFormat) const {
    // The extra-spaces setting is read only when the pieces are built, so cached pieces keep the
    // value that held then.
    return HRLFormatElements(HRLLocaleFormatPattern(locale, isDateFormat), isDateFormat,
                             m_allowExtraSpacesInFormats);
}

// --- Date pieces -----------------------------------------------------------------------

void VLDateTimePreferences::_initShortDateFormat() {
    // Built once; emptyFormatCaches drops the pieces when date formats or the locale change. The
    // getters below return references into them, so a caller must not keep one across such a
    // reset.
    if (m_datePieces.pieces)
        return;
    // The pieces always come from the user's own pattern, also under the other locale.
    m_datePieces.pieces = HRLDatePieces(_formatElementsForLocale(systemLocale(), true), useOtherLocale(),
                                        FormatDefaults::fromBundle(Bundle::mainBundle()));
}

// Cached apart from the pieces because it is worked out from the current locale, not the system's,
// and can be needed without them. Both are dropped together.
void VLDateTimePreferences::_initValidDateFormats() {
    if (!m_datePieces.validDateFormats)
        m_datePieces.validDateFormats = HRLValidDateFormats(currentLocale(), useOtherLocale());
}

const QString& VLDateTimePreferences::dateSeparator() {
    // The optional is empty until this call has run, so every getter of a piece makes it before
    // dereferencing.
    _initShortDateFormat();
    return m_datePieces.pieces->dateSeparator;
}

const std::optional<QStringList>& VLDateTimePreferences::modernDateStrings() {
    _initShortDateFormat();
    return m_datePieces.pieces->modernDateStrings;
}

const QString& VLDateTimePreferences::shortDateFormat() {
    _initShortDateFormat();
    return m_datePieces.pieces->shortDateFormat;
}

const QString& VLDateTimePreferences::dateOrder() {
    _initShortDateFormat();
    return m_datePieces.pieces->dateOrder;
}

const QString& VLDateTimePreferences::yearFormat() {
    _initShortDateFormat();
    return m_datePieces.pieces->yearFormat;
}

const QString& VLDateTimePreferences::monthFormat() {
    _initShortDateFormat();
    return m_datePieces.pieces->monthFormat;
}

const QString& VLDateTimePreferences::dayFormat() {
    _initShortDateFormat();
    return m_datePieces.pieces->dayFormat;
}

// Indexed by date style minus one: entry 0 answers for style 1, entry 3 for style 4.
const std::array<bool, 4>& VLDateTimePreferences::validDateFormats() {
    _initValidDateFormats();
    return *m_datePieces.validDateFormats;
}

// --- Time pieces -----------------------------------------------------------------------

void VLDateTimePreferences::_initTimeFormat() {
    if (m_timePieces.pieces)
        return;
    // The symbols come from the general formatter, which does not need the time pieces. amString
    // must stay independent of _initTimeFormat, or the two would call each other without end.
    const bool noAMPMSymbols = amString().isEmpty() && pmString().isEmpty();
    m_timePieces.pieces = HRLTimePieces(_formatElementsForLocale(systemLocale(), false), noAMPMSymbols,
                                        useOtherLocale(), FormatDefaults::fromBundle(Bundle::mainBundle()));
}

const QString& VLDateTimePreferences::timeSeparator() {
    _initTimeFormat();
    return m_timePieces.pieces->timeSeparator;
}

const std::optional<QStringList>& VLDateTimePreferences::modernTimeStrings() {
    _initTimeFormat();
    return m_timePieces.pieces->modernTimeStrings;
}

const QString& VLDateTimePreferences::hourFormat() {
    _initTimeFormat();
    return m_timePieces.pieces->hourFormat;
}

const QString& VLDateTimePreferences::minuteFormat() {
    _initTimeFormat();
    return m_timePieces.pieces->minuteFormat;
}

const QString& VLDateTimePreferences::secondFormat() {
    _initTimeFormat();
    return m_timePieces.pieces->secondFormat;
}

const QString& VLDateTimePreferences::hourMinuteFormat() {
    _initTimeFormat();
    return m_timePieces.pieces->hourMinuteFormat;
}

const QString& VLDateTimePreferences::hourMinuteSecondFormat() {
    _initTimeFormat();
    return m_timePieces.pieces->hourMinuteSecondFormat;
}

// In Unicode patterns "K" counts hours 0 to 11 and "h" 1 to 12, so either one means a 12-hour
// clock; "H" and "k" are the 24-hour letters.
bool VLDateTimePreferences::is12HoursClock() { return hourStartsWith(hourFormat(), "Kh"); }

// With "h" noon and midnight read 12; with "K" they read 0.
bool VLDateTimePreferences::is12NoonMidnight() { return hourStartsWith(hourFormat(), "h"); }

// With "k" midnight reads 24; with "H" it reads 0.
bool VLDateTimePreferences::is24Midnight() { return hourStartsWith(hourFormat(), "k"); }

const QString& VLDateTimePreferences::amString() {
    // Both texts are fetched together and kept until time formats or the locale change, the same
    // events that drop the general formatter they were read from.
    if (!m_timePieces.ampm) {
        int32_t count = 0;
        const icu::UnicodeString* symbols = generalFormatter().getDateFormatSymbols()->getAmPmStrings(count);
        // The array belongs to the formatter's symbols, so the texts are converted at once; count
        // guards against a locale with fewer than two.
        m_timePieces.ampm = {count > 0 ? fromIcu(symbols[0]) : QString(),
                             count > 1 ? fromIcu(symbols[1]) : QString()};
    }
    return m_timePieces.ampm->first;
}

const QString& VLDateTimePreferences::pmString() {
    // Called for its side effect: it fills both halves of the pair.
    amString();
    return m_timePieces.ampm->second;
}

bool VLDateTimePreferences::formatDisplaysAMPMStrings() {
    _initTimeFormat();
    return m_timePieces.pieces->formatDisplaysAMPMStrings;
}

bool VLDateTimePreferences::formatAppendsAMPMStrings() {
    _initTimeFormat();
    return m_timePieces.pieces->formatAppendsAMPMStrings;
}

} // namespace hrl
