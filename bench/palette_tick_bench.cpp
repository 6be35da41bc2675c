// One tick of the clocks palette with 20 second-showing clocks, analog and digital: the
// tick itself (`_updateClocksAction`: every face due gets the new date, sizes are checked,
// the next interval is worked out) and the tick with the repaint it asks for. A tick must
// stay well under a frame (16 ms). The offscreen screen is made wide enough for all the
// faces in one row.

#include "BenchMain.h"
#include "palette/ClocksPalette.h"

#include "model/ClocksList.h"
#include "model/DateTimePreferences.h"
#include "model/DefaultsKeys.h"
#include "model/LocationRecords.h"
#include "model/Preferences.h"

#include "platform/plist/UserDefaults.h"
#include "platform/text/SystemLocale.h"
#include "platform/time/ManualTimeSource.h"
#include "platform/time/SystemClockWatcher.h"
#include "platform/time/TimeZoneWatcher.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

using namespace hrl;

// Shows a ClocksPalette of twenty clocks and times its update action, called directly after moving
// a manual clock by one second. World does the costly first work, showing and painting, before the
// loop starts. One shared routine serves the four benchmarks, which differ in face style and in
// whether the repaint is carried out inside the timed step. The process needs its screen described
// before QApplication exists, so main writes that first.
constexpr int kClocks = 20;

// Offsets run from -12 to +7 hours, so no two of the twenty clocks show the same time. Every clock
// shows seconds and half of them a date.
Dict clock(int i) {
    MachineLocation loc;
    loc.gmtDelta = (i % 27 - 12) * 3600;
    return Dict{{field::IsCityIndex, false}, {field::Index, 0}, {field::City, QStringLiteral("Zone %1").arg(i)},
                {field::AlternateText, QString()}, {field::Loc, Value::fromData(dataWithMachineLoc(loc))},
                {field::STZ, "STD"}, {field::DTZ, "DST"}, {field::HasDST, false}, {field::TimeZone, ""},
                {field::UseBeats, false}, {field::Visible, true}, {field::VisibleInDock, true},
                {field::VisibleInMenuBar, true}, {field::ShowSeconds, true}, {field::ShowCity, true},
                {field::ShowDate, i % 2 == 0}, {field::TimeFormat, 0}, {field::DateFormat, 0}, {field::DateStyle, 1},
                {field::WeekdayStyle, 1}, {field::Label, i % 11}};
}

// Declaration order is also dependency order: the palette uses the list and the service, and the
// service uses the settings.
struct World {
    QTemporaryDir dir;
    UserDefaults defaults{QStringLiteral("com.vellora.Horalith4"), dir.path()};
    HRLPreferences prefs{defaults};
    // Starts half a second past the full second. Steps of one second then always land mid-second,
    // where a small rounding error cannot change the second shown.
    ScopedManualTime time{Date::fromCivilUTC(2025, 3, 28, 9, 41, 7).addingSeconds(0.5)};
    VLDateTimePreferences service{DateTimeSystem::host(), &prefs};
    std::unique_ptr<ClocksList> list;
    std::unique_ptr<ClocksPalette> palette;

    explicit World(bool analog) {
        gPreferences = &prefs;
        // The settings are stored before the palette is constructed; style 1 is analog and 0
        // digital.
        prefs.setObject(key::PaletteOpacity, 0.8);
        prefs.setInteger(key::PaletteStyle, analog ? 1 : 0);
        prefs.setString(key::PaletteFrame, QStringLiteral("{{0, 0}, {10, 10}}"));
        Array clocks;
        for (int i = 0; i < kClocks; ++i)
            clocks.append(clock(i));
        list = std::make_unique<ClocksList>(clocks, false, prefs, [] { return MachineLocation{}; }, &service);
        palette = std::make_unique<ClocksPalette>(nullptr, list.get(), &service);
        palette->orderFront();
        // Delivers the events of the first showing; the repaint after it then draws everything
        // once, so the first timed tick does not pay for it.
        QCoreApplication::processEvents();
        palette->repaint();
    }
    // The palette holds a plain pointer to the list, so it goes first, and both go while
    // gPreferences is still valid.
    ~World() {
        palette.reset();
        list.reset();
        gPreferences = nullptr;
    }
};

void tickBenchmark(benchmark::State& state, bool analog, bool repaint) {
    World w(analog);
    for (auto _ : state) {
        // One second is the smallest step that changes every face, as all of them show seconds.
        w.time.source.advance(1);
        w.palette->_updateClocksAction();
        // Handles just this palette's pending update requests, so the painting falls inside the
        // timed step and other events stay out. Without it the loop handles no events, and the
        // requested repaint is not timed.
        if (repaint)
            QCoreApplication::sendPostedEvents(w.palette.get(), QEvent::UpdateRequest);
    }
    // Counted from the palette itself, so a missing face would show in the report.
    state.counters["faces"] = double(w.palette->numViews());
}

// The flags are analog, then repaint.
void BM_AnalogTick(benchmark::State& state) { tickBenchmark(state, true, false); }
void BM_AnalogTickAndRepaint(benchmark::State& state) { tickBenchmark(state, true, true); }
void BM_DigitalTick(benchmark::State& state) { tickBenchmark(state, false, false); }
void BM_DigitalTickAndRepaint(benchmark::State& state) { tickBenchmark(state, false, true); }
BENCHMARK(BM_AnalogTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnalogTickAndRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DigitalTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DigitalTickAndRepaint)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // One offscreen screen wide enough for twenty faces side by side.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    // A platform chosen in the environment wins, for example to run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        if (FILE* f = std::fopen(config.toLocal8Bit().constData(), "w")) {
            // A width of 6000 leaves 300 pixels for each of the twenty faces; a dpr of 1 means
            // painting at single scale.
            std::fputs(R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 6000, "height": 2000,
                          "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})",
                       f);
            // Closing flushes the text, which must be on disk before QApplication reads the screen
            // description.
            std::fclose(f);
        }
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    }
    QApplication app(argc, argv);
    return hrl::bench::runBenchmarks(argc, argv);
}
