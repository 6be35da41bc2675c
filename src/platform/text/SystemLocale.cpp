/*
 * Derives an ICU locale identifier from environment variables. The lookup is passed in, so the
 * same rules can run over the process environment or over supplied values.
 */
#include "platform/text/SystemLocale.h"

#include <algorithm>
#include <cstdlib>

namespace hrl {

namespace {

const QString kPosixLocale = QStringLiteral("en_US_POSIX");

bool isLocaleNameChar(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || c == u'-';
}

} // namespace

QString localeIdentifierFromEnvironment(const char* category, const EnvironmentLookup& lookup) {
    QString value;
    // A variable that is set but empty counts as unset: with LC_ALL="" and LANG=fr_FR.UTF-8 the
    // result is fr_FR.
    for (const char* name : {"LC_ALL", category, "LANG"}) {
        value = QString::fromLocal8Bit(lookup(name));
        if (!value.isEmpty())
            break;
    }
    // language[_territory][.codeset][@modifier]
    value = value.section(u'@', 0, 0).section(u'.', 0, 0);
    // By now "de_DE.UTF-8@euro" is down to "de_DE". A value with other characters, such as a path
    // with slashes, falls back to POSIX.
    if (value.isEmpty() || value == u"C" || value == u"POSIX" ||
        !std::all_of(value.cbegin(), value.cend(), isLocaleNameChar))
        return kPosixLocale;
    return value.replace(u'-', u'_');
}

QString localeIdentifierFromEnvironment(const char* category) {
    // getenv returns null for an unset variable; an empty array lets the search go on to the next
    // name.
    return localeIdentifierFromEnvironment(category, [](const char* name) {
        const char* v = std::getenv(name);
        return v ? QByteArray(v) : QByteArray();
    });
}

QString EnvironmentLocale::localeIdentifier() const {
    return localeIdentifierFromEnvironment("LC_TIME");
}

} // namespace hrl
