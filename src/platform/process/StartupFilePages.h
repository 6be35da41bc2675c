#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace hrl {

// Once the program is up it runs on a small part of the code and read-only data it mapped
// from its libraries, ICU's data and the fonts: the pages start-up alone read stay mapped,
// and counted as resident, for the whole run. The kernel maps a file in large blocks around
// each page read, so that is most of every library.

struct AddressRange {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
    bool operator==(const AddressRange&) const = default;
};

// From the text of /proc/<pid>/smaps, the mappings whose pages can be dropped without losing
// a byte: private mappings of a file, not writable, with no page of their own (none copied on
// write, as relocated data is) and none locked. A later read maps the same file bytes again.
std::vector<AddressRange> unwrittenFileMappings(std::string_view smaps);

// Drops this process's pages of those mappings. They stay in the page cache: what the program
// reads again comes back without a disk read. Returns the number of mappings dropped.
int releaseUnwrittenFilePages();

} // namespace hrl
