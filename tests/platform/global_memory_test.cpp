// Memory blocks by handle: zeroed bytes, resizing, lock counts, refusal of
// stale handles, and the GlobalBlock owner.
#include "platform/global_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// Holds for n = 0 too, since all_of is true for an empty range.
bool allZero(const void* p, std::size_t n)
{
    const auto* b = static_cast<const unsigned char*>(p);
    return std::all_of(b, b + n, [](unsigned char c) { return c == 0; });
}

} // namespace

TEST(GlobalMemory, BlocksStartZeroed)
{
    // GHND and GPTR include GMEM_ZEROINIT while the other two flags do not; zeroed bytes are
    // expected from all four.
    for (UINT flags : { GHND, GPTR, GMEM_MOVEABLE, GMEM_FIXED }) {
        HGLOBAL h = GlobalAlloc(flags, 4096);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(GlobalSize(h), 4096u);
        void* p = GlobalLock(h);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(allZero(p, 4096)) << flags;
        GlobalUnlock(h);
        // GlobalFree returns null on success and the handle itself on failure.
        EXPECT_EQ(GlobalFree(h), nullptr);
    }
    EXPECT_EQ(GlobalAlloc(GHND, kGlobalMaxBytes + 1), nullptr);
    // The largest size_t: adding even one byte to it would wrap round to zero, which a size check
    // made after such a sum would let through.
    EXPECT_EQ(GlobalAlloc(GHND, std::size_t(-1)), nullptr);
}

TEST(GlobalMemory, ReAllocKeepsContentsAndZeroFillsGrowth)
{
    HGLOBAL h = GlobalAlloc(GHND, 8);
    std::memcpy(GlobalLock(h), "abcdefgh", 8);
    // The lock has to go before the block grows, because a locked block refuses growth without
    // GMEM_MOVEABLE.
    GlobalUnlock(h);

    // A movable block keeps its handle while it grows and moves.
    ASSERT_EQ(GlobalReAlloc(h, 100000, GMEM_ZEROINIT), h);
    // Locked afresh, since the earlier address may no longer hold once the block has moved.
    auto* p = static_cast<char*>(GlobalLock(h));
    EXPECT_EQ(std::memcmp(p, "abcdefgh", 8), 0);
    EXPECT_TRUE(allZero(p + 8, 100000 - 8));
    GlobalUnlock(h);

    // Shrunk and grown again in place: the bytes cut off come back as zero.
    ASSERT_EQ(GlobalReAlloc(h, 3, 0), h);
    EXPECT_EQ(GlobalSize(h), 3u);
    // Bytes 3 to 7 held "defgh" before the shrink, so this growth must clear them rather than
    // bring them back.
    ASSERT_EQ(GlobalReAlloc(h, 8, GMEM_ZEROINIT), h);
    p = static_cast<char*>(GlobalLock(h));
    EXPECT_EQ(std::memcmp(p, "abc\0\0\0\0\0", 8), 0);
    GlobalUnlock(h);

    // A refused resize returns null but leaves the old block alive at its old size, so the handle
    // must still be freed.
    EXPECT_EQ(GlobalReAlloc(h, kGlobalMaxBytes + 1, GMEM_MOVEABLE), nullptr);
    EXPECT_EQ(GlobalSize(h), 8u);
    GlobalFree(h);
}

TEST(GlobalMemory, PinnedBlocksOnlyChangeInPlace)
{
    // Locked movable block: growing past its bytes needs GMEM_MOVEABLE.
    HGLOBAL h = GlobalAlloc(GHND, 16);
    // The lock taken here is not released, which pins the block for the calls below.
    static_cast<char*>(GlobalLock(h))[0] = 'x';
    EXPECT_EQ(GlobalReAlloc(h, 64, GMEM_ZEROINIT), nullptr);
    EXPECT_EQ(GlobalSize(h), 16u);
    EXPECT_EQ(GlobalReAlloc(h, 4, 0), h);
    // GMEM_MOVEABLE lets even a locked block move, so the address from the first lock must not be
    // used after this; the next line locks again to get the current one.
    ASSERT_EQ(GlobalReAlloc(h, 64, GMEM_MOVEABLE), h);
    EXPECT_EQ(static_cast<char*>(GlobalLock(h))[0], 'x');
    GlobalFree(h);

    // Fixed block: the handle is the address, so moving changes the handle.
    HGLOBAL f = GlobalAlloc(GPTR, 16);
    EXPECT_EQ(GlobalLock(f), static_cast<void*>(f));
    reinterpret_cast<char*>(f)[0] = 'y';
    // Without GMEM_MOVEABLE the call fails and `f` stays valid, so the next call can still use it.
    EXPECT_EQ(GlobalReAlloc(f, 64, 0), nullptr);
    HGLOBAL moved = GlobalReAlloc(f, 64, GMEM_MOVEABLE);
    ASSERT_NE(moved, nullptr);
    // From here `f` is just a value to compare and look up; its memory must not be read.
    ASSERT_NE(moved, f);
    EXPECT_EQ(reinterpret_cast<char*>(moved)[0], 'y');
    EXPECT_EQ(GlobalSize(moved), 64u);
    EXPECT_EQ(GlobalSize(f), 0u) << "the old address names no block";
    GlobalFree(moved);
}

TEST(GlobalMemory, LocksAreCounted)
{
    HGLOBAL h = GlobalAlloc(GHND, 10);
    EXPECT_EQ(GlobalFlags(h), 0u);
    void* first = GlobalLock(h);
    EXPECT_EQ(GlobalLock(h), first);
    // GMEM_LOCKCOUNT masks the bits of the flags that hold the count.
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
    // The result tells whether the block is still locked: the count goes from 2 to 1 (true), then
    // to 0 (false), and a further call leaves it at 0 (false again).
    EXPECT_TRUE(GlobalUnlock(h));
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_FALSE(GlobalUnlock(h)) << "unlocking an unlocked block";
    EXPECT_EQ(GlobalFlags(h), 0u);
    GlobalFree(h);

    // Fixed blocks are never counted as locked.
    HGLOBAL f = GlobalAlloc(GPTR, 10);
    GlobalLock(f);
    EXPECT_EQ(GlobalFlags(f), 0u);
    EXPECT_FALSE(GlobalUnlock(f));
    GlobalFree(f);
}

TEST(GlobalMemory, StaleAndMadeUpHandlesAreRefused)
{
    HGLOBAL live = GlobalAlloc(GHND, 32);
    HGLOBAL stale = GlobalAlloc(GHND, 32);
    // Nothing is allocated between this free and the checks, so the stale value cannot have been
    // handed out again for a new block.
    ASSERT_EQ(GlobalFree(stale), nullptr);
    int local = 0;
    // A readable address that GlobalAlloc never returned, so being readable must not be enough to
    // pass as a handle.
    HGLOBAL madeUp = reinterpret_cast<HGLOBAL>(&local);
    for (HGLOBAL h : { stale, madeUp }) {
        EXPECT_EQ(GlobalLock(h), nullptr);
        EXPECT_FALSE(GlobalUnlock(h));
        EXPECT_EQ(GlobalReAlloc(h, 64, GMEM_MOVEABLE), nullptr);
        EXPECT_EQ(GlobalSize(h), 0u);
        EXPECT_EQ(GlobalFlags(h), GMEM_INVALID_HANDLE);
        EXPECT_EQ(GlobalFree(h), h);
    }
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
    EXPECT_EQ(GlobalSize(live), 32u) << "refusals must not touch other blocks";
    GlobalFree(live);
}

TEST(GlobalBlock, GuardUnlocksAndOwnerFrees)
{
    HGLOBAL h = nullptr;
    {
        GlobalBlock block(sizeof(double) * 4);
        ASSERT_TRUE(block);
        // Kept outside the inner scope so that the block can still be asked about after its owner
        // is gone.
        h = block.handle();
        {
            GlobalBlock::Guard guard = block.Lock();
            EXPECT_EQ(GlobalFlags(h), 1u);
            ASSERT_NE(guard.as<double>(), nullptr);
            // The last of the four doubles, bytes 24 to 31 of 32; it is read again after the
            // resize to show the contents were kept.
            guard.as<double>()[3] = 2.5;
            EXPECT_EQ(guard.size(), sizeof(double) * 4);
            EXPECT_EQ(guard.as<char[64]>(), nullptr) << "larger than the block";
            // Locked: may shrink in place, may not grow past its bytes.
            EXPECT_FALSE(block.Resize(1024));
            // The move hands over the one lock without taking another: the count stays 1, and the
            // emptied guard must not unlock when the scope ends.
            GlobalBlock::Guard moved = std::move(guard);
            EXPECT_FALSE(guard);
            EXPECT_EQ(GlobalFlags(h), 1u);
        }
        EXPECT_EQ(GlobalFlags(h), 0u);
        ASSERT_TRUE(block.Resize(1024));
        EXPECT_EQ(block.size(), 1024u);
        // The temporary guard lives to the end of the full expression, so the lock covers the read
        // and is gone by the next line.
        EXPECT_EQ(block.Lock().as<double>()[3], 2.5);
        EXPECT_EQ(GlobalFlags(h), 0u);
    }
    EXPECT_EQ(GlobalSize(h), 0u) << "freed with its owner";

    GlobalBlock empty;
    EXPECT_FALSE(empty.Lock());
    EXPECT_EQ(empty.Lock().as<int>(), nullptr);
    EXPECT_FALSE(empty.Resize(8));
    // A failed allocation shows as an owner that tests false.
    EXPECT_FALSE(GlobalBlock(kGlobalMaxBytes + 1));
}

TEST(GlobalBlock, OwnershipMoves)
{
    GlobalBlock a = GlobalBlock::Adopt(GlobalAlloc(GHND, 8));
    HGLOBAL h = a.handle();
    GlobalBlock b = std::move(a);
    EXPECT_FALSE(a);
    EXPECT_EQ(b.handle(), h);
    GlobalBlock c(16);
    // Noted before the assignment, as `c` holds another handle afterwards.
    HGLOBAL replaced = c.handle();
    c = std::move(b);
    EXPECT_EQ(GlobalSize(replaced), 0u) << "the block assigned over is freed";
    // Detach gives up ownership without freeing, so the test has to free the block itself.
    HGLOBAL detached = c.Detach();
    EXPECT_EQ(detached, h);
    EXPECT_EQ(GlobalSize(h), 8u);
    EXPECT_EQ(GlobalFree(h), nullptr);
}
