#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// The classic system's resource forks, as they reach Linux beside or inside another file.
namespace hrl {

// A four-character code ('pref', 'HrLx', 'vers') as one big-endian word.
constexpr uint32_t fourCharCode(const char (&code)[5]) {
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 |
           uint32_t(uint8_t(code[2])) << 8 | uint32_t(uint8_t(code[3]));
}

struct ClassicResource {
    uint32_t type = 0;
    int16_t id = 0;
    QByteArray data;
};

// The resources of a fork. Parsing checks every offset and length of the header, the map,
// the type list, the reference lists and the resource data against the fork; any one out
// of bounds makes the whole fork unreadable.
class ResourceFork {
public:
    static std::optional<ResourceFork> parse(const QByteArray& fork);

    int count(uint32_t type) const;
    const ClassicResource* resource(uint32_t type, int16_t id) const;

private:
    QList<ClassicResource> m_resources;
};

// A file as the classic Finder knew it: its type and creator codes and its resource fork.
struct ClassicFile {
    uint32_t type = 0;
    uint32_t creator = 0;
    QByteArray resourceFork;
};

// An AppleDouble header file ("._name"): entry 9 gives type and creator, entry 2 the fork.
std::optional<ClassicFile> classicFileFromAppleDouble(const QByteArray& bytes);
// A MacBinary II or III file (header checksum or 'mBIN' signature).
std::optional<ClassicFile> classicFileFromMacBinary(const QByteArray& bytes);
// The classic file at `path`: the file itself when it is AppleDouble or MacBinary, else its
// AppleDouble companion "._name" beside it. Nothing for a folder or an unreadable file.
std::optional<ClassicFile> readClassicFile(const QString& path);

// The fields of a 'vers' resource.
struct VersionResource {
    uint32_t version = 0;  // major, minor and fix, stage, non-release build
    int16_t regionCode = 0;
    QString shortVersion;
    QString longVersion;
};

inline constexpr int kParamErr = -50;

// Reads the 'vers' resource `id` of `file` (null stands for no open file). -50 for no file,
// an id other than 1 or 2, or no place for version or region; else 0, with the places
// filled when the resource exists (and left alone when it does not).
int HRLGetVersionResource(const ResourceFork* file, int id, uint32_t* version, int16_t* regionCode,
                          QString* shortVersion = nullptr, QString* longVersion = nullptr);

} // namespace hrl
