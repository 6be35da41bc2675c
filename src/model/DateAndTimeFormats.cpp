/*
 * Holds a list of format records in two orders: the preference order, which is the one saved, and
 * a copy sorted by localized name. Edits go to the preference list and then rebuild the sorted
 * copy, so the two hold the same records between calls. Positions are translated between the
 * orders by searching for an equal record. Edits stay in memory until the list is saved; only
 * loading time formats can write to the preferences by itself, after a migration.
 */
#include "model/DateAndTimeFormats.h"

#include "model/DefaultsKeys.h"
#include "model/Preferences.h"
#include "model/SystemLocation.h"
#include "platform/bundles/Bundle.h"
#include "platform/text/FinderCompare.h"

#include <algorithm>

namespace hrl {

DateAndTimeFormats* gTimeFormats = nullptr;
DateAndTimeFormats* gDateFormats = nullptr;

namespace {

const QString kRegionTable = QStringLiteral("Region");

} // namespace

QString HRLLocalizedFormatName(const Dict& format) {
    return Bundle::mainBundle().localizedString(format.value(field::Name).string(), kRegionTable);
}

// The sign of the name comparison is reduced to -1 or 1. "Index" decides only between names that
// compare equal, and it is compared, not subtracted, so large values cannot overflow.
int HRLCompareFormatsByName(const Dict& a, const Dict& b) {
    const int byName = finderCompare(HRLLocalizedFormatName(a), HRLLocalizedFormatName(b));
    if (byName != 0)
        return byName < 0 ? -1 : 1;
    const qint64 ia = a.value(field::Index).integerValue();
    const qint64 ib = b.value(field::Index).integerValue();
    return ia < ib ? -1 : (ia > ib ? 1 : 0);
}

// The sorted copy is still empty here, so each factory function has to call sortFormats before it
// returns the list.
DateAndTimeFormats::DateAndTimeFormats(Kind kind, const Array& formats, HRLPreferences& prefs)
    : m_kind(kind), m_prefs(&prefs), m_formats(formats) {}

DateAndTimeFormats DateAndTimeFormats::initWithDateFormats(const Array& formats, HRLPreferences& prefs) {
    DateAndTimeFormats list(Kind::Date, formats, prefs);
    list.sortFormats();
    return list;
}

DateAndTimeFormats DateAndTimeFormats::initWithTimeFormats(const Array& formats, HRLPreferences& prefs) {
    DateAndTimeFormats list(Kind::Time, formats, prefs);
    // Migration has to come before sorting: the sorted copy takes over whole records, and a record
    // changed afterwards would no longer be found when positions are translated.
    const bool migrated = list.migrateTimeFormats();
    list.sortFormats();
    if (migrated)
        list.saveFormatsForKey(key::TimeFormats);
    return list;
}

// Older versions wrote the hour code of a 12-hour format with hours 0..11 as "%I" (hours
// 1..12); such formats read "%i", or "%1i" without a leading zero. Only a code that still
// has the old letter at its place is touched, so a list that is already current stays
// unchanged and is not saved again.
bool DateAndTimeFormats::migrateTimeFormats() {
    bool changed = false;
    for (Value& entry : m_formats) {
        const Dict& format = entry.dict();
        if (format.value(field::Cycle).integerValue() != 1 ||
            format.value(field::NoonAndMidnight).integerValue() != 0)
            continue;
        // Position of the hour letter in the code: 1 in "%I:%M", 2 in "%1I:%M", where the digit
        // comes first.
        const qsizetype at = format.value(field::UseLeadingZero).boolValue() ? 1 : 2;
        Array codes = format.value(field::CalendarFormat).array();
        bool rewritten = false;
        for (Value& code : codes) {
            QString text = code.string();
            // The size check covers codes too short to have a letter at that place.
            if (text.size() > at && text.at(at) == QLatin1Char('I')) {
                text[at] = QLatin1Char('i');
                code = Value(text);
                rewritten = true;
            }
        }
        if (rewritten) {
            // codes is a local copy, so it must be put back into the record. The new record is
            // complete before entry is overwritten; format may refer into entry and should not be
            // read after this.
            entry = Value(withValue(format, field::CalendarFormat, Value(codes)));
            changed = true;
        }
    }
    return changed;
}

void DateAndTimeFormats::sortFormats() {
    // Rebuilt from scratch each time. The stable sort leaves records with equal name and "Index"
    // in preference order.
    m_sortedFormats = m_formats;
    std::stable_sort(m_sortedFormats.begin(), m_sortedFormats.end(), [](const Value& a, const Value& b) {
        return HRLCompareFormatsByName(a.dict(), b.dict()) < 0;
    });
}

Dict DateAndTimeFormats::formatAtPrefsIndex(qsizetype index) const {
    return index >= 0 && index < m_formats.size() ? m_formats.at(index).dict() : Dict();
}

Dict DateAndTimeFormats::formatAtSortedFormatsIndex(qsizetype index) const {
    return index >= 0 && index < m_sortedFormats.size() ? m_sortedFormats.at(index).dict() : Dict();
}

QString DateAndTimeFormats::nameAtPrefsIndex(qsizetype index) const {
    return formatAtPrefsIndex(index).value(field::Name).string();
}

QString DateAndTimeFormats::localizedNameAtPrefsIndex(qsizetype index) const {
    return HRLLocalizedFormatName(formatAtPrefsIndex(index));
}

QString DateAndTimeFormats::localizedNameAtSortedFormatsIndex(qsizetype index) const {
    return HRLLocalizedFormatName(formatAtSortedFormatsIndex(index));
}

qsizetype DateAndTimeFormats::prefsIndexForSortedFormatsIndex(qsizetype sortedIndex) const {
    if (sortedIndex < 0 || sortedIndex >= m_sortedFormats.size())
        return -1;
    // The search compares whole records, so identical duplicates all give the first one's
    // position.
    return m_formats.indexOf(m_sortedFormats.at(sortedIndex));
}

qsizetype DateAndTimeFormats::sortedFormatsIndexForPrefsIndex(qsizetype index) const {
    if (index < 0 || index >= m_formats.size())
        return -1;
    return m_sortedFormats.indexOf(m_formats.at(index));
}

qint64 DateAndTimeFormats::newIndex() const { return HRLFirstFreeIndex(m_formats); }

void DateAndTimeFormats::addFormat(const Dict& format) {
    // Appending leaves the existing positions, and so the numbers clocks hold, unchanged.
    m_formats.append(Value(format));
    sortFormats();
}

void DateAndTimeFormats::replaceFormatAtIndex(qsizetype index, const Dict& format) {
    if (index < 0 || index >= m_formats.size())
        return;
    m_formats[index] = Value(format);
    sortFormats();
}

void DateAndTimeFormats::removeFormatAtIndex(qsizetype index) {
    if (index < 0 || index >= m_formats.size())
        return;
    // Later formats move down one position: after position 1 is removed, the former position 2
    // answers to number 2 instead of 3.
    m_formats.removeAt(index);
    sortFormats();
}

void DateAndTimeFormats::saveFormatsForKey(const QString& key) const { m_prefs->setArray(key, m_formats); }

} // namespace hrl
