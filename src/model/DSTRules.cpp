#include "DSTRules.h"

#include "DSTCalendar.h"
#include "DSTYearTransitions.h"
#include "platform/bundles/Bundle.h"

#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace hrl {

namespace {

constexpr double kOneDay = 86400.0;

template <typename List> void sortByDate(List& list) {
    std::stable_sort(list.begin(), list.end(), [](const DSTTransition& a, const DSTTransition& b) {
        return a.transitionDate < b.transitionDate;
    });
}

DSTInfo extraRuleAt(const Value& extraRules, qsizetype i) {
    return dstInfo(extraRules.at(i).data());  // an element that is not data: all zero
}

qsizetype extraRuleCount(const Value& extraRules) {
    return extraRules.isArray() ? extraRules.count() : 0;
}

// The localized reasons of a failed consistency check.
QString validationMessage(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
}

double secondsFromGMT(Date date, const icu::TimeZone& zone) {
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone.getOffset(date.toUDate(), false, raw, dst, status);
    return U_SUCCESS(status) ? (raw + dst) / 1000.0 : 0.0;
}

} // namespace

void HRLDSTInfoInit(DSTInfo& info) {
    info = DSTInfo{};
    info.offset = 3600;
    info.begin = DSTInfoHalf{0, 0, 1, 1, 1};
    info.end = DSTInfoHalf{0, 0, 1, 1, 1};
}

void HRLSplitTimeInterval(double& days, double& hours, double& minutes, double& seconds,
                          double interval) {
    const double x = interval;
    const double r = x - std::trunc(x / 60) * 60;
    seconds = std::ceil(r);
    const double m = (x - std::trunc(r)) / 60;
    minutes = std::trunc(m - std::trunc(m / 60) * 60);
    const double h = (m - minutes) / 60;
    hours = std::trunc(h - std::trunc(h / 24) * 24);
    days = std::trunc((h - hours) / 24);
    if (seconds >= 60) {
        seconds = 0;
        minutes += 1;
        if (minutes >= 60) {
            minutes = 0;
            hours += 1;
            if (hours >= 24) {
                hours = 0;
                days += 1;
            }
        }
    }
}

int HRLLastDayOfMonth(int month, int year) { return dstcalendar::daysInMonth(month, year); }

Date HRLDSTTransitionDate(int32_t seconds, int day, int weekday, int week, int month, int year,
                          int era, int32_t zoneOffset) {
    // The day is found at local midnight and the time of day added afterwards (the calendar
    // carries seconds linearly), so a time of 24 h or more, or a negative one, moves the
    // transition without changing which day the rule picks.
    double midnight;
    if (day != 0) {
        midnight = dstcalendar::dayStart(era, year, month, day);
        if (weekday != 0) {
            const int wd = dstcalendar::fieldsOf(midnight).weekday;
            int adjusted = day;
            if (wd > weekday)
                adjusted = day + (weekday - wd) + 7 * week;
            else if (wd < weekday)
                adjusted = day + (weekday - wd) + 7 * (week - 1);
            if (adjusted != day)
                midnight = dstcalendar::dayStart(era, year, month, adjusted);
        }
    } else {
        midnight = dstcalendar::weekdayInMonthStart(era, year, month, weekday, week);
        if (week == 5 && dstcalendar::fieldsOf(midnight).month != month)
            midnight = dstcalendar::weekdayInMonthStart(era, year, month, weekday, 4);
    }
    return Date(midnight + double(seconds) - double(zoneOffset));
}

std::array<DSTTransition, 2> HRLDSTTransitionsAroundDate(Date date, int32_t standardZoneOffset,
                                                         int32_t daylightZoneOffset,
                                                         const DSTInfo& rule) {
    const DSTYearTransitions years =
        HRLDSTYearTransitions(date, standardZoneOffset, daylightZoneOffset, rule);
    Date b = years.begin[1];
    Date e = years.end[1];
    // A date exactly at a transition belongs to the period that transition starts, so the
    // other transition returned is the one that ends that period, never one in the past: a
    // timer set for the next transition asks again at that very instant.
    if (b < e) {  // northern pattern: begin and end in the same year
        if (date < b)
            e = years.end[0];
        else if (date >= e)
            b = years.begin[2];
    } else {  // southern pattern: DST spans the new year
        if (date < e)
            b = years.begin[0];
        else if (date >= b)
            e = years.end[2];
    }
    // That holds while each half stays in its own year. A half whose date leaves it (an end
    // "last Sunday on or before 2 January" falls in the December before) can leave both
    // answers on one side of the date, or one transition between them: then the period is
    // found in the three years' transitions in date order.
    const Date lo = std::min(b, e), hi = std::max(b, e);
    bool brackets = lo <= date && date < hi;
    for (int y = 0; y < 3 && brackets; ++y)
        brackets = !(lo < years.begin[y] && years.begin[y] < hi) &&
                   !(lo < years.end[y] && years.end[y] < hi);
    if (brackets)
        return {DSTTransition{b, DSTTransitionType::Begin}, DSTTransition{e, DSTTransitionType::End}};
    QVarLengthArray<DSTTransition, 6> all;
    for (int y = 0; y < 3; ++y) {
        all.append({years.begin[y], DSTTransitionType::Begin});
        all.append({years.end[y], DSTTransitionType::End});
    }
    sortByDate(all);
    const DSTTransition* last = nullptr;
    for (const DSTTransition& t : all)
        if (t.transitionDate <= date)
            last = &t;
    if (last) {
        const DSTTransitionType other = last->type == DSTTransitionType::Begin
                                            ? DSTTransitionType::End
                                            : DSTTransitionType::Begin;
        for (const DSTTransition& t : all)
            if (t.type == other && date < t.transitionDate) {
                (last->type == DSTTransitionType::Begin ? b : e) = last->transitionDate;
                (other == DSTTransitionType::Begin ? b : e) = t.transitionDate;
                break;
            }
    }
    return {DSTTransition{b, DSTTransitionType::Begin}, DSTTransition{e, DSTTransitionType::End}};
}

bool HRLValidateDSTInfo(const Value& extraRules, QString* message, const DSTInfo& rule) {
    if (message)
        *message = QString();
    const qsizetype extraCount = extraRuleCount(extraRules);
    const bool hasExtra = extraCount > 0;
    std::vector<DSTInfo> rules{rule};
    for (qsizetype i = 0; i < extraCount; ++i)
        rules.push_back(extraRuleAt(extraRules, i));

    // Begin halves in UTC, end halves in UTC + the DST offset.
    const auto yearList = [&](int year) {
        std::vector<DSTTransition> list;
        for (size_t p = 0; p < rules.size(); ++p) {
            const DSTInfoHalf& b = rules[p].begin;
            const DSTInfoHalf& e = rules[p].end;
            list.push_back({HRLDSTTransitionDate(b.seconds, b.day, b.weekday, b.week, b.month,
                                                 year, 1, 0),
                            DSTTransitionType::Begin, int(p)});
            list.push_back({HRLDSTTransitionDate(e.seconds, e.day, e.weekday, e.week, e.month,
                                                 year, 1, rule.offset),
                            DSTTransitionType::End, int(p)});
        }
        sortByDate(list);
        return list;
    };

    static constexpr int kSampleYears[] = {2001, 2002, 2003, 2009, 2010, 2005, 2006,
                                           2024, 2008, 2020, 2004, 2016, 2000, 2012};
    std::map<int, std::vector<DSTTransition>> lists;
    for (int y : kSampleYears)
        for (int t = y - 1; t <= y + 1; ++t)
            if (!lists.count(t))
                lists.emplace(t, yearList(t));

    const auto fail = [&](const char* key) {
        if (message)
            *message = validationMessage(key);
        return false;
    };

    bool shortGap = false;
    for (int y : kSampleYears) {
        std::vector<DSTTransition> list;
        list.push_back(lists[y - 1].back());
        list.insert(list.end(), lists[y].begin(), lists[y].end());
        list.push_back(lists[y + 1].front());
        sortByDate(list);

        for (size_t i = 1; i < list.size(); ++i)
            if (list[i].type == list[i - 1].type)
                return fail(hasExtra ? "ValidDSTInfo4" : "ValidDSTInfo1");
        // Each period must end before another begins. The last entry of the list has no
        // follower within the list, so it is not checked here.
        if (hasExtra && list.size() > 1)
            for (size_t i = 0; i + 1 < list.size(); ++i)
                if (list[i].type == DSTTransitionType::Begin &&
                    list[i + 1].period != list[i].period)
                    return fail("ValidDSTInfo4");
        for (size_t i = 1; i < list.size(); ++i) {
            if (list[i].transitionDate.secondsSince(list[i - 1].transitionDate) < kOneDay) {
                if (!message)
                    return false;
                shortGap = true;
            }
        }
    }
    if (shortGap)
        return fail(hasExtra ? "ValidDSTInfo5" : "ValidDSTInfo2");
    return true;
}

bool HRLIsDaylightSavingTime(const Value& rule, const Value& extraRules,
                             const Value& allYearRound, Date date, int32_t standardZoneOffset,
                             Date* begin, Date* end) {
    const auto answer = [&](bool result, Date b, Date e) {
        if (begin)
            *begin = b;
        if (end)
            *end = e;
        return result;
    };
    if (allYearRound.boolValue())
        return answer(true, date, date);
    const DSTInfo main = dstInfo(rule.data());
    if (main.observes == 0)
        return answer(false, date, date);
    const int32_t daylightZoneOffset = standardZoneOffset + main.offset;

    Date b, e;
    const qsizetype extraCount = extraRuleCount(extraRules);
    if (extraCount == 0) {
        const auto around =
            HRLDSTTransitionsAroundDate(date, standardZoneOffset, daylightZoneOffset, main);
        b = around[0].transitionDate;
        e = around[1].transitionDate;
    } else {
        // Every rule brackets the date with one transition at or before it and one at or
        // after it, so in date order the n + 1 earlier ones come first.
        QVarLengthArray<DSTTransition, 8> all;
        const auto add = [&](const DSTInfo& r) {
            const auto around =
                HRLDSTTransitionsAroundDate(date, standardZoneOffset, daylightZoneOffset, r);
            all.append(around[0]);
            all.append(around[1]);
        };
        add(main);
        for (qsizetype i = 0; i < extraCount; ++i)
            add(extraRuleAt(extraRules, i));
        sortByDate(all);
        const DSTTransition& last = all[extraCount];
        const DSTTransition& next = all[extraCount + 1];
        if (last.type == DSTTransitionType::Begin) {
            b = last.transitionDate;
            e = next.transitionDate;
        } else {
            e = last.transitionDate;
            b = next.transitionDate;
        }
    }
    const bool inDST = b < e ? (b <= date && date < e) : (date < e || date >= b);
    return answer(inDST, b, e);
}

Date HRLDateMinusGMTOffset(Date date, const icu::TimeZone& zone) {
    return date.addingSeconds(-secondsFromGMT(date, zone));
}

Date HRLDatePlusGMTOffset(Date date, const icu::TimeZone& zone) {
    return date.addingSeconds(secondsFromGMT(date, zone));
}

} // namespace hrl
