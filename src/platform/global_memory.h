// Movable memory blocks addressed by handle, and GlobalBlock, the owner that
// frees its block and hands out locks that undo themselves.
#pragma once

#include "platform/types.h"

#include <cstddef>

// A handle names a block; it is not a pointer to the bytes unless the block
// is fixed. Handles are checked against the live blocks, so a freed or made-up
// handle is refused rather than used.
using HGLOBAL = struct GlobalHandleTag*;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
// What GlobalFlags reports.
constexpr UINT GMEM_LOCKCOUNT = 0x00FF;
constexpr UINT GMEM_INVALID_HANDLE = 0x8000;

// Largest block handed out; bigger requests fail instead of trying.
constexpr std::size_t kGlobalMaxBytes = std::size_t(1) << 30;

// New bytes are always zero, with or without GMEM_ZEROINIT. A fixed block's
// handle is the address of its bytes. Null when the size is too large.
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
// The block's bytes; counts a lock on a movable block. Null for an unknown handle.
void* GlobalLock(HGLOBAL h);
// TRUE while the block is still locked after this unlock.
BOOL GlobalUnlock(HGLOBAL h);
// Resizes keeping the contents up to the smaller size. A fixed block, or a
// locked movable one, moves only when `flags` has GMEM_MOVEABLE; otherwise
// it must fit in place. Null, with the block unchanged, on failure.
HGLOBAL GlobalReAlloc(HGLOBAL h, std::size_t bytes, UINT flags);
// Null on success; `h` itself when it names no live block.
HGLOBAL GlobalFree(HGLOBAL h);
// Size in bytes; 0 for an unknown handle.
std::size_t GlobalSize(HGLOBAL h);
// Lock count (GMEM_LOCKCOUNT bits), or GMEM_INVALID_HANDLE.
UINT GlobalFlags(HGLOBAL h);

// Owns one movable block and frees it when destroyed.
class GlobalBlock {
public:
    // Keeps the block locked for its lifetime.
    class Guard {
    public:
        Guard() = default;
        explicit Guard(HGLOBAL h);
        Guard(Guard&& other) noexcept;
        Guard& operator=(Guard&& other) noexcept;
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard();

        void* data() const { return m_data; }
        std::size_t size() const { return m_size; }
        explicit operator bool() const { return m_data != nullptr; }
        // The block read as a T; null when the block is too small to hold one.
        template <typename T> T* as() const
        {
            static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
            return m_size >= sizeof(T) ? static_cast<T*>(m_data) : nullptr;
        }

    private:
        void release();

        HGLOBAL m_handle = nullptr;
        void* m_data = nullptr;
        std::size_t m_size = 0;
    };

    GlobalBlock() = default;
    // A zeroed movable block; check the result with operator bool.
    explicit GlobalBlock(std::size_t bytes);
    // Takes ownership of a block from GlobalAlloc.
    static GlobalBlock Adopt(HGLOBAL h);
    GlobalBlock(GlobalBlock&& other) noexcept;
    GlobalBlock& operator=(GlobalBlock&& other) noexcept;
    GlobalBlock(const GlobalBlock&) = delete;
    GlobalBlock& operator=(const GlobalBlock&) = delete;
    ~GlobalBlock();

    explicit operator bool() const { return m_handle != nullptr; }
    HGLOBAL handle() const { return m_handle; }
    std::size_t size() const { return GlobalSize(m_handle); }
    // Gives up ownership without freeing.
    HGLOBAL Detach();
    // Growth is zero-filled. While a Guard is alive, or for a fixed block, the
    // size can only change in place. false, with the block unchanged, on failure.
    bool Resize(std::size_t bytes);
    Guard Lock() const { return Guard(m_handle); }

private:
    void reset();

    HGLOBAL m_handle = nullptr;
};
