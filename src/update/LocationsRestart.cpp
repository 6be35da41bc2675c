/*
 * Runs the restart steps in order; the process ends only once the restarter has started.
 */
#include "LocationsRestart.h"

namespace hrl {

bool restartAppToUpdateLocations(LocationsRestartHost& host, QString* error) {
    host.terminateChecking();
    host.saveForRestart();
    if (!host.startRestarter(error))
        return false;
    host.forceTerminate();
    return true;
}

} // namespace hrl
