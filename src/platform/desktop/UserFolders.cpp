#include "platform/desktop/UserFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace hrl {

QString documentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A file dialog opened on a folder that does not exist shows the working directory.
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace hrl
