/*
 * Compares two names with an ICU collator configured for the user's LC_COLLATE locale. The first
 * comparison builds the collator and later ones share it, so a change to the environment after
 * that has no effect. If building it fails, the comparison goes by UTF-16 code units instead.
 */
#include "platform/text/FinderCompare.h"

#include "platform/process/Logging.h"
#include "platform/text/SystemLocale.h"

#include <memory>
#include <unicode/coll.h>
#include <unicode/unistr.h>

namespace hrl {

namespace {

std::unique_ptr<icu::Collator> makeFinderCollator() {
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray id = localeIdentifierFromEnvironment("LC_COLLATE").toLatin1();
    // The C locale names no language: it gets ICU's root order (en_US_POSIX's own
    // collation is byte order, in which case would count).
    const icu::Locale locale = id == "en_US_POSIX" ? icu::Locale::getRoot() : icu::Locale(id.constData());
    std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || !c) {
        qCWarning(lcPlatform) << "no collator for" << id << u_errorName(status)
                              << "- names sort by code units";
        return nullptr;
    }
    // Secondary strength: base letters and accents count, case and width (tertiary) do not.
    c->setStrength(icu::Collator::SECONDARY);
    // ICU setters do nothing once status holds a failure, so the single check after these four
    // covers them all.
    c->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    c->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
    c->setAttribute(UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, status);
    c->setAttribute(UCOL_CASE_LEVEL, UCOL_OFF, status);
    if (U_FAILURE(status)) {
        qCWarning(lcPlatform) << "collator options refused:" << u_errorName(status)
                              << "- names sort by code units";
        return nullptr;
    }
    return c;
}

// QString::compare promises only the sign of its result, so a 7 becomes 1 - 0 = 1 and a -7 becomes
// 0 - 1 = -1.
int sign(int v) { return (v > 0) - (v < 0); }

// Aliases the buffer of s without copying, so s must outlive the result. The false means that no
// terminating NUL is claimed.
icu::UnicodeString unicode(const QString& s) {
    return icu::UnicodeString(false, reinterpret_cast<const char16_t*>(s.utf16()), int32_t(s.size()));
}

} // namespace

int finderCompare(const QString& a, const QString& b) {
    static const std::unique_ptr<icu::Collator> collator = makeFinderCollator();
    if (collator) {
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult r = collator->compare(unicode(a), unicode(b), status);
        if (U_SUCCESS(status))
            return int(r);
    }
    return sign(QString::compare(a, b, Qt::CaseSensitive));
}

} // namespace hrl
