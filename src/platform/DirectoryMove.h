#pragma once

#include <QString>

namespace hrl {

// Moves a folder to `to` (which must not exist). A rename when both lie on one file system;
// otherwise the tree is copied beside `to` under a temporary name, renamed into place and
// the original removed, so `to` never holds half a tree. False, with the reason in *error,
// when nothing was moved.
bool moveDirectory(const QString& from, const QString& to, QString* error = nullptr);

} // namespace hrl
