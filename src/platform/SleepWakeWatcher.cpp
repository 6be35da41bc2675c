/*
 * Prefers logind's own sleep notices on the given bus and falls back to recognising resumes by
 * clock jumps when logind cannot be watched.
 */
#include "SleepWakeWatcher.h"

#include "ClockJumpWakeWatcher.h"
#include "LogindSleepWatcher.h"
#include "Logging.h"

namespace hrl {

std::unique_ptr<SleepWakeWatcher> makeSleepWakeWatcher(const QString& busAddress) {
    auto logind = std::make_unique<LogindSleepWatcher>(busAddress);
    if (logind->isWatching())
        return logind;
    qCInfo(lcPlatform) << "logind not reachable: recognising resumes by clock jumps";
    return std::make_unique<ClockJumpWakeWatcher>();
}

} // namespace hrl
