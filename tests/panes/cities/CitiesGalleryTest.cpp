// The city sheet, the DST rules panel and the rule sheet over the shipped locations, for
// looking at under a real X server:
//   xvfb-run -a sh -c 'openbox & HRL_GALLERY_VIEW=Paris QT_QPA_PLATFORM=xcb
//       build/tests/panes_tests --gtest_also_run_disabled_tests --gtest_filter=CitiesGallery.*'
// HRL_GALLERY_VIEW: Paris, Lord Howe (any shipped city's name), Period2, Rules, RuleSheet or
// LatitudeAlert; HRL_GALLERY_SECONDS sets how long it stays up (5).
#include "CitiesPaneFixture.h"
#include "TestEnvironment.h"

#include "model/DefaultsKeys.h"
#include "model/Preferences.h"
#include "panes/cities/CitiesAndTimeZones.h"
#include "panes/cities/DSTRuleEditor.h"
#include "platform/bundles/Bundle.h"
#include "platform/plist/UserDefaults.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace hrl {
namespace {

TEST(CitiesGallery, DISABLED_ShowsTheCitySheet) {
    const QString view = qEnvironmentVariable("HRL_GALLERY_VIEW", QStringLiteral("Paris"));
    QTemporaryDir dir;
    UserDefaults defaults{"com.vellora.Horalith4", dir.path()};
    HRLPreferences prefs{defaults};
    gPreferences = &prefs;
    const Bundle bundle(test::buildBundlePath());
    for (const QString& table : {QStringLiteral("Cities"), QStringLiteral("Time Zones")})
        prefs.setArray(table, bundle.propertyListResource(table).array());
    prefs.saveDSTRules(bundle.propertyListResource(QStringLiteral("DSTRules")).array());
    test::QuietPaneShell shell;
    QMainWindow window;
    CitiesAndTimeZones pane(shell);
    window.setCentralWidget(pane.view());
    window.setWindowTitle(QStringLiteral("Cities and Time Zones"));
    window.resize(760, 520);
    window.move(40, 40);
    window.show();
    const QString city = view == QLatin1String("Lord Howe") ? view : QStringLiteral("Paris");
    QTimer::singleShot(500, &pane, [&] {
        const Array cities = prefs.locationsForKey(key::Cities);
        for (qsizetype p = 0; p < cities.size(); ++p)
            if (cities[p].dict().value(field::City).string() == city)
                pane.citiesTable().selectRows({pane.citiesTable().rowForLocationAtIndex(p)});
        pane.onEditCity();
        if (view == QLatin1String("Period2"))
            pane.citySheet().editor->onAddRemovePeriod();
        if (view == QLatin1String("Rules") || view == QLatin1String("RuleSheet"))
            pane.onDSTRules();
        if (view == QLatin1String("RuleSheet"))
            QTimer::singleShot(300, &pane, [&] { pane.onEditRule(); });
        if (view == QLatin1String("LatitudeAlert")) {
            pane.citySheet().latitudeMinutes->setText(QStringLiteral("75"));
            Q_EMIT pane.citySheet().latitudeMinutes->textEdited(QStringLiteral("75"));
            QTimer::singleShot(300, &pane, [&] { pane.onCityOK(); });
        }
    });
    QTimer::singleShot(qEnvironmentVariableIntValue("HRL_GALLERY_SECONDS") * 1000 ?: 5000, qApp,
                       &QApplication::quit);
    QApplication::exec();
    gPreferences = nullptr;
}

} // namespace
} // namespace hrl
