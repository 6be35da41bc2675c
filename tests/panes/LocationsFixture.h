/*
 * Builds city and zone records and gives each test its own settings, clock list and record of
 * notices. The fixture publishes these through global pointers that the code under test reads, and
 * its destructor clears them again, so only one such fixture can be alive at a time.
 */
#pragma once

// Private settings with small "Cities" and "Time Zones" tables, the notices posted, and
// the alerts asked for.
#include "QtPrinters.h"
#include "RecordingAlerts.h"

#include "../model/ClockFixtures.h"

#include "model/ClocksList.h"
#include "model/DefaultsKeys.h"
#include "model/LocationRecords.h"
#include "model/LocationsBundle.h"
#include "model/MessageNames.h"
#include "model/Preferences.h"
#include "platform/plist/UserDefaults.h"
#include "platform/process/NotificationCenter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace hrl::test {

// Coordinates are zero and the zone and station texts empty; a test that depends on them has to
// set them itself.
inline Dict cityRecord(const QString& name, const QString& country, qint64 index) {
    return {{field::City, name},   {field::Country, country},
            {field::Index, index}, {field::Loc, locData(0, 0, 0)},
            {field::STZ, ""},      {field::DTZ, ""},
            {field::Station, ""}};
}

// Position, offset and both flags are packed into one data value under Info, the flags as bytes of
// 0 or 1.
inline Dict zoneRecord(const QString& name, const QString& abbreviation, qint64 index,
                       int32_t gmtDelta, qint64 type = 0, bool user = true, bool beats = false,
                       int32_t latitude = 0, int32_t longitude = 0) {
    const TimeZoneInfo info{{latitude, longitude, gmtDelta}, uint8_t(beats), uint8_t(user)};
    return {{field::TimeZone, name},
            {field::Abbreviation, abbreviation},
            {field::Index, index},
            {field::Type, type},
            {field::Info, Value::fromData(dataWithTimeZoneInfo(info))}};
}

class LocationsTest : public ::testing::Test {
protected:
    LocationsTest() {
        gPreferences = &prefs;
        // Registered without a name or object, so the prefix check decides what is kept.
        NotificationCenter::defaultCenter().addObserver(
            this, {}, std::nullopt, [this](const Notification& n) {
                if (n.name.startsWith(QLatin1String("Horalith Message")))
                    posted << n;
            });
    }
    // Members are destroyed after this body, so the observer and the globals are gone while what
    // they refer to still exists.
    ~LocationsTest() override {
        NotificationCenter::defaultCenter().removeObserver(this);
        gClocksList = nullptr;
        gPreferences = nullptr;
        gLocationsBundle = nullptr;
    }
    // City clocks of these city positions, zone clocks of these zone positions.
    void clocksUsing(const QList<qint64>& cities, const QList<qint64>& zones = {}) {
        QList<Dict> clocks;
        for (qint64 p : cities)
            clocks << cityClock(QStringLiteral("C"), p);
        for (qint64 p : zones)
            clocks << zoneClock(QStringLiteral("Z"), p, 0);
        // Replacing the list deletes the former one, so the global has to be set again straight
        // afterwards.
        list = std::make_unique<ClocksList>(arrayOf(clocks), false, prefs,
                                            [] { return MachineLocation{}; });
        gClocksList = list.get();
    }
    // "City 0" … "City n-1" of one country: their rows are their positions.
    void numberedCities(int n) {
        Array cities;
        for (int i = 0; i < n; ++i)
            cities << Value(
                cityRecord(QStringLiteral("City %1").arg(i), QStringLiteral("Country"), i));
        prefs.setArray(key::Cities, cities);
    }

    // The order matters: defaults uses dir, prefs uses defaults and list is given prefs.
    // Destruction runs in reverse, so each outlives its user.
    QTemporaryDir dir;
    UserDefaults defaults{"com.vellora.Horalith4", dir.path()};
    HRLPreferences prefs{defaults};
    RecordingAlerts alerts;
    std::unique_ptr<ClocksList> list;
    QList<Notification> posted;
};

} // namespace hrl::test
