#include "SystemLocation.h"

#include "DateTimePreferences.h"
#include "DefaultsKeys.h"
#include "OperatingSystem.h"
#include "Preferences.h"
#include "ZoneTab.h"

#include "platform/time/TimeSource.h"
#include "platform/text/IcuText.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <mutex>
#include <numbers>

namespace hrl {

namespace {

// The zone's name and the other names ICU knows for the same zone (Asia/Calcutta for
// Asia/Kolkata and the other way round), the zone's own first.
QStringList namesOfZone(const QString& zoneId) {
    QStringList names{zoneId};
    const icu::UnicodeString id(reinterpret_cast<const UChar*>(zoneId.utf16()), int32_t(zoneId.size()));
    const int32_t count = icu::TimeZone::countEquivalentIDs(id);
    for (int32_t i = 0; i < count; ++i) {
        const QString name = fromIcu(icu::TimeZone::getEquivalentID(id, i));
        if (!names.contains(name))
            names.append(name);
    }
    return names;
}

// The row of the first of the names that either table lists, zone1970.tab before zone.tab,
// so that a zone's own row (Europe/Vaduz in zone.tab) wins over an equivalent zone's.
// zone.tab is read only for a name zone1970.tab does not list: a start mostly needs one table.
std::optional<ZoneTabEntry> rowOfZone(const QStringList& names, const QString& zoneinfoDir) {
    constexpr const char* kTables[] = {"/zone1970.tab", "/zone.tab"};
    std::vector<std::vector<ZoneTabEntry>> read;
    for (const QString& name : names)
        for (size_t t = 0; t < std::size(kTables); ++t) {
            if (read.size() == t)
                read.push_back(readZoneTab(zoneinfoDir + QLatin1String(kTables[t])).value_or(std::vector<ZoneTabEntry>()));
            const auto row = std::find_if(read[t].begin(), read[t].end(), [&](const ZoneTabEntry& r) { return r.zone == name; });
            if (row != read[t].end())
                return *row;
        }
    return std::nullopt;
}

bool inRange(double value, double limit) {
    return value >= -limit && value <= limit;
}

double radiansOf(int32_t fract) {
    return fractToDouble(fract) * std::numbers::pi / 2;
}

} // namespace

namespace {

Value lastSelectedCity(const QString& zoneId, const QString& zoneinfoDir) {
    if (zoneId.isEmpty())
        return Value();
    const auto row = rowOfZone(namesOfZone(zoneId), zoneinfoDir);
    if (!row)
        return Value();
    return Value(Array{QString::number(row->latitude, 'f', 6), QString::number(row->longitude, 'f', 6), zoneId});
}

// The row looked up ahead, until the first call: from then on it is no longer wanted.
struct CityAhead {
    std::mutex mutex;
    bool asked = false;
    QString zoneId, zoneinfoDir;
    std::optional<Value> city;
};
CityAhead& cityAhead() {
    static CityAhead ahead;
    return ahead;
}

} // namespace

void HRLLookUpLastSelectedCityAhead() {
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    icu::UnicodeString id;
    zone->getID(id);
    const QString zoneId = fromIcu(id), dir = zoneinfoDirectory();
    {
        const std::lock_guard lock(cityAhead().mutex);
        if (cityAhead().asked)
            return;
    }
    Value city = lastSelectedCity(zoneId, dir);
    CityAhead& ahead = cityAhead();
    const std::lock_guard lock(ahead.mutex);
    if (ahead.asked)
        return;
    ahead.zoneId = zoneId;
    ahead.zoneinfoDir = dir;
    ahead.city = std::move(city);
}

Value HRLLastSelectedCity(const QString& zoneId, const QString& zoneinfoDir) {
    {
        CityAhead& ahead = cityAhead();
        const std::lock_guard lock(ahead.mutex);
        const bool first = !std::exchange(ahead.asked, true);
        if (first && ahead.city && ahead.zoneId == zoneId && ahead.zoneinfoDir == zoneinfoDir)
            return *std::exchange(ahead.city, std::nullopt);
        ahead.city.reset();
    }
    return lastSelectedCity(zoneId, zoneinfoDir);
}

bool HRLMachineLocationFromSelectedCity(const Value& city, MachineLocation& loc) {
    if (!city.isArray() || city.count() < 2 || !city.at(0).isString())
        return false;
    const double latitude = city.at(0).doubleValue();
    const double longitude = city.at(1).doubleValue();
    if (!inRange(latitude, 90) || !inRange(longitude, 180))
        return false;
    loc.latitude = doubleToFract(latitude / 90.0);
    loc.longitude = doubleToFract(longitude / 90.0);
    return true;
}

int32_t HRLStandardOffset(const icu::TimeZone& zone, Date at) {
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone.getOffset(at.toUDate(), false, raw, dst, status);
    // (raw + dst) - dst: ICU already keeps the two apart, in whole milliseconds.
    return (U_FAILURE(status) ? zone.getRawOffset() : raw) / 1000;
}

void HRLGetSystemMachineLocation(MachineLocation& loc, const icu::TimeZone& zone, Date now,
                                 const Value& lastSelectedCity) {
    if (!HRLMachineLocationFromSelectedCity(lastSelectedCity, loc)) {
        // The stored machine location: Linux keeps none, so the point 0° N, 0° E.
        loc.latitude = 0;
        loc.longitude = 0;
    }
    loc.gmtDelta = HRLStandardOffset(zone, now);
}

void HRLGetSystemMachineLocation(MachineLocation& loc) {
    const icu::TimeZone& zone = VLDateTimePreferences::prefs().localTimeZone();
    icu::UnicodeString id;
    zone.getID(id);
    HRLGetSystemMachineLocation(loc, zone, hrl::now(), HRLLastSelectedCity(fromIcu(id), zoneinfoDirectory()));
}

std::optional<Dict> HRLNearestCityWithGMTDelta(const Array& cities, int32_t latitude, int32_t longitude,
                                               int32_t gmtDelta, qsizetype* position) {
    qsizetype best = -1;
    double bestAngle = 2 * std::numbers::pi;
    const double phi0 = radiansOf(latitude), lambda0 = radiansOf(longitude);
    const bool allYearRoundCounts = VLOperatingSystem::is10_7orLater();
    for (qsizetype i = 0; i < cities.size(); ++i) {
        const Value& city = cities.at(i);
        const MachineLocation loc = machineLoc(city[field::Loc].data());
        int32_t delta = loc.gmtDelta;
        if (allYearRoundCounts && HRLBoolValue(city[field::DSTAllYearRound]))
            delta += dstInfo(city[field::DSTInfo].data()).offset;
        if (delta != gmtDelta)
            continue;
        const double phi = radiansOf(loc.latitude), lambda = radiansOf(loc.longitude);
        const double c = std::clamp(std::cos(phi) * std::sin(lambda) * std::cos(phi0) * std::sin(lambda0) +
                                        std::cos(lambda) * std::cos(phi) * std::cos(phi0) * std::cos(lambda0) +
                                        std::sin(phi) * std::sin(phi0),
                                    -1.0, 1.0);
        const double angle = std::acos(c);
        if (angle < bestAngle) {
            bestAngle = angle;
            best = i;
        }
    }
    if (position)
        *position = best;
    if (best < 0)
        return std::nullopt;
    return cities.at(best).dict();
}

std::optional<Dict> HRLNearestCityWithGMTDelta(int32_t latitude, int32_t longitude, int32_t gmtDelta,
                                               qsizetype* position) {
    const Array cities = gPreferences ? gPreferences->locationsForKey(key::Cities) : Array();
    return HRLNearestCityWithGMTDelta(cities, latitude, longitude, gmtDelta, position);
}

bool HRLBoolValue(const Value& value) {
    return !value.isNull() && value.boolValue();
}

qint64 HRLFirstFreeIndex(const Array& records) { return FreeIndexes(records).take(); }

FreeIndexes::FreeIndexes(const Array& records) {
    // Values are unique in a sound table, but a damaged one may repeat an index: the answer
    // is the smallest value not in use either way. Negative values never block one.
    for (const Value& record : records) {
        const qint64 index = record[field::Index].integerValue();
        if (index >= 0)
            m_used.insert(index);
    }
}

qint64 FreeIndexes::take() {
    // Values only ever become used, so the search goes on from where the last one ended.
    while (m_used.contains(m_next))
        ++m_next;
    m_used.insert(m_next);
    return m_next++;
}

} // namespace hrl
