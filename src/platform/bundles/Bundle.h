#pragma once

#include "platform/plist/Value.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

namespace hrl {

// A bundle directory "X.app/Contents/{Info.plist, MacOS/, Resources/}" and its resources.
class Bundle {
public:
    explicit Bundle(const QString& bundlePath);

    // The application's own bundle: the one that holds the running executable, unless one
    // was set explicitly (tests, an installed copy located by its own path).
    static Bundle& mainBundle();
    static void setMainBundlePath(const QString& bundlePath);

    const QString& bundlePath() const { return m_path; }
    QString contentsPath() const { return m_path + QStringLiteral("/Contents"); }
    QString resourcePath() const { return contentsPath() + QStringLiteral("/Resources"); }
    QString executablePath() const;
    bool exists() const;

    const Dict& infoDictionary() const;
    Value objectForInfoDictionaryKey(const QString& key) const;

    // "Resources/<name>.<ext>", else the same in the preferred language's folder; empty
    // when missing.
    QString pathForResource(const QString& name, const QString& extension) const;
    // Loads a property-list resource (once per bundle object); null when missing or malformed.
    Value propertyListResource(const QString& name, const QString& extension = QStringLiteral("plist")) const;

    // The text of `key` in `Resources/<lang>.lproj/<table>.strings` for the preferred
    // language, falling back to English and then to the key itself.
    QString localizedString(const QString& key, const QString& table = QStringLiteral("Localizable")) const;
    // The files of a strings table present in the preferred languages, in the order they are tried.
    QStringList localizedTablePaths(const QString& table) const;

    // Languages tried in order for localized resources (the user's, then "en").
    QStringList preferredLanguages() const;
    void setPreferredLanguages(const QStringList& languages);

private:
    const Dict& table(const QString& language, const QString& table) const;
    QString tablePath(const QString& language, const QString& table) const;

    QString m_path;
    QStringList m_languages;
    mutable std::shared_ptr<Dict> m_info;
    // Strings tables read so far, by language, then by name.
    mutable QHash<QString, QHash<QString, Dict>> m_tables;
    mutable QHash<QString, Value> m_resources; // by path
};

} // namespace hrl
