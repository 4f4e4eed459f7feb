// The registry of live memory blocks behind the handle functions, and the
// GlobalBlock owner.
#include "platform/global_memory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <utility>

namespace {

// Keeps zeroed heap blocks in one process-wide table keyed by handle, and lets callers lock,
// resize, query and free them through that handle. The handle functions hold the registry's mutex
// while they touch the table, and a Block pointer from it must not outlive that lock. The mutex is
// not recursive, so none of them may call another while holding it. GlobalBlock owns a handle and
// its Guard owns one lock; a move leaves null in the source, so nothing is freed or unlocked
// twice.
struct Block {
    std::unique_ptr<std::byte[]> data;
    std::size_t size = 0;
    // Bytes actually held; a block shrunk in place keeps them so that it can
    // grow back in place.
    std::size_t capacity = 0;
    unsigned locks = 0;
    bool fixed = false;
};

// Movable handles are odd numbers and never reused, so a stale one can not
// name a later block; fixed handles are the (aligned, even) data addresses.
class Registry {
public:
    std::mutex mutex;

    Block* find(HGLOBAL h)
    {
        auto it = m_blocks.find(key(h));
        return it == m_blocks.end() ? nullptr : &it->second;
    }

    HGLOBAL add(Block block)
    {
        // The first movable block gets 0x11, the next 0x21; the low bit keeps them odd and
        // nonzero. A fixed key is read before the block is moved into the map, which leaves the
        // bytes where they are.
        std::uintptr_t k = block.fixed ? reinterpret_cast<std::uintptr_t>(block.data.get())
                                       : (m_nextId++ << 4) | 1;
        m_blocks.emplace(k, std::move(block));
        return reinterpret_cast<HGLOBAL>(k);
    }

    // Erasing the entry frees the bytes with it, whatever the lock count.
    bool remove(HGLOBAL h) { return m_blocks.erase(key(h)) != 0; }

private:
    static std::uintptr_t key(HGLOBAL h) { return reinterpret_cast<std::uintptr_t>(h); }

    std::unordered_map<std::uintptr_t, Block> m_blocks;
    std::uintptr_t m_nextId = 1;
};

Registry& registry()
{
    static Registry r;
    return r;
}

std::unique_ptr<std::byte[]> allocateZeroed(std::size_t bytes)
{
    // At least one byte, so that even an empty block has an address.
    return std::unique_ptr<std::byte[]>(
        new (std::nothrow) std::byte[std::max<std::size_t>(bytes, 1)]());
}

// Moves the block to a fresh allocation of `bytes`; false when out of memory.
bool moveBlock(Block& b, std::size_t bytes)
{
    // Allocated before the block is touched, so a failure leaves it as it was.
    auto data = allocateZeroed(bytes);
    if (!data)
        return false;
    std::memcpy(data.get(), b.data.get(), std::min(b.size, bytes));
    b.data = std::move(data);
    b.size = bytes;
    b.capacity = bytes;
    return true;
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes)
{
    if (bytes > kGlobalMaxBytes)
        return nullptr;
    Block b;
    b.data = allocateZeroed(bytes);
    if (!b.data)
        return nullptr;
    b.size = bytes;
    b.capacity = bytes;
    b.fixed = (flags & GMEM_MOVEABLE) == 0;
    std::lock_guard lock(registry().mutex);
    return registry().add(std::move(b));
}

void* GlobalLock(HGLOBAL h)
{
    std::lock_guard lock(registry().mutex);
    Block* b = registry().find(h);
    if (!b)
        return nullptr;
    // Fixed blocks are pinned by their flag, so their count stays 0 and GlobalUnlock answers FALSE
    // for them.
    if (!b->fixed)
        ++b->locks;
    return b->data.get();
}

BOOL GlobalUnlock(HGLOBAL h)
{
    std::lock_guard lock(registry().mutex);
    Block* b = registry().find(h);
    if (!b || b->locks == 0)
        return FALSE;
    --b->locks;
    return b->locks > 0;
}

HGLOBAL GlobalReAlloc(HGLOBAL h, std::size_t bytes, UINT flags)
{
    if (bytes > kGlobalMaxBytes)
        return nullptr;
    std::lock_guard lock(registry().mutex);
    Block* b = registry().find(h);
    if (!b)
        return nullptr;
    if (bytes <= b->capacity) {
        // Shrinking leaves old bytes behind: a 100-byte block cut to 40 and grown to 80 needs
        // bytes 40 to 79 cleared here.
        if (bytes > b->size)
            std::memset(b->data.get() + b->size, 0, bytes - b->size);
        b->size = bytes;
        return h;
    }
    bool pinned = b->fixed || b->locks > 0;
    if ((pinned && !(flags & GMEM_MOVEABLE)) || !moveBlock(*b, bytes))
        return nullptr;
    if (!b->fixed)
        return h;
    // A fixed block's handle is its address, which just changed.
    Block moved = std::move(*b);
    // The bytes were moved out first, so this erases only the emptied entry; `b` dangles from here
    // on.
    registry().remove(h);
    return registry().add(std::move(moved));
}

HGLOBAL GlobalFree(HGLOBAL h)
{
    if (!h)
        return nullptr;
    std::lock_guard lock(registry().mutex);
    return registry().remove(h) ? nullptr : h;
}

std::size_t GlobalSize(HGLOBAL h)
{
    std::lock_guard lock(registry().mutex);
    Block* b = registry().find(h);
    return b ? b->size : 0;
}

UINT GlobalFlags(HGLOBAL h)
{
    std::lock_guard lock(registry().mutex);
    Block* b = registry().find(h);
    // Capped at 255, so a large count cannot run into the GMEM_INVALID_HANDLE bit.
    return b ? std::min<UINT>(b->locks, GMEM_LOCKCOUNT) : GMEM_INVALID_HANDLE;
}

GlobalBlock::Guard::Guard(HGLOBAL h)
    : m_handle(h)
    , m_data(GlobalLock(h))
{
    // A failed lock drops the handle too, so that release() does not undo a lock this guard never
    // took. The size is a snapshot and does not follow a later resize.
    if (m_data)
        m_size = GlobalSize(h);
    else
        m_handle = nullptr;
}

GlobalBlock::Guard::Guard(Guard&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr))
    , m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
{
}

GlobalBlock::Guard& GlobalBlock::Guard::operator=(Guard&& other) noexcept
{
    if (this != &other) {
        release();
        m_handle = std::exchange(other.m_handle, nullptr);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

GlobalBlock::Guard::~Guard()
{
    release();
}

void GlobalBlock::Guard::release()
{
    if (m_handle)
        GlobalUnlock(m_handle);
    m_handle = nullptr;
    m_data = nullptr;
    m_size = 0;
}

GlobalBlock::GlobalBlock(std::size_t bytes)
    : m_handle(GlobalAlloc(GHND, bytes))
{
}

GlobalBlock GlobalBlock::Adopt(HGLOBAL h)
{
    GlobalBlock block;
    block.m_handle = h;
    return block;
}

GlobalBlock::GlobalBlock(GlobalBlock&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr))
{
}

GlobalBlock& GlobalBlock::operator=(GlobalBlock&& other) noexcept
{
    // Without this test a self-move would free the block.
    if (this != &other) {
        reset();
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}

GlobalBlock::~GlobalBlock()
{
    reset();
}

HGLOBAL GlobalBlock::Detach()
{
    return std::exchange(m_handle, nullptr);
}

bool GlobalBlock::Resize(std::size_t bytes)
{
    // Without GMEM_MOVEABLE a pinned block is refused rather than moved, so pointers held by
    // guards stay valid. A null handle matches no key and ends as false.
    HGLOBAL h = GlobalReAlloc(m_handle, bytes, GMEM_ZEROINIT);
    if (!h)
        return false;
    m_handle = h;
    return true;
}

void GlobalBlock::reset()
{
    GlobalFree(std::exchange(m_handle, nullptr));
}
