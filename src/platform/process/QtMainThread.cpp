/*
 * Asking Qt for the current thread is enough to register the caller with it.
 */
#include "platform/process/QtMainThread.h"

#include <QThread>

namespace hrl {

void claimQtMainThread() { QThread::currentThread(); }

} // namespace hrl
