#pragma once

#include "platform/plist/Value.h"

#include <QLatin1String>

namespace hrl {

// Keys of the update list and of its items.
namespace padkey {
inline constexpr QLatin1String Application{"Application"};
inline constexpr QLatin1String Locations{"Locations"};
inline constexpr QLatin1String TypeLatest{"type_latest"};
inline constexpr QLatin1String AppVersion{"AppVersion"};
inline constexpr QLatin1String LocationsType{"LocationsType"};
inline constexpr QLatin1String DownloadURL{"DownloadURL"};
inline constexpr QLatin1String DownloadURLSL{"DownloadURL_sl"};
inline constexpr QLatin1String ReleaseNotesURL{"ReleaseNotesURL"};
inline constexpr QLatin1String MinSystemVersion{"MinSystemVersion"};
inline constexpr QLatin1String LocationsVersion{"LocationsVersion"};
inline constexpr QLatin1String DownloadURLs{"DownloadURLs"};
inline constexpr QLatin1String MinAppVersion{"MinAppVersion"};
} // namespace padkey

// The update list as published on the update server: the application releases, newest
// first, and the newest locations data per locations type plus "type_latest".
class UpdateList {
public:
    // Nothing unless `root` has the shape every check relies on.
    static std::optional<UpdateList> fromValue(const Value& root);

    const Dict& dictionary() const { return m_root; }
    Array appUpdateItems() const { return m_root.value(padkey::Application).array(); }
    Dict locUpdateItems() const { return m_root.value(padkey::Locations).dict(); }
    Dict latestAppUpdateItem() const { return appUpdateItems().value(0).dict(); }
    Dict latestLocUpdateItem() const { return locUpdateItems().value(padkey::TypeLatest).dict(); }
    QString latestLocUpdateItemType() const {
        return latestLocUpdateItem().value(padkey::LocationsType).string();
    }
    // The type's own item; for the type of "type_latest" without one, that item; else none.
    std::optional<Dict> locUpdateItemForType(const QString& type) const;

private:
    explicit UpdateList(Dict root) : m_root(std::move(root)) {}
    Dict m_root;
};

} // namespace hrl
