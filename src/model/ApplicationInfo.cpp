#include "ApplicationInfo.h"

#include "platform/bundles/Bundle.h"

#include <sys/utsname.h>

namespace hrl {

QString HRLApplicationVersion() {
    static const QString version =
        Bundle::mainBundle().objectForInfoDictionaryKey(QStringLiteral("CFBundleVersion")).string();
    return version;
}

QString HRLSystemVersionFromRelease(const QString& release) {
    // Up to three dot-separated numbers from the start ("6.1.0-13-amd64" is 6.1.0); a part
    // that is missing, or too long to be a number, is 0.
    qint64 parts[3] = {};
    qsizetype at = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && (at == release.size() || release[at] != u'.'))
            break;
        const qsizetype start = at + (i > 0);
        qsizetype end = start;
        while (end < release.size() && release[end] >= u'0' && release[end] <= u'9')
            ++end;
        if (end == start)
            break;
        parts[i] = QStringView(release).sliced(start, end - start).toLongLong();
        at = end;
    }
    return QStringLiteral("%1.%2.%3").arg(parts[0]).arg(parts[1]).arg(parts[2]);
}

QString HRLSystemVersionString() {
    static const QString version = [] {
        struct utsname u;
        return HRLSystemVersionFromRelease(uname(&u) == 0 ? QString::fromLatin1(u.release) : QString());
    }();
    return version;
}

} // namespace hrl
