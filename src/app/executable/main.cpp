#include "model/Preferences.h"
#include "platform/Bundle.h"
#include "platform/QuitSignals.h"
#include "platform/UserDefaults.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Horalith"));
    QApplication::setOrganizationDomain(QStringLiteral("vellora.com"));
    QApplication::setQuitOnLastWindowClosed(false);

    // Before anything else, so that a signal during start-up still quits in order.
    hrl::QuitSignals quitSignals([] { QApplication::quit(); });

    hrl::HRLPreferences preferences(hrl::UserDefaults::standard());
    hrl::gPreferences = &preferences;
    const int status = app.exec();

    preferences.saveToDefaults();
    hrl::gPreferences = nullptr;
    return status;
}
