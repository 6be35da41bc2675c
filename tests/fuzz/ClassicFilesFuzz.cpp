// The earlier versions' preference files on arbitrary bytes: the MacBinary and AppleDouble
// wrappers, the resource fork inside, its version resource and the city lists. Whatever the
// bytes, reading returns, and a city list never yields more rows than it has records.
#include "locations/ImportRows.h"
#include "locations/ResourceFork.h"

#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
void readCityList(const QByteArray& list) {
    for (const hrl::ClassicEncoding encoding : {hrl::ClassicEncoding::MacRoman, hrl::ClassicEncoding::MacJapanese}) {
        const hrl::Array rows = hrl::readCitiesFromData(list, encoding);
        if (rows.size() > std::max<qsizetype>(0, (list.size() - 2) / hrl::kClassicCityRecordSize)) {
            std::fprintf(stderr, "old city list: more rows than records\n");
            std::abort();
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    readCityList(bytes);
    std::optional<hrl::ClassicFile> file = hrl::classicFileFromMacBinary(bytes);
    if (!file)
        file = hrl::classicFileFromAppleDouble(bytes);
    const std::optional<hrl::ResourceFork> fork = hrl::ResourceFork::parse(file ? file->resourceFork : bytes);
    if (!fork)
        return 0;
    for (const int id : {1, 2}) {
        uint32_t version = 0;
        int16_t region = 0;
        QString shortVersion, longVersion;
        hrl::HRLGetVersionResource(&*fork, id, &version, &region, &shortVersion, &longVersion);
    }
    // The cities, where the 3.1.1 file keeps them.
    if (const hrl::ClassicResource* cities = fork->resource(hrl::fourCharCode("xcts"), 256))
        readCityList(cities->data);
    return 0;
}
