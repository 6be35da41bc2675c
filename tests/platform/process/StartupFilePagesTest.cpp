#include "platform/process/StartupFilePages.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <fstream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

using namespace hrl;

namespace {

std::string mapping(const char* head, long rss, long privateDirty = 0, long anonymous = 0, long locked = 0) {
    return std::string(head) + "\nSize:                 64 kB\nRss:                 " + std::to_string(rss) +
           " kB\nShared_Clean:          0 kB\nPrivate_Dirty:       " + std::to_string(privateDirty) +
           " kB\nAnonymous:           " + std::to_string(anonymous) + " kB\nLocked:              " +
           std::to_string(locked) + " kB\nVmFlags: rd mr mw me\n";
}

// The resident kilobytes of the mapping that holds `address`.
long residentKilobytesAt(const void* address) {
    std::ifstream smaps("/proc/self/smaps");
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        std::uintptr_t begin = 0, end = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &begin, &end) == 2 && line.find(':') > line.find(' '))
            inside = begin <= at && at < end;
        else if (inside && line.rfind("Rss:", 0) == 0)
            return std::stol(line.substr(4));
    }
    return -1;
}

} // namespace

// Only pages that a later read maps again from the file, byte for byte, may be dropped: a
// written page (relocated data, a copy on write, anything writable), a shared or anonymous
// mapping, a locked one, or one with nothing resident is left as it is.
TEST(StartupFilePages, OnlyUnwrittenPrivateFileMappingsAreDropped) {
    const std::string smaps =
        mapping("55d7783f0000-55d7783f2000 r--p 00000000 fe:00 1234 /usr/bin/horalith", 8) +
        mapping("7f5c15a3a000-7f5c15a3e000 r-xp 00010000 fe:00 99 /usr/lib/libQt6Gui.so.6", 16) +
        mapping("7f5c15a3e000-7f5c15a40000 r--p 00020000 fe:00 99 /usr/lib/libQt6Gui.so.6", 8, 8, 8) +
        mapping("7f5c15a40000-7f5c15a42000 rw-p 00022000 fe:00 99 /usr/lib/libQt6Gui.so.6", 8) +
        mapping("7f5c15b00000-7f5c15b10000 r--s 00000000 00:01 5 /memfd:xorg (deleted)", 64) +
        mapping("7f5c15c00000-7f5c15c10000 rw-p 00000000 00:00 0", 64, 64, 64) +
        mapping("7f5c15d00000-7f5c15d10000 r--p 00000000 fe:00 7 /usr/share/fonts/a font.ttf", 32) +
        mapping("7f5c15e00000-7f5c15e10000 r--p 00000000 fe:00 8 /usr/lib/locked.so", 16, 0, 0, 16) +
        mapping("7f5c15f00000-7f5c15f10000 r--p 00000000 fe:00 9 /usr/lib/cold.so", 0) +
        mapping("7f5c16000000-7f5c16010000 ---p 00000000 fe:00 9 /usr/lib/cold.so", 4) +
        mapping("7ffc125d7000-7ffc125f8000 r-xp 00000000 00:00 0 [vdso]", 8);
    const std::vector<AddressRange> expected = {
        {0x55d7783f0000, 0x55d7783f2000},
        {0x7f5c15a3a000, 0x7f5c15a3e000},
        {0x7f5c15d00000, 0x7f5c15d10000},
    };
    EXPECT_EQ(unwrittenFileMappings(smaps), expected);
    EXPECT_TRUE(unwrittenFileMappings("").empty());
    EXPECT_TRUE(unwrittenFileMappings("not smaps at all\n\n:").empty());
}

// On this process's own mappings: the pages of a file mapped for reading leave the resident
// set and read back the same; a private copy written and then made read-only, as the loader
// does with relocated data, keeps what was written.
TEST(StartupFilePages, DroppedPagesReadBackTheFileAndWrittenPagesStay) {
    const long page = sysconf(_SC_PAGESIZE);
    const std::size_t size = 16 * page;
    QTemporaryDir directory;
    QFile file(directory.filePath("mapped"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);
    ASSERT_EQ(file.write(bytes.data(), qint64(size)), qint64(size));
    // Written back, as an installed library's pages are.
    ASSERT_TRUE(file.flush());
    ASSERT_EQ(fdatasync(file.handle()), 0);

    auto* read = static_cast<char*>(mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.handle(), 0));
    auto* written = static_cast<char*>(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE, file.handle(), 0));
    ASSERT_NE(read, MAP_FAILED);
    ASSERT_NE(written, MAP_FAILED);
    long sum = 0;
    for (std::size_t i = 0; i < size; i += page)
        sum += read[i];
    std::memset(written, 'Z', size);
    ASSERT_EQ(mprotect(written, size, PROT_READ), 0);
    ASSERT_GT(residentKilobytesAt(read), 0) << sum;

    EXPECT_GT(releaseUnwrittenFilePages(), 0);

    EXPECT_EQ(residentKilobytesAt(read), 0);
    EXPECT_EQ(std::string(read, size), bytes);
    EXPECT_EQ(std::string(written, size), std::string(size, 'Z'));
    munmap(read, size);
    munmap(written, size);
}
