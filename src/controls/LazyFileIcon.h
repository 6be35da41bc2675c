#pragma once

#include <QIcon>
#include <QSize>
#include <QString>

namespace hrl {

// An icon read from its image file the first time it is drawn or measured. Reading a file
// (and, the first time, finding Qt's image readers) costs milliseconds: menu images made at
// start-up would otherwise delay the first window. Not null while the file exists.
QIcon lazyFileIcon(const QString& path, const QSize& size = QSize());

} // namespace hrl
