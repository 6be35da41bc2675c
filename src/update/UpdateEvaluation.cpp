/*
 * Works out what a valid update list offers one installation by comparing the versions of the
 * application, the system and the installed locations with the list's items. It first finds the
 * newest application release and the newest one this system can run, then walks a fixed decision
 * in which each case records its row, result code, versions and outcome. Small helpers add the
 * links that belong to a case. Nothing is stored or downloaded here; the caller gets the filled
 * result.
 */
#include "UpdateEvaluation.h"

#include "model/Versions.h"

namespace hrl {

namespace {

// Gives -1 when a is older than b, 0 when they are equal and 1 when a is newer; the tests below
// rely on exactly these values.
int cmp(const QString& a, const QString& b) {
    return VLVersionComparator::defaultComparator().compareVersion(a, b);
}

QString str(const Dict& d, QLatin1String key) {
    return d.value(key).string();
}

} // namespace

// An item without a minimum fits every system. A minimum of 11.0 fits 11.0 and 12.0 but not 10.9,
// since only a minimum above the system's version refuses.
bool hostSupportsAppUpdateItem(const Dict& item, const QString& systemVersion) {
    const QString min = str(item, padkey::MinSystemVersion);
    return min.isEmpty() || cmp(min, systemVersion) != 1;
}

bool appUpdateItemContainsNewVersion(const Dict& item, const QString& appVersion) {
    // An equal version is no update: the item has to be strictly newer.
    return cmp(appVersion, str(item, padkey::AppVersion)) == -1;
}

bool appUpdateItemContainsUpdate(const Dict& item, const QString& appVersion,
                                 const QString& systemVersion) {
    return hostSupportsAppUpdateItem(item, systemVersion) &&
           appUpdateItemContainsNewVersion(item, appVersion);
}

bool appSupportsLocDownloadURLItem(const Dict& item, const QString& appVersion) {
    const QString min = str(item, padkey::MinAppVersion);
    return min.isEmpty() || cmp(min, appVersion) != 1;
}

UpdateEvaluation evaluateUpdateList(const UpdateList& list, const QString& appV,
                                    const QString& sysV, const QString& T, const QString& locV) {
    using Outcome = UpdateEvaluation::Outcome;
    UpdateEvaluation e;
    const auto record = [&](int row, int code, const QString& newV, const QString& newLoc,
                            Outcome outcome) {
        e.row = row;
        e.code = code;
        e.newVersion = newV;
        e.newLocationsVersion = newLoc;
        e.outcome = outcome;
    };
    const std::optional<Dict> LT = list.locUpdateItemForType(T);
    // A locations type that the list does not know ends the decision here, with the installed
    // versions recorded as the current ones.
    if (!LT) {
        record(1, 0, appV, locV, Outcome::UpToDate);
        return e;
    }
    const Array apps = list.appUpdateItems();
    const Dict A = apps.value(0).dict();
    qsizetype hIndex = -1;
    // The list runs newest first, so the first release that the system can run is also the newest
    // such one. With none, hIndex stays -1 and H is empty.
    for (qsizetype i = 0; i < apps.size() && hIndex < 0; ++i)
        if (hostSupportsAppUpdateItem(apps[i].dict(), sysV))
            hIndex = i;
    const Dict H = hIndex >= 0 ? apps[hIndex].dict() : Dict();
    const bool hIsA = hIndex == 0;
    // H already fits the system, so this turns on whether it is newer than the installed
    // application.
    const bool hUsable = hIndex >= 0 && appUpdateItemContainsUpdate(H, appV, sysV);
    const QString hType = str(H, padkey::LocationsType);
    // The locations version for the type that H uses, which may differ from T.
    const QString vX = hIndex >= 0 ? str(list.locUpdateItemForType(hType).value_or(Dict()),
                                         padkey::LocationsVersion)
                                   : QString();
    const Dict LL = list.latestLocUpdateItem();
    const QString vLL = str(LL, padkey::LocationsVersion);
    const QString vLT = str(*LT, padkey::LocationsVersion);

    const auto offerLocations = [&](const Dict& item) {
        e.URLs.insert(padkey::DownloadURLs, item.value(padkey::DownloadURLs));
    };
    const auto offerH = [&] {
        e.URLs.insert(padkey::DownloadURL, H.value(padkey::DownloadURL));
        e.URLs.insert(padkey::ReleaseNotesURL, H.value(padkey::ReleaseNotesURL));
    };
    // A may need a newer system than this one, so its minimum is passed on and no download link is
    // given.
    const auto offerA = [&] {
        e.URLs.insert(padkey::ReleaseNotesURL, A.value(padkey::ReleaseNotesURL));
        e.minSystemVersion = str(A, padkey::MinSystemVersion);
    };
    const QString newA = str(A, padkey::AppVersion);
    const QString newH = str(H, padkey::AppVersion);

    // With the application at 4.0, A at 4.2 needing a newer system and H at 4.0, H is neither A
    // nor usable. A's version is then recorded with its system requirement: row 4 if the installed
    // locations are older than vLL, row 7 if not.
    if (T == list.latestLocUpdateItemType()) {
        if (cmp(locV, vLL) == -1) {
            offerLocations(LL);
            if (hIsA && !hUsable) {
                record(2, 1, appV, vLL, Outcome::Locations);
            } else if (hUsable) {
                record(3, 2, newH, vLL, Outcome::Locations);
                offerH();
            } else {
                record(4, 3, newA, vLL, Outcome::Locations);
                offerA();
            }
        } else if (hIsA && !hUsable) {
            record(5, 0, appV, locV, Outcome::UpToDate);
        } else if (hUsable) {
            record(6, 4, newH, locV, Outcome::Application);
            offerH();
        } else {
            record(7, 5, newA, locV, Outcome::Application);
            offerA();
        }
        return e;
    }
    // The installed locations are newer than the list's item for T, so every row here offers the
    // application and no locations archives.
    if (cmp(locV, vLT) == 1) {
        if (hUsable && hType == T) {
            record(8, 4, newH, locV, Outcome::Application);
            offerH();
        } else if (hUsable && cmp(locV, vX) == -1) {
            record(9, 6, newH, vX, Outcome::Application);
            offerH();
        } else if (hUsable) {
            record(10, 4, newH, locV, Outcome::Application);
            offerH();
        } else if (cmp(locV, vLL) == -1) {
            record(11, 7, newA, vLL, Outcome::Application);
            offerA();
        } else {
            record(12, 5, newA, locV, Outcome::Application);
            offerA();
        }
        return e;
    }
    // From here on the installed locations are as old as vLT or older.
    if (hIndex < 0) {
        record(13, 7, newA, vLL, Outcome::Application);
        offerA();
    } else if (hUsable && hType == T && cmp(locV, vLT) == -1) {
        record(14, 2, newH, vLT, Outcome::Locations);
        offerLocations(*LT);
        offerH();
    } else if (hUsable && hType == T) {
        record(15, 4, newH, locV, Outcome::Application);
        offerH();
    } else if (hUsable) {
        // H uses another locations type, so data for T is not offered even if newer; the version
        // recorded is the one for H's type.
        record(16, 6, newH, vX, Outcome::Application);
        offerH();
    } else if (cmp(locV, vLT) == -1) {
        record(17, 1, appV, vLT, Outcome::Locations);
        offerLocations(*LT);
    } else {
        record(18, 7, newA, vLL, Outcome::Application);
        offerA();
    }
    return e;
}

} // namespace hrl
