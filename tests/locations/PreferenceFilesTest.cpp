/*
 * Checks how cities are imported from old preference files, from single packed records up to the
 * choice of the default file. The fixture files go through the list decoder directly, or through a
 * reader that fills a map from language to cities, out of either a property list or a resource
 * fork. Text is compared with reference decodings written by the script that made the files.
 * Damaged input is expected to yield no cities, not an error.
 */
#include "OldPreferenceFiles.h"

#include "locations/ClassicText.h"
#include "locations/ImportRows.h"
#include "locations/PreferenceFiles.h"
#include "locations/ResourceFork.h"
#include "model/LocationRecords.h"
#include "platform/bundles/Bundle.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace hrl;

namespace {

// The Bundle is a temporary that is gone once the reader is returned, so the reader must not come
// to depend on it later.
PreferenceFileReader reader() {
    return PreferenceFileReader(ImportLanguages::fromBundle(Bundle(test::buildBundlePath())));
}

QStringList cityNames(const Array& rows) {
    QStringList names;
    for (const Value& row : rows)
        names << row[QStringLiteral("City")].string();
    return names;
}

class PreferenceFiles : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on to compare
    // empty data.
    void SetUp() override { ASSERT_TRUE(files.ok()); }
    test::OldPreferenceFiles& files = test::OldPreferenceFiles::shared();
};

} // namespace

TEST_F(PreferenceFiles, RecordChecksAcceptTheEdgesAndRefuseWhatIsOutside) {
    const Array rows = readCitiesFromData(files.bytes("list-edges.bin"), ClassicEncoding::MacRoman);
    // Refused: an offset of 46801 s, 29 and 31 February, length bytes 64 and 255, 24:00.
    EXPECT_EQ(cityNames(rows), (QStringList{"Edge", "East", "Negative", "Rome"}));
    // "Index" counts the accepted rows: the refused records leave no gaps in the numbering.
    for (qsizetype i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i][QStringLiteral("Index")].integerValue(), i);

    // Coordinates are fixed-point fractions of 90 degrees with 30 fraction bits: 1 << 30 is 1.0,
    // the pole at 90 degrees, and INT32_MIN is -2.0, or -180 degrees.
    const MachineLocation edge = machineLoc(rows[0][QStringLiteral("Loc")].data());
    EXPECT_EQ(edge.latitude, 1 << 30);
    EXPECT_EQ(edge.longitude, INT32_MIN);
    // 46800 s is 13 hours, the largest offset accepted here; the record one second above it is
    // among those refused.
    EXPECT_EQ(machineLoc(rows[1][QStringLiteral("Loc")].data()).gmtDelta, 46800);
    // The daylight byte 0x80 is not part of the offset; the 24 bits are sign-extended.
    EXPECT_EQ(machineLoc(rows[2][QStringLiteral("Loc")].data()).gmtDelta, -18000);

    const Value& rome = rows[3];
    EXPECT_EQ(rome[QStringLiteral("Country")].string(), "Italy");
    EXPECT_EQ(rome[QStringLiteral("Station")].string(), "");
    EXPECT_FALSE(rome[QStringLiteral("Import")].boolValue());
    const QByteArray dst = rome[QStringLiteral("DSTInfo")].data();
    ASSERT_EQ(dst.size(), 32);
    // Comparing raw bytes pins the stored layout itself, which a round trip through dstInfo()
    // alone would not show.
    EXPECT_EQ(dst.mid(0, 4), QByteArray("\x01\x00\x00\x00", 4));
    const DSTInfo rule = dstInfo(dst);
    EXPECT_EQ(rule.offset, 3600);
    // The rule reads as the last Sunday of March at 02:00 (7200 s), and the end below as the last
    // Sunday of October at 03:00 (10800 s); week 5 stands for the last one.
    EXPECT_EQ(rule.begin, (DSTInfoHalf{7200, 0, 1, 5, 3}));
    EXPECT_EQ(rule.end, (DSTInfoHalf{10800, 0, 1, 5, 10}));
}

TEST_F(PreferenceFiles, ListsOfTheWrongLengthOrCountYieldNothing) {
    for (const char* name : {"list-empty.bin", "list-short.bin", "list-negative.bin"})
        EXPECT_TRUE(readCitiesFromData(files.bytes(name), ClassicEncoding::MacRoman).isEmpty()) << name;
    EXPECT_TRUE(readCitiesFromData(QByteArray("\x00", 1), ClassicEncoding::MacRoman).isEmpty());
    // The same list is accepted in the test above, so the one extra byte alone makes the whole
    // list refused; the records before it are not salvaged.
    QByteArray oneMore = files.bytes("list-edges.bin");
    oneMore.append('\0');
    EXPECT_TRUE(readCitiesFromData(oneMore, ClassicEncoding::MacRoman).isEmpty());
}

TEST_F(PreferenceFiles, PropertyListFileReadsEachValidLanguageEntry) {
    CitiesByLanguage cities;
    reader().readCitiesFrom320Preferences(files.path("Horalith 3.2.plist"), cities);
    // French has version 799, German text for its list, Italian no sort tables.
    EXPECT_EQ(cities.keys(), (QStringList{"English", "Japanese", "Spanish"}));

    const QJsonObject expected = files.expected();
    const Array english = cities.value("English");
    const QJsonArray roman = expected["roman"].toArray();
    // The extra row at the end holds the Japanese bytes, which have their own reference texts and
    // are compared after the loop.
    ASSERT_EQ(english.size(), roman.size() + 1);
    for (qsizetype i = 0; i < roman.size(); ++i) {
        EXPECT_EQ(english[i][QStringLiteral("City")].string(), roman[i].toArray()[0].toString()) << i;
        EXPECT_EQ(english[i][QStringLiteral("Country")].string(), roman[i].toArray()[1].toString()) << i;
    }
    // The same bytes read as Mac OS Roman in English and as Mac OS Japanese in Japanese.
    EXPECT_EQ(english.last()[QStringLiteral("City")].string(), expected["japaneseCityAsRoman"].toString());
    EXPECT_EQ(english.last()[QStringLiteral("Country")].string(), expected["japaneseCountryAsRoman"].toString());
    const Array japanese = cities.value("Japanese");
    ASSERT_EQ(japanese.size(), 2);
    EXPECT_EQ(japanese[0][QStringLiteral("City")].string(), expected["japaneseCity"].toString());
    EXPECT_EQ(japanese[0][QStringLiteral("Country")].string(),
              expected["japaneseCountryStart"].toString() + QStringLiteral("\\\u00A0\u00A9\u2122\u2026"));
    EXPECT_EQ(cityNames(cities.value("Spanish")), (QStringList{"Edge", "East", "Negative", "Rome"}));
}

// One map is passed through all four files, so a single entry added by any of them fails the
// check. The last name is a resource-fork file, which this reader must leave to the other one.
TEST_F(PreferenceFiles, DamagedOrForeignPropertyListsYieldNothing) {
    CitiesByLanguage cities;
    const PreferenceFileReader r = reader();
    for (const char* name : {"truncated.plist", "wrong-top.plist", "missing.plist", "Horalith Prefs"})
        r.readCitiesFrom320Preferences(files.path(name), cities);
    EXPECT_TRUE(cities.isEmpty());
}

TEST_F(PreferenceFiles, ResourceForkFilesInBothForms) {
    const PreferenceFileReader r = reader();
    struct Case {
        const char* file;
        QStringList languages;
    } cases[] = {
        {"Horalith Prefs", {"English"}},   // data file with its "._" companion
        {"._Horalith Prefs", {"English"}}, // the companion chosen itself
        {"English2.bin", {"English"}},     // MacBinary II
        {"Japanese.bin", {"Japanese"}},    // MacBinary III, region 14
        {"three-srt.bin", {}},
        {"vers-310.bin", {}},
        {"region-2.bin", {}},
        {"wrong-creator.bin", {}},
        {"truncated-map.bin", {}},
        {"past-end.bin", {}},
        {"bad-ref.bin", {}},
        {"Horalith 3.2.plist", {}},
    };
    // A new map for each file keeps the languages of one case out of the next.
    for (const Case& c : cases) {
        CitiesByLanguage cities;
        r.readCitiesFrom311Preferences(files.path(c.file), cities);
        EXPECT_EQ(cities.keys(), c.languages) << c.file;
    }
    CitiesByLanguage cities;
    r.readCitiesFrom311Preferences(files.path("Japanese.bin"), cities);
    EXPECT_EQ(cities.value("Japanese").value(0)[QStringLiteral("City")].string(),
              files.expected()["japaneseCity"].toString());
    // A folder is no preference file: reading it adds nothing and keeps the entries already in the
    // map.
    r.readCitiesFrom311Preferences(files.folder(), cities);
    EXPECT_EQ(cities.keys(), QStringList{"Japanese"});
}

TEST_F(PreferenceFiles, VersionResourceReader) {
    const auto file = classicFileFromMacBinary(files.bytes("English2.bin"));
    ASSERT_TRUE(file);
    const auto fork = ResourceFork::parse(file->resourceFork);
    ASSERT_TRUE(fork);
    uint32_t version = 0;
    // Starting at -1 makes the region 0 read below distinguishable from a value that was never
    // written.
    int16_t region = -1;
    QString shortVersion, longVersion;
    EXPECT_EQ(HRLGetVersionResource(nullptr, 1, &version, &region), kParamErr);
    EXPECT_EQ(HRLGetVersionResource(&*fork, 3, &version, &region), kParamErr);
    EXPECT_EQ(HRLGetVersionResource(&*fork, 1, nullptr, &region), kParamErr);
    EXPECT_EQ(HRLGetVersionResource(&*fork, 1, &version, nullptr), kParamErr);
    // A missing resource is not an error: the call returns 0, so callers have to look at the
    // values to tell whether anything was found.
    EXPECT_EQ(HRLGetVersionResource(&*fork, 2, &version, &region), 0);  // missing: nothing filled
    EXPECT_EQ(version, 0u);
    EXPECT_EQ(HRLGetVersionResource(&*fork, 1, &version, &region, &shortVersion, &longVersion), 0);
    // The version is packed as binary-coded decimal: 03 is the major number, 11 the minor and
    // bug-fix digits, 80 the final release stage and 00 the prerelease number.
    EXPECT_EQ(version, 0x03118000u);
    EXPECT_EQ(region, 0);
    EXPECT_EQ(shortVersion, "3.1.1");
    EXPECT_EQ(longVersion, "Horalith 3.1.1");
}

// Each step adds to the folder and repeats the search, so the order matters: home folder, then the
// empty preferences folder, then a file that has the language, with "Horalith Prefs" as the answer
// for German, which no file here offers.
TEST_F(PreferenceFiles, DefaultFileSearch) {
    const PreferenceFileReader r = reader();
    QTemporaryDir home;
    const QString prefs = home.filePath("Library/Preferences");
    // No preferences folder: the home folder is searched, and holds nothing.
    EXPECT_EQ(r.defaultFile(prefs, home.path(), "English"), home.path());
    ASSERT_TRUE(QDir().mkpath(prefs));
    EXPECT_EQ(r.defaultFile(prefs, home.path(), "English"), prefs);
    for (const char* name : {"Japanese.bin", "Horalith Prefs", "._Horalith Prefs", "three-srt.bin"})
        QFile::copy(files.path(name), prefs + "/" + name);
    // Two candidates (the companion is reached through its data file).
    EXPECT_EQ(r.defaultFile(prefs, home.path(), "Japanese"), prefs + "/Japanese.bin");
    EXPECT_EQ(r.defaultFile(prefs, home.path(), "English"), prefs + "/Horalith Prefs");
    EXPECT_EQ(r.defaultFile(prefs, home.path(), "German"), prefs + "/Horalith Prefs");
    // Once the property list is present it is chosen over Japanese.bin, although that file still
    // has Japanese cities.
    QFile::copy(files.path("Horalith 3.2.plist"), prefs + "/com.vellora.Horalith.plist");
    EXPECT_EQ(r.defaultFile(prefs, home.path(), "Japanese"), prefs + "/com.vellora.Horalith.plist");
}

// Text that cannot be converted gives no value at all instead of a string with replacement
// characters.
TEST(ClassicText, MacJapaneseRefusesWhatDoesNotConvert) {
    EXPECT_EQ(decodeClassicText("\x83\x65", ClassicEncoding::MacJapanese), QStringLiteral("\u30c6"));
    EXPECT_FALSE(decodeClassicText("\x83", ClassicEncoding::MacJapanese));           // cut lead byte
    EXPECT_FALSE(decodeClassicText("\xfc\x20", ClassicEncoding::MacJapanese));       // no such pair
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // \x80 escape.
    EXPECT_EQ(decodeClassicText("a\x80" "b", ClassicEncoding::MacJapanese), QStringLiteral("a\\b"));
    // The length byte promises 5 characters but only 3 follow, so the string is refused, not
    // shortened.
    EXPECT_FALSE(decodePascalString(QByteArray("\x05" "abc", 4), ClassicEncoding::MacRoman));
}
