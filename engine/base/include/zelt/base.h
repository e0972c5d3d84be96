// ZELT base: the conventions every engine call shares (tag lists, hook records, the engine's
// allocator and its failure injection for tests). Every library of the engine builds on this one.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Tag lists. An array of (tag, value) pairs ended by ZELT_TAG_DONE. The value is wide enough for
// a pointer on this platform; numbers are stored in it as unsigned 32-bit words, and a signed
// 32-bit value is stored as its two's-complement bit pattern.

constexpr uint32_t ZELT_TAG_DONE = 0;
constexpr uint32_t ZELT_TAG_USER = 0x80000000u;
constexpr uint32_t ZELT_TAG_BASE = 0x803D0000u; // engine group

struct ZELT_TagItem {
    uint32_t ti_Tag;
    uintptr_t ti_Data;
};

// First pair of `tags` with the wanted tag, or null when absent (or when `tags` is null).
const ZELT_TagItem* ZELT_FindTagItem(uint32_t tag, const ZELT_TagItem* tags);
// Value of the first pair with the wanted tag, or `def` when absent.
uintptr_t ZELT_GetTagData(uint32_t tag, uintptr_t def, const ZELT_TagItem* tags);

// Helpers to put values into tag lists without casts at every call.
inline uintptr_t ZELT_TagPtr(const void* p) { return reinterpret_cast<uintptr_t>(p); }
inline uintptr_t ZELT_TagInt(int32_t v) { return static_cast<uint32_t>(v); }
template <class T> inline T* ZELT_TagToPtr(uintptr_t v) { return reinterpret_cast<T*>(v); }
inline int32_t ZELT_TagToInt(uintptr_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// ---------------------------------------------------------------------------------------------
// Hook records: the engine calls h_Entry(hook, object, message) and uses its result. The result
// is pointer-wide because some hooks answer with a pointer (the file hook returns the file's
// contents); hooks that answer with a number return it in the low 32 bits.

struct ZELT_Hook;
using ZELT_HookEntry = uintptr_t (*)(ZELT_Hook* hook, void* object, void* message);
struct ZELT_Hook {
    ZELT_HookEntry h_Entry;
    void* h_Data;
};
// Calls the hook; a null hook or entry answers 0.
uintptr_t ZELT_CallHook(ZELT_Hook* hook, void* object, void* message);

// ---------------------------------------------------------------------------------------------
// The engine's allocator. Every engine allocation goes through this pair so that tests can make
// the N-th allocation fail and count the blocks still live.

constexpr uint32_t ZELT_MEMF_ANY = 0;
constexpr uint32_t ZELT_MEMF_CLEAR = 0x10000; // the block is zero-filled

// A block of `size` bytes (null on failure, or when size is 0). Aligned for any record.
[[nodiscard]] void* ZELT_AllocVec(size_t size, uint32_t flags);
// Releases a block from ZELT_AllocVec; null is accepted.
void ZELT_FreeVec(void* block);

// Test controls. ZELT_AllocFailAfter(n) makes the allocation n calls from now fail (1 = the next
// one), once; 0 switches failing off. ZELT_AllocLiveBlocks counts blocks not yet freed;
// ZELT_AllocCalls counts every call since start-up, successful or not.
void ZELT_AllocFailAfter(uint32_t n);
uint64_t ZELT_AllocLiveBlocks();
uint64_t ZELT_AllocCalls();
// Allocations that found no memory (or were made to fail) since start-up; a size of 0 is not
// counted. Programs use it to say that a failure was a lack of memory.
uint64_t ZELT_AllocFailures();
