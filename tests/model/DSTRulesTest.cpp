/*
 * Checks daylight saving answers in three ways: against hand-worked UTC instants, against a sorted
 * list of many years' transitions, and against the same questions asked in other orders and on
 * other threads. Rules are built as structures, then encoded into data values, the form in which
 * the query function takes them; a small wrapper gathers its result and two output dates. The
 * final test turns to the validator, which accepts a set of rules or names the reason for refusing
 * it.
 */
#include "model/DSTRules.h"

#include "platform/bundles/Bundle.h"

#include "RuleFixtures.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include <thread>
#include <vector>

using namespace hrl;

namespace {

Date utc(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0) {
    return Date::fromCivilUTC(y, mo, d, h, mi, s);
}

Value data(const DSTInfo& r) { return Value::fromData(dataWithDSTInfo(r)); }

// Packs the rules as an array of encoded data values; the array converts to a Value on return.
Value extras(std::initializer_list<DSTInfo> rules) {
    Array a;
    for (const DSTInfo& r : rules)
        a.append(data(r));
    return a;
}

// Last Sunday of March 02:00 standard time to last Sunday of October 03:00 daylight time.
const DSTInfo kEuropean = test::dstRule({7200, 0, 1, 5, 3}, {10800, 0, 1, 5, 10});
// First Sunday of October to first Sunday of April.
const DSTInfo kSouthern = test::dstRule({7200, 0, 1, 1, 10}, {10800, 0, 1, 1, 4});
// Ends on the first Sunday on or after 30 December, which may be in January.
const DSTInfo kLateDecember = test::dstRule({7200, 0, 1, 5, 3}, {10800, 30, 1, 1, 12});
// A year with a break: March to June, then July to October.
const DSTInfo kFirstPeriod = test::dstRule({7200, 0, 1, 5, 3}, {10800, 0, 1, 1, 6});
// Each half reads seconds, day, weekday, week, month, with weekday 1 for Sunday. This begin is the
// first Sunday of July at 02:00, 7 July in 2024, five weeks after the first period ended on 2
// June.
const DSTInfo kSecondPeriod = test::dstRule({7200, 0, 1, 1, 7}, {10800, 0, 1, 5, 10});

// The two dates bracket the date asked about, but which one lies ahead depends on inDST. During
// daylight time begin is past and end is to come; otherwise end is past and begin is to come. For
// the European rule on 1 December 2024, begin is 30 March 2025 and end is 27 October 2024.
struct Answer {
    bool inDST;
    Date begin, end;
};

Answer ask(const Value& main, const Value& more, const Value& allYear, Date date, int32_t zone) {
    Answer a{};
    a.inDST = HRLIsDaylightSavingTime(main, more, allYear, date, zone, &a.begin, &a.end);
    return a;
}

} // namespace

// A begin is given in standard time and an end in daylight time, so the two halves subtract
// different offsets. In the zone 3600, 02:00 less one hour and 03:00 less two hours both give
// 01:00 UTC. In the zone 36000, 02:00 on Sunday 6 October 2024 less ten hours is 16:00 UTC on 5
// October, which is why the southern rows show Saturdays.
TEST(DSTRulesTest, DaylightSavingTimeAtADate) {
    struct Case {
        const char* what;
        DSTInfo main;
        Value more;
        // Seconds east of GMT in standard time; the daylight hour is not included.
        int32_t zone;
        Date date;
        bool inDST;
        Date begin, end;
    } cases[] = {
        {"European summer", kEuropean, {}, 3600, utc(2024, 7, 15), true, utc(2024, 3, 31, 1),
         utc(2024, 10, 27, 1)},
        {"European winter", kEuropean, {}, 3600, utc(2024, 1, 15), false, utc(2024, 3, 31, 1),
         utc(2023, 10, 29, 1)},
        {"European late autumn", kEuropean, {}, 3600, utc(2024, 12, 1), false,
         utc(2025, 3, 30, 1), utc(2024, 10, 27, 1)},
        {"the begin instant is in DST", kEuropean, {}, 3600, utc(2024, 3, 31, 1), true,
         utc(2024, 3, 31, 1), utc(2024, 10, 27, 1)},
        {"the end instant is not, and the next begin follows", kEuropean, {}, 3600,
         utc(2024, 10, 27, 1), false, utc(2025, 3, 30, 1), utc(2024, 10, 27, 1)},
        {"southern January", kSouthern, {}, 36000, utc(2024, 1, 15), true, utc(2023, 9, 30, 16),
         utc(2024, 4, 6, 16)},
        {"southern July", kSouthern, {}, 36000, utc(2024, 7, 15), false, utc(2024, 10, 5, 16),
         utc(2024, 4, 6, 16)},
        {"southern November", kSouthern, {}, 36000, utc(2024, 11, 15), true,
         utc(2024, 10, 5, 16), utc(2025, 4, 5, 16)},
        {"the southern begin instant, and the next end follows", kSouthern, {}, 36000,
         utc(2024, 10, 5, 16), true, utc(2024, 10, 5, 16), utc(2025, 4, 5, 16)},
        {"the southern end instant", kSouthern, {}, 36000, utc(2024, 4, 6, 16), false,
         utc(2024, 10, 5, 16), utc(2024, 4, 6, 16)},
        {"DST running into January", kLateDecember, {}, 0, utc(2025, 1, 3, 12), true,
         utc(2024, 3, 31, 2), utc(2025, 1, 5, 2)},
        {"after it ended in January", kLateDecember, {}, 0, utc(2025, 1, 10), false,
         utc(2025, 3, 30, 2), utc(2025, 1, 5, 2)},
        {"it will end next January", kLateDecember, {}, 0, utc(2025, 12, 31, 12), true,
         utc(2025, 3, 30, 2), utc(2026, 1, 4, 2)},
        {"it ended on 31 December", kLateDecember, {}, 0, utc(2024, 1, 2), false,
         utc(2024, 3, 31, 2), utc(2023, 12, 31, 2)},
        {"first of two periods", kFirstPeriod, extras({kSecondPeriod}), 0, utc(2024, 5, 1), true,
         utc(2024, 3, 31, 2), utc(2024, 6, 2, 2)},
        {"the break between them", kFirstPeriod, extras({kSecondPeriod}), 0, utc(2024, 6, 15),
         false, utc(2024, 7, 7, 2), utc(2024, 6, 2, 2)},
        {"second period", kFirstPeriod, extras({kSecondPeriod}), 0, utc(2024, 8, 1), true,
         utc(2024, 7, 7, 2), utc(2024, 10, 27, 2)},
        {"after both", kFirstPeriod, extras({kSecondPeriod}), 0, utc(2024, 12, 1), false,
         utc(2025, 3, 30, 2), utc(2024, 10, 27, 2)},
    };
    for (const Case& c : cases) {
        const Answer a = ask(data(c.main), c.more, {}, c.date, c.zone);
        EXPECT_EQ(a.inDST, c.inDST) << c.what;
        // Comparing ISO strings makes a failure print readable dates.
        EXPECT_EQ(a.begin.toIsoString(), c.begin.toIsoString()) << c.what;
        EXPECT_EQ(a.end.toIsoString(), c.end.toIsoString()) << c.what;
    }
}

// With no transitions to report, both output dates must equal the date asked about, whether the
// place has daylight time all year or not at all. The all-year flag wins over the rule: with it
// set, a rule that observes nothing still answers true.
TEST(DSTRulesTest, PlacesWithoutARuleOrWithDSTAllYear) {
    const Date d = utc(2024, 7, 15);
    DSTInfo off = kEuropean;
    off.observes = 0;
    struct Case {
        const char* what;
        Value main, allYear;
        bool inDST;
    } cases[] = {
        {"all year round, even when the rule observes nothing", data(off), true, true},
        {"all year round without a rule", {}, Value(1), true},
        {"the flag set to NO", data(off), false, false},
        {"a rule that observes nothing", data(off), {}, false},
        {"no rule", {}, {}, false},
        {"a rule that is not data", Value("DSTInfo"), {}, false},
    };
    for (const Case& c : cases) {
        const Answer a = ask(c.main, {}, c.allYear, d, 3600);
        EXPECT_EQ(a.inDST, c.inDST) << c.what;
        EXPECT_EQ(a.begin, d) << c.what;
        EXPECT_EQ(a.end, d) << c.what;
    }
    EXPECT_TRUE(HRLIsDaylightSavingTime(data(kEuropean), {}, {}, d, 3600));  // outs optional
}

// Both answers come from the function under test, so this fixes their agreement and not the dates
// themselves. The three dates fall before, within and after the main rule's 2024 period.
TEST(DSTRulesTest, ExtraRuleThatIsNotDataCountsAsAllZero) {
    for (const Date d : {utc(2024, 1, 1), utc(2024, 5, 1), utc(2024, 11, 30)}) {
        const Answer junk = ask(data(kEuropean), Array{Value("junk")}, {}, d, 0);
        const Answer zero = ask(data(kEuropean), extras({DSTInfo{}}), {}, d, 0);
        EXPECT_EQ(junk.inDST, zero.inDST);
        EXPECT_EQ(junk.begin, zero.begin);
        EXPECT_EQ(junk.end, zero.end);
    }
}

// The array is ordered by kind and not by time. For 15 January 2024 the begin in slot 0 is 31
// March 2024, later than the end of 29 October 2023 in slot 1.
TEST(DSTRulesTest, TransitionsAroundADateComeBeginFirst) {
    const auto around = HRLDSTTransitionsAroundDate(utc(2024, 1, 15), 3600, 7200, kEuropean);
    EXPECT_EQ(around[0].type, DSTTransitionType::Begin);
    EXPECT_EQ(around[0].transitionDate, utc(2024, 3, 31, 1));
    EXPECT_EQ(around[1].type, DSTTransitionType::End);
    EXPECT_EQ(around[1].transitionDate, utc(2023, 10, 29, 1));
}

// Rules whose halves leave their own year: the end of "last Sunday on or before 2 January"
// falls in the December before (29 December 2019 for 2020), the begin of "first Sunday on
// or after 29 December" in the January after. Around any date, the transitions returned are
// the last one at or before it and the next one of the other kind, as a plain list of every
// year's transitions says, so a timer for the next change never gets one in the past.
TEST(DSTRulesTest, TransitionsBracketTheDateForRulesLeavingTheirYear) {
    struct Case {
        const char* what;
        DSTInfo rule;
    } cases[] = {
        {"end moves back into December", test::dstRule({7200, 0, 1, 5, 3}, {10800, 2, 1, 0, 1})},
        {"begin moves on into January", test::dstRule({7200, 29, 1, 1, 12}, {10800, 0, 1, 5, 3})},
        {"end moves on into January", kLateDecember},
        {"inside the year", kEuropean},
        {"across the new year", kSouthern},
    };
    // The daylight offset must be the standard one plus the hour that the rules add:
    // HRLDSTTransitionsAroundDate is given both offsets, HRLIsDaylightSavingTime only the standard
    // one, and both are held to the same expected dates.
    const int32_t standard = 3600, daylight = 7200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString reason;
        // Only a valid rule gives a list in which begins and ends alternate, and the search below
        // relies on that.
        ASSERT_TRUE(HRLValidateDSTInfo(Value(), &reason, c.rule)) << reason.toStdString();
        std::vector<DSTTransition> all;
        // The years reach well beyond the dates asked about, 2018 to 2031, so that there is a
        // transition on either side of each date even when a half falls in a neighbouring year.
        for (int y = 2014; y <= 2036; ++y) {
            const DSTInfoHalf& b = c.rule.begin;
            const DSTInfoHalf& e = c.rule.end;
            all.push_back({HRLDSTTransitionDate(b.seconds, b.day, b.weekday, b.week, b.month, y, 1,
                                                standard),
                           DSTTransitionType::Begin});
            all.push_back({HRLDSTTransitionDate(e.seconds, e.day, e.weekday, e.week, e.month, y, 1,
                                                daylight),
                           DSTTransitionType::End});
        }
        // The order of insertion is not chronological: the southern rule's begin in October is
        // added before its end in April of the same year.
        std::sort(all.begin(), all.end(), [](const DSTTransition& a, const DSTTransition& b) {
            return a.transitionDate < b.transitionDate;
        });
        std::vector<Date> dates;
        // A date every three days at noon covers the long stretches between transitions.
        for (Date d = utc(2018, 1, 1, 12); d < utc(2032, 1, 1); d = d.addingSeconds(86400 * 3))
            dates.push_back(d);
        // The second before, the instant itself and the second after catch a wrong comparison at
        // the boundary, which the three-day grid would miss.
        for (const DSTTransition& t : all)
            if (t.transitionDate > utc(2018, 1, 1) && t.transitionDate < utc(2032, 1, 1))
                for (double s : {-1.0, 0.0, 1.0})
                    dates.push_back(t.transitionDate.addingSeconds(s));
        int wrong = 0;
        for (Date d : dates) {
            // Walks to the last transition at or before the date. The comparison includes
            // equality, so the instant of a begin already counts as daylight time and the instant
            // of an end no longer does.
            size_t last = 0;
            while (last + 1 < all.size() && all[last + 1].transitionDate <= d)
                ++last;
            const DSTTransition& from = all[last];
            const DSTTransition& to = all[last + 1];
            // Two begins or two ends in a row would make the expected state meaningless, so the
            // test stops here.
            ASSERT_NE(from.type, to.type) << d.toIsoString().toStdString();
            const auto around = HRLDSTTransitionsAroundDate(d, standard, daylight, c.rule);
            const bool inDST = from.type == DSTTransitionType::Begin;
            const Date wantBegin = inDST ? from.transitionDate : to.transitionDate;
            const Date wantEnd = inDST ? to.transitionDate : from.transitionDate;
            Date begin, end;
            const bool got = HRLIsDaylightSavingTime(data(c.rule), Value(), Value(), d, standard,
                                                     &begin, &end);
            // Both entry points must agree with the list: the pair of transitions, and the
            // yes-or-no answer with its output dates.
            if (around[0].transitionDate != wantBegin || around[1].transitionDate != wantEnd ||
                got != inDST || begin != wantBegin || end != wantEnd) {
                // Every mismatch is counted, but just the first five are printed, so that a broken
                // rule does not flood the log.
                if (++wrong <= 5)
                    ADD_FAILURE() << d.toIsoString().toStdString() << ": begin "
                                  << around[0].transitionDate.toIsoString().toStdString()
                                  << ", end " << around[1].transitionDate.toIsoString().toStdString();
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// The per-thread cache of a year's transitions must answer exactly as a fresh computation:
// the same questions asked in another order, with many rules competing for the cache, and on
// several threads at once, give the same answers.
TEST(DSTRulesTest, AnswersDoNotDependOnOrderOrThread) {
    struct Question {
        Value main;
        int32_t zone;
        Date date;
    };
    std::vector<Question> questions;
    // The fixed seed makes a failure repeatable from run to run.
    std::mt19937 rng(20240331);
    for (int r = 0; r < 150; ++r) {
        // The begin takes the form of a numbered weekday in a month; the end mixes fixed days,
        // weekdays counted from a day and weekdays on or before a day. The rules need not pass
        // validation, since the test compares answers with each other and not with a calendar.
        DSTInfo x = test::dstRule({int32_t(rng() % 86400), 0, int16_t(1 + rng() % 7),
                          int16_t(1 + rng() % 5), int16_t(1 + rng() % 12)},
                         {int32_t(rng() % 86400), int16_t(rng() % 29), int16_t(rng() % 8),
                          int16_t(rng() % 3), int16_t(1 + rng() % 12)});
        // Steps of a quarter of an hour from -43200, twelve hours west, up to 99 * 900 - 43200 =
        // 45900, which is 12:45 east.
        const int32_t zone = int32_t(rng() % 100) * 900 - 43200;
        // Twenty dates for each of the 150 rules make 3000 questions. The dates spread over 4e9
        // seconds, roughly 127 years, so one rule is asked about many different years.
        for (int k = 0; k < 20; ++k)
            questions.push_back({data(x), zone,
                                 Date(double(int64_t(rng() % 4000000000ull)) - 1.5e9)});
    }
    // Answers are stored under the question's own index and not in the order of asking, so runs in
    // different orders can be compared element by element.
    const auto answerAll = [&](const std::vector<size_t>& order) {
        std::vector<Answer> answers(questions.size());
        for (size_t i : order)
            answers[i] = ask(questions[i].main, {}, {}, questions[i].date, questions[i].zone);
        return answers;
    };
    std::vector<size_t> inOrder(questions.size());
    for (size_t i = 0; i < inOrder.size(); ++i)
        inOrder[i] = i;
    // Sorted by date: each rule is asked about one year after the other.
    std::vector<size_t> byDate = inOrder;
    std::sort(byDate.begin(), byDate.end(),
              [&](size_t a, size_t b) { return questions[a].date < questions[b].date; });
    std::vector<size_t> shuffled = inOrder;
    std::shuffle(shuffled.begin(), shuffled.end(), rng);

    // The reference run goes through the same function and cache as the others. The test therefore
    // shows that answers are consistent; whether they are right is left to the tests above.
    const std::vector<Answer> expected = answerAll(inOrder);
    const auto same = [&](const std::vector<Answer>& got) {
        for (size_t i = 0; i < got.size(); ++i)
            if (got[i].inDST != expected[i].inDST || got[i].begin != expected[i].begin ||
                got[i].end != expected[i].end)
                return false;
        return true;
    };
    EXPECT_TRUE(same(answerAll(byDate)));
    EXPECT_TRUE(same(answerAll(shuffled)));

    // The outer vector gets its full size before any thread starts. Each thread then assigns to
    // its own element, and nothing resizes the vector meanwhile, so no lock is needed.
    std::vector<std::vector<Answer>> fromThreads(4);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing it while the threads run.
    // The questions are shared by reference, but they are just read.
    for (size_t t = 0; t < fromThreads.size(); ++t)
        threads.emplace_back([&, t] {
            // A private copy of the order, shuffled with the thread's number as seed, so the
            // threads ask in differing orders at the same time.
            std::vector<size_t> order = inOrder;
            std::shuffle(order.begin(), order.end(), std::mt19937(unsigned(t)));
            fromThreads[t] = answerAll(order);
        });
    // All threads must be joined before their answers are read; the checks then run on the main
    // thread.
    for (std::thread& t : threads)
        t.join();
    for (const auto& got : fromThreads)
        EXPECT_TRUE(same(got));
}

// Covers both the verdict and the text for the user. In the crossing rule, the first Sunday of
// October is the 1st in 2023, before the begin on the 5th, but the 6th in 2024, after it.
TEST(DSTValidationTest, RulesAndMessages) {
    // Begin on 5 October, end on the first Sunday of October: their order changes from year
    // to year.
    const DSTInfo crossing = test::dstRule({0, 5, 0, 0, 10}, {10800, 0, 1, 1, 10});
    // The end at 05:00 daylight time is 04:00 standard time, three hours after the begin. In the
    // next rule, 01:00 daylight time on 2 March is midnight standard time, precisely one day after
    // its begin, and that is still accepted.
    const DSTInfo sameDay = test::dstRule({3600, 1, 0, 0, 3}, {18000, 1, 0, 0, 3});
    const DSTInfo oneDayApart = test::dstRule({0, 1, 0, 0, 3}, {3600, 2, 0, 0, 3});  // exactly 86400 s
    // June to December starts while the European period is still running until October.
    const DSTInfo overlapping = test::dstRule({7200, 0, 1, 1, 6}, {10800, 0, 1, 1, 12});
    // Alternating, but the March begin is followed by the extra rule's end.
    const DSTInfo mainMarchToOctober = test::dstRule({7200, 0, 1, 5, 3}, {10800, 0, 1, 5, 10});
    // Together the two rules give a begin in March, an end in June, a begin in July and an end in
    // October.
    const DSTInfo extraJulyToJune = test::dstRule({7200, 0, 1, 1, 7}, {10800, 0, 1, 1, 6});
    // The first period ends at 03:00 daylight time, 02:00 standard time, on the first Sunday of
    // June. This one begins at noon on that day, ten hours later.
    const DSTInfo soonAfterFirstPeriod = test::dstRule({43200, 0, 1, 1, 6}, {10800, 0, 1, 5, 10});
    struct Case {
        const char* what;
        DSTInfo main;
        Value more;
        const char* message;  // nullptr: valid
    } cases[] = {
        {"European rule", kEuropean, {}, nullptr},
        {"southern rule", kSouthern, {}, nullptr},
        {"late December rule", kLateDecember, {}, nullptr},
        {"an empty extra-rules array is no extra rules", kEuropean, Array{}, nullptr},
        {"begin and end change order", crossing, {}, "ValidDSTInfo1"},
        {"begin and end on the same day", sameDay, {}, "ValidDSTInfo2"},
        {"begin and end exactly a day apart", oneDayApart, {}, nullptr},
        {"two periods with a break", kFirstPeriod, extras({kSecondPeriod}), nullptr},
        {"an extra period overlapping the main one", kEuropean, extras({overlapping}),
         "ValidDSTInfo4"},
        {"a period ended by another rule", mainMarchToOctober, extras({extraJulyToJune}),
         "ValidDSTInfo4"},
        {"periods less than a day apart", kFirstPeriod, extras({soonAfterFirstPeriod}),
         "ValidDSTInfo5"},
    };
    for (const Case& c : cases) {
        // The preset text shows that a valid set of rules clears the message instead of leaving it
        // untouched.
        QString message = QStringLiteral("stale");
        const bool valid = HRLValidateDSTInfo(c.more, &message, c.main);
        EXPECT_EQ(valid, c.message == nullptr) << c.what;
        // Leaving out the message must not alter the verdict.
        EXPECT_EQ(HRLValidateDSTInfo(c.more, nullptr, c.main), valid) << c.what;
        if (c.message) {
            const QString text = Bundle::mainBundle().localizedString(QLatin1String(c.message));
            // A lookup that returns the key itself means that the string table has no entry, and
            // the comparison below would then pass without proving that a readable message exists.
            EXPECT_NE(text, QLatin1String(c.message)) << "no English text for " << c.message;
            EXPECT_EQ(message, text) << c.what;
        } else {
            EXPECT_TRUE(message.isNull()) << c.what;
        }
    }
}
