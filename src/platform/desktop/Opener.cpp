/*
 * Checks that a text is an absolute URL, passes it to the current opener and shows a sheet when
 * nothing takes it. A failure surfaces in one of two ways: openURLString alerts when openUrl
 * returns false, while a failing xdg-open alerts later from its process's signals, after true has
 * been returned. Both paths end in alertCannotOpen.
 */
#include "platform/desktop/Opener.h"

#include "platform/bundles/Bundle.h"
#include "platform/desktop/Alerts.h"
#include "platform/process/Logging.h"
#include "platform/text/TextFormat.h"

#include <QApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace hrl {

namespace {

class DesktopOpener final : public Opener {
public:
    bool openUrl(const QString& absoluteUrl) override {
        // xdg-open says by its exit status whether a program took the URL; Qt's own opening
        // only knows that it was started.
        const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
        if (xdgOpen.isEmpty())
            return QDesktopServices::openUrl(QUrl(absoluteUrl));
        // Has no parent because it must outlive this call; whichever handler below ends the run
        // deletes it.
        auto* process = new QProcess;
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        // With an empty input the child reads end of file at once instead of waiting on a pipe.
        process->setStandardInputFile(QProcess::nullDevice());
        QObject::connect(process, &QProcess::finished, process,
                         [process, absoluteUrl](int code, QProcess::ExitStatus status) {
                             if (status != QProcess::NormalExit || code != 0)
                                 alertCannotOpen(absoluteUrl);
                             process->deleteLater();
                         });
        // A program that never started emits no finished(), so this handler must alert and delete.
        // A crash emits both signals and is left to finished(), which keeps it to one alert and
        // one deletion.
        QObject::connect(process, &QProcess::errorOccurred, process,
                         [process, absoluteUrl](QProcess::ProcessError error) {
                             if (error != QProcess::FailedToStart)
                                 return;
                             alertCannotOpen(absoluteUrl);
                             process->deleteLater();
                         });
        process->start(xdgOpen, {absoluteUrl});
        // Means handed over, not opened: the exit status is not known yet.
        return true;
    }
    bool startProgram(const QStringList& argv) override {
        // The emptiness test comes first because first() needs an element.
        return !argv.isEmpty() && QProcess::startDetached(argv.first(), argv.mid(1));
    }
};

Opener* gInstalled = nullptr;

} // namespace

Opener& opener() {
    static DesktopOpener desktop;
    return gInstalled ? *gInstalled : desktop;
}

void setOpener(Opener* o) {
    gInstalled = o;
}

bool openURLString(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    // "example.org/a" has no scheme, so it counts as relative and is refused.
    if (!url.isValid() || url.isRelative() || url.scheme().isEmpty()) {
        qCWarning(lcPlatform) << "Not an absolute URL, nothing opened:" << text;
        return false;
    }
    const QString absolute = url.toString(QUrl::FullyEncoded);
    if (opener().openUrl(absolute))
        return true;
    alertCannotOpen(absolute);
    return false;
}

void alertCannotOpen(const QString& url) {
    const Bundle& bundle = Bundle::mainBundle();
    const bool mail = QUrl(url).scheme() == QLatin1String("mailto");
    // A mail link is logged without its text, which can hold addresses and a message body.
    qCWarning(lcPlatform) << "No program took" << (mail ? QStringLiteral("the mail link") : url);
    const Alert alert =
        mail ? Alert{bundle.localizedString(QStringLiteral("NoMailProgram")),
                     bundle.localizedString(QStringLiteral("NoMailProgramMessage")),
                     {}}
             : Alert{
                   bundle.localizedString(QStringLiteral("NoWebBrowser")),
                   formatText(bundle.localizedString(QStringLiteral("NoWebBrowserMessage")), {url}),
                   {}};
    alertPresenter().beginSheet(QApplication::activeWindow(), alert, {});
}

} // namespace hrl
