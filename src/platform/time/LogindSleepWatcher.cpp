/*
 * Passes logind's PrepareForSleep signal on to the sleep and wake handlers. The subscription is
 * made once, in the constructor, and its outcome is kept for isWatching.
 */
#include "platform/time/LogindSleepWatcher.h"

#include "platform/process/Logging.h"

namespace hrl {

namespace {
const QString kLogin1 = QStringLiteral("org.freedesktop.login1");
} // namespace

LogindSleepWatcher::LogindSleepWatcher(const QString& busAddress) : m_bus(busAddress) {
    // Leaves m_watching false, which tells the caller to use another watcher.
    if (!m_bus.hasService(kLogin1))
        return;
    m_watching = m_bus.connection().connect(
        kLogin1, QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
        SLOT(onPrepareForSleep(bool)));
    if (!m_watching)
        qCWarning(lcPlatform) << "cannot subscribe to logind's sleep signal:"
                              << m_bus.connection().lastError().message();
}

void LogindSleepWatcher::onPrepareForSleep(bool start) {
    if (start)
        reportSleep();
    else
        reportWake();
}

} // namespace hrl
