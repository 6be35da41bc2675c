/*
 * Reads city lists out of two older preference file formats and picks the file or folder an import
 * should start from. The resource-fork route goes through open311, which checks the file and
 * derives its language from the region code; the property list route looks up one entry per known
 * language. Both end in readCitiesFromData, which decodes the list and stores its rows under the
 * language name. A file or entry that fails a check leaves the caller's map untouched.
 */
#include "PreferenceFiles.h"

#include "ImportRows.h"
#include "ResourceFork.h"

#include "platform/bundles/Bundle.h"
#include "platform/plist/PropertyList.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <array>

namespace hrl {

namespace {

// Must stay equal to the slot of region code 14 in kRegions, which is also the language's place in
// the languages list.
constexpr int kJapaneseIndex = 6;
constexpr uint32_t kVersion311 = 0x0311;  // the major and minor-fix bytes of 'vers'
constexpr int kCurrentPlistVersion = 800;

struct Classic311 {
    ResourceFork fork;
    QString language;
};

// The fork and the language travel together, so callers need not look up the region a second time.
std::optional<Classic311> open311(const QString& path, const ImportLanguages& languages) {
    const auto file = readClassicFile(path);
    if (!file || file->creator != fourCharCode("HrLx") || file->type != fourCharCode("pref"))
        return std::nullopt;
    auto fork = ResourceFork::parse(file->resourceFork);
    if (!fork)
        return std::nullopt;
    // HRLGetVersionResource also returns 0 when there is no 'vers' resource and then leaves these
    // values alone. The starting version of 0 makes the comparison below refuse such a file.
    uint32_t version = 0;
    int16_t region = -1;
    // Only the upper two bytes count: 0x03118000 shifted right by 16 gives 0x0311, whatever the
    // stage and build bytes hold.
    if (HRLGetVersionResource(&*fork, 1, &version, &region) != 0 || (version >> 16) != kVersion311)
        return std::nullopt;
    QString language = languages.languageForRegionCode(region);
    if (language.isEmpty())
        return std::nullopt;
    return Classic311{std::move(*fork), std::move(language)};
}

} // namespace

ImportLanguages ImportLanguages::fromBundle(const Bundle& bundle) {
    const Value plist = bundle.propertyListResource(QStringLiteral("Languages"));
    ImportLanguages result;
    for (const Value& v : plist[QStringLiteral("Languages")].array())
        result.languages << v.string();
    for (const Value& v : plist[QStringLiteral("LocalizedLanguages")].array())
        result.localizedLanguages << v.string();
    return result;
}

QString ImportLanguages::languageForRegionCode(int regionCode) const {
    // The position in this table is the index into `languages`: region 8 is at 5 and gives
    // languages[5]. A region not listed, or a list too short for the index, gives an empty string.
    static constexpr std::array<int, 7> kRegions{0, 1, 3, 4, 5, 8, 14};
    const auto it = std::find(kRegions.begin(), kRegions.end(), regionCode);
    const auto index = qsizetype(it - kRegions.begin());
    return it == kRegions.end() || index >= languages.size() ? QString() : languages[index];
}

ClassicEncoding ImportLanguages::encodingForIndex(int index) {
    return index == kJapaneseIndex ? ClassicEncoding::MacJapanese : ClassicEncoding::MacRoman;
}

void PreferenceFileReader::readCitiesFromData(const QByteArray& list, const QString& language,
                                              CitiesByLanguage& cities) const {
    // The `hrl::` prefix is needed because this member hides the free function of the same name. A
    // language missing from the list has index -1 and is read as MacRoman.
    Array rows = hrl::readCitiesFromData(list, ImportLanguages::encodingForIndex(m_languages.indexOf(language)));
    // Without this test an unreadable list would replace rows found earlier for the language with
    // nothing.
    if (!rows.isEmpty())
        cities.insert(language, rows);
}

void PreferenceFileReader::readCitiesFrom320Preferences(const Dict& plist, const QString& language,
                                                        CitiesByLanguage& cities) const {
    const Value entry = plist.value(language);
    const Value version = entry[QStringLiteral("Version")];
    // Both sort tables must be present as data, though the rows come from "Cities" alone.
    if (!entry.isDict() || !entry[QStringLiteral("Cities")].isData() || !version.isNumber() ||
        version.isBool() || version.doubleValue() != kCurrentPlistVersion ||
        !entry[QStringLiteral("CitiesSortTable")].isData() || !entry[QStringLiteral("CountriesSortTable")].isData())
        return;
    readCitiesFromData(entry[QStringLiteral("Cities")].data(), language, cities);
}

void PreferenceFileReader::readCitiesFrom320Preferences(const QString& path, CitiesByLanguage& cities) const {
    if (!path.endsWith(QLatin1String(".plist")) || !QFileInfo(path).isFile())
        return;
    const auto plist = plist::readFile(path);
    if (!plist || !plist->isDict())
        return;
    // One file can fill several languages; an entry that fails its checks does not stop the
    // others.
    for (const QString& language : m_languages.languages)
        readCitiesFrom320Preferences(plist->dict(), language, cities);
}

void PreferenceFileReader::readCitiesFrom311Preferences(const QString& path, CitiesByLanguage& cities) const {
    const auto file = open311(path, m_languages);
    if (!file || file->fork.count(fourCharCode("srt#")) != 4)
        return;
    // Points into the fork held by `file`, so it is valid only while `file` lives.
    const ClassicResource* list = file->fork.resource(fourCharCode("xcts"), 256);
    if (list)
        readCitiesFromData(list->data, file->language, cities);
}

// The city and sort resources are not examined here, so a file that has a language can still yield
// no rows in readCitiesFrom311Preferences.
QString PreferenceFileReader::languageOf311File(const QString& path) const {
    const auto file = open311(path, m_languages);
    return file ? file->language : QString();
}

QString PreferenceFileReader::defaultFile(const QString& preferencesFolder, const QString& homeFolder,
                                          const QString& userLanguage) const {
    const QString folder = QFileInfo(preferencesFolder).isDir() ? preferencesFolder : homeFolder;
    const QDir dir(folder);
    const QString current = dir.filePath(QStringLiteral("com.vellora.Horalith.plist"));
    if (QFileInfo(current).isFile())
        return current;

    QList<std::pair<QString, QString>> candidates;  // path, language
    // The Hidden flag is needed for "._name" files to be listed at all.
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        const QString name = info.fileName();
        // A companion "._name" is reached through its data file when that exists.
        if (name.startsWith(QLatin1String("._")) && dir.exists(name.mid(2)))
            continue;
        const QString language = languageOf311File(info.filePath());
        if (!language.isEmpty())
            candidates.append({info.filePath(), language});
    }
    if (candidates.isEmpty())
        return folder;
    if (candidates.size() > 1) {
        // A language match wins in directory order; the sort by path below matters only when no
        // candidate has the user's language.
        for (const auto& [path, language] : candidates) {
            if (!userLanguage.isEmpty() && language == userLanguage)
                return path;
        }
        std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
            return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
        });
    }
    return candidates.first().first;
}

} // namespace hrl
