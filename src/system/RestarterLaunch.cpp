/*
 * Finds the restarter program inside a bundle and launches it as a detached process, given the
 * bundle's path and the process id to wait for.
 */
#include "RestarterLaunch.h"

#include "platform/bundles/Bundle.h"

#include <QFileInfo>
#include <QProcess>

namespace hrl {

QString restarterExecutablePath(const Bundle& bundle) {
    return bundle.resourcePath() + QStringLiteral("/HRL Restarter.app/Contents/MacOS/HRL Restarter");
}

bool startRestarter(const Bundle& bundle, qint64 pid, QString* error) {
    // The order is the restarter's argument order; process 4321 is passed as the text "4321".
    return startRestarter(bundle, QStringList{bundle.bundlePath(), QString::number(pid)}, error);
}

bool startRestarter(const Bundle& bundle, const QStringList& arguments, QString* error) {
    const QString program = restarterExecutablePath(bundle);
    // Tested before launching so that the reason names the path; error may be null.
    if (!QFileInfo(program).isExecutable()) {
        if (error)
            *error = QStringLiteral("%1 is missing or not executable").arg(program);
        return false;
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    qint64 started = 0;
    // Detached: it must outlive us. The call fails when the program could not be executed.
    if (!process.startDetached(&started)) {
        if (error)
            *error = process.errorString();
        return false;
    }
    return true;
}

} // namespace hrl
