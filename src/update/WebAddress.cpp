/*
 * Lets only http and https addresses with a host through to the browser.
 */
#include "WebAddress.h"

#include "UpdateLogging.h"

#include "platform/desktop/Opener.h"

namespace hrl {

QUrl webAddress(const QString& text) {
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        return QUrl();
    return url;
}

bool openWebAddress(const QString& text) {
    const QUrl url = webAddress(text);
    // An empty URL is how webAddress reports a refusal, so callers test for that rather than for
    // validity.
    if (url.isEmpty()) {
        qCWarning(lcUpdate) << "Not a web address, not opened:" << text;
        return false;
    }
    return openURLString(url.toString(QUrl::FullyEncoded));
}

} // namespace hrl
