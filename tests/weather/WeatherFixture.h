/*
 * Builds the settings, the clock and the city and report records that the weather tests run on,
 * and owns the controller they examine. Tests write cities and reports into the preferences, and
 * make() then creates a controller that reads them. Stored reports have to be set before make(),
 * while cities may follow it, since they are looked up when a download is requested. Two kinds of
 * time are in use: the manual clock moves only when a test advances it, and spin() waits in real
 * time for the event loop.
 */
#pragma once

#include "RecordingAlerts.h"
#include "TestEnvironment.h"

#include "model/DateTimePreferences.h"
#include "model/DefaultsKeys.h"
#include "model/LocationRecords.h"
#include "model/Preferences.h"
#include "platform/plist/UserDefaults.h"
#include "platform/text/SystemLocale.h"
#include "platform/time/ManualTimeSource.h"
#include "platform/time/SystemClockWatcher.h"
#include "platform/time/TimeZoneWatcher.h"
#include "weather/WeatherController.h"
#include "weather/WeatherKeys.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace hrl::test {

// US-style daylight time: from the second Sunday of March to the first Sunday of November.
inline Value usDaylightRule() {
    DSTInfo r;
    r.observes = 1;
    r.offset = 3600;
    // Two o'clock in seconds, then in the last two places the second such Sunday and month 3. The
    // end has 1 and 11, the first one in November.
    r.begin = {7200, 0, 1, 2, 3};
    r.end = {7200, 0, 1, 1, 11};
    return Value::fromData(dataWithDSTInfo(r));
}

// European daylight time: from the last Sunday of March to the last Sunday of October.
inline Value euDaylightRule() {
    DSTInfo r;
    r.observes = 1;
    r.offset = 3600;
    // A 5 in the place of the week stands for the last one of the month.
    r.begin = {3600 * 2, 0, 1, 5, 3};
    r.end = {3600 * 3, 0, 1, 5, 10};
    return Value::fromData(dataWithDSTInfo(r));
}

inline Dict cityRecord(const QString& name, const QString& station, int32_t gmtDelta = 0,
                       const Value& rule = Value(),
                       const QString& country = QStringLiteral("Testland")) {
    MachineLocation loc;
    loc.gmtDelta = gmtDelta;
    Dict c{{field::City, name},       {field::Country, country},
           {field::Station, station}, {field::Loc, Value::fromData(dataWithMachineLoc(loc))},
           {field::STZ, "STD"},       {field::DTZ, "DST"},
           {field::Index, 40}};
    // Without a rule the key is left out altogether instead of holding a null value.
    if (!rule.isNull())
        c.insert(field::DSTInfo, rule);
    return c;
}

// Private settings, a frozen clock, recorded alerts and the controller under test.
class WeatherFixture : public ::testing::Test {
protected:
    // The order of these members matters: each is built from ones above it, and destruction runs
    // the other way, so the directory outlasts the settings stored in it.
    QTemporaryDir dir;
    UserDefaults defaults{QStringLiteral("com.vellora.Horalith4"), dir.path()};
    HRLPreferences prefs{defaults};
    ScopedManualTime time{Date::fromCivilUTC(2013, 12, 17, 13, 0)};
    VLDateTimePreferences service{DateTimeSystem::host(), &prefs};
    RecordingAlerts alerts;
    std::unique_ptr<WeatherController> controller;

    WeatherFixture() { gPreferences = &prefs; }
    // The controller is destroyed while the global pointer still leads to living preferences.
    ~WeatherFixture() override {
        controller.reset();
        gPreferences = nullptr;
    }

    void setCities(const QList<Dict>& cities) {
        Array a;
        for (const Dict& c : cities)
            a.append(c);
        prefs.setArray(key::Cities, a);
    }
    void setReports(const QList<Dict>& reports) {
        Array a;
        for (const Dict& r : reports)
            a.append(r);
        prefs.setArray(key::WeatherReports, a);
    }
    WeatherController& make() {
        // The new controller is complete before the assignment destroys the one it replaces, so
        // for a moment both exist.
        controller = std::make_unique<WeatherController>(prefs, &service);
        return *controller;
    }

    // Runs the event loop until `done` holds (false after `ms` milliseconds).
    template <typename F> static bool spin(F done, int ms = 10000) {
        // The condition is tested before any event is handled, so one that already holds returns
        // at once.
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > ms)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
};

// A stored report with its dates (observed `observed`, downloaded `downloaded`, in the
// standard text form) and its record strings.
inline Dict storedReport(const QString& city, const QString& observed, const QString& downloaded,
                         const QStringList& lines, int32_t gmtDelta = 0,
                         const Value& rule = Value()) {
    Dict r = cityRecord(city, QString(), gmtDelta, rule);
    r.remove(field::Station);
    r.insert(field::ReportDate, observed);
    r.insert(field::DownloadDate, downloaded);
    r.insert(field::Report, Value(lines));
    r.insert(field::Expanded, true);
    return r;
}

inline Dict errorReport(const QString& city, const QString& error) {
    return Dict{{field::City, city},
                {field::Country, ""},
                {field::Index, 9},
                {field::Expanded, false},
                {field::Error, error}};
}

} // namespace hrl::test
