// Qt's main thread stays the one that makes the application object when a thread the start
// set going reaches Qt first (here it makes a QFile before the application exists). A
// program of its own: every suite's main makes its application object before a test runs.
#include "platform/process/StartupWarmUp.h"

#include <QFile>
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>
#include <future>

namespace {
QStringList gWarnings;
}

int main(int argc, char** argv) {
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtWarningMsg)
            gWarnings << message;
    });
    std::promise<void> reachedQt;
    hrl::StartupWarmUp warmUp([&reachedQt] {
        const QFile touched(QStringLiteral("/"));
        reachedQt.set_value();
    });
    reachedQt.get_future().wait();
    QGuiApplication app(argc, argv);
    warmUp.finish();
    for (const QString& warning : std::as_const(gWarnings))
        if (warning.contains(QLatin1String("main() thread"))) {
            std::fprintf(stderr, "Qt took another thread as the main one: %s\n", qPrintable(warning));
            return 1;
        }
    return 0;
}
