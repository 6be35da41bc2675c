/*
 * Keeps two hash tables over a list of names, one keyed by the case-folded name and one by its
 * case-folded localized form, each giving positions in the list. The constructors fill them once
 * and matches only reads them, joining three lookups. The bundle is held by reference and asked
 * again at each lookup, so it must outlive the index.
 */
#include "LocalizedNameIndex.h"

#include "Preferences.h"

#include "platform/bundles/Bundle.h"

#include <algorithm>

namespace hrl {

namespace {
QStringList stringsOf(const Array& records, const QString& field) {
    QStringList out;
    out.reserve(records.size());
    for (const Value& r : records)
        out << r.value(field).string();
    return out;
}
} // namespace

LocalizedNameIndex::LocalizedNameIndex(const Array& records, const QString& field, const Bundle& bundle)
    : LocalizedNameIndex(stringsOf(records, field), field, bundle) {}

LocalizedNameIndex::LocalizedNameIndex(const QStringList& names, const QString& table,
                                       const Bundle& bundle)
    : m_names(names), m_table(table), m_bundle(bundle) {
    for (qsizetype i = 0; i < names.size(); ++i) {
        m_byName[names[i].toCaseFolded()].append(i);
        m_byLocalized[bundle.localizedString(names[i], table).toCaseFolded()].append(i);
    }
}

QList<qsizetype> LocalizedNameIndex::matches(const QString& name) const {
    // a = b, a = localized b, or b = localized a; each ignoring case.
    const QString folded = name.toCaseFolded();
    // An entry can turn up in more than one lookup, for instance when its localized form equals
    // its name. Sorting brings the repeats together, since std::unique drops only neighbours.
    QList<qsizetype> found = m_byName.value(folded) + m_byLocalized.value(folded) +
                             m_byName.value(m_bundle.localizedString(name, m_table).toCaseFolded());
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    // The comparison itself has the last word, should folding and it ever disagree.
    found.removeIf([&](qsizetype i) {
        return !HRLPreferences::_localizedStringIsEqual(name, m_names[i], m_table, m_bundle);
    });
    return found;
}

} // namespace hrl
