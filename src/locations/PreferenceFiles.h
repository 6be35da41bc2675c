#pragma once

#include "ClassicText.h"

#include "platform/plist/Value.h"

#include <QMap>
#include <QString>
#include <QStringList>

// The cities kept in the preference files of the program's earlier versions: the 3.2
// property list and the 3.1.1 resource-fork file.
namespace hrl {

class Bundle;

// Language name (of the "Languages" list) → the import rows of that language.
using CitiesByLanguage = QMap<QString, Array>;

// The seven interface languages of the old files, in their fixed order: the names that key
// the 3.2 file and the rows, and the names shown for them.
struct ImportLanguages {
    QStringList languages;
    QStringList localizedLanguages;

    // From the bundle's "Languages" property list.
    static ImportLanguages fromBundle(const Bundle& bundle);
    // The language of a classic region code; empty when it maps to none.
    QString languageForRegionCode(int regionCode) const;
    int indexOf(const QString& language) const { return int(languages.indexOf(language)); }
    static ClassicEncoding encodingForIndex(int index);
};

class PreferenceFileReader {
public:
    explicit PreferenceFileReader(ImportLanguages languages) : m_languages(std::move(languages)) {}
    const ImportLanguages& languages() const { return m_languages; }

    // Each adds the rows it finds to `cities` (a language's rows replace earlier ones) and
    // leaves it alone when the file yields nothing.
    void readCitiesFrom320Preferences(const QString& path, CitiesByLanguage& cities) const;
    void readCitiesFrom320Preferences(const Dict& plist, const QString& language, CitiesByLanguage& cities) const;
    void readCitiesFrom311Preferences(const QString& path, CitiesByLanguage& cities) const;
    void readCitiesFromData(const QByteArray& list, const QString& language, CitiesByLanguage& cities) const;

    // The language of a 3.1.1 file at `path` (creator 'HrLx', type 'pref', version 3.1.1, a
    // known region); empty when it is not one.
    QString languageOf311File(const QString& path) const;

    // The file the open panel starts at: "com.vellora.Horalith.plist" in the preferences
    // folder, else the 3.1.1 file there (the one of `userLanguage` among several, else the
    // first by path), else the folder. `preferencesFolder` is "~/Library/Preferences"; when
    // it does not exist `homeFolder` is searched instead.
    QString defaultFile(const QString& preferencesFolder, const QString& homeFolder,
                        const QString& userLanguage) const;

private:
    ImportLanguages m_languages;
};

} // namespace hrl
