#pragma once

// Panes over private settings, the shipped formats, ten label images and a date and time
// service in a chosen locale and zone.
#include "../model/DateTimeServiceFixture.h"

#include "RecordingAlerts.h"
#include "TestEnvironment.h"
#include "faces/LabelImage.h"
#include "model/DateAndTimeFormats.h"
#include "model/DefaultsKeys.h"
#include "platform/bundles/Bundle.h"
#include "platform/process/NotificationCenter.h"

#include <QList>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace hrl::test {

// Every notification posted while it lives.
class PostedNotifications {
public:
    PostedNotifications() {
        NotificationCenter::defaultCenter().addObserver(
            this, QString(), std::nullopt, [this](const Notification& n) { all << n; });
    }
    ~PostedNotifications() { NotificationCenter::defaultCenter().removeObserver(this); }
    QList<Notification> named(const QString& name) const {
        QList<Notification> out;
        for (const Notification& n : all)
            if (n.name == name)
                out << n;
        return out;
    }
    QList<Notification> all;
};

class PaneFixture : public DateTimeServiceTest {
protected:
    std::unique_ptr<DateAndTimeFormats> dateFormats, timeFormats;
    RecordingAlerts alerts;

    PaneFixture() {
        gPreferences = &preferences;
        gLabelImages.clear();
        for (int i = 0; i < 10; ++i)
            gLabelImages.push_back(std::make_unique<LabelImage>(QSizeF(20, 12), 1.0));
    }
    ~PaneFixture() override {
        gDateFormats = gTimeFormats = nullptr;
        gPreferences = nullptr;
        gLabelImages.clear();
    }
    // The format lists from the settings (the shipped ones unless some were stored).
    void loadFormats() {
        // As at start-up: missing lists become the shipped ones.
        preferences._validateDateFormats();
        preferences._validateTimeFormats();
        dateFormats = std::make_unique<DateAndTimeFormats>(DateAndTimeFormats::initWithDateFormats(
            preferences.formatsForKey(key::DateFormats), preferences));
        timeFormats = std::make_unique<DateAndTimeFormats>(DateAndTimeFormats::initWithTimeFormats(
            preferences.formatsForKey(key::TimeFormats), preferences));
        gDateFormats = dateFormats.get();
        gTimeFormats = timeFormats.get();
    }
    // Formats named by `names`, stored in that order, with the settings of `like`.
    void storeFormats(QLatin1String key, const QStringList& names, const Dict& like) {
        Array list;
        for (qsizetype i = 0; i < names.size(); ++i)
            list << Value(
                withValue(withValue(like, field::Name, names[i]), field::Index, qint64(i)));
        preferences.setArray(key, list);
    }
    static QString localized(const char* key) {
        return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
    }
};

} // namespace hrl::test
