#include "ApplicationInfo.h"

#include "platform/Bundle.h"

#include <QRegularExpression>
#include <sys/utsname.h>

namespace hrl {

QString HRLApplicationVersion() {
    static const QString version =
        Bundle::mainBundle().objectForInfoDictionaryKey(QStringLiteral("CFBundleVersion")).string();
    return version;
}

QString HRLSystemVersionFromRelease(const QString& release) {
    static const QRegularExpression re(QStringLiteral(R"(^(\d+)(?:\.(\d+))?(?:\.(\d+))?)"));
    const auto m = re.match(release);
    const auto part = [&](int i) { return m.capturedLength(i) ? m.captured(i).toLongLong() : 0; };
    return QStringLiteral("%1.%2.%3").arg(part(1)).arg(part(2)).arg(part(3));
}

QString HRLSystemVersionString() {
    static const QString version = [] {
        struct utsname u;
        return HRLSystemVersionFromRelease(uname(&u) == 0 ? QString::fromLatin1(u.release) : QString());
    }();
    return version;
}

} // namespace hrl
