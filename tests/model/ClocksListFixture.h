#pragma once

#include "ClockFixtures.h"

#include "model/ClocksList.h"
#include "model/Preferences.h"

#include "platform/plist/UserDefaults.h"
#include "platform/time/ManualTimeSource.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace hrl::test {

// A clock list over private settings, a frozen clock and a fixed place for this computer.
class ClocksListFixture : public ::testing::Test {
protected:
    QTemporaryDir dir;
    UserDefaults defaults{QStringLiteral("com.vellora.Horalith4"), dir.path()};
    HRLPreferences prefs{defaults};
    ScopedManualTime time{Date::fromCivilUTC(2024, 1, 15, 12)};
    MachineLocation here{};
    VLDateTimePreferences* dateTime = nullptr; // the texts' service; none: the shared one

    ClocksListFixture() { gPreferences = &prefs; }
    ~ClocksListFixture() override { gPreferences = nullptr; }

    std::unique_ptr<ClocksList> make(const QList<Dict>& clocks, bool locationsUpdated = false) {
        return std::make_unique<ClocksList>(arrayOf(clocks), locationsUpdated, prefs,
                                            [this] { return here; }, dateTime);
    }
    // Zone clocks named "c0", "c1", ... whose "Visible" follows the digits of `pattern`.
    static QList<Dict> clocksVisible(const char* pattern) {
        QList<Dict> clocks;
        for (int i = 0; pattern[i]; ++i)
            clocks.append(withField(zoneClock(QStringLiteral("c%1").arg(i), i, 0), field::Visible,
                                    pattern[i] == '1'));
        return clocks;
    }
    void setWindow(qint64 first, qint64 last) {
        prefs.setInteger(key::FirstDisplayedClock, first);
        prefs.setInteger(key::LastDisplayedClock, last);
    }
    std::pair<qint64, qint64> window() const {
        return {prefs.integerForKey(key::FirstDisplayedClock), prefs.integerForKey(key::LastDisplayedClock)};
    }
    Array storedClocks() const { return defaults.persistentValueForKey(key::Clocks).array(); }
};

} // namespace hrl::test
