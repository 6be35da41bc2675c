#pragma once

#include "platform/plist/Value.h"

#include <QList>
#include <QString>
#include <functional>

namespace hrl {

// A localized text by key (the main bundle's default table in the program).
using LocalizedText = std::function<QString(const QString& key)>;

struct OrderMenuItem {
    QString title;
    int tag; // the "Order" it stands for
    bool operator==(const OrderMenuItem&) const = default;
};

// The date sheet's order menu for a separator, the current order and the two switches: the
// orders that the shown parts allow, titled with the localized words "Day", "Month", "Year"
// and "DayOfYear" joined by the separator. The current order is always among the tags.
QList<OrderMenuItem> HRLOrderMenuItems(const LocalizedText& text, const QString& separator,
                                       int order, bool showDayOfYear, bool showYear);

// A typed separator cut to its first user-perceived character; `cut` tells whether more
// was typed.
QString HRLFirstCharacter(const QString& text, bool* cut = nullptr);

// The two ways of showing the hour at midnight (12-hour: 0 or 12, 24-hour: 0 or 24) as
// hour-and-minute patterns with the separator quoted as the format builders quote it.
std::pair<QString, QString> HRLMidnightPatterns(bool twelveHour, bool leadingZero,
                                                const QString& separator);

// The records a new date or time format starts from: the localized "Default…" keys, the
// given "Index", and both patterns built.
Dict HRLNewDateFormatRecord(const LocalizedText& text, qint64 index);
Dict HRLNewTimeFormatRecord(const LocalizedText& text, qint64 index);
// The record's "FormatPattern" and "CalendarFormat" rebuilt from its switches.
Dict HRLWithFormatPatterns(Dict record, bool date);

} // namespace hrl
