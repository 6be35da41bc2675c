#pragma once

#include <QString>

#include <functional>

namespace hrl {

// Moves a folder to `to` (which must not exist). A rename when both lie on one file system;
// otherwise the tree is copied beside `to` under a temporary name, renamed into place and
// the original removed, so `to` never holds half a tree. False, with the reason in *error,
// when nothing was moved.
bool moveDirectory(const QString& from, const QString& to, QString* error = nullptr);

using DirectoryMover = std::function<bool(const QString& from, const QString& to, QString* error)>;

// Puts the folder `from` at `to`, replacing whatever is there: the tree is first moved beside
// `to` with `move`, and only once it has all arrived do the two swap, so that `to` holds the
// old tree or the new one, never neither. False, with the reason in *error, when `to` is
// left as it was.
bool replaceDirectory(const QString& from, const QString& to, QString* error,
                      const DirectoryMover& move = moveDirectory);

} // namespace hrl
