#pragma once

#include <QString>

namespace hrl {

// What restarting to install a staged locations update needs of the program.
class LocationsRestartHost {
public:
    virtual ~LocationsRestartHost() = default;
    virtual void terminateChecking() = 0;
    // The shell's state and the settings, saved as at a normal quit.
    virtual void saveForRestart() = 0;
    // Starts the restarter for this process; false with the reason when it could not.
    virtual bool startRestarter(QString* error) = 0;
    // Ends the process at once: the normal quit sequence does not run.
    virtual void forceTerminate() = 0;
};

// Ends the check, saves, starts the restarter and then ends the process. When the
// restarter cannot be started the program keeps running (the update installs at the next
// start) and false comes back with the reason.
bool restartAppToUpdateLocations(LocationsRestartHost& host, QString* error);

} // namespace hrl
