#pragma once

#include <QString>

namespace hrl::test {

// The private home of this test process (HOME, XDG_CONFIG_HOME, XDG_DATA_HOME lie inside).
QString homeDirectory();
QString configDirectory();
// The application bundle of the build tree.
QString buildBundlePath();
QString fixturePath(const QString& name);

} // namespace hrl::test
