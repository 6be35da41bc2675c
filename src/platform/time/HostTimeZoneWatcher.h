#pragma once

#include "platform/dbus/SystemBus.h"
#include "platform/time/TimeZoneWatcher.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace hrl {

// Watches the host's zone two ways, since either may be missing: timedated announces a new
// "Timezone" property on the system bus, and /etc/localtime is replaced (the directory is
// watched too, because the link is swapped rather than written). Every notice is checked
// against the zone ICU detects now, so one change is reported once however many notices
// it causes.
class HostTimeZoneWatcher final : public QObject, public TimeZoneWatcher {
    Q_OBJECT
public:
    struct Options {
        QString busAddress;
        QString localtimePath = QStringLiteral("/etc/localtime");
        // The host zone's identifier now; ICU's detectHostTimeZone() when empty.
        std::function<QString()> detectZoneId;
    };
    explicit HostTimeZoneWatcher(Options options);

    std::unique_ptr<icu::TimeZone> systemTimeZone() const override;
    void resetSystemTimeZone() override;

private Q_SLOTS:
    void onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                             const QStringList& invalidated);

private:
    void watchLocaltime();
    void onLocaltimeTouched();
    void checkForChange();

    Options m_options;
    BusConnection m_bus;
    QFileSystemWatcher m_files;
    QString m_lastZoneId;
    QString m_lastFingerprint;
};

} // namespace hrl
