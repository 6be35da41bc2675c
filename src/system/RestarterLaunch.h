#pragma once

#include <QString>
#include <QStringList>

namespace hrl {

class Bundle;

// The restarter inside a bundle: "Resources/HRL Restarter.app/Contents/MacOS/HRL Restarter".
QString restarterExecutablePath(const Bundle& bundle);

// Starts the restarter on its own, to wait for process `pid` to end and then open `bundle`
// again. True once it runs; false, with the reason in *error, when it could not be started.
bool startRestarter(const Bundle& bundle, qint64 pid, QString* error);
// The same with the restarter's arguments given: [bundle path, decimal process id].
bool startRestarter(const Bundle& bundle, const QStringList& arguments, QString* error);

} // namespace hrl
