/*
 * Checks how a locale identifier is picked from environment variables: LC_ALL wins over the
 * category's own variable, which wins over LANG. Encoding and modifier suffixes are dropped, and
 * en_US_POSIX results when nothing usable is set.
 */
#include "platform/text/SystemLocale.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace hrl;

TEST(SystemLocale, ChosenFromTheEnvironmentAsTheCLibraryDoes) {
    struct Row {
        QMap<QByteArray, QByteArray> env;
        const char* expected;
    };
    const Row rows[] = {
        {{{"LANG", "de_DE.UTF-8"}}, "de_DE"},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_TIME", "fr_CA.UTF-8"}}, "fr_CA"},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_TIME", "fr_CA"}, {"LC_ALL", "ja_JP.eucJP"}}, "ja_JP"},
        {{{"LC_ALL", ""}, {"LC_TIME", ""}, {"LANG", "pt_BR"}}, "pt_BR"}, // empty = unset
        {{{"LANG", "ca_ES.UTF-8@valencia"}}, "ca_ES"},
        {{{"LANG", "de_DE@euro"}}, "de_DE"},
        {{{"LANG", "C"}}, "en_US_POSIX"},
        {{{"LANG", "C.UTF-8"}}, "en_US_POSIX"},
        {{{"LANG", "de_DE"}, {"LC_TIME", "POSIX"}}, "en_US_POSIX"},
        {{}, "en_US_POSIX"},
        {{{"LANG", "../../etc/passwd"}}, "en_US_POSIX"},
        {{{"LANG", "sr-RS"}}, "sr_RS"},
    };
    for (const Row& r : rows) {
        // Reads the row's map instead of the process environment. A missing name yields an empty
        // QByteArray, so unset and empty variables look alike here.
        const auto lookup = [&](const char* name) { return r.env.value(name); };
        EXPECT_EQ(localeIdentifierFromEnvironment("LC_TIME", lookup), QLatin1String(r.expected))
            << r.env.value("LANG").toStdString();
    }
}
