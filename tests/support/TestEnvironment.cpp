/*
 * Looks up test paths: the home directories from the environment at each call, the bundle and
 * fixtures from build-time macros.
 */
#include "TestEnvironment.h"

#include <QDir>

namespace hrl::test {

QString homeDirectory() { return qEnvironmentVariable("HOME"); }
QString configDirectory() { return qEnvironmentVariable("XDG_CONFIG_HOME"); }
QString buildBundlePath() { return QStringLiteral(HRL_TEST_BUNDLE_DIR); }
QString fixturePath(const QString& name) {
    return QDir(QStringLiteral(HRL_FIXTURES_DIR)).filePath(name);
}

} // namespace hrl::test
