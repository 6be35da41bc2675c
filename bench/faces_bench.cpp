// The palette's work per second with 20 second-showing clocks, for 20 analog faces and for
// 20 digital faces at a pixel ratio of 2: one tick (every face gets the new date and works
// out its text or time), the tick with the repaint of the offscreen window that it asks for
// (only the dials or the texts), and the tick with every face drawn whole into an image of
// its own (as the rotation's transition images are). A tick must stay under 1 ms (analog)
// and 0.5 ms (digital); the repaint draws the kept background, the hands or the text.

#include "BenchMain.h"
#include "faces/AnalogClockView.h"
#include "faces/DigitalClockView.h"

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
#include <QCoreApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace hrl;

constexpr int kFaces = 20;

Dict clock(int i) {
    MachineLocation loc;
    loc.gmtDelta = (i % 27 - 12) * 3600;
    return Dict{{field::IsCityIndex, false}, {field::Index, 0}, {field::City, QStringLiteral("Zone %1").arg(i)},
                {field::AlternateText, i % 3 == 0 ? QStringLiteral("Office %1").arg(i) : QString()},
                {field::Loc, Value::fromData(dataWithMachineLoc(loc))}, {field::STZ, "STD"}, {field::DTZ, "DST"},
                {field::HasDST, false}, {field::TimeZone, ""}, {field::UseBeats, false}, {field::Visible, true},
                {field::VisibleInDock, true}, {field::VisibleInMenuBar, true}, {field::ShowSeconds, true},
                {field::ShowCity, true}, {field::ShowDate, i % 2 == 0}, {field::ShowUTCOffset, i % 4 == 1},
                {field::TimeFormat, 0}, {field::DateFormat, 0}, {field::DateStyle, 1}, {field::WeekdayStyle, 1},
                {field::Label, i % 11}};
}

struct World {
    QTemporaryDir dir;
    UserDefaults defaults{QStringLiteral("com.vellora.Horalith4"), dir.path()};
    HRLPreferences prefs{defaults};
    ScopedManualTime time{Date::fromCivilUTC(2025, 3, 28, 9, 41, 7)};
    VLDateTimePreferences service{DateTimeSystem::host(), &prefs};
    std::unique_ptr<ClocksList> list;
    Date date = Date::fromCivilUTC(2025, 3, 28, 9, 41, 7);

    World() {
        gPreferences = &prefs;
        prefs.setObject(key::PaletteOpacity, 0.8);
        Array clocks;
        for (int i = 0; i < kFaces; ++i)
            clocks.append(clock(i));
        list = std::make_unique<ClocksList>(clocks, false, prefs, [] { return MachineLocation{}; }, &service);
    }
};

World& world() {
    static World w;
    return w;
}

// A palette window of 20 faces of one kind, side by side in rows of five.
struct Palette {
    QWidget window;
    std::vector<ClockView*> faces;

    explicit Palette(bool analog) {
        World& w = world();
        QFont font;
        font.setPixelSize(12);
        int x = 0, y = 0, rowHeight = 0;
        for (int i = 0; i < kFaces; ++i) {
            ClockView* face;
            if (analog)
                face = new AnalogClockView(w.date, i, i, font, 1.0, 0.8, QPointF(x, y), {-1, -1}, {-1, -1},
                                           w.list.get(), &w.service, &window);
            else
                face = new DigitalClockView(w.date, i, i, font, 1.0, 0.8, QPointF(x, y), {-1, -1}, {-1, -1},
                                            w.list.get(), &w.service, &window);
            face->setShowSeconds(true);
            if (const auto label = w.list->labelColorAtIndex(i))
                face->setLabelColor(QBrush(QColor::fromRgbF(float(label->r), float(label->g), float(label->b))));
            faces.push_back(face);
            rowHeight = std::max(rowHeight, face->height());
            x += face->width();
            if (i % 5 == 4) {
                x = 0;
                y += rowHeight;
                rowHeight = 0;
            }
        }
        window.resize(window.childrenRect().size());
        window.show();
        QCoreApplication::processEvents(); // exposed
        window.repaint(); // every face keeps its background from here on
    }
    void tick(Date date) {
        for (ClockView* face : faces)
            face->setDate(date);
    }
};

void tickBenchmark(benchmark::State& state, bool analog, bool repaint) {
    Palette palette(analog);
    Date date = world().date;
    for (auto _ : state) {
        date = date.addingSeconds(1);
        palette.tick(date);
        // What the tick asked to redraw.
        if (repaint)
            QCoreApplication::sendPostedEvents(&palette.window, QEvent::UpdateRequest);
    }
    state.counters["faces"] = kFaces;
    state.counters["ratio"] = palette.window.devicePixelRatioF();
}

// Each face drawn into an image of its own at a pixel ratio of 2, as the rotation's
// transition images are.
void renderBenchmark(benchmark::State& state, bool analog) {
    Palette palette(analog);
    std::vector<QImage> images;
    for (ClockView* face : palette.faces) {
        images.emplace_back(face->size() * 2, QImage::Format_ARGB32_Premultiplied);
        images.back().setDevicePixelRatio(2);
    }
    Date date = world().date;
    for (auto _ : state) {
        date = date.addingSeconds(1);
        palette.tick(date);
        for (size_t i = 0; i < images.size(); ++i) {
            QPainter p(&images[i]);
            palette.faces[i]->drawRect(p, QRectF(QPointF(0, 0), palette.faces[i]->size()), 0.8, false);
        }
    }
    state.counters["faces"] = kFaces;
}

void BM_AnalogTick(benchmark::State& state) { tickBenchmark(state, true, false); }
void BM_AnalogTickAndRepaint(benchmark::State& state) { tickBenchmark(state, true, true); }
void BM_DigitalTick(benchmark::State& state) { tickBenchmark(state, false, false); }
void BM_DigitalTickAndRepaint(benchmark::State& state) { tickBenchmark(state, false, true); }
void BM_AnalogTickAndRender2x(benchmark::State& state) { renderBenchmark(state, true); }
void BM_DigitalTickAndRender2x(benchmark::State& state) { renderBenchmark(state, false); }
BENCHMARK(BM_AnalogTickAndRender2x)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DigitalTickAndRender2x)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnalogTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnalogTickAndRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DigitalTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DigitalTickAndRepaint)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    hrl::bench::useOffscreenPlatformUnlessSet();
    // The faces' images at twice the size, as on a high-density screen.
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    const int status = hrl::bench::runBenchmarks(argc, argv);
    gPreferences = nullptr;
    return status;
}
