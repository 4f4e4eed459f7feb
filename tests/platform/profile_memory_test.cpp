// Memory taken by reading and changing a profile as large as the reader
// accepts. The program's allocations are counted through a replaced global
// operator new, which is why this suite is a program of its own.
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <new>
#include <ostream>
#include <string>
#include <unistd.h>

namespace {

// Usable bytes of the blocks now live. Constant-initialised, so allocations made by other static
// initialisers are counted too.
std::atomic<std::size_t> g_live { 0 };
// Highest g_live since the test last set it.
std::atomic<std::size_t> g_peak { 0 };

void* countedAllocation(std::size_t size)
{
    // malloc(0) may return null, which would look like memory running out.
    void* block = std::malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    // The block's usable size, not the size asked for, is added, so the release can subtract the
    // same figure without storing it.
    const std::size_t live = g_live += malloc_usable_size(block);
    std::size_t peak = g_peak.load();
    // A failed exchange reloads peak, so the loop ends once this or another thread has stored a
    // value at least as high.
    while (live > peak && !g_peak.compare_exchange_weak(peak, live)) { }
    return block;
}

void countedRelease(void* block)
{
    if (!block)
        return;
    // Must come before free, after which the block can't be measured.
    g_live -= malloc_usable_size(block);
    std::free(block);
}

} // namespace

void* operator new(std::size_t size)
{
    return countedAllocation(size);
}
void* operator new[](std::size_t size)
{
    return countedAllocation(size);
}
void operator delete(void* block) noexcept
{
    countedRelease(block);
}
void operator delete[](void* block) noexcept
{
    countedRelease(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    countedRelease(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    countedRelease(block);
}

namespace {

// Just under the reader's 16 MB limit, in the shapes that once cost the most
// per byte: many short keys in one section, and many small sections.
struct LargeProfile {
    const char* name;
    const char* header;
    const char* lineFormat;
};

void PrintTo(const LargeProfile& profile, std::ostream* out)
{
    *out << profile.name;
}

std::string ProfileText(const LargeProfile& profile)
{
    constexpr std::size_t kSize = (16u << 20) - 64;
    std::string text = profile.header;
    text.reserve(kSize);
    char line[64];
    for (unsigned i = 0;; ++i) {
        const int length = std::snprintf(line, sizeof line, profile.lineFormat, i);
        // A line that would pass the limit is dropped whole. ManyKeys has an 11-byte header and
        // 17-byte lines, so 986,890 of them fit in 16,777,152 bytes.
        if (text.size() + std::size_t(length) > kSize)
            return text;
        text.append(line, std::size_t(length));
    }
}

class ProfileMemory : public testing::TestWithParam<LargeProfile> { };

TEST_P(ProfileMemory, ReadingAndChangingStaysWithinAFewTimesTheFileSize)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path()
        / ("tessaly-profile-memory-" + std::to_string(getpid()) + "-" + GetParam().name + ".ini");
    std::size_t size = 0;
    {
        // The text is freed with this block, before the baseline is taken, so it counts neither
        // there nor in the peak.
        const std::string text = ProfileText(GetParam());
        size = text.size();
        std::ofstream(path, std::ios::binary) << text;
    }
    const std::size_t before = g_live.load();
    // Drops the peak reached while the text was built.
    g_peak = before;
    EXPECT_EQ(GetPrivateProfileString("Settings", "Key0000001", "", path.c_str()), "Value");
    // Key0000002 is changed in ManyKeys but added in ManySections, whose [Settings] holds only
    // Key0000001. S0000003 below is the reverse: a new section in the first, an existing one in
    // the second.
    EXPECT_TRUE(WritePrivateProfileString("Settings", "Key0000002", "Changed value", path.c_str()));
    EXPECT_EQ(GetPrivateProfileString("Settings", "Key0000002", "", path.c_str()), "Changed value");
    EXPECT_TRUE(WritePrivateProfileString("S0000003", "k", "w", path.c_str()));
    const std::size_t used = g_peak.load() - before;
    std::filesystem::remove(path);
    EXPECT_LE(used, 6 * size) << "peak " << used / 1024 << " KB for a file of " << size / 1024
                              << " KB";
}

INSTANTIATE_TEST_SUITE_P(Shapes, ProfileMemory,
    testing::Values(LargeProfile { "ManyKeys", "[Settings]\n", "Key%07u=Value\n" },
        LargeProfile { "ManySections", "[Settings]\nKey0000001=Value\n", "[S%07u]\nk=v\n" }),
    [](const testing::TestParamInfo<LargeProfile>& info) { return std::string(info.param.name); });

} // namespace
