#pragma once

#include "platform/plist/Date.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

#include <unicode/tznames.h>

// Names from ICU's locale data (CLDR): countries, the exemplar cities of zones, zone names
// and list joining, in the languages the locations bundle ships.
namespace hrl::locations {

// English first: it is the base language, whose names are the keys of the strings tables.
inline const QStringList kLanguages{"en", "de", "fr", "es", "it", "pt", "ja", "zh"};

// A name in every language that has one; "en" is always present.
using Translations = QHash<QString, QString>;

class LocalizedNames {
public:
    LocalizedNames();
    ~LocalizedNames();

    // The region's name ("Germany", "European Union"); "" when ICU does not know the code.
    QString countryName(const QString& code, const QString& language) const;
    Translations countryNames(const QString& code) const;
    // The ISO code whose English name is `englishName`, else "".
    QString countryCodeForEnglishName(const QString& englishName) const;

    // The name of a zone's own city ("Kyiv" for Europe/Kyiv). When ICU knows the zone only
    // under an older name that it merely spells out (Pacific/Kanton as "Enderbury"), the
    // city is named from the zone's own name and has no translations.
    Translations exemplarCity(const QString& zone) const;

    // A zone name of `type` (long standard, daylight or generic) as used at `at`; "" when
    // ICU has none.
    QString zoneName(const QString& zone, UTimeZoneNameType type, Date at, const QString& language) const;

    // "A and B", "A, B and C" in the language's own list style.
    QString joinList(const QStringList& items, const QString& language) const;

    // The last component of a zone name, spaced: "Buenos Aires" for
    // America/Argentina/Buenos_Aires.
    static QString cityOfZoneName(const QString& zone);

private:
    QString icuCanonical(const QString& zone) const;
    const icu::TimeZoneNames& names(const QString& language) const;

    mutable std::map<QString, std::unique_ptr<icu::TimeZoneNames>> m_names;
    QHash<QString, QString> m_codeForEnglishName;
};

} // namespace hrl::locations
