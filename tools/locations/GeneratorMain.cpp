// Builds the shipped locations database from packaged sources, offline:
//   tzdata (zone1970.tab, zone.tab, iso3166.tab, tzdata.zi and the compiled zone files),
//   the npm packages city-timezones and countries-list (see package.json beside this file),
//   Debian's weather-util-data (METAR stations), and ICU's locale data for the names.
// README.md beside this file says how to run it.
#include "CitySelection.h"
#include "DatabaseFiles.h"
#include "LocalizedNames.h"
#include "LocationsTables.h"
#include "MetarStations.h"
#include "NpmSources.h"
#include "TzTables.h"
#include "ZoneRecord.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSet>
#include <QTextStream>

#include <unicode/uversion.h>

using namespace hrl;
using namespace hrl::locations;

namespace {

// The years over which every record must reproduce its zone.
const CheckWindow kCheckWindow{Date::fromCivilUTC(2026, 1, 1), Date::fromCivilUTC(2031, 1, 1)};

// One stream serves the whole program, so the text from main and printList shares a buffer and
// keeps its order.
QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

// Returns the exit status as well as printing, so that main can end with `return fail(error)`.
int fail(const QString& message) {
    QTextStream(stderr) << "hrl_locations_generator: " << message << Qt::endl;
    return 1;
}

// The count is printed even for an empty list, so a heading followed by 0 tells the reader that
// the check ran and found nothing.
void printList(const QString& title, const QStringList& items) {
    out() << title << ": " << items.size() << Qt::endl;
    for (const QString& item : items)
        out() << "  " << item << Qt::endl;
}

} // namespace

// Runs in fixed stages: read the sources, select cities, build one record per zone, fill the
// tables, write the files, then print a report. Nothing is written until all the reading and
// building has succeeded, so a bad source leaves the existing database untouched.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes Horalith's locations database."));
    parser.addHelpOption();
    // Every option has a default, so the tool runs without arguments. The HRL_ macros are string
    // literals set at build time and are joined to the file names by the compiler.
    const QCommandLineOption zoneinfo(QStringLiteral("zoneinfo"), QStringLiteral("tz database directory"),
                                      QStringLiteral("dir"), QStringLiteral("/usr/share/zoneinfo"));
    const QCommandLineOption nodeModules(QStringLiteral("node-modules"), QStringLiteral("npm packages directory"),
                                         QStringLiteral("dir"), QStringLiteral(HRL_LOCATIONS_TOOL_DIR "/node_modules"));
    const QCommandLineOption stations(QStringLiteral("stations"), QStringLiteral("weather-util-data station list"),
                                      QStringLiteral("file"), QStringLiteral("/usr/share/weather-util/stations.gz"));
    const QCommandLineOption stationsChangelog(
        QStringLiteral("stations-changelog"), QStringLiteral("weather-util-data Debian changelog (for its version)"),
        QStringLiteral("file"), QStringLiteral("/usr/share/doc/weather-util-data/changelog.Debian.gz"));
    const QCommandLineOption resources(QStringLiteral("resources"), QStringLiteral("bundle resources directory to write"),
                                       QStringLiteral("dir"), QStringLiteral(HRL_RESOURCES_DIR));
    const QCommandLineOption cityZones(QStringLiteral("city-zones"), QStringLiteral("city-zones.tsv to write"),
                                       QStringLiteral("file"), QStringLiteral(HRL_LOCATIONS_TOOL_DIR "/city-zones.tsv"));
    const QCommandLineOption exceptionsFile(QStringLiteral("exceptions"), QStringLiteral("rule-exceptions.tsv to write"),
                                            QStringLiteral("file"),
                                            QStringLiteral(HRL_LOCATIONS_TOOL_DIR "/rule-exceptions.tsv"));
    parser.addOptions({zoneinfo, nodeModules, stations, stationsChangelog, resources, cityZones, exceptionsFile});
    // Prints the help or an unknown-option message and exits by itself, so the code below sees
    // only a valid command line.
    parser.process(app);

    QString error;
    // Each source is read only if the one before it succeeded. `error` therefore describes the
    // first failure, and a non-empty `metar` implies that `tz` and `sources` hold values too.
    const auto tz = TzTables::read(parser.value(zoneinfo), &error);
    const auto sources = tz ? NpmSources::read(parser.value(nodeModules), &error) : std::nullopt;
    const auto metar = sources ? MetarStations::read(parser.value(stations), &error) : std::nullopt;
    if (!metar)
        return fail(error);
    // Records which data went into this run, so that a changed database can be traced to a changed
    // source.
    out() << "tzdata " << tz->version() << ", city-timezones " << sources->cityTimezonesVersion
          << ", countries-list " << sources->countriesListVersion << ", weather-util-data "
          << MetarStations::packageVersion(parser.value(stationsChangelog)) << " ("
          << metar->stations().size() << " stations), ICU " << U_ICU_VERSION << Qt::endl;

    // Shared by all the stages below, because it keeps the ICU name tables it has loaded for each
    // language.
    const LocalizedNames names;
    SelectionNotes selectionNotes;
    const std::vector<SelectedCity> cities = selectCities(*tz, *sources, names, selectionNotes);

    // Keyed by zone name. Many cities share a zone, and the check in the loop builds its record
    // just once.
    QHash<QString, ZoneRecord> records;
    for (const SelectedCity& c : cities) {
        if (records.contains(c.zone))
            continue;
        // The record is checked against the zone's compiled file over kCheckWindow, five years
        // from the start of 2026. Failing to build one ends the run, whereas a rule that cannot be
        // expressed is kept in the record's `exception` and reported later.
        const auto record = buildZoneRecord(tz->zoneinfoDir(), c.zone, kCheckWindow, &error);
        if (!record)
            return fail(error);
        records.insert(c.zone, *record);
    }

    LocationsTables tables;
    // The entries hold plain pointers to cities and records, so neither container may be changed
    // from here on: an insertion could move the elements and leave the pointers dangling.
    const std::vector<CityEntry> entries = orderCities(cities, records, *metar, names);
    addCityTable(tables, entries, names);
    addTimeZoneTables(tables, entries, names);
    addDSTRuleTable(tables, entries, names);

    std::vector<const ZoneRecord*> exceptions;
    QStringList exceptionLines;
    // A QMap iterates in key order, so the exceptions come out sorted by zone and the written file
    // does not depend on the hash order of `records`.
    QMap<QString, QStringList> exceptionCities;
    for (const CityEntry& e : entries) {
        // Groups the affected cities under their zone, so two cities in one zone give one
        // exception line that names both.
        if (!e.record->exception.isEmpty())
            exceptionCities[e.record->zone].append(e.city->names.value(QStringLiteral("en")));
    }
    for (auto it = exceptionCities.begin(); it != exceptionCities.end(); ++it) {
        // The lookup cannot miss, because the key came from a record. A reference is taken, not a
        // copy, since its address goes into `exceptions` and must outlive this loop.
        const ZoneRecord& r = records.find(it.key()).value();
        exceptions.push_back(&r);
        exceptionLines.append(QStringLiteral("%1 (%2): %3").arg(r.zone, it.value().join(QStringLiteral(", ")), r.exception));
    }

    // The || chain stops at the first writer that fails, so `error` still holds that writer's
    // message when it is printed.
    if (!writeResources(tables, parser.value(resources), &error) ||
        !writeCityZones(tables, parser.value(cityZones), &error) ||
        !writeRuleExceptions(exceptions, parser.value(exceptionsFile), &error))
        return fail(error);

    // The three totals are independent. A capital with a station that is also its zone's own city
    // counts in each, so they need not add up to the number of cities.
    int zoneCities = 0, capitals = 0, withStation = 0;
    for (const CityEntry& e : entries) {
        zoneCities += e.city->zoneCity;
        capitals += e.city->capital;
        withStation += !e.station.isEmpty();
    }
    out() << "cities: " << entries.size() << " (" << zoneCities << " zones' own cities, " << capitals
          << " capitals, " << withStation << " with a weather station), zones used: " << records.size()
          << ", time zones: " << tables.timeZones.size() << ", DST rules: " << tables.dstRules.size()
          << Qt::endl;
    // The lists from here on are for a person to read through. They report what was dropped,
    // merged or renamed and do not affect the exit status.
    printList(QStringLiteral("Cities without DST because their zone's rule cannot be written as one DST rule"),
              exceptionLines);
    printList(QStringLiteral("Source cities left out"), selectionNotes.skipped);
    printList(QStringLiteral("List entries merged into a place already kept"), selectionNotes.merged);
    printList(QStringLiteral("Capitals missing from the city list, found through zone.tab"), selectionNotes.capitalsAtZone);
    printList(QStringLiteral("Capitals not found"), selectionNotes.capitalsNotFound);
    printList(QStringLiteral("Cities renamed to be told apart"), selectionNotes.renamed);
    printList(QStringLiteral("Naming"), tables.notes);
    return 0;
}
