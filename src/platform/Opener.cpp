/*
 * Passes URLs and programs to the installed opener, or else to a desktop one made at first use.
 * openURLString checks its text before either sees it.
 */
#include "Opener.h"

#include "Logging.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace hrl {

namespace {

class DesktopOpener final : public Opener {
public:
    bool openUrl(const QString& absoluteUrl) override {
        return QDesktopServices::openUrl(QUrl(absoluteUrl));
    }
    bool startProgram(const QStringList& argv) override {
        // first() needs a non-empty list, so emptiness is tested before it.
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
    // Text such as page.html has no scheme and counts as relative, so it is refused.
    if (!url.isValid() || url.isRelative() || url.scheme().isEmpty()) {
        qCWarning(lcPlatform) << "Not an absolute URL, nothing opened:" << text;
        return false;
    }
    return opener().openUrl(url.toString(QUrl::FullyEncoded));
}

} // namespace hrl
