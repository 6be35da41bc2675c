// Every text that shows a clock: which pieces appear, in which order, with which
// separators. The pieces themselves (times, dates, weekdays, offsets) come from the date
// and time service, in the clock's own fixed-offset zone.
#include "ClocksList.h"
#include "ClockFields.h"

#include "ClockRecord.h"
#include "ClockZone.h"
#include "DateAndTimeFormats.h"
#include "DateTimePreferences.h"
#include "DefaultsKeys.h"
#include "DSTRules.h"

#include "platform/bundles/Bundle.h"
#include "platform/text/TextFormat.h"

#include <QTextBoundaryFinder>

namespace hrl {

namespace {

// Pieces of one line: the texts that are present, joined by one space.
// Built at its final size: a tick makes several lines for every clock.
QString line(std::initializer_list<const QString*> pieces) {
    // Starting at -1 cancels the space counted after the last piece: "Mon" and "10:30" give -1 + 4
    // + 6 = 9 characters. A single present piece is returned as it is, without building a new
    // string.
    qsizetype size = -1, present = 0;
    const QString* last = nullptr;
    for (const QString* p : pieces)
        if (!p->isEmpty()) {
            size += p->size() + 1;
            ++present;
            last = p;
        }
    if (present <= 1)
        return last ? *last : QString();
    QString out;
    out.reserve(size);
    for (const QString* p : pieces) {
        if (p->isEmpty())
            continue;
        if (!out.isEmpty())
            out += QLatin1Char(' ');
        out += *p;
    }
    return out;
}

// The separator appears only between two texts that are both present, so callers can pass an empty
// half without leaving a stray separator or line break.
QString joined(const QString& first, const QString& separator, const QString& second) {
    if (first.isEmpty())
        return second;
    if (second.isEmpty())
        return first;
    QString out;
    out.reserve(first.size() + separator.size() + second.size());
    out += first;
    out += separator;
    out += second;
    return out;
}

// The first `n` user-perceived characters: never half a surrogate pair or a letter
// without its accents.
QString firstCharacters(const QString& text, qsizetype n) {
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    // For "e" plus a combining accent followed by "a", n = 1 stops at position 2 and keeps the
    // accent. A text with fewer than n characters is returned whole, as is any text when n is
    // below 1.
    for (qsizetype count = 0; boundaries.toNextBoundary() != -1;)
        if (++count == n)
            return text.left(boundaries.position());
    return text;
}

QString localized(const char* key) { return Bundle::mainBundle().localizedString(QString::fromLatin1(key)); }

} // namespace

VLDateTimePreferences& ClocksList::dateTime() const {
    return m_dateTime ? *m_dateTime : VLDateTimePreferences::prefs();
}

// The key gathers what the formatted texts depend on: both generations, the zone offset and the
// format choices. A new format setting that affects the texts has to be added to it, or stale
// texts could be taken for current ones.
ClockFormatters& ClocksList::formattersFor(ClockFormatters& kept, const Fields& f) const {
    const ClockFormatters::Key key{dateTime().formatsGeneration(), m_textsGeneration, f.offset, f.timeFormat,
                                   f.dateFormat, f.dateStyle, f.weekdayStyle, f.showSeconds, f.useBeats};
    // Clocks with one time format fill one table of seconds between them, whatever their zone.
    kept.use(key, [this, &key] {
        const SecondTextsKey shared{key.serviceGeneration, key.clocksGeneration, key.timeFormat, key.showSeconds};
        // The map holds weak references, so a table lives only as long as some formatter owns it.
        // Dropping the expired entries here keeps the map from growing with each new generation.
        std::erase_if(m_secondTexts, [](const auto& entry) { return entry.second.expired(); });
        std::shared_ptr<ClockFormatters::SecondTexts> texts = m_secondTexts[shared].lock();
        // The local shared pointer owns the new table until it is returned; the map's weak entry
        // alone would not keep it alive.
        if (!texts)
            m_secondTexts[shared] = texts = std::make_shared<ClockFormatters::SecondTexts>();
        return texts;
    });
    return kept;
}

QString ClocksList::_timeForClock(const Fields& f, Date date, ClockFormatters& formatters) const {
    return formattersFor(formatters, f).time(dateTime(), date);
}

// Order of preference: the zone abbreviation if asked for and shown alone, then the user's
// alternate text, then the localized city. The length limit applies to alternate texts, even those
// of zone clocks, and to city names. A limit below 1 means the full name.
QString ClocksList::_nameForClock(const Dict& clock, bool preferTimeZone, qsizetype abbreviateToChars) const {
    if (preferTimeZone && HRLClockShowsOnlyTimeZone(clock))
        return HRLLocalizedAbbreviation(clock.value(field::TimeZone).string());
    QString name = clock.value(field::AlternateText).string();
    if (name.isEmpty()) {
        name = HRLClockLocalizedCity(clock);
        if (!HRLClockIsCity(clock))
            return name; // a zone's abbreviation is short already
    }
    return abbreviateToChars >= 1 ? firstCharacters(name, abbreviateToChars) : name;
}

// Tells whether the clock's calendar day differs from the local one, where localTimeOffset is the
// clock's offset minus the local offset in seconds. A clock 9 hours ahead that reads 02:00 has s =
// 7200 < 32400, so its day began while the local day was still the previous one: "+". The doubled
// signs need a difference of more than 24 hours, such as 25 hours at 00:30, where 1800 + 86400 <
// 90000.
QString ClocksList::_dateChangeStringForDate(Date date, int32_t zone, int32_t localTimeOffset) const {
    const int s = HRLSecondsOfDay(date, zone);
    const int d = localTimeOffset;
    if (d > 0) {
        if (s + 86400 < d)
            return QStringLiteral("++");
        return s < d ? QStringLiteral("+") : QString();
    }
    if (d < 0) {
        // The clock's time of day is turned into the local one, because when the clock is behind
        // it is the local day that has moved on. Five hours behind at 22:00 gives 79200 + 18000 =
        // 97200, which wraps to 10800 (03:00); that is below 18000, so the answer is "-".
        const int t = ((s - d) % 86400 + 86400) % 86400; // the local time of day
        if (t + 86400 < -d)
            return QStringLiteral("--");
        return t < -d ? QStringLiteral("-") : QString();
    }
    return QString();
}

QString ClocksList::_offsetStringForLocalTimeOffset(int32_t offset, qint64 timeFormat) const {
    // timeFormat counts from 1 while the table is indexed from 0. Zero, a number beyond the table
    // or a missing table leaves the format empty, and the service's own separator is used.
    const Dict format = gTimeFormats && timeFormat >= 1 && timeFormat <= gTimeFormats->numFormats()
                            ? gTimeFormats->formatAtPrefsIndex(timeFormat - 1)
                            : Dict();
    const QString separator = format.isEmpty() ? dateTime().timeSeparator() : format.value(field::Separator).string();
    // The sign is written separately and the arithmetic runs on the absolute value, so that -12600
    // gives "[-3:30]" with a colon and -1800 still shows its minus in "[-0:30]". Widening to 64
    // bits first keeps the lowest 32-bit value from overflowing. Seconds beyond the full minute
    // are dropped.
    const qint64 x = std::abs(qint64(offset));
    return formatText(QStringLiteral("[%@%ld%@%02ld]"),
                      {offset < 0 ? "-" : "+", x / 3600, separator, (x % 3600) / 60});
}

// Pieces that the clock does not show stay empty, and line() later skips them, so the layout code
// need not look at the show flags again. The exceptions are showsZone and showsName, which decide
// the layout itself. When no ready name is passed, the full one is worked out here.
ClocksList::Pieces ClocksList::piecesForClock(const Dict& clock, const Fields& f, Date date, bool withTime,
                                              ClockFormatters& kept, const QString* name) const {
    Pieces p;
    p.zoneOffset = f.offset;
    VLDateTimePreferences& service = dateTime();
    ClockFormatters& formatters = formattersFor(kept, f);
    if (withTime)
        p.time = formatters.time(service, date);
    const int32_t fromLocal = f.offset - service.secondsFromGMT();
    if (f.showWeekday)
        p.weekday = formatters.weekday(service, date);
    if (f.showDate)
        p.date = formatters.date(service, date);
    if (f.showDateChange)
        p.dateChange = _dateChangeStringForDate(date, f.offset, fromLocal);
    if (f.showOffset)
        p.offset = _offsetStringForLocalTimeOffset(fromLocal, f.timeFormat);
    if (f.showUTCOffset)
        p.utcOffset = formatters.utcOffset(service, date);
    // A zone clock setting without an abbreviation counts as not showing the zone, so no empty
    // parentheses or empty first line can come from it.
    p.showsZone = f.showTimeZone && !f.timeZone.isEmpty();
    if (p.showsZone)
        p.zone = HRLLocalizedAbbreviation(f.timeZone);
    p.showsName = f.showCity;
    if (p.showsName)
        p.name = name ? *name : _nameForClock(clock, false, 0);
    return p;
}

// Both caches are rebuilt together when the number of clocks changes, which invalidates references
// handed out earlier. A change that keeps the count is not noticed here; it must show through
// m_textsGeneration, which the users of these entries compare. The index must be valid, since it
// is not checked.
ClocksList::KeptTexts& ClocksList::keptAt(qsizetype index) const {
    if (m_piecesCache.size() != size_t(m_clocks.size()) || m_kept.size() != size_t(m_clocks.size())) {
        m_piecesCache.assign(m_clocks.size(), CachedPieces{});
        m_kept.clear();
        m_kept.resize(m_clocks.size());
    }
    return m_kept[size_t(index)];
}

// The parsed fields are reused until the texts generation moves on. The reference stays good until
// the entry is rebuilt, so it should not be kept beyond the current call.
const ClocksList::Fields& ClocksList::keptFields(qsizetype index) const {
    KeptTexts& kept = keptAt(index);
    if (!kept.fields || kept.fieldsGeneration != m_textsGeneration) {
        kept.fields = std::make_shared<const Fields>(m_clocks.at(index));
        kept.fieldsGeneration = m_textsGeneration;
    }
    return *kept.fields;
}

// One clock can be asked for its name in several forms, for instance in full and cut to three
// characters, so each pair of arguments has its own entry. A new generation drops them all. Use or
// copy the result before asking for another form, as adding an entry may move the stored ones.
const QString& ClocksList::keptName(qsizetype index, bool preferTimeZone, qsizetype abbreviateToChars) const {
    KeptTexts& kept = keptAt(index);
    if (kept.namesGeneration != m_textsGeneration) {
        kept.names.clear();
        kept.namesGeneration = m_textsGeneration;
    }
    for (const KeptTexts::Name& n : kept.names)
        if (n.preferTimeZone == preferTimeZone && n.abbreviateToChars == abbreviateToChars)
            return n.text;
    kept.names.push_back({preferTimeZone, abbreviateToChars, _nameForClock(m_clocks.at(index), preferTimeZone, abbreviateToChars)});
    return kept.names.back().text;
}

std::optional<Date> ClocksList::nextTransitionAt(qsizetype index, Date date) const {
    KeptTexts& kept = keptAt(index);
    // The next transition stays the same from the date it was found for up to itself.
    const bool valid = kept.transitionGeneration == m_textsGeneration && !(date < kept.transitionFrom) &&
                       kept.nextTransition && date < *kept.nextTransition;
    if (!valid) {
        kept.nextTransition = HRLClockDSTStateAtDate(m_clocks.at(index), date).nextTransition;
        kept.transitionFrom = date;
        kept.transitionGeneration = m_textsGeneration;
    }
    return kept.nextTransition;
}

// Returns the pieces kept for this clock, rebuilding them when the date or either generation
// differs. The reference is into the cache, and the next call for the same index with another date
// overwrites what it refers to.
const ClocksList::Pieces& ClocksList::piecesAtIndex(qsizetype index, Date date, bool withTime) const {
    // This call has to come before m_piecesCache is indexed, because keptAt() is what brings both
    // caches to the size of the clock list.
    ClockFormatters& formatters = keptAt(index).formatters;
    const Fields& fields = keptFields(index);
    CachedPieces& kept = m_piecesCache[index];
    const Dict& clock = m_clocks.at(index);
    // A change of the service's formats shows at once, before its notice reaches the list.
    if (kept.generation != m_textsGeneration || kept.date != date ||
        kept.serviceGeneration != dateTime().formatsGeneration()) {
        // The name is looked up only for clocks that show it. It comes from the name cache, so a
        // new date does not cause it to be localized again.
        const QString* name = fields.showCity ? &keptName(index, false, 0) : nullptr;
        kept = CachedPieces{date, m_textsGeneration, dateTime().formatsGeneration(), withTime,
                            piecesForClock(clock, fields, date, withTime, formatters, name)};
    } else if (withTime && !kept.hasTime) {
        kept.pieces.time = _timeForClock(fields, date, formatters);
        kept.hasTime = true;
    }
    return kept.pieces;
}

QString ClocksList::timeAtIndex(qsizetype index, Date date, int32_t* zone) const {
    const Pieces& p = piecesAtIndex(index, date, true);
    if (zone)
        *zone = p.zoneOffset;
    return p.dateChange.isEmpty() ? p.time : formatText(QStringLiteral("%@ %@"), {p.dateChange, p.time});
}

// Serves callers that draw the time from a number, so the pieces are requested without the
// formatted time. The three out parameters may each be null.
int ClocksList::secondsAtIndex(qsizetype index, Date date, int32_t* zone, QString* dateChange,
                               QString* utcOffset) const {
    const Pieces& p = piecesAtIndex(index, date, false);
    if (zone)
        *zone = p.zoneOffset;
    if (dateChange)
        *dateChange = p.dateChange;
    if (utcOffset)
        *utcOffset = p.utcOffset;
    return HRLSecondsOfDay(date, p.zoneOffset);
}

QString ClocksList::nameAtIndex(qsizetype index, bool preferTimeZone, qsizetype abbreviateToChars) const {
    return keptName(index, preferTimeZone, abbreviateToChars);
}

QString ClocksList::fullNameAtIndex(qsizetype index) const {
    const Dict& clock = m_clocks.at(index);
    const QString name = HRLClockLocalizedCity(clock);
    const QString alternate = clock.value(field::AlternateText).string();
    if (alternate.isEmpty())
        return name;
    // The user's text is an argument, never part of the format.
    return formatText(localized("AlternateTextAndCityOrAbbreviation"), {alternate, name});
}

QString ClocksList::trueNameAtIndex(qsizetype index) const { return HRLClockLocalizedCity(m_clocks.at(index)); }

QString ClocksList::nameAndTimeAtIndex(qsizetype index, Date date, bool preferTimeZone,
                                       qsizetype abbreviateToChars, int32_t* zone) const {
    const Pieces& p = piecesAtIndex(index, date, true);
    if (zone)
        *zone = p.zoneOffset;
    // The separator is added even if the name is empty, unlike in joined(), and the day change
    // mark is left out. The pieces reference survives keptName(), because the caches already have
    // the right size and are not rebuilt.
    return keptName(index, preferTimeZone, abbreviateToChars) + m_separator + p.time;
}

// A clock that shows a city or a zone gives its name; otherwise its weekday and date are used, and
// the name again if those are empty. isCity is set to true whenever the name is returned, even if
// that is a zone abbreviation. The zone comes from the caller and is not compared with the clock's
// own offset.
QString ClocksList::dockStringAtIndex(qsizetype index, Date date, int32_t zone, bool* isCity) const {
    const Dict& clock = m_clocks.at(index);
    const auto name = [&] {
        if (isCity)
            *isCity = true;
        return keptName(index, true, 0);
    };
    if (clock.value(field::ShowCity).boolValue() || clock.value(field::ShowTimeZone).boolValue())
        return name();
    const icu::SimpleTimeZone z = HRLFixedOffsetZone(zone);
    QString weekday, day;
    // The weekday style is fixed at 1 here, whatever style the clock itself has.
    if (clock.value(field::ShowWeekday).boolValue())
        weekday = dateTime().stringForDateWeekdayStyle(date, z, 1);
    if (clock.value(field::ShowDate).boolValue())
        day = dateTime().stringForDateDateFormat(date, z, clock.value(field::DateFormat).integerValue(),
                                                 clock.value(field::DateStyle).integerValue());
    const QString text = line({&weekday, &day});
    if (text.isEmpty())
        return name();
    if (isCity)
        *isCity = false;
    return text;
}

// Takes its choices from an options dictionary instead of a clock and uses the service's real
// local zone, not a fixed offset. The UTC offset is tied to the time: with "ShowTime" off it does
// not appear, even if its own option is on.
QString ClocksList::localClockForDate(Date date, const Dict& options) const {
    VLDateTimePreferences& service = dateTime();
    const icu::TimeZone& zone = service.localTimeZone();
    QString weekday, day, time, offset;
    if (options.value(field::ShowWeekday).boolValue())
        weekday = service.stringForDateWeekdayStyle(date, zone, options.value(field::WeekdayStyle).integerValue());
    if (options.value(field::ShowDate).boolValue())
        day = service.stringForDateDateFormat(date, zone, 0, options.value(field::DateStyle).integerValue());
    if (options.value(field::ShowTime).boolValue()) {
        time = service.stringForDateTimeFormat(date, zone, 0, options.value(field::ShowSeconds).boolValue());
        if (options.value(field::ShowUTCOffset).boolValue())
            offset = service.offsetForDate(date, zone, QStringLiteral("Z"));
    }
    return line({&weekday, &day, &time, &offset});
}

QString ClocksList::previewClock(const Dict& clock, Date date) const {
    // An "Index" of -1 stands for nothing chosen in both kinds of clock here, whereas
    // HRLClockHasNoCity() accepts it for city clocks only.
    if (clock.value(field::Index).integerValue() != -1)
        return digitalClock(clock, date, nullptr, false);
    return localized(HRLClockIsCity(clock) ? "NoCitySelected" : "NoTimeZoneSelected");
}

// With both name and zone the first part reads like "Paris (CET) [+1:00]"; a zone on its own goes
// without parentheses. Without either, the offset moves to the end of the weekday and date. The
// day change mark and the UTC offset are not part of this text.
QString ClocksList::analogClockAtIndex(qsizetype index, Date date) const {
    const Pieces& p = piecesAtIndex(index, date, false); // the face shows the time
    if (!p.showsZone && !p.showsName)
        return line({&p.weekday, &p.date, &p.offset});
    QString first;
    if (p.showsZone && p.showsName) {
        const QString zone = formatText(QStringLiteral("(%@)"), {p.zone});
        first = line({&p.name, &zone, &p.offset});
    } else {
        first = line({p.showsName ? &p.name : &p.zone, &p.offset});
    }
    return joined(first, m_separator, line({&p.weekday, &p.date}));
}

QString ClocksList::digitalClockAtIndex(qsizetype index, Date date, bool condense) const {
    return digitalText(piecesAtIndex(index, date, true), condense);
}

QString ClocksList::digitalClockAtIndex(qsizetype index, Date date, int32_t* zone, bool condense) const {
    const Pieces& p = piecesAtIndex(index, date, true);
    if (zone)
        *zone = p.zoneOffset;
    return digitalText(p, condense);
}

// For a record that need not be in the list: there is no index to cache under, so fields and
// formatters are made for this one call.
QString ClocksList::digitalClock(const Dict& clock, Date date, int32_t* zone, bool condense) const {
    ClockFormatters formatters;
    const Pieces p = piecesForClock(clock, Fields(clock), date, true, formatters);
    if (zone)
        *zone = p.zoneOffset;
    return digitalText(p, condense);
}

// Arranges ready pieces into two halves. Uncondensed, they are joined by the user's separator, and
// a clock with neither name nor zone has an empty first half, so no separator appears. Condensed,
// they become two lines.
QString ClocksList::digitalText(const Pieces& p, bool condense) const {
    static const QString none;
    QString first, second;
    if (!condense) {
        if (p.showsName) {
            first = line({&p.name, &p.offset});
            second = line({&p.weekday, &p.date, &p.dateChange, &p.time, &p.utcOffset, &p.zone});
        } else if (p.showsZone) {
            first = line({&p.zone, &p.offset});
            second = line({&p.weekday, &p.date, &p.dateChange, &p.time, &p.utcOffset});
        } else {
            second = line({&p.weekday, &p.date, &p.dateChange, &p.time, &p.utcOffset, &p.offset});
        }
        return joined(first, m_separator, second);
    }
    if (p.showsName || p.showsZone) {
        first = line({p.showsName ? &p.name : &p.zone, &p.offset});
        // When the zone already stands on the first line for want of a name, an empty piece takes
        // its slot here so that it is not shown twice.
        second = line({&p.weekday, &p.date, &p.dateChange, &p.time, &p.utcOffset, p.showsName ? &p.zone : &none});
    } else if (!p.date.isEmpty() && p.offset.isEmpty() && p.utcOffset.isEmpty()) {
        first = p.date;
        second = line({&p.weekday, &p.dateChange, &p.time});
    } else if (!p.date.isEmpty()) {
        first = line({&p.weekday, &p.date});
        second = line({&p.dateChange, &p.time, &p.utcOffset, &p.offset});
    } else {
        first = p.weekday;
        second = line({&p.dateChange, &p.time, &p.utcOffset, &p.offset});
    }
    return joined(first, QStringLiteral("\n"), second);
}

QString ClocksList::digitalClockAtIndex(qsizetype index, Date date, Transition showTransition) const {
    const QString text = digitalClockAtIndex(index, date, false);
    if (showTransition == Transition::Hidden)
        return text;
    // Zone clocks and city clocks without a city never carry the mark.
    const Fields& f = keptFields(index);
    if (!f.isCity || f.hasNoCity)
        return text;
    const std::optional<Date> next = nextTransitionAt(index, date);
    if (!next)
        return text;
    double days, hours, minutes, seconds;
    HRLSplitTimeInterval(days, hours, minutes, seconds, next->secondsSince(date));
    // Only the days part of the interval decides: 6 days and 23 hours ahead is marked, exactly 7
    // days is not. The finished text goes in as an argument, so percent signs in a name are not
    // read as format.
    return days < 7 ? formatText(localized("TransitionMark"), {text}) : text;
}

} // namespace hrl
