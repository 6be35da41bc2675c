/*
 * Answers for platforms without window management and logs the missing features on the first
 * request only.
 */
#include "platform/windows/NullWindowSystem.h"

#include "platform/process/Logging.h"

namespace hrl {

NullWindowSystem::NullWindowSystem(QString platform) : m_platform(std::move(platform)) {}

bool NullWindowSystem::canPlaceWindows() const {
    // A prefix test, so "wayland-egl" counts as well as "wayland".
    return !m_platform.startsWith(QLatin1String("wayland"));
}

void NullWindowSystem::reportUnavailable() {
    if (m_reported)
        return;
    m_reported = true;
    qCInfo(lcPlatform,
           "Window levels, all desktops and skip-taskbar are not available on the %s platform",
           qPrintable(m_platform));
}

} // namespace hrl
