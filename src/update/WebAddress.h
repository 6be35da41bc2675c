#pragma once

#include <QString>
#include <QUrl>

namespace hrl {

// An address from the update list as a web URL: parsed once (characters a URL cannot hold
// are escaped as UTF-8, existing escapes stay), and only when it is http or https with a
// host. Anything else is invalid.
QUrl webAddress(const QString& text);
// Opens the web address in the browser; other addresses are logged and ignored.
bool openWebAddress(const QString& text);

} // namespace hrl
