// The start-up repair on the shipped locations and formats: a first start loads every table
// and makes one clock; a later start finds nothing more to repair.
#include "model/DefaultsKeys.h"
#include "model/LocationsBundle.h"
#include "model/Preferences.h"

#include "platform/bundles/Bundle.h"

#include "platform/plist/UserDefaults.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hrl;

TEST(FirstStart, LoadsEveryTableAndMakesTheClockOfTheNearestCity) {
    // This computer is in Paris (each test runs in a process of its own).
    qputenv("TZ", "Europe/Paris");
    QTemporaryDir dir;
    Dict afterFirst;
    {
        UserDefaults defaults(QStringLiteral("com.vellora.Horalith4"), dir.path());
        HRLPreferences prefs(defaults);
        prefs.updateAndValidate();
        // No locations update is installed: the application's own data is used.
        EXPECT_EQ(gLocationsBundle, &Bundle::mainBundle());
        EXPECT_FALSE(prefs.locationsUpdated());
        for (const QLatin1String k : {key::Cities, key::TimeZones, key::DSTRules, key::DateFormats, key::TimeFormats})
            EXPECT_FALSE(prefs.arrayForKey(k).isEmpty()) << k.data();
        const Array clocks = prefs.clocks();
        ASSERT_EQ(clocks.size(), 1);
        const qint64 index = clocks[0].value("Index").integerValue();
        ASSERT_GE(index, 0);
        const Dict city = prefs.arrayForKey(key::Cities).at(index).dict();
        EXPECT_EQ(city.value("City"), Value("Paris"));
        EXPECT_EQ(clocks[0].value("City"), city.value("City"));
        EXPECT_EQ(clocks[0].value("Loc"), city.value("Loc"));
        EXPECT_EQ(clocks[0].value("DSTInfo"), city.value("DSTInfo"));
        EXPECT_EQ(clocks[0].value("STZ"), Value("CET"));
        ASSERT_TRUE(prefs.saveToDefaults());
        afterFirst = defaults.persistentDomain();
    }
    UserDefaults again(QStringLiteral("com.vellora.Horalith4"), dir.path());
    HRLPreferences prefs(again);
    prefs.updateAndValidate();
    const Dict afterSecond = again.persistentDomain();
    EXPECT_EQ(afterSecond.keys(), afterFirst.keys());
    for (auto it = afterFirst.cbegin(); it != afterFirst.cend(); ++it)
        EXPECT_TRUE(afterSecond.value(it.key()) == it.value()) << it.key().toStdString() << " changed";
}
