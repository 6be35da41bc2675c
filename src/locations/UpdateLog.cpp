/*
 * Prepares the lists of items recorded during a locations update and turns them into a short
 * summary and a detailed, formatted log. makeLogData creates the empty lists, and cleanupLogData
 * removes overlaps between them and sorts them. logSummary and buildLogDetails then only read the
 * data. Cleanup belongs before both, because an item still present in two lists would be counted
 * and shown twice. The order of logDataKeys() is shared knowledge: buildLogDetails tells cities,
 * time zones and rules apart by index.
 */
#include "UpdateLog.h"

#include "LocationTexts.h"

#include "model/LocationRecords.h"
#include "platform/bundles/Bundle.h"
#include "platform/text/FinderCompare.h"
#include "platform/text/TextFormat.h"

#include <QApplication>
#include <QImage>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <algorithm>

namespace hrl {

namespace {

const QString kUUID = QStringLiteral("UUID");
const QString kInUse = QStringLiteral("InUse");
const QString kName = QStringLiteral("Name");

// Identity is the UUID alone, so two entries for one item match even if its name or other fields
// differ.
bool containsItem(const Array& items, const Value& item) {
    const QString uuid = item[kUUID].string();
    return std::any_of(items.begin(), items.end(), [&](const Value& v) { return v[kUUID].string() == uuid; });
}

// The index of the first item whose `key` equals the item's, or -1.
qsizetype indexOfItem(const Array& items, const Value& item, const QString& key) {
    const QString wanted = item[key].string();
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items[i][key].string() == wanted)
            return i;
    return -1;
}

qsizetype inUseCount(const Array& items) {
    return std::count_if(items.begin(), items.end(), [](const Value& v) { return v[kInUse].boolValue(); });
}

// Drops from `items` whatever is already listed in `a` or, when given, in `b`; those two lists are
// not changed.
void removeAccountedFor(Array& items, const Array& a, const Array* b = nullptr) {
    items.removeIf([&](const Value& v) { return containsItem(a, v) || (b && containsItem(*b, v)); });
}

// Use comes first if asked for, then the keys in turn until one differs. The sort is stable, so
// items equal in all of these keep their earlier order.
void sortItems(Array& items, const QStringList& keys, bool usedFirst) {
    std::stable_sort(items.begin(), items.end(), [&](const Value& a, const Value& b) {
        if (usedFirst && a[kInUse].boolValue() != b[kInUse].boolValue())
            return a[kInUse].boolValue();
        for (const QString& key : keys)
            if (const int order = finderCompare(a[key].string(), b[key].string()))
                return order < 0;
        return false;
    });
}

// Both fields are always compared; the option only decides which leads. Athens in Greece, Berlin
// in Germany and Zurich in Switzerland are in order by city, but by country Berlin comes before
// Athens.
QStringList cityKeys(const char* city, const char* country, const LogOrder& order) {
    const QString c = QString::fromLatin1(city), k = QString::fromLatin1(country);
    return order.sortCitiesByCountry ? QStringList{k, c} : QStringList{c, k};
}

QString cityName(const Value& item, const char* city, const char* country, const Bundle& bundle) {
    return cityCountryText(item[QLatin1String(city)].string(), item[QLatin1String(country)].string(), bundle);
}

// An item without a zone name is shown by its abbreviation alone.
QString zoneName(const Value& item, const char* zone, const char* abbreviation, const Bundle& bundle) {
    const QString name = item[QLatin1String(zone)].string(), abbr = item[QLatin1String(abbreviation)].string();
    return name.isEmpty() ? abbr : formatText(bundle.localizedString(QStringLiteral("TimeZoneAbbreviation")), {name, abbr});
}

} // namespace

// Three lists each for cities, time zones and rules, in the order they are shown. buildLogDetails
// relies on these positions (0 to 2, 3 to 5, 6 to 8), so moving or inserting a key means changing
// its index tests too.
const QStringList& logDataKeys() {
    static const QStringList keys{logkey::AddedCities,    logkey::EditedCities,    logkey::ReplacedCities,
                                  logkey::AddedTimeZones, logkey::EditedTimeZones, logkey::ReplacedTimeZones,
                                  logkey::AddedRules,     logkey::EditedRules,     logkey::DeletedRules};
    return keys;
}

LogData makeLogData() {
    LogData data;
    for (const QString& key : logDataKeys())
        data.insert(key, Array());
    return data;
}

void sortLogCities(LogData& data, const LogOrder& order) {
    sortItems(data[logkey::AddedCities], cityKeys("City", "Country", order), order.listUsedFirst);
    sortItems(data[logkey::EditedCities], cityKeys("City", "Country", order), order.listUsedFirst);
    // Replaced items are sorted by their old names, which are also passed first when their rows
    // are formatted.
    sortItems(data[logkey::ReplacedCities], cityKeys("OldCity", "OldCountry", order), order.listUsedFirst);
}

// With `includeAdded` false, the added time zones keep the order they have.
void sortLogTimeZones(LogData& data, const LogOrder& order, bool includeAdded) {
    if (includeAdded)
        sortItems(data[logkey::AddedTimeZones], {QStringLiteral("Time Zone")}, order.listUsedFirst);
    sortItems(data[logkey::EditedTimeZones], {QStringLiteral("Time Zone")}, order.listUsedFirst);
    sortItems(data[logkey::ReplacedTimeZones], {QStringLiteral("OldTimeZone")}, order.listUsedFirst);
}

void sortLogRules(LogData& data) {
    // Rules are sorted by name alone; neither the in-use state nor the chosen order affects them.
    for (const char* key : {"AddedRules", "EditedRules", "DeletedRules"})
        sortItems(data[QLatin1String(key)], {kName}, false);
}

// An item that landed in several city or time zone lists stays in one kind: added wins over
// replaced, and replaced over edited. A city that was added and then edited in the same update is
// therefore reported as added only.
void cleanupLogData(LogData& data, const LogOrder& order) {
    removeAccountedFor(data[logkey::EditedCities], data[logkey::AddedCities], &data[logkey::ReplacedCities]);
    removeAccountedFor(data[logkey::ReplacedCities], data[logkey::AddedCities]);
    sortLogCities(data, order);

    removeAccountedFor(data[logkey::EditedTimeZones], data[logkey::AddedTimeZones], &data[logkey::ReplacedTimeZones]);
    removeAccountedFor(data[logkey::ReplacedTimeZones], data[logkey::AddedTimeZones]);
    sortLogTimeZones(data, order);

    Array& added = data[logkey::AddedRules];
    Array& deleted = data[logkey::DeletedRules];
    // Must run before the cancelling below. A rule deleted, added back and edited is dropped from
    // the edited list here because it is still in the others; afterwards they would no longer hold
    // it and the edit would stay listed.
    removeAccountedFor(data[logkey::EditedRules], added, &deleted);
    // A rule deleted and added back cancels out: by the same UUID, then by the same name.
    for (const QString& key : {kUUID, kName}) {
        // Going backwards keeps the indexes still to be visited valid after removeAt(d). Each
        // match uses up one added rule, so two deletions and one addition of the same name leave
        // one deletion.
        for (qsizetype d = deleted.size() - 1; d >= 0; --d) {
            const qsizetype a = indexOfItem(added, deleted[d], key);
            if (a >= 0) {
                added.removeAt(a);
                deleted.removeAt(d);
            }
        }
    }
    // Only the rules that survived the cancelling are sorted.
    sortLogRules(data);
}

// Gives one line for each of the three groups, in fixed order, with the "NoChange" text for a
// group whose lists are all empty.
LogSummary logSummary(const LogData& data, const Bundle& bundle) {
    struct Line {
        // `phrases` runs parallel to `lists`, with the singular key first and the plural second;
        // `inUse` has the same singular and plural pair, or nulls for a group without such a
        // count.
        const char* lists[3];
        const char* phrases[3][2];
        const char* inUse[2];
    };
    static const Line kLines[] = {
        {{"AddedCities", "EditedCities", "ReplacedCities"},
         {{"OneCityAdded", "MoreCitiesAdded"}, {"OneCityEdited", "MoreCitiesEdited"}, {"OneCityReplaced", "MoreCitiesReplaced"}},
         {"OneCityInUse", "MoreCitiesInUse"}},
        {{"AddedTimeZones", "EditedTimeZones", "ReplacedTimeZones"},
         {{"OneTimeZoneAdded", "MoreTimeZonesAdded"}, {"OneTimeZoneEdited", "MoreTimeZonesEdited"},
          {"OneTimeZoneReplaced", "MoreTimeZonesReplaced"}},
         {"OneTimeZoneInUse", "MoreTimeZonesInUse"}},
        {{"AddedRules", "EditedRules", "DeletedRules"},
         {{"OneRuleAdded", "MoreRulesAdded"}, {"OneRuleEdited", "MoreRulesEdited"}, {"OneRuleDeleted", "MoreRulesDeleted"}},
         {nullptr, nullptr}},
    };
    const auto L = [&](const char* key) { return bundle.localizedString(QString::fromLatin1(key)); };
    const auto phrase = [&](qsizetype count, const char* const (&keys)[2]) {
        // The singular text is used as it stands, and only the plural gets the number. Zero never
        // arrives here, since both uses test for a count above 0.
        return count == 1 ? L(keys[0]) : formatText(L(keys[1]), {count});
    };
    LogSummary summary;
    for (const Line& line : kLines) {
        QStringList phrases;
        for (int i = 0; i < 3; ++i) {
            const qsizetype count = data.value(QLatin1String(line.lists[i])).size();
            summary.total += count;
            if (count > 0)
                phrases << phrase(count, line.phrases[i]);
        }
        if (phrases.isEmpty()) {
            summary.lines << L("NoChange");
            continue;
        }
        QString text = phrases.join(QStringLiteral(", "));
        if (line.inUse[0]) {
            // Only the second and third lists count towards use; items in the added list are left
            // out even if marked as in use.
            const qsizetype inUse = inUseCount(data.value(QLatin1String(line.lists[1]))) +
                                    inUseCount(data.value(QLatin1String(line.lists[2])));
            summary.inUse += inUse;
            // Appended without a separator, so any space or punctuation before it has to come from
            // the localized text.
            if (inUse > 0)
                text += phrase(inUse, line.inUse);
        }
        // With 1 city added and 3 edited, 2 of those in use, the line joins the singular added
        // phrase and the plural edited phrase for 3 with a comma, then adds the in-use phrase for
        // 2. The total grows by 4 and the in-use count by 2.
        summary.lines << text;
    }
    return summary;
}

QString logCoordinates(int32_t latitude, int32_t longitude, const Bundle& bundle) {
    const QString table = QStringLiteral("Localizable");
    // The flag tells coordinateText which axis it formats: true for the latitude, false for the
    // longitude.
    return formatText(QStringLiteral("%@, %@"), {coordinateText(latitude, true, bundle, table),
                                                 coordinateText(longitude, false, bundle, table)});
}

// Rebuilds the whole document, so it can be called again after the lists are re-sorted. Items
// appear in the order they have in `data`; nothing is sorted here.
void buildLogDetails(QTextDocument& document, const LogData& data, const Bundle& bundle) {
    document.clear();
    QTextCursor cursor(&document);
    QTextBlockFormat block;
    block.setLineHeight(16, QTextBlockFormat::FixedHeight);
    // Set once at the start: the blocks that later line breaks create take over this format, so
    // every row has the same fixed height.
    cursor.setBlockFormat(block);
    QFont font = QApplication::font();
    font.setPixelSize(11);
    QTextCharFormat body;
    body.setFont(font);
    // `body` already holds its own copy of the font, so making it bold here affects only
    // `heading`.
    font.setBold(true);
    QTextCharFormat heading;
    heading.setFont(font);

    const auto L = [&](const char* key) { return bundle.localizedString(QString::fromLatin1(key)); };
    const auto mark = [&](const char* image) {
        const QString url = QStringLiteral("horalith:") + QLatin1String(image);
        // The image is stored in the document under this name on first need, and rows with the
        // same mark then share it.
        if (document.resource(QTextDocument::ImageResource, QUrl(url)).isNull())
            document.addResource(QTextDocument::ImageResource, QUrl(url),
                                 QImage(bundle.pathForResource(QLatin1String(image), QStringLiteral("png"))));
        QTextImageFormat format;
        format.setName(url);
        format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        return format;
    };
    // The mark of a location in use ends its row, before the row's final line break.
    const auto appendRow = [&](const QString& row, const char* image) {
        if (!image) {
            cursor.insertText(row, body);
            return;
        }
        // Row texts may end in a line break. "Paris\n" is inserted as "Paris ", then the image,
        // then the break; otherwise the mark would land at the start of the next row.
        const bool lineBreak = row.endsWith(QLatin1Char('\n'));
        cursor.insertText((lineBreak ? row.chopped(1) : row) + QLatin1Char(' '), body);
        cursor.insertImage(mark(image));
        if (lineBreak)
            cursor.insertText(QStringLiteral("\n"), body);
    };

    bool first = true;
    for (qsizetype k = 0; k < logDataKeys().size(); ++k) {
        const QString& key = logDataKeys()[k];
        const Array& items = data.value(key);
        if (items.isEmpty())
            continue;
        // The time zones start at list 3, the rules at list 6.
        const qsizetype group = k < 3 ? 0 : (k < 6 ? 3 : 6);
        // True when every earlier list of the same group is empty. If only lists 0, 4 and 5 have
        // items, list 4 opens the time zones and gets the wide gap, while list 5 finds list 4
        // filled and gets the narrow one. The cities need no such test because nothing comes
        // before them.
        const bool startsGroup = group > 0 && std::all_of(logDataKeys().begin() + group, logDataKeys().begin() + k,
                                                          [&](const QString& o) { return data.value(o).isEmpty(); });
        // The first list shown gets no gap, whichever it is, so a log with only rules still begins
        // at the top.
        if (!first)
            cursor.insertText(startsGroup ? QStringLiteral("\n\n\n") : QStringLiteral("\n"), body);
        first = false;
        // The list's key doubles as the key of its localized heading, which receives the number of
        // items.
        cursor.insertText(formatText(bundle.localizedString(key), {items.size()}), heading);

        const bool cities = k < 3, rules = k >= 6;
        // The edited and replaced lists of cities and time zones, the same ones logSummary counts
        // as in use.
        const bool markable = k == 1 || k == 2 || k == 4 || k == 5;
        for (const Value& item : items) {
            QString row;
            if (rules) {
                row = formatText(L("LogRow1"), {item[kName].string()});
            } else if (key == logkey::ReplacedCities) {
                const QString oldName = cityName(item, "OldCity", "OldCountry", bundle);
                const QString newName = cityName(item, "City", "Country", bundle);
                const MachineLocation oldLoc = machineLoc(item["OldLoc"].data()), newLoc = machineLoc(item["Loc"].data());
                // Coordinates are shown only if the place moved. When latitude and longitude both
                // match exactly, the row has just the two names; a difference in either one brings
                // in both pairs.
                row = oldLoc.latitude == newLoc.latitude && oldLoc.longitude == newLoc.longitude
                          ? formatText(L("LogRow2"), {oldName, newName})
                          : formatText(L("LogRow3"), {oldName, logCoordinates(oldLoc.latitude, oldLoc.longitude, bundle),
                                                      newName, logCoordinates(newLoc.latitude, newLoc.longitude, bundle)});
            } else if (key == logkey::ReplacedTimeZones) {
                row = formatText(L("LogRow2"), {zoneName(item, "OldTimeZone", "OldAbbreviation", bundle),
                                                zoneName(item, "Time Zone", "Abbreviation", bundle)});
            } else {
                // Added and edited items share this form, with the city or zone name as the only
                // argument.
                row = formatText(L("LogRow1"), {cities ? cityName(item, "City", "Country", bundle)
                                                       : zoneName(item, "Time Zone", "Abbreviation", bundle)});
            }
            const bool inUse = markable && item[kInUse].boolValue();
            appendRow(row, inUse ? (cities ? "cityInUse" : "timeZoneInUse") : nullptr);
        }
    }
}

} // namespace hrl
