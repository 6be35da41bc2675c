/*
 * Turns a POSIX TZ string, such as the footer of a compiled zone file, into an offset from GMT
 * plus at most one DST rule. The Parser reads left to right and remembers its first failure, and
 * parsePosixRule checks for one before it reads on or uses what it read. The result tells
 * malformed text from well-formed text that has no DST rule form. Zones whose "daylight" time is
 * behind standard time are rewritten so that the DST offset is positive.
 */
#include "PosixRule.h"

#include "TzifFile.h"

#include <optional>
#include <utility>

namespace hrl {

namespace {

using Status = PosixRuleResult::Status;

struct Failure {
    Status status;
    QString error;
};

struct Date {
    int month, week, weekday;  // weekday 0 = Sunday, as in the string
};

// A recursive-descent reader over the TZ string; each read either advances or fails.
class Parser {
public:
    // Keeps only a view of the text, so the bytes must outlive the parser.
    explicit Parser(QByteArrayView text) : m_text(text) {}

    bool atEnd() const { return m_at == m_text.size(); }
    bool accept(char c) {
        if (!atEnd() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    const std::optional<Failure>& failure() const { return m_failure; }

    // Reads a plain name such as "EST" or a quoted one such as "<+03>", which may hold digits and
    // signs and is returned without the brackets. Both need at least three characters.
    QString name() {
        const qsizetype start = m_at;
        if (accept('<')) {
            while (!atEnd() && (isAlpha(m_text[m_at]) || isDigit(m_text[m_at]) ||
                                m_text[m_at] == '+' || m_text[m_at] == '-'))
                ++m_at;
            // Measured before the '>' is consumed: for "<+03>" at position 0, m_at is 4 here and
            // the length is 3.
            const qsizetype length = m_at - start - 1;
            if (!accept('>') || length < 3)
                return fail("malformed quoted zone name"), QString();
            return QString::fromLatin1(m_text.sliced(start + 1, length));
        }
        while (!atEnd() && isAlpha(m_text[m_at]))
            ++m_at;
        if (m_at - start < 3)
            return fail("zone name of fewer than three letters"), QString();
        return QString::fromLatin1(m_text.sliced(start, m_at - start));
    }

    // [+-]h[h..][:mm[:ss]] in seconds, with at most `maxHours` hours.
    int32_t signedTime(int maxHours) {
        // The comma expression consumes an optional '+' and gives 1 whether or not one was there.
        const int sign = accept('-') ? -1 : (accept('+'), 1);
        // Three digits are needed because rule times run up to 167 hours. A missing number comes
        // back as -1 and fails the range test below.
        const int hours = number(3);
        if (hours < 0 || hours > maxHours)
            return fail("hours out of range"), 0;
        int minutes = 0, seconds = 0;
        if (accept(':')) {
            minutes = number(2);
            if (minutes < 0 || minutes > 59)
                return fail("minutes out of range"), 0;
            if (accept(':')) {
                seconds = number(2);
                if (seconds < 0 || seconds > 59)
                    return fail("seconds out of range"), 0;
            }
        }
        return sign * (hours * 3600 + minutes * 60 + seconds);
    }

    // Mm.w.d; the Julian forms are recognised only to be refused.
    Date date() {
        if (accept('M')) {
            const int m = number(2);
            // A missing dot gives -1, which the range test below rejects together with values that
            // are out of range. Week 5 is valid and means the last such weekday of the month.
            const int w = accept('.') ? number(1) : -1;
            const int d = accept('.') ? number(1) : -1;
            if (m < 1 || m > 12 || w < 1 || w > 5 || d < 0 || d > 6)
                return fail("malformed Mm.w.d rule"), Date{};
            return Date{m, w, d};
        }
        if (!atEnd() && (m_text[m_at] == 'J' || isDigit(m_text[m_at]))) {
            // Assigned directly instead of through fail(), because the text is valid and needs the
            // status NotConvertible, not Malformed. This cannot hide an earlier failure, since
            // date() is called only while there is none.
            m_failure = Failure{Status::NotConvertible,
                                QStringLiteral("Julian-day rules (Jn, n) have no DST rule form")};
            return Date{};
        }
        return fail("expected a Mm.w.d rule"), Date{};
    }

    void fail(const char* why) {
        // Keeps the first failure, which is the cause; later ones would only follow from it.
        if (!m_failure)
            m_failure = Failure{Status::Malformed, QStringLiteral("%1 at position %2")
                                                       .arg(QLatin1String(why))
                                                       .arg(m_at)};
    }

private:
    static bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // One to maxDigits decimal digits; -1 when there is none.
    int number(int maxDigits) {
        int value = 0, digits = 0;
        while (!atEnd() && isDigit(m_text[m_at]) && digits < maxDigits) {
            value = value * 10 + (m_text[m_at] - '0');
            ++m_at;
            ++digits;
        }
        return digits ? value : -1;
    }

    QByteArrayView m_text;
    qsizetype m_at = 0;
    std::optional<Failure> m_failure;
};

constexpr int kMaxOffsetHours = 24;
// Rule times may be negative or run past a day, an extension to POSIX that tz data uses.
// "M3.5.0/-1" means 23:00 on the day before the last Sunday of March.
constexpr int kMaxRuleTimeHours = 167;
// 02:00 local time, which POSIX prescribes when a rule has no "/time".
constexpr int32_t kDefaultRuleTime = 7200;

// The string counts weekdays from Sunday as 0, DSTInfoHalf from Sunday as 1, so Saturday goes from
// 6 to 7.
DSTInfoHalf halfOf(const Date& d, int32_t seconds) {
    return DSTInfoHalf{seconds, 0, int16_t(d.weekday + 1), int16_t(d.week), int16_t(d.month)};
}

PosixRuleResult succeeded(const PosixZoneRule& rule) {
    PosixRuleResult r;
    r.status = Status::Ok;
    r.rule = rule;
    return r;
}

PosixRuleResult failedWith(Status status, QString error) {
    PosixRuleResult r;
    r.status = status;
    r.error = std::move(error);
    return r;
}

} // namespace

// For "EST5EDT,M3.2.0,M11.1.0" the result is a gmtDelta of -18000, an offset of 3600, and changes
// on the second Sunday of March and the first Sunday of November, both at 7200 seconds.
PosixRuleResult parsePosixRule(QByteArrayView tz) {
    Parser p(tz);
    PosixZoneRule rule;
    rule.standardAbbreviation = p.name();
    if (!p.failure())
        rule.gmtDelta = -p.signedTime(kMaxOffsetHours);
    if (p.failure())
        return failedWith(p.failure()->status, p.failure()->error);
    if (p.atEnd())
        return succeeded(rule);  // no DST

    rule.daylightAbbreviation = p.name();
    // POSIX puts daylight time one hour ahead of standard time unless the string gives its own
    // offset.
    int32_t daylightDelta = rule.gmtDelta + 3600;
    // A comma here means that no offset was given, and accept has already consumed it. Otherwise
    // an offset is read, and the comma must follow it unless the string ends.
    if (!p.failure() && !p.atEnd() && !p.accept(',')) {
        daylightDelta = -p.signedTime(kMaxOffsetHours);
        if (!p.failure() && !p.atEnd() && !p.accept(','))
            p.fail("expected ',' before the rules");
    }
    if (p.failure())
        return failedWith(p.failure()->status, p.failure()->error);
    // A daylight time without rules is well-formed, but its dates are the C library's choice.
    if (p.atEnd())
        return failedWith(Status::NotConvertible, QStringLiteral("daylight time without rules"));

    const Date start = p.date();
    int32_t startTime = kDefaultRuleTime, endTime = kDefaultRuleTime;
    if (!p.failure() && p.accept('/'))
        startTime = p.signedTime(kMaxRuleTimeHours);
    if (!p.failure() && !p.accept(','))
        p.fail("expected ',' between the rules");
    // The end date is read only if all went well so far, since date() must not run after a
    // failure. The empty Date is never used, because the check below returns first.
    const Date end = p.failure() ? Date{} : p.date();
    if (!p.failure() && p.accept('/'))
        endTime = p.signedTime(kMaxRuleTimeHours);
    if (!p.failure() && !p.atEnd())
        p.fail("unexpected text after the rules");
    if (p.failure())
        return failedWith(p.failure()->status, p.failure()->error);

    DSTInfoHalf begin = halfOf(start, startTime);
    DSTInfoHalf finish = halfOf(end, endTime);
    // Irish time, "IST-1GMT0,M10.5.0,M3.5.0/1", has a standard offset of 3600 and a winter one of
    // 0. Swapping makes GMT standard and IST daylight time, with an offset of 3600 from March to
    // October. The times need no adjustment, because each is given in the local time in force just
    // before its change, and that does not depend on which side is called standard.
    if (daylightDelta < rule.gmtDelta) {
        std::swap(rule.gmtDelta, daylightDelta);
        std::swap(rule.standardAbbreviation, rule.daylightAbbreviation);
        std::swap(begin, finish);
        rule.normalisedNegativeDST = true;
    }
    rule.dstInfo.observes = 1;
    rule.dstInfo.offset = daylightDelta - rule.gmtDelta;
    rule.dstInfo.begin = begin;
    rule.dstInfo.end = finish;
    return succeeded(rule);
}

PosixRuleResult posixRuleOfZoneFile(const QString& path) {
    QString error;
    const std::optional<TzifData> data = readTzifFile(path, &error);
    if (!data)
        return failedWith(Status::Malformed, error);
    // The footer is what describes the years after the last listed transition, so a file without
    // one gives no rule to parse.
    if (data->footer.isEmpty())
        return failedWith(Status::Malformed,
                          QStringLiteral("%1 has no TZ string footer").arg(path));
    return parsePosixRule(data->footer);
}

} // namespace hrl
