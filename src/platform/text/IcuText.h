#pragma once

#include <QString>
#include <unicode/unistr.h>

namespace hrl {

// Text between Qt and ICU; both hold UTF-16, so these are plain copies.
inline icu::UnicodeString toIcu(const QString& s) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(s.utf16()), int32_t(s.size()));
}

inline QString fromIcu(const icu::UnicodeString& s) {
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

} // namespace hrl
