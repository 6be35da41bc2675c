/*
 * Damages known-good preference files at random and feeds them to the parsers. Each mutated seed
 * is tried as MacBinary, then as AppleDouble, then as a bare resource fork, and a fork that parses
 * goes on to the version and city readers. The results of those two readers are dropped there; the
 * assertions cover the length of a city list mutated on its own and that some damaged forks still
 * parsed.
 */
#include "OldPreferenceFiles.h"

#include "locations/ImportRows.h"
#include "locations/ResourceFork.h"

#include <gtest/gtest.h>
#include <random>

using namespace hrl;

namespace {

// Flips, overwrites, cuts and inserts a few bytes of a valid file.
QByteArray mutate(QByteArray bytes, std::mt19937& rng) {
    const int edits = std::uniform_int_distribution<int>(1, 6)(rng);
    // Truncating at 0 empties the array, and the next position would then be drawn from 0 to -1,
    // so the loop ends early.
    for (int e = 0; e < edits && !bytes.isEmpty(); ++e) {
        const auto at = std::uniform_int_distribution<qsizetype>(0, bytes.size() - 1)(rng);
        switch (std::uniform_int_distribution<int>(0, 4)(rng)) {
        case 0: bytes[at] = char(bytes[at] ^ (1 << (rng() % 8))); break;
        case 1: bytes[at] = char(rng()); break;
        case 2: bytes.truncate(at); break;
        case 3: bytes.insert(at, char(rng())); break;
        default: bytes[at] = char(0xFF); break;
        }
    }
    return bytes;
}

} // namespace

TEST(ParserFuzz, MutatedFilesNeverReadOutsideTheirBytes) {
    auto& files = test::OldPreferenceFiles::shared();
    ASSERT_TRUE(files.ok());
    const QByteArray macBinary = files.bytes("English2.bin");
    const QByteArray appleDouble = files.bytes("._Horalith Prefs");
    const QByteArray fork = classicFileFromMacBinary(macBinary)->resourceFork;
    const QByteArray list = files.bytes("list-edges.bin");
    // The constant seed repeats the same edits, so a failure can be reproduced with the same
    // standard library.
    std::mt19937 rng(20261219);
    int readable = 0;
    for (int i = 0; i < 4000; ++i) {
        for (const QByteArray* seed : {&macBinary, &appleDouble, &fork}) {
            const QByteArray bytes = mutate(*seed, rng);
            std::optional<ClassicFile> file = classicFileFromMacBinary(bytes);
            if (!file)
                file = classicFileFromAppleDouble(bytes);
            // When neither wrapper is recognised, the bytes themselves are taken as the fork,
            // which is the way in for the third seed.
            const auto parsed = ResourceFork::parse(file ? file->resourceFork : bytes);
            if (!parsed)
                continue;
            ++readable;
            uint32_t version = 0;
            int16_t region = 0;
            QString shortVersion, longVersion;
            HRLGetVersionResource(&*parsed, 1, &version, &region, &shortVersion, &longVersion);
            if (const ClassicResource* cities = parsed->resource(fourCharCode("xcts"), 256))
                readCitiesFromData(cities->data, ClassicEncoding::MacJapanese);
        }
        const QByteArray mutatedList = mutate(list, rng);
        const Array rows = readCitiesFromData(mutatedList, i % 2 ? ClassicEncoding::MacRoman
                                                                 : ClassicEncoding::MacJapanese);
        // The count takes two bytes and the rest is whole records, so a damaged count must not
        // produce more rows than the bytes can hold.
        EXPECT_LE(rows.size(), std::max<qsizetype>(0, (mutatedList.size() - 2) / kClassicCityRecordSize));
    }
    EXPECT_GT(readable, 0);  // the mutations also reach the resource map itself
}
