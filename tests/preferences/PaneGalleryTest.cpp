// One preferences pane (or sheet) in a window, for looking at under a real X server:
//   xvfb-run -a sh -c 'openbox & HRL_GALLERY_PANE=Labels QT_QPA_PLATFORM=xcb
//       build/tests/preferences_tests --gtest_also_run_disabled_tests --gtest_filter=PaneGallery.*'
// HRL_GALLERY_PANE: Labels, DateAndTimeFormats, DateSheet, TimeSheet, DefaultClock or Weather;
// HRL_GALLERY_SECONDS sets how long it stays up (5).
#include "PaneFixture.h"

#include "controls/tables/EmbeddedVLTableView.h"
#include "controls/tables/VLFocusDrawer.h"
#include "preferences/DateAndTimeFormatsPreferences.h"
#include "preferences/DefaultClockPreferences.h"
#include "preferences/LabelsPreferences.h"
#include "preferences/PreferencePaneServices.h"
#include "preferences/WeatherPreferences.h"

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>

using namespace hrl;
using namespace hrl::test;

namespace {

// Always reports a visible Dock icon, as there is no real shell behind the pane.
struct Shell final : PreferencePaneServices {
    bool applicationIconInDockIsVisible() const override { return true; }
};

class PaneGallery : public PaneFixture {};

} // namespace

// The DISABLED_ prefix makes GoogleTest skip this in normal runs, where it would only wait in an
// event loop.
TEST_F(PaneGallery, DISABLED_ShowsAPane) {
    const QString which = qEnvironmentVariable("HRL_GALLERY_PANE", QStringLiteral("Labels"));
    loadFormats();
    make("en_US");
    const Array labels = preferences.arrayForKey(key::Labels);
    // Replaces the fixture's plain images with ones drawn in the stored label colours.
    gLabelImages.clear();
    for (int i = 0; i < 10; ++i) {
        gLabelImages.push_back(std::make_unique<LabelImage>(QSizeF(24, 12)));
        gLabelImages.back()->renderWithColor(QBrush(HRLLabelColor(labels, i)));
    }
    Shell shell;
    std::unique_ptr<WindowViewController> pane;
    // A second pointer to the pane owned by the unique_ptr, set only in the last branch below. It
    // stays null for the panes that have no sheet to open.
    DateAndTimeFormatsPreferences* formats = nullptr;
    if (which == QLatin1String("Labels"))
        pane = std::make_unique<LabelsPreferences>();
    else if (which == QLatin1String("DefaultClock"))
        pane = std::make_unique<DefaultClockPreferences>(shell);
    else if (which == QLatin1String("Weather"))
        pane = std::make_unique<WeatherPreferences>(service.get());
    else
        pane = std::unique_ptr<WindowViewController>(
            formats = new DateAndTimeFormatsPreferences(service.get()));

    QWidget window;
    window.setWindowTitle(which);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(pane->view());
    window.resize(pane->view()->size());
    window.show();
    if (formats && which != QLatin1String("DateAndTimeFormats")) {
        // Any name not matched so far ends up here as well, so everything but DateSheet opens the
        // time sheet.
        const auto kind = which == QLatin1String("DateSheet") ? DateAndTimeFormatsPreferences::Date
                                                              : DateAndTimeFormatsPreferences::Time;
        // Once the window is placed, so the sheet opens over it.
        QTimer::singleShot(500, formats, [formats, kind] {
            formats->table(kind)->selectRow(0);
            formats->onEditFormat(kind);
        });
    }
    // The variable reads as 0 when it is unset or not a number, and ?: then picks 5000 ms; a value
    // of 8 gives 8000.
    QTimer::singleShot(qEnvironmentVariableIntValue("HRL_GALLERY_SECONDS") * 1000 ?: 5000, qApp,
                       &QApplication::quit);
    QApplication::exec();
    gLabelImages.clear();
}
