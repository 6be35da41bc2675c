#pragma once

#include "platform/plist/Value.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace hrl {

class Bundle;

// The names of a table that name the same thing as a given name by the localized name
// comparison (HRLPreferences::_localizedStringIsEqual), found without comparing the name
// with every entry: matching a whole stored table against the resource stays linear.
class LocalizedNameIndex {
public:
    LocalizedNameIndex(const QStringList& names, const QString& table, const Bundle& bundle);
    // The names under `field` of the records, compared through the table of the same name.
    LocalizedNameIndex(const Array& records, const QString& field, const Bundle& bundle);

    // Positions in `names` of the matching names, ascending.
    QList<qsizetype> matches(const QString& name) const;

private:
    QStringList m_names;
    QString m_table;
    const Bundle& m_bundle;
    QHash<QString, QList<qsizetype>> m_byName;      // case-folded name
    QHash<QString, QList<qsizetype>> m_byLocalized; // case-folded localized name
};

} // namespace hrl
