#pragma once

#include <QString>

namespace hrl {

// Where files the person saves start: the documents folder as the desktop names it
// (XDG_DOCUMENTS_DIR), or the home folder when there is none; never the folder the program
// was started from.
QString documentsFolder();

} // namespace hrl
