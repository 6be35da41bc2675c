/*
 * Looks up names in ICU by language and turns ICU's ways of saying "unknown" into empty strings or
 * fallbacks. Zone lookups first map the tz name to ICU's canonical ID, then ask a per-language
 * TimeZoneNames object that is created on first use and kept. The constructor builds the reverse
 * index from English country names to codes by calling countryName, so both directions agree on
 * spelling.
 */
#include "LocalizedNames.h"
#include "platform/text/IcuText.h"

#include <unicode/listformatter.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <stdexcept>
#include <vector>

namespace hrl::locations {

namespace {

icu::Locale locale(const QString& language) {
    return icu::Locale(language.toLatin1().constData());
}

} // namespace

LocalizedNames::LocalizedNames() {
    for (const char* const* code = icu::Locale::getISOCountries(); *code; ++code) {
        const QString c = QString::fromLatin1(*code);
        m_codeForEnglishName.insert(countryName(c, QStringLiteral("en")), c);
    }
    // XK (Kosovo) is a user-assigned code outside the ISO 3166 list, so it is added explicitly. If
    // ICU's list has it as well, this stores the same pair again.
    m_codeForEnglishName.insert(countryName(QStringLiteral("XK"), QStringLiteral("en")), QStringLiteral("XK"));
}

LocalizedNames::~LocalizedNames() = default;

// A locale with an empty language and only a region makes ICU return the region's name, so "DE"
// asked for in "fr" gives "Allemagne".
QString LocalizedNames::countryName(const QString& code, const QString& language) const {
    icu::UnicodeString name;
    icu::Locale("", code.toLatin1().constData()).getDisplayCountry(locale(language), name);
    const QString result = fromIcu(name);
    return result == code ? QString() : result;  // ICU echoes codes it does not know
}

Translations LocalizedNames::countryNames(const QString& code) const {
    Translations t;
    for (const QString& language : kLanguages)
        t.insert(language, countryName(code, language));
    return t;
}

QString LocalizedNames::countryCodeForEnglishName(const QString& englishName) const {
    return m_codeForEnglishName.value(englishName);
}

// A name without a slash is its own last section, so "UTC" comes back unchanged.
QString LocalizedNames::cityOfZoneName(const QString& zone) {
    return zone.section(u'/', -1).replace(u'_', u' ');
}

// ICU may keep an older spelling as canonical, such as Asia/Calcutta for Asia/Kolkata, and its
// names are filed under that ID. An unknown zone sets a failure status and gives "".
QString LocalizedNames::icuCanonical(const QString& zone) const {
    icu::UnicodeString canonical;
    UBool isSystem = false;
    UErrorCode status = U_ZERO_ERROR;
    icu::TimeZone::getCanonicalID(toIcu(zone), canonical, isSystem, status);
    return U_SUCCESS(status) ? fromIcu(canonical) : QString();
}

// The map is mutable so that const lookups can fill it. The returned reference stays valid as long
// as this object, since map nodes do not move.
const icu::TimeZoneNames& LocalizedNames::names(const QString& language) const {
    auto& slot = m_names[language];
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        slot.reset(icu::TimeZoneNames::createInstance(locale(language), status));
        if (U_FAILURE(status) || !slot)
            throw std::runtime_error("ICU has no zone names for " + language.toStdString());
    }
    return *slot;
}

Translations LocalizedNames::exemplarCity(const QString& zone) const {
    const QString own = cityOfZoneName(zone);
    const QString canonical = icuCanonical(zone);
    auto exemplar = [&](const QString& language) {
        icu::UnicodeString name;
        names(language).getExemplarLocationName(toIcu(canonical), name);
        return fromIcu(name);
    };
    const QString english = canonical.isEmpty() ? QString() : exemplar(QStringLiteral("en"));
    // Europe/Kyiv maps to Europe/Kiev, but ICU's English name "Kyiv" differs from "Kiev", so it is
    // a real name and the translations are used. If Pacific/Kanton maps to Pacific/Enderbury and
    // ICU says "Enderbury", that only echoes the old ID and "Kanton" is returned alone.
    if (english.isEmpty() || (english == cityOfZoneName(canonical) && english != own))
        return {{QStringLiteral("en"), own}};
    Translations t;
    for (const QString& language : kLanguages) {
        const QString name = exemplar(language);
        if (!name.isEmpty())
            t.insert(language, name);
    }
    return t;
}

QString LocalizedNames::zoneName(const QString& zone, UTimeZoneNameType type, Date at,
                                 const QString& language) const {
    const QString canonical = icuCanonical(zone);
    if (canonical.isEmpty())
        return QString();
    icu::UnicodeString name;
    names(language).getDisplayName(toIcu(canonical), type, at.toUDate(), name);
    return fromIcu(name);
}

// Falls back to a plain comma list if ICU has no formatter or fails to format, so the caller
// always gets the items.
QString LocalizedNames::joinList(const QStringList& items, const QString& language) const {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::ListFormatter> formatter(icu::ListFormatter::createInstance(locale(language), status));
    if (U_FAILURE(status))
        return items.join(QStringLiteral(", "));
    std::vector<icu::UnicodeString> parts;
    for (const QString& item : items)
        parts.push_back(toIcu(item));
    icu::UnicodeString joined;
    formatter->format(parts.data(), int32_t(parts.size()), joined, status);
    return U_SUCCESS(status) ? fromIcu(joined) : items.join(QStringLiteral(", "));
}

} // namespace hrl::locations
