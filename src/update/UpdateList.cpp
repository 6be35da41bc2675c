/*
 * Accepts a parsed property list as an update list only once its required keys and nesting have
 * been checked, so that later readers can take items from it without testing them again. The
 * application releases are checked first and yield the locations types they name; the locations
 * are then checked against that set.
 */
#include "UpdateList.h"

#include <QSet>

namespace hrl {

namespace {

// A key that is present with a null value counts as missing.
bool holdsAll(const Dict& d, std::initializer_list<QLatin1String> keys) {
    for (const QLatin1String k : keys)
        if (!d.contains(k) || d.value(k).isNull())
            return false;
    return true;
}

bool validAppUpdates(const Value& apps, QSet<QString>& locTypes) {
    if (!apps.isArray() || apps.array().isEmpty())
        return false;
    for (const Value& item : apps.array()) {
        if (!item.isDict() ||
            !holdsAll(item.dict(), {padkey::AppVersion, padkey::LocationsType, padkey::DownloadURL,
                                    padkey::ReleaseNotesURL}))
            return false;
        // Collected for validLocUpdates, which wants locations data for every type that a release
        // names.
        locTypes.insert(item.dict().value(padkey::LocationsType).string());
    }
    return true;
}

bool validLocUpdates(const Value& locations, const QSet<QString>& locTypes) {
    if (!locations.isDict() || !locations.dict().contains(padkey::TypeLatest))
        return false;
    const Dict& all = locations.dict();
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (!it.value().isDict())
            return false;
        const Dict& item = it.value().dict();
        if (!holdsAll(item, {padkey::LocationsVersion}))
            return false;
        // The other items are keyed by their type; this one is keyed by a fixed word and so has to
        // name its type itself.
        if (it.key() == padkey::TypeLatest && !holdsAll(item, {padkey::LocationsType}))
            return false;
        const Value urls = item.value(padkey::DownloadURLs);
        if (!urls.isArray() || urls.array().isEmpty())
            return false;
        for (const Value& url : urls.array())
            if (!url.isDict() ||
                !holdsAll(url.dict(), {padkey::DownloadURL, padkey::DownloadURLSL}))
                return false;
    }
    const QString latestType =
        all.value(padkey::TypeLatest).dict().value(padkey::LocationsType).string();
    // A type may lack an item of its own only when type_latest stands in for it. Releases naming a
    // and b pass with an item for a and a type_latest of type b.
    for (const QString& type : locTypes)
        if (!all.contains(type) && type != latestType)
            return false;
    return true;
}

} // namespace

std::optional<UpdateList> UpdateList::fromValue(const Value& root) {
    if (!root.isDict())
        return std::nullopt;
    QSet<QString> locTypes;
    // The order matters: the first check fills locTypes, and with an empty set the second would
    // compare no types.
    if (!validAppUpdates(root.value(padkey::Application), locTypes) ||
        !validLocUpdates(root.value(padkey::Locations), locTypes))
        return std::nullopt;
    return UpdateList(root.dict());
}

std::optional<Dict> UpdateList::locUpdateItemForType(const QString& type) const {
    const Dict items = locUpdateItems();
    if (items.contains(type))
        return items.value(type).dict();
    if (type == latestLocUpdateItemType())
        return latestLocUpdateItem();
    return std::nullopt;
}

} // namespace hrl
