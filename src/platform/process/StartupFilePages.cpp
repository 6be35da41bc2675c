/*
 * Reads the process's own memory map and has the kernel drop file pages that can be loaded again.
 * releaseUnwrittenFilePages() takes in the whole smaps text, unwrittenFileMappings() walks it line
 * by line, and the small parsers split each line. A mapping is judged only after its figures have
 * been read, so its state is carried from its first line to the next mapping's.
 */
#include "platform/process/StartupFilePages.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <sys/mman.h>

namespace hrl {

namespace {

std::string_view nextField(std::string_view& line) {
    const auto start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        line = {};
        return {};
    }
    line.remove_prefix(start);
    const auto end = line.find(' ');
    const std::string_view field = line.substr(0, end);
    line.remove_prefix(end == std::string_view::npos ? line.size() : end);
    return field;
}

// Succeeds only when the whole text is a hexadecimal number: empty text or trailing characters
// fail.
bool parseHex(std::string_view text, std::uintptr_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return error == std::errc() && end == text.data() + text.size();
}

// A mapping's first line: "begin-end perms offset dev inode [path]".
bool parseMappingHead(std::string_view line, AddressRange& range, bool& candidate) {
    const std::string_view addresses = nextField(line);
    const auto dash = addresses.find('-');
    if (dash == std::string_view::npos || !parseHex(addresses.substr(0, dash), range.begin) ||
        !parseHex(addresses.substr(dash + 1), range.end))
        return false;
    const std::string_view perms = nextField(line);
    nextField(line); // offset
    nextField(line); // device
    nextField(line); // inode
    line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
    // Accepts "r-xp" with "/usr/lib/x.so"; "rw-p" is writable, "r--s" is shared, and "[heap]" or
    // an empty path names no file.
    candidate = perms.size() == 4 && perms[0] == 'r' && perms[1] != 'w' && perms[3] == 'p' &&
                line.starts_with('/') && !line.ends_with(" (deleted)") && range.end > range.begin;
    return true;
}

long kilobytes(std::string_view rest) {
    // Stays -1 when no number can be read: Rss then does not count as resident, and the other
    // figures count as own pages, so the mapping is left alone.
    long value = -1;
    const std::string_view number = nextField(rest);
    std::from_chars(number.data(), number.data() + number.size(), value);
    return value;
}

} // namespace

std::vector<AddressRange> unwrittenFileMappings(std::string_view smaps) {
    std::vector<AddressRange> ranges;
    AddressRange range;
    bool candidate = false;
    bool resident = false;
    bool ownPages = false;
    const auto close = [&] {
        if (candidate && resident && !ownPages)
            ranges.push_back(range);
        candidate = false;
    };
    while (!smaps.empty()) {
        const auto newline = smaps.find('\n');
        const std::string_view line = smaps.substr(0, newline);
        smaps.remove_prefix(newline == std::string_view::npos ? smaps.size() : newline + 1);
        const auto colon = line.find(':');
        const auto space = line.find(' ');
        // In "7f00-7f10 r-xp" a space comes before any colon, which marks a mapping's first line;
        // in "Rss: 12 kB" the colon comes first.
        if (colon == std::string_view::npos || (space != std::string_view::npos && space < colon)) {
            close();
            AddressRange next;
            bool nextCandidate = false;
            if (parseMappingHead(line, next, nextCandidate)) {
                range = next;
                candidate = nextCandidate;
                resident = false;
                ownPages = false;
            }
            continue;
        }
        const std::string_view key = line.substr(0, colon);
        const long value = kilobytes(line.substr(colon + 1));
        if (key == "Rss")
            resident = value > 0;
        else if (key == "Private_Dirty" || key == "Anonymous" || key == "Locked" || key == "Swap")
            ownPages = ownPages || value != 0;
    }
    // The last mapping has no following first line to close it.
    close();
    return ranges;
}

int releaseUnwrittenFilePages() {
    std::FILE* file = std::fopen("/proc/self/smaps", "re");
    if (!file)
        return 0;
    // The text is complete before the first madvise(), so dropping pages cannot alter the figures
    // being judged.
    std::string text;
    char buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, n);
    std::fclose(file);
    int dropped = 0;
    for (const AddressRange& range : unwrittenFileMappings(text))
        if (madvise(reinterpret_cast<void*>(range.begin), range.end - range.begin, MADV_DONTNEED) == 0)
            ++dropped;
    return dropped;
}

} // namespace hrl
