// Is daylight-saving time in effect, and what is the local offset, for every hour of a year
// in Paris: the program's own rule engine, ICU's SimpleTimeZone built from the same rule,
// and ICU's tz-database zone. The engine should cost at most half the tz-database zone.

#include "BenchMain.h"
#include "model/DSTRules.h"

#include <benchmark/benchmark.h>
#include <unicode/simpletz.h>
#include <unicode/timezone.h>

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace hrl;

constexpr int32_t kParisGMTDelta = 3600;

DSTInfo parisRule() {
    DSTInfo r;
    r.observes = 1;
    r.offset = 3600;
    r.begin = {7200, 0, 1, 5, 3};   // last Sunday of March, 02:00 standard time
    r.end = {10800, 0, 1, 5, 10};   // last Sunday of October, 03:00 daylight time
    return r;
}

const std::vector<Date>& hourlyInstants() {
    static const std::vector<Date> instants = [] {
        std::vector<Date> v;
        const Date start = Date::fromCivilUTC(2025, 1, 1);
        for (int h = 0; h < 365 * 24; ++h)
            v.push_back(start.addingSeconds(h * 3600.0));
        return v;
    }();
    return instants;
}

void setPerInstantCounter(benchmark::State& state) {
    state.counters["per_instant"] =
        benchmark::Counter(double(hourlyInstants().size()) * double(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_HRLIsDaylightSavingTime(benchmark::State& state) {
    const DSTInfo rule = parisRule();
    const Value dstInfo = Value::fromData(dataWithDSTInfo(rule));
    const Value none;
    for (auto _ : state)
        for (Date d : hourlyInstants()) {
            const bool inDST = HRLIsDaylightSavingTime(dstInfo, none, none, d, kParisGMTDelta);
            benchmark::DoNotOptimize(kParisGMTDelta + (inDST ? rule.offset : 0));
        }
    setPerInstantCounter(state);
}

void BM_ICUSimpleTimeZoneInDaylightTime(benchmark::State& state) {
    const DSTInfo r = parisRule();
    const auto ordinal = [](int16_t week) { return int8_t(week == 5 ? -1 : week); };
    UErrorCode status = U_ZERO_ERROR;
    const icu::SimpleTimeZone zone(
        kParisGMTDelta * 1000, icu::UnicodeString(u"Paris rule"), int8_t(r.begin.month - 1),
        ordinal(r.begin.week), int8_t(r.begin.weekday), r.begin.seconds * 1000,
        icu::SimpleTimeZone::STANDARD_TIME, int8_t(r.end.month - 1), ordinal(r.end.week),
        int8_t(r.end.weekday), r.end.seconds * 1000, icu::SimpleTimeZone::WALL_TIME,
        r.offset * 1000, status);
    if (U_FAILURE(status)) {
        state.SkipWithError("SimpleTimeZone refused the rule");
        return;
    }
    for (auto _ : state)
        for (Date d : hourlyInstants()) {
            const bool inDST = zone.inDaylightTime(d.toUDate(), status);
            benchmark::DoNotOptimize(kParisGMTDelta + (inDST ? r.offset : 0));
        }
    setPerInstantCounter(state);
}

void BM_ICUTzdataZoneGetOffset(benchmark::State& state) {
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone("Europe/Paris"));
    UErrorCode status = U_ZERO_ERROR;
    for (auto _ : state)
        for (Date d : hourlyInstants()) {
            int32_t raw = 0, dst = 0;
            zone->getOffset(d.toUDate(), false, raw, dst, status);
            benchmark::DoNotOptimize(dst != 0);
            benchmark::DoNotOptimize(raw + dst);
        }
    setPerInstantCounter(state);
}

BENCHMARK(BM_HRLIsDaylightSavingTime);
BENCHMARK(BM_ICUSimpleTimeZoneInDaylightTime);
BENCHMARK(BM_ICUTzdataZoneGetOffset);

// Prints the results as usual, then how the engine compares with the two ICU answers.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // With repetitions the median stands for a benchmark; without, its single run. The name
    // is the benchmark's own, without the aggregate's suffix, in both reporting modes.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                m_perIteration[name] = run.GetAdjustedRealTime();
                m_fromMedian.insert(name);
            } else if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !m_fromMedian.count(name)) {
                m_perIteration[name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto time = [&](const char* name) {
            const auto it = m_perIteration.find(name);
            return it == m_perIteration.end() ? 0.0 : it->second;
        };
        const double ours = time("BM_HRLIsDaylightSavingTime");
        const double simple = time("BM_ICUSimpleTimeZoneInDaylightTime");
        const double tzdata = time("BM_ICUTzdataZoneGetOffset");
        if (ours > 0 && simple > 0 && tzdata > 0)
            std::printf("engine / SimpleTimeZone::inDaylightTime = %.4f\n"
                        "engine / tz-database zone getOffset     = %.4f (target <= 0.5)\n",
                        ours / simple, ours / tzdata);
    }

private:
    std::map<std::string, double> m_perIteration;
    std::set<std::string> m_fromMedian;
};

} // namespace

int main(int argc, char** argv) {
    RatioReporter reporter;
    return hrl::bench::runBenchmarks(argc, argv, &reporter);
}
