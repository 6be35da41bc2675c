#pragma once

#include "platform/plist/Value.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace hrl {

class Bundle;
class LocationsUpdateEngine;
class UserDefaults;

// The program's one gateway to its settings: typed access over the application's user
// defaults, the factory defaults, the split storage of DST rules, remembered save-panel
// directories, the palette's desktop window level and the installed locations version.
class HRLPreferences : public QObject {
    Q_OBJECT
public:
    // The window levels of the design's window server.
    static constexpr qint64 kDesktopWindowLevel = -2147483623;
    static constexpr qint64 kDesktopIconWindowLevel = -2147483603;

    // Registers the factory defaults with `defaults` and starts watching font changes.
    explicit HRLPreferences(UserDefaults& defaults);
    ~HRLPreferences() override;

    UserDefaults& userDefaults() const { return m_defaults; }
    // Changes with every change of the settings (UserDefaults::generation).
    quint64 generation() const;
    bool saveToDefaults();

    // Untyped: the stored object, else the registered default, else null.
    Value objectForKey(const QString& key) const;
    // For a key named by a constant: what is read every second reads without a new string.
    Value objectForKey(QLatin1String key) const;
    // Typed: as objectForKey, but empty when the object is of another type.
    Dict dictForKey(const QString& key) const;
    Array arrayForKey(const QString& key) const;
    QByteArray dataForKey(const QString& key) const;
    QString stringForKey(const QString& key) const;
    bool boolForKey(const QString& key) const;
    qint64 integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;

    void setObject(const QString& key, const Value& value); // null removes the key
    void setDict(const QString& key, const Dict& d) { setObject(key, Value(d)); }
    void setArray(const QString& key, const Array& a) { setObject(key, Value(a)); }
    void setData(const QString& key, const QByteArray& d) { setObject(key, Value::fromData(d)); }
    void setString(const QString& key, const QString& s) { setObject(key, Value(s)); }
    void setBool(const QString& key, bool b) { setObject(key, Value(b)); }
    void setInteger(const QString& key, qint64 i) { setObject(key, Value(i)); }
    void setDouble(const QString& key, double d) { setObject(key, Value(d)); }
    void removeObjectForKey(const QString& key);
    bool hasKey(const QString& key) const { return !objectForKey(key).isNull(); }

    Array clocks() const;
    Array locationsForKey(const QString& key) const;
    Array formatsForKey(const QString& key) const;

    // "DSTRules" followed by "DSTRules_AllYearRound"; nothing when neither is stored.
    std::optional<Array> dstRules() const;
    // Rules that have "DSTAllYearRound" go to "DSTRules_AllYearRound", the others to
    // "DSTRules"; nothing removes both keys.
    void saveDSTRules(const std::optional<Array>& rules);
    // The rules in the order saveDSTRules stores them: seasonal ones first, then the all-year
    // ones, each group keeping its order.
    static Array dstRulesInStoredOrder(const Array& rules);

    QString getSavePanelPathForKey(const QString& key) const;
    void setSavePanelPath(const QString& path, const QString& key);
    // Parents whose children are volume roots (a saved file there is remembered as itself).
    static QStringList volumeParents();
    static void setVolumeParents(const QStringList& parents);

    bool locationsUpdated() const { return m_locationsUpdated; }
    void setLocationsUpdated(bool updated) { m_locationsUpdated = updated; }
    QString locationsVersion() const;
    void setLocationsVersion(const QString& version) { m_locationsVersion = version; }

    qint64 desktopWindowLevel() const { return m_desktopWindowLevel; }
    void setDesktopWindowLevel(qint64 level) { m_desktopWindowLevel = level; }
    // The level the palette uses at desktop level when no old setting says otherwise.
    static qint64 defaultDesktopWindowLevel();

    // Start-up upgrade and repair, once per start before anything is built from the settings.
    void updateAndValidate();
    // The check of every stored city the repair begins with, to run on the thread that reads
    // the settings file ahead (a PropertyListReadAhead's `then`): the repair takes its result
    // when the table is still the one read, and waits for it until then.
    static std::function<void(const Dict&)> checkStoredCitiesAhead();
    void setLocationsUpdateEngine(LocationsUpdateEngine* engine) { m_locationsEngine = engine; }
    bool _updateLocations();
    void _renamePreferences();
    // The repaired table, or nothing when it was missing and has just been loaded (stored
    // positions into it are then stale).
    std::optional<Array> _validateCities();
    std::optional<Array> _validateTimeZones();
    void _validateDSTRules();
    std::optional<Array> _validateDateFormats();
    std::optional<Array> _validateTimeFormats();
    void _validatePanesWithCities(const std::optional<Array>& cities, const std::optional<Array>& zones);
    void _validatePalettePreferences();
    void _validateDockPreferences();
    void _validateMenuBarPreferences();
    void _validateMenusPreferences();
    void _validateLabelPreferences();
    void _validateWeatherPreferences();
    void _validateSoftwareUpdatePreferences();
    void _validateDefaultClockFormat(const std::optional<Array>& dateFormats,
                                     const std::optional<Array>& timeFormats);
    void _validateClocks(const std::optional<Array>& cities, const std::optional<Array>& zones,
                         const std::optional<Array>& dateFormats, const std::optional<Array>& timeFormats);
    void _loadDefaultClock();

    // True when a and b name the same thing, directly or through the strings table.
    static bool _localizedStringIsEqual(const QString& a, const QString& b, const QString& table,
                                        const Bundle& bundle);
    static Array _addUUIDToItems(const Array& items);
    static Array _removeUUIDFromItems(const Array& items);
    static QString _newUUID();
    bool _isCityInUse(qint64 position) const;
    bool _isTimeZoneInUse(qint64 position) const;

    // Stores the array property list named after the key (nothing removes the key).
    void _loadDefaultValuesForKey(const QString& key, const Bundle& bundle);
    void _loadDefaultTableForKey(const QString& key);

    // Font families available now, each once by its family name (fontFamilyNames), and the
    // family of the desktop's general font; tests replace them.
    using FontFamilies = std::function<QStringList()>;
    using SystemFamily = std::function<QString()>;
    void setFontSources(FontFamilies families, SystemFamily systemFamily);
    QStringList availableFontFamilies() const { return m_fontFamilies(); }
    QString systemFontFamily() const { return m_systemFamily(); }
    void onFontManagerChanged();
    // The palette font is gone: not installed, and not the desktop's own font (which is not
    // listed among the families from 10.9 on).
    bool isFontGone(const QString& family) const;

    // The stored cities as read, and as checked on the read-ahead thread.
    struct CheckedCities {
        Array stored;
        Array checked;
        // The positions in `checked` of the cities stored without their zone names.
        QList<qsizetype> withoutZoneNames;
    };

private:
    static std::optional<CheckedCities> takeStoredCitiesCheckedAhead();

    // Removes the key when its integer value is not one of `allowed` / outside lo..hi.
    void removeUnless(const QString& key, std::initializer_list<qint64> allowed);
    void removeOutside(const QString& key, qint64 lo, qint64 hi);
    void clampDouble(const QString& key, double lo, double hi);
    // Converts the old text form of the time converter's date.
    void validateConverterDate();

    UserDefaults& m_defaults;
    bool m_locationsUpdated = false;
    mutable QString m_locationsVersion;
    qint64 m_desktopWindowLevel;
    LocationsUpdateEngine* m_locationsEngine = nullptr;
    std::optional<CheckedCities> m_citiesCheckedAhead;
    FontFamilies m_fontFamilies;
    SystemFamily m_systemFamily;
};

// The one preferences store, made at start-up and kept for the life of the process.
extern HRLPreferences* gPreferences;

// The families as a person knows them: the font database names a family that several
// foundries offer "Nimbus Sans [URW ]"; by its family name alone it picks one of them.
QStringList fontFamilyNames(const QStringList& databaseFamilies);

} // namespace hrl
