/*
 * Picks the source of sleep and wake notices: the logind watcher is kept only if its subscription
 * succeeded, otherwise the polling clock watcher replaces it, which reports wakes but not sleeps.
 */
#include "platform/time/SleepWakeWatcher.h"

#include "platform/time/ClockJumpWakeWatcher.h"
#include "platform/time/LogindSleepWatcher.h"
#include "platform/process/Logging.h"

namespace hrl {

std::unique_ptr<SleepWakeWatcher> makeSleepWakeWatcher(const QString& busAddress) {
    auto logind = std::make_unique<LogindSleepWatcher>(busAddress);
    if (logind->isWatching())
        return logind;
    qCInfo(lcPlatform) << "logind not reachable: recognising resumes by clock jumps";
    return std::make_unique<ClockJumpWakeWatcher>();
}

} // namespace hrl
