// The deep-buffer sort's scratch, shared by the allocation (depth.cpp) and the sort itself.
#pragma once

#include <cstddef>
#include <cstdint>

// Bytes of scratch the sort of a buffer of `capacity` entries uses; ZELT_AllocDeepBuffer puts
// them right after the buffer's capacity + 2 entries, where DeepOrder points. 16-byte multiple.
size_t ZELT_DeepSortScratchBytes(int64_t capacity);
