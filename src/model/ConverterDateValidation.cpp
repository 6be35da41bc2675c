#include "Preferences.h"

#include "DefaultsKeys.h"

#include <unicode/gregocal.h>
#include <unicode/smpdtfmt.h>

#include <memory>

namespace hrl {

namespace {

// The machine form of dates stored as text by older versions ("2024-03-05 14:30:00 +0100").
std::optional<Date> parseMachineDate(const QString& text) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString(u"y-MM-dd HH:mm:ss Z"), icu::Locale("en_US"), status);
    if (U_FAILURE(status))
        return std::nullopt;
    format.adoptCalendar(new icu::GregorianCalendar(icu::Locale("en_US"), status));
    const icu::UnicodeString u(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
    icu::ParsePosition pos(0);
    const UDate d = format.parse(u, pos);
    if (U_FAILURE(status) || pos.getErrorIndex() >= 0 || pos.getIndex() == 0)
        return std::nullopt;
    return Date::fromUDate(d);
}

} // namespace

void HRLPreferences::validateConverterDate() {
    if (boolForKey(key::AutomaticallySetCurrentDateTime)) {
        removeObjectForKey(key::NewTimeConverterDate);
    } else {
        QString old = stringForKey(key::TimeConverterDate);
        const qsizetype dash = old.indexOf(u'-');
        if (!old.isEmpty() && dash >= 0 && dash <= 4) {
            // Years of fewer than four digits were written without leading zeros.
            old.prepend(QString(4 - dash, u'0'));
            if (const auto date = parseMachineDate(old))
                setObject(key::NewTimeConverterDate, *date);
        }
    }
    removeObjectForKey(key::TimeConverterDate);
}

} // namespace hrl
