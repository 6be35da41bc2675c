#pragma once

// A date and time service over a fixed locale and zone, with manual time and its own
// settings, for the tests of its formatters, strings and format pieces.
#include "model/DateTimePreferences.h"
#include "model/Preferences.h"
#include "platform/plist/UserDefaults.h"
#include "platform/text/SystemLocale.h"
#include "platform/time/ManualTimeSource.h"
#include "platform/time/SystemClockWatcher.h"
#include "platform/time/TimeZoneWatcher.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>
#include <unicode/simpletz.h>

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace hrl::test {

class FixedLocale final : public SystemLocale {
public:
    QString id;
    QString localeIdentifier() const override { return id; }
    using SystemLocale::reportDateFormatsChanged;
    using SystemLocale::reportTimeFormatsChanged;
};

// GMT, or the tz-database zone `id`.
class FixedZone final : public TimeZoneWatcher {
public:
    explicit FixedZone(const char* id = nullptr) : m_id(id) {}
    std::unique_ptr<icu::TimeZone> systemTimeZone() const override {
        return std::unique_ptr<icu::TimeZone>(m_id ? icu::TimeZone::createTimeZone(m_id) : icu::TimeZone::getGMT()->clone());
    }
    const char* m_id;
    void resetSystemTimeZone() override {}
};

class ClockSetter final : public SystemClockWatcher {
public:
    using SystemClockWatcher::reportClockSet;
};

// A zone `seconds` east of UTC with no DST, as the program's clocks use.
inline icu::SimpleTimeZone fixedZone(int seconds) {
    return icu::SimpleTimeZone(seconds * 1000, icu::UnicodeString(u"fixed"));
}

class DateTimeServiceTest : public ::testing::Test {
protected:
    ScopedManualTime time{Date::fromCivilUTC(2024, 3, 5, 12, 0)};
    QTemporaryDir dir;
    UserDefaults defaults{QStringLiteral("com.vellora.Horalith4"), dir.path()};
    HRLPreferences preferences{defaults};
    FixedLocale* locale = nullptr;
    ClockSetter* clock = nullptr;
    std::unique_ptr<VLDateTimePreferences> service;

    // The service for the user's locale `localeId`; settings that it reads once must be
    // stored before.
    VLDateTimePreferences& make(const char* localeId) {
        DateTimeSystem system;
        auto l = std::make_unique<FixedLocale>();
        l->id = QString::fromLatin1(localeId);
        auto c = std::make_unique<ClockSetter>();
        locale = l.get();
        clock = c.get();
        system.locale = std::move(l);
        system.timeZone = std::make_unique<FixedZone>();
        system.clock = std::move(c);
        service = std::make_unique<VLDateTimePreferences>(std::move(system), &preferences);
        return *service;
    }
};

} // namespace hrl::test
