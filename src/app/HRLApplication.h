#pragma once

#include "ApplicationServices.h"

#include <QApplication>
#include <memory>

class QAction;

namespace hrl {

class AppController;
class HRLHotKeyTable;

// The program's application object: it runs its delegate's start-up and the event loop, and
// sends the session's end through the delegate's one termination path (as the Quit commands
// and the quit signals are).
class HRLApplication : public QApplication, public ApplicationServices {
    Q_OBJECT
public:
    HRLApplication(int& argc, char** argv);
    ~HRLApplication() override;

    // Start-up, event loop and shut-down; the process's exit status.
    int run(AppController& delegate);

    // The program's global hot keys, made on first use and released with the application.
    HRLHotKeyTable& hotKeys();

    // Commands that a key equivalent cannot reach while the Dock icon is hidden (the
    // delegate beeps then): minimise the program's windows, quit, open the help pages.
    static void hide(const QAction* sender = nullptr);
    // Every way back into a hidden program first restores the windows that Hide minimised.
    static bool isHidden();
    static void unhide();
    static void terminate(const QAction* sender = nullptr);
    static void showHelp(const QAction* sender = nullptr);

    // ApplicationServices
    bool isActive() const override;
    void activateIgnoringOtherApps() override;
    void abortModal() override;
    void quitEventLoop() override;
    [[noreturn]] void forceTerminate() override;

private:
    std::unique_ptr<HRLHotKeyTable> m_hotKeys;
};

} // namespace hrl
