/*
 * Finds a bundle's files on disk and answers for its Info.plist, property-list resources and
 * localized strings. Lookups build a path under Contents and parse the file on first use. The
 * result stays in mutable caches that const methods fill without a lock, so one object must not be
 * used from two threads at once. The language list, taken from the system when the object is
 * built, sets the order in which localized files and texts are tried.
 */
#include "platform/bundles/Bundle.h"

#include "platform/plist/PropertyList.h"
#include "platform/process/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace hrl {

namespace {

std::unique_ptr<Bundle> gMainBundle;

QString bundleOfExecutable() {
    // <bundle>/Contents/MacOS/<executable>
    QDir dir(QCoreApplication::applicationDirPath());
    // Each cdUp() moves dir while the condition is evaluated: /opt/X.app/Contents/MacOS becomes
    // /opt/X.app/Contents, then /opt/X.app.
    if (dir.dirName() == QLatin1String("MacOS") && dir.cdUp() &&
        dir.dirName() == QLatin1String("Contents") && dir.cdUp())
        return dir.absolutePath();
    // A failed test may already have moved dir up, so the starting folder is asked for again.
    return QCoreApplication::applicationDirPath();
}

QStringList systemLanguages() {
    QStringList out;
    for (QString lang : QLocale::system().uiLanguages()) {
        // Language folders are looked up with underscores: de-DE gives de_DE and then de, so the
        // regional folder is tried before the general one.
        lang.replace(u'-', u'_');
        if (!out.contains(lang))
            out << lang;
        const QString base = lang.section(u'_', 0, 0);
        if (!out.contains(base))
            out << base;
    }
    if (!out.contains(QLatin1String("en")))
        out << QStringLiteral("en");
    return out;
}

} // namespace

Bundle::Bundle(const QString& bundlePath)
    : m_path(QDir::cleanPath(QFileInfo(bundlePath).absoluteFilePath())), m_languages(systemLanguages()) {}

Bundle& Bundle::mainBundle() {
    if (!gMainBundle)
        gMainBundle = std::make_unique<Bundle>(bundleOfExecutable());
    return *gMainBundle;
}

void Bundle::setMainBundlePath(const QString& bundlePath) {
    // The old object is destroyed here, so a reference taken from mainBundle() before this call
    // must no longer be used.
    gMainBundle = std::make_unique<Bundle>(bundlePath);
}

bool Bundle::exists() const { return QFileInfo(contentsPath() + QStringLiteral("/Info.plist")).isFile(); }

QString Bundle::executablePath() const {
    const QString name = objectForInfoDictionaryKey(QStringLiteral("CFBundleExecutable")).string();
    return name.isEmpty() ? QString() : contentsPath() + QStringLiteral("/MacOS/") + name;
}

const Dict& Bundle::infoDictionary() const {
    if (!m_info) {
        QString error;
        const auto v = plist::readFile(contentsPath() + QStringLiteral("/Info.plist"), &error);
        // A missing or malformed file gives an empty dictionary, which is kept like a good one, so
        // the file is not tried again.
        m_info = std::make_shared<Dict>(v ? v->dict() : Dict());
    }
    return *m_info;
}

Value Bundle::objectForInfoDictionaryKey(const QString& key) const {
    return infoDictionary().value(key);
}

QString Bundle::pathForResource(const QString& name, const QString& extension) const {
    const QString file = extension.isEmpty() ? name : name + u'.' + extension;
    const QString plain = resourcePath() + u'/' + file;
    if (QFileInfo::exists(plain))
        return plain;
    for (const QString& lang : m_languages) {
        const QString localized = resourcePath() + u'/' + lang + QStringLiteral(".lproj/") + file;
        if (QFileInfo::exists(localized))
            return localized;
    }
    return {};
}

Value Bundle::propertyListResource(const QString& name, const QString& extension) const {
    const QString path = pathForResource(name, extension);
    if (path.isEmpty())
        return {};
    // Resources do not change while the program runs: each is parsed once and shared.
    const auto cached = m_resources.constFind(path);
    if (cached != m_resources.cend())
        return cached.value();
    QString error;
    auto v = plist::readFile(path, &error);
    if (!v) {
        qCWarning(lcPlatform) << "cannot read resource" << path << ":" << error;
        // The null is cached too, so a malformed file is parsed and reported once.
        v = Value();
    }
    m_resources.insert(path, *v);
    return *v;
}

const Dict& Bundle::table(const QString& language, const QString& tableName) const {
    // Looked up for every localized text shown: found without building a key.
    QHash<QString, Dict>& byName = m_tables[language];
    auto it = byName.find(tableName);
    if (it == byName.end()) {
        const QString path = tablePath(language, tableName);
        Dict d;
        if (QFileInfo::exists(path)) {
            QString error;
            if (const auto v = plist::readFile(path, &error))
                d = v->dict();
            else
                qCWarning(lcPlatform) << "cannot read strings table" << path << ":" << error;
        }
        // An absent or malformed table is stored empty, so later lookups find it without touching
        // the disk. Inserting can move other entries, so a returned reference holds only until the
        // next table is added; localizedString copies its value before asking for another.
        it = byName.insert(tableName, d);
    }
    return it.value();
}

QString Bundle::tablePath(const QString& language, const QString& tableName) const {
    return resourcePath() + u'/' + language + QStringLiteral(".lproj/") + tableName + QStringLiteral(".strings");
}

QStringList Bundle::localizedTablePaths(const QString& tableName) const {
    QStringList paths;
    for (const QString& lang : m_languages)
        if (const QString path = tablePath(lang, tableName); QFileInfo::exists(path))
            paths << path;
    return paths;
}

QString Bundle::localizedString(const QString& key, const QString& tableName) const {
    for (const QString& lang : m_languages) {
        const Value v = table(lang, tableName).value(key);
        // A table without the key, or with something other than a string under it, passes the
        // search on to the next language.
        if (v.isString())
            return v.string();
    }
    return key;
}

QStringList Bundle::preferredLanguages() const { return m_languages; }

void Bundle::setPreferredLanguages(const QStringList& languages) {
    // The caches can stay: they are keyed by language or by path, so a new order merely selects
    // other entries.
    m_languages = languages;
    if (!m_languages.contains(QLatin1String("en")))
        m_languages << QStringLiteral("en");
}

} // namespace hrl
