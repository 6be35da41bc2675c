/*
 * Converts the time converter's date from text to a stored date value, or drops it when the
 * current date is set automatically.
 */
#include "Preferences.h"

#include "DateTimePreferences.h"
#include "DefaultsKeys.h"

#include "platform/text/IcuText.h"

#include <unicode/smpdtfmt.h>

namespace hrl {

namespace {

// The machine form of dates stored as text ("2024-03-05 14:30:00 +0100").
std::optional<Date> parseMachineDate(const QString& text) {
    icu::SimpleDateFormat& format = VLDateTimePreferences::prefs().standardFormatter();
    icu::ParsePosition pos(0);
    const UDate d = format.parse(toIcu(text), pos);
    // ICU leaves the error index at -1 on success.
    if (pos.getErrorIndex() >= 0 || pos.getIndex() == 0)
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
        // In "987-03-05" the dash is at 3, so one zero is added; at 4 none is.
        if (!old.isEmpty() && dash >= 0 && dash <= 4) {
            // Years of fewer than four digits were written without leading zeros.
            old.prepend(QString(4 - dash, u'0'));
            if (const auto date = parseMachineDate(old))
                setObject(key::NewTimeConverterDate, *date);
        }
    }
    // The text is removed even if it could not be parsed, so conversion is tried once.
    removeObjectForKey(key::TimeConverterDate);
}

} // namespace hrl
