// Helpers of the scene file reader and writer: signed and float big-endian fields on top of the
// shared byte streams and IFF chunk writers.
#pragma once

#include <cstdint>
#include <cstring>

#include "zelt/iff.h"

namespace scenefile {

using zelt_io::GetBE32;
using zelt_io::Id;
using zelt_io::PatchFormSize;
using zelt_io::Put32;
using zelt_io::PutChunkHeader;
using zelt_io::PutFormHeader;
using zelt_io::PutStringChunk;
using zelt_io::Sink;

inline int32_t GetBES32(const uint8_t* p) { return static_cast<int32_t>(GetBE32(p)); }
inline float GetBEFloat(const uint8_t* p) {
    uint32_t bits = GetBE32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
inline uint32_t FloatBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

} // namespace scenefile
