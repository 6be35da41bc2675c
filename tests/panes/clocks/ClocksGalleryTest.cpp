// The Clocks pane (or one of its sheets) in a window, for looking at under a real X server:
//   xvfb-run -a sh -c 'openbox & HRL_GALLERY_SHEET=clock QT_QPA_PLATFORM=xcb
//       build/tests/panes_tests --gtest_also_run_disabled_tests --gtest_filter=ClocksGallery.*'
// HRL_GALLERY_SHEET: none, drag, clock (a city clock), zone, batch or configure;
// HRL_GALLERY_SECONDS sets how long it stays up (5).
#include "../LocationsFixture.h"
#include "QuietPaneShell.h"

#include "faces/LabelImage.h"
#include "model/ClockRecord.h"
#include "panes/clocks/Clocks.h"
#include "platform/plist/Color.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

namespace hrl {
namespace {

// Fills the preferences and the clock list with sample places, opens the pane in a window and lets
// the event loop run for a few seconds. It makes no checks of its own; a person judges what is on
// the screen. The list and the label images are globals and are set before the pane is built. A
// timer then opens the sheet chosen by the environment, and a second timer ends the run.
class ClocksGallery : public test::LocationsTest {};

// The DISABLED_ prefix keeps googletest from running this with the other tests, which would
// otherwise wait for the window to close.
TEST_F(ClocksGallery, DISABLED_ShowsThePane) {
    const QString which = qEnvironmentVariable("HRL_GALLERY_SHEET", QStringLiteral("none"));
    using test::cityRecord;
    using test::locData;
    using test::withField;
    // Paris, New York, Tokyo and Lord Howe with their rules; UTC and Internet Time.
    struct Place {
        const char* name;
        const char* country;
        double latitude, longitude;
        int32_t offset;
        std::optional<DSTInfo> rule;
        const char *stz, *dtz;
    };
    // The saving is 1800 seconds, half an hour instead of the usual hour, which puts a less common
    // offset on show.
    const DSTInfo lordHowe = test::dstRule({7200, 0, 1, 1, 10}, {7200, 0, 1, 1, 4}, 1800);
    const Place places[] = {
        {"Paris", "France", 48.85, 2.35, 3600, test::kEURule, "CET", "CEST"},
        {"New York", "United States", 40.71, -74.0, -18000, test::kUSRule, "EST", "EDT"},
        {"Tokyo", "Japan", 35.68, 139.69, 32400, std::nullopt, "JST", ""},
        {"Lord Howe", "Australia", -31.55, 159.08, 37800, lordHowe, "", ""},
    };
    Array cities;
    QList<Dict> clocks;
    for (const Place& p : places) {
        Dict city = cityRecord(p.name, p.country, cities.size());
        city.insert(field::Loc, locData(p.latitude, p.longitude, p.offset));
        city.insert(field::STZ, p.stz);
        city.insert(field::DTZ, p.dtz);
        // Tokyo has no rule, and its record then goes without the field instead of holding an
        // empty one.
        if (p.rule)
            city.insert(field::DSTInfo, Value::fromData(dataWithDSTInfo(*p.rule)));
        // The clock refers to its city by position. The city is appended only on the next line, so
        // cities.size() is still the position it is about to get.
        clocks << HRLClockWithCity(test::cityClock(p.name, 0), city, cities.size());
        cities << Value(city);
    }
    prefs.setArray(key::Cities, cities);
    prefs.setArray(key::TimeZones,
                   {test::zoneRecord("Coordinated Universal Time", "UTC", 0, 0, 0, false),
                    test::zoneRecord("Internet Time", "BMT", 1, 3600, 0, false, true)});
    // The clocks are made to differ in label, date, alternate text and visibility, so that one
    // look covers many states of a row.
    clocks[0] = withField(withField(clocks[0], field::Label, 2), field::ShowDate, true);
    clocks[1] = withField(withField(clocks[1], field::Label, 5), field::AlternateText, "Office");
    clocks[2] = withField(clocks[2], field::Label, 2);
    clocks[3] =
        withField(withField(clocks[3], field::VisibleInDock, false), field::ShowUTCOffset, true);
    Dict utc = test::zoneClock("UTC", 0, 0);
    utc = withField(withField(utc, field::VisibleInMenuBar, false), field::ShowSeconds, true);
    clocks << utc;
    // The machine's location comes from a callback that returns an empty one, so the picture does
    // not depend on where the test runs.
    list = std::make_unique<ClocksList>(test::arrayOf(clocks), false, prefs,
                                        [] { return MachineLocation{}; });
    gClocksList = list.get();
    // "drag": the list is not kept arranged, so rows can be dragged.
    prefs.setBool(key::KeepClocksArranged, which != QLatin1String("drag"));
    prefs.setArray(key::SortClocksBy, {Dict{{field::SortIndex, 1}, {field::Ascending, true}},
                                       Dict{{field::SortIndex, 0}, {field::Ascending, true}}});
    // Sorting comes after the sort criteria are stored, and before the pane shows the rows.
    list->sortClocks();
    const Array labels = prefs.arrayForKey(key::Labels);
    gLabelImages.clear();
    for (int i = 0; i < 10; ++i) {
        gLabelImages.push_back(std::make_unique<LabelImage>(QSizeF(24, 12)));
        // A label that is missing or has no readable colour is drawn in gray, so there are ten
        // images even when fewer labels are stored.
        const auto c = decodeColor(labels.value(i).dict().value(field::Color).data());
        gLabelImages.back()->renderWithColor(
            QBrush(c ? QColor::fromRgbF(float(c->r), float(c->g), float(c->b)) : QColor(Qt::gray)));
    }

    test::QuietPaneShell shell;
    Clocks pane(shell);
    // Declared after the pane and so destroyed before it, taking along the view it owns.
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Clocks"));
    window.setCentralWidget(pane.view());
    window.resize(760, 520);
    window.show();
    // The delay lets the window appear first. With the pane as context, the call is dropped if the
    // pane is gone by then.
    QTimer::singleShot(500, &pane, [&] {
        if (which == QLatin1String("clock")) {
            // Row numbers count the rows as shown after sorting, not the order in which the clocks
            // were made above.
            pane.selectRows({2});
            pane.onEditClock();
        } else if (which == QLatin1String("zone")) {
            pane.selectRows({1});
            pane.onEditClock();
        } else if (which == QLatin1String("batch")) {
            pane.selectRows({0, 1, 2});
            pane.onBatchChange();
        } else if (which == QLatin1String("configure")) {
            pane.onConfigureList();
        } else {
            pane.selectRows({2});
        }
    });
    // An unset or unreadable number gives 0, and ?: then falls back to 5000 milliseconds; "3"
    // gives 3000. A value of 0 also means five seconds.
    QTimer::singleShot(qEnvironmentVariableIntValue("HRL_GALLERY_SECONDS") * 1000 ?: 5000, qApp,
                       &QApplication::quit);
    QApplication::exec();
    // The images are global and would otherwise stay behind for later tests.
    gLabelImages.clear();
}

} // namespace
} // namespace hrl
