#include "platform/process/FreedMemory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

} // namespace

// Small blocks freed below one that lives on stay with the allocator until they are handed
// back: the heap cannot shrink past the living block by itself.
TEST(FreedMemory, HandsFreedBlocksBelowALivingOneBackToTheSystem) {
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < 64 * 1024; ++i) {
        blocks.emplace_back(new char[512]);
        std::fill_n(blocks.back().get(), 512, char(i));
    }
    auto living = std::make_unique<char[]>(512);
    blocks.clear();
    const long before = residentKilobytes();
    hrl::releaseFreedMemory();
    const long after = residentKilobytes();
    EXPECT_LT(after, before - 16 * 1024) << "before " << before << " kB, after " << after << " kB";
}
