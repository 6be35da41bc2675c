/*
 * Puts the program's settings rules on top of the user defaults store. Construction registers the
 * built-in defaults, and most reads and writes then go straight through to the store.
 * Daylight-saving rules are split over two keys on saving and joined again on reading, while
 * save-panel folders and the palette font fall back when what was stored has disappeared. A change
 * of the system's fonts comes in as a Qt signal and leaves as notifications.
 */
#include "Preferences.h"

#include "DefaultsKeys.h"
#include "MessageNames.h"
#include "OperatingSystem.h"
#include "RegisteredDefaults.h"
#include "Versions.h"

#include "platform/plist/UserDefaults.h"
#include "platform/process/NotificationCenter.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>

namespace hrl {

HRLPreferences* gPreferences = nullptr;

namespace {

// Folders whose direct children count as volumes in setSavePanelPath(). Without USER in the
// environment the two per-user folders are left out, as their paths could not be formed.
QStringList gVolumeParents = [] {
    const QString user = qEnvironmentVariable("USER");
    QStringList parents{QStringLiteral("/Volumes"), QStringLiteral("/media"), QStringLiteral("/mnt")};
    if (!user.isEmpty())
        parents << QStringLiteral("/media/") + user << QStringLiteral("/run/media/") + user;
    return parents;
}();

// Expands only the current user's home: "~/Documents" keeps its slash through mid(1), while
// "~name/x" comes back unchanged.
QString expandTilde(const QString& path) {
    if (path == u"~")
        return QDir::homePath();
    if (path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

const QString kAllYearRound = QStringLiteral("DSTAllYearRound");

// The seasonal rules and the all-year ones, each in list order.
std::pair<Array, Array> splitDSTRules(const Array& rules) {
    Array seasonal, allYear;
    // The presence of the key decides, not its value, so a rule holding false under it still
    // counts as all-year.
    for (const Value& rule : rules)
        (rule.dict().contains(kAllYearRound) ? allYear : seasonal).append(rule);
    return {seasonal, allYear};
}

} // namespace

QStringList fontFamilyNames(const QStringList& databaseFamilies) {
    QStringList names;
    for (const QString& family : databaseFamilies) {
        // Qt may append the foundry to a family name: "Courier [Adobe]" becomes "Courier".
        // Requiring a position above 0 keeps the result from being empty.
        const qsizetype foundry = family.lastIndexOf(QLatin1String(" ["));
        names << (foundry > 0 && family.endsWith(u']') ? family.left(foundry) : family);
    }
    // Families that differed only by foundry are now equal; the first one keeps its place.
    names.removeDuplicates();
    return names;
}

HRLPreferences::HRLPreferences(UserDefaults& defaults)
    : m_defaults(defaults), m_desktopWindowLevel(defaultDesktopWindowLevel()) {
    m_defaults.registerDefaults(HRLRegisteredDefaults());
    m_fontFamilies = [] { return fontFamilyNames(QFontDatabase::families()); };
    m_systemFamily = [] { return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(); };
    // Without a GUI application the cast gives null and font changes are not followed.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::fontDatabaseChanged, this,
                &HRLPreferences::onFontManagerChanged);
}

HRLPreferences::~HRLPreferences() = default;

qint64 HRLPreferences::defaultDesktopWindowLevel() {
    return VLOperatingSystem::is10_7orLater() ? kDesktopIconWindowLevel + 1 : kDesktopIconWindowLevel;
}

bool HRLPreferences::saveToDefaults() { return m_defaults.synchronize(); }

quint64 HRLPreferences::generation() const { return m_defaults.generation(); }
Value HRLPreferences::objectForKey(const QString& key) const { return m_defaults.objectForKey(key); }
Value HRLPreferences::objectForKey(QLatin1String key) const { return m_defaults.objectForKey(key); }
Dict HRLPreferences::dictForKey(const QString& key) const { return m_defaults.dictForKey(key); }
Array HRLPreferences::arrayForKey(const QString& key) const { return m_defaults.arrayForKey(key); }
QByteArray HRLPreferences::dataForKey(const QString& key) const { return m_defaults.dataForKey(key); }
QString HRLPreferences::stringForKey(const QString& key) const { return m_defaults.stringForKey(key); }
bool HRLPreferences::boolForKey(const QString& key) const { return m_defaults.boolForKey(key); }
qint64 HRLPreferences::integerForKey(const QString& key) const { return m_defaults.integerForKey(key); }
double HRLPreferences::doubleForKey(const QString& key) const { return m_defaults.doubleForKey(key); }

void HRLPreferences::setObject(const QString& key, const Value& value) { m_defaults.setObject(key, value); }
void HRLPreferences::removeObjectForKey(const QString& key) { m_defaults.removeObject(key); }

Array HRLPreferences::clocks() const { return arrayForKey(key::Clocks); }
Array HRLPreferences::locationsForKey(const QString& key) const { return arrayForKey(key); }
Array HRLPreferences::formatsForKey(const QString& key) const { return arrayForKey(key); }

std::optional<Array> HRLPreferences::dstRules() const {
    const Value rules = objectForKey(key::DSTRules);
    const Value allYear = objectForKey(key::DSTRules_AllYearRound);
    // No value means that neither key holds an array; a stored empty array gives an empty list
    // instead.
    if (!rules.isArray() && !allYear.isArray())
        return std::nullopt;
    return rules.array() + allYear.array();
}

void HRLPreferences::saveDSTRules(const std::optional<Array>& rules) {
    if (!rules) {
        removeObjectForKey(key::DSTRules);
        removeObjectForKey(key::DSTRules_AllYearRound);
        return;
    }
    const auto [seasonal, allYear] = splitDSTRules(*rules);
    // Written even when empty, so that dstRules() can tell an emptied list from one that was never
    // saved.
    setArray(key::DSTRules, seasonal);
    if (allYear.isEmpty())
        removeObjectForKey(key::DSTRules_AllYearRound);
    else
        setArray(key::DSTRules_AllYearRound, allYear);
}

// Gives the order a save followed by dstRules() would return, so positions can be matched:
// seasonal A, all-year B, seasonal C becomes A, C, B.
Array HRLPreferences::dstRulesInStoredOrder(const Array& rules) {
    const auto [seasonal, allYear] = splitDSTRules(rules);
    return seasonal + allYear;
}

QString HRLPreferences::getSavePanelPathForKey(const QString& key) const {
    const QString stored = stringForKey(key);
    if (!stored.isEmpty() && QFileInfo::exists(stored))
        return stored;
    // Reads the registered default directly, because stringForKey() would return the vanished path
    // again. This fallback is not checked for existence.
    return expandTilde(HRLRegisteredDefaults().value(key).string());
}

void HRLPreferences::setSavePanelPath(const QString& path, const QString& key) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return;
    const QString parent = QDir::cleanPath(info.absolutePath());
    // For /home/u/a.txt the parent /home/u is stored. For the volume /media/USB the parent is in
    // the list, so the volume itself is stored rather than /media.
    setString(key, gVolumeParents.contains(parent) ? QDir::cleanPath(info.absoluteFilePath()) : parent);
}

QStringList HRLPreferences::volumeParents() { return gVolumeParents; }
void HRLPreferences::setVolumeParents(const QStringList& parents) { gVolumeParents = parents; }

QString HRLPreferences::locationsVersion() const {
    // Once found, the answer is kept and the stored array is not read again.
    if (!m_locationsVersion.isEmpty())
        return m_locationsVersion;
    QString best;
    for (const Value& v : arrayForKey(key::LocationsVersions)) {
        if (!v.isString())
            continue;
        if (best.isEmpty() || HRLCompareVersions(v.string(), best) > 0)
            best = v.string();
    }
    // The fallback is cached too, when the array is empty or holds no usable string.
    m_locationsVersion = best.isEmpty() ? QStringLiteral("4.0.0") : best;
    return m_locationsVersion;
}

void HRLPreferences::setFontSources(FontFamilies families, SystemFamily systemFamily) {
    m_fontFamilies = std::move(families);
    m_systemFamily = std::move(systemFamily);
}

// From 10.9 on, the system family counts as present even if the family list lacks it. Both sources
// are called afresh here, so they must be callable.
bool HRLPreferences::isFontGone(const QString& family) const {
    return !m_fontFamilies().contains(family) &&
           (VLOperatingSystem::isLower10_9() || family != m_systemFamily());
}

void HRLPreferences::onFontManagerChanged() {
    // Decided before the removal below, after which the key no longer yields the missing family.
    const bool gone = isFontGone(stringForKey(key::PaletteFont));
    auto& center = NotificationCenter::defaultCenter();
    if (gone) {
        // Removed before posting, so receivers that read the key no longer get the missing font.
        removeObjectForKey(key::PaletteFont);
        center.post(msg::PaletteDisplayChanged, QString(msg::Object),
                    Dict{{msg::PaletteFontChangedKey, true}, {msg::PaletteDialScaleChangedKey, false}});
    }
    // Sent on every font change, whether or not the palette's own font was lost.
    center.post(msg::PaletteFontsChanged, QString(msg::Object));
}

} // namespace hrl
