#pragma once

// What every bench program's main does around its own set-up: the platform when none was
// chosen, Google Benchmark's flags, the run and the end.

#include <QByteArray>
#include <QtGlobal>
#include <benchmark/benchmark.h>

namespace hrl::bench {

// Qt's offscreen platform unless the caller chose one: a bench shows no window.
inline void useOffscreenPlatformUnlessSet() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Runs the benchmarks the flags select, through `reporter` when given; 1 for a flag it does
// not know.
inline int runBenchmarks(int& argc, char** argv, benchmark::BenchmarkReporter* reporter = nullptr) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (reporter)
        benchmark::RunSpecifiedBenchmarks(reporter);
    else
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace hrl::bench
