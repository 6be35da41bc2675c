#pragma once

#include "ApplicationServices.h"

#include <QApplication>

namespace hrl {

class AppController;

// The program's application object: it runs its delegate's start-up and the event loop, and
// sends the session's end through the delegate's one termination path (as the Quit commands
// and the quit signals are).
class HRLApplication : public QApplication, public ApplicationServices {
    Q_OBJECT
public:
    HRLApplication(int& argc, char** argv);

    // Start-up, event loop and shut-down; the process's exit status.
    int run(AppController& delegate);

    // ApplicationServices
    bool isActive() const override;
    void activateIgnoringOtherApps() override;
    void abortModal() override;
    void quitEventLoop() override;
    [[noreturn]] void forceTerminate() override;
};

} // namespace hrl
