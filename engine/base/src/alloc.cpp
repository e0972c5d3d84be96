// The engine's allocator: malloc with a small header, a live-block count and a failure switch
// for tests.
#include "zelt/base.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {
std::atomic<uint64_t> liveBlocks{0};
std::atomic<uint64_t> calls{0};
std::atomic<uint64_t> failures{0};
// Calls left until the forced failure, 0 when off. Set to 3, two calls lower it to 1 and the third
// stores 0 and fails, which also switches it off.
std::atomic<uint32_t> failCountdown{0};

// The header keeps every block aligned like malloc's own result.
constexpr size_t kHeader = alignof(std::max_align_t) > sizeof(size_t) ? alignof(std::max_align_t)
                                                                      : sizeof(size_t);
} // namespace

void* ZELT_AllocVec(size_t size, uint32_t flags) {
    calls.fetch_add(1, std::memory_order_relaxed);
    uint32_t left = failCountdown.load(std::memory_order_relaxed);
    // This runs before the size is looked at, so a call with size 0 uses up a step too.
    if (left != 0) {
        failCountdown.store(left - 1, std::memory_order_relaxed);
        if (left == 1) {
            failures.fetch_add(1, std::memory_order_relaxed);
            return nullptr;
        }
    }
    // The second test keeps size + kHeader from wrapping to a small request.
    if (size == 0 || size > SIZE_MAX - kHeader) return nullptr;
    auto* raw = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (!raw) {
        failures.fetch_add(1, std::memory_order_relaxed);
        return nullptr;
    }
    std::memcpy(raw, &size, sizeof size);
    if (flags & ZELT_MEMF_CLEAR) std::memset(raw + kHeader, 0, size);
    liveBlocks.fetch_add(1, std::memory_order_relaxed);
    // The caller gets the address after the header, so the block must go back through ZELT_FreeVec
    // and not to free.
    return raw + kHeader;
}

void ZELT_FreeVec(void* block) {
    if (!block) return;
    liveBlocks.fetch_sub(1, std::memory_order_relaxed);
    // Steps back over the header to the address malloc returned.
    std::free(static_cast<unsigned char*>(block) - kHeader);
}

void ZELT_AllocFailAfter(uint32_t n) { failCountdown.store(n, std::memory_order_relaxed); }
uint64_t ZELT_AllocLiveBlocks() { return liveBlocks.load(std::memory_order_relaxed); }
uint64_t ZELT_AllocCalls() { return calls.load(std::memory_order_relaxed); }
uint64_t ZELT_AllocFailures() { return failures.load(std::memory_order_relaxed); }
