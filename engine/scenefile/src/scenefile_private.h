// Helpers of the scene file reader and writer: signed and float big-endian fields, and the
// writer's output sink (a file or a memory buffer with a capacity) that remembers a failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "zelt/bytes.h"

namespace scenefile {

using zelt_io::GetBE32;
using zelt_io::Id;
using zelt_io::PutBE32;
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

// Where the writer puts its bytes. A memory target without a capacity is trusted to be large
// enough; with one, a write that would pass it fails.
struct Sink {
    FILE* file = nullptr;
    uint8_t* memory = nullptr;
    size_t capacity = SIZE_MAX;
    size_t count = 0;
    bool failed = false;
};

inline void Put(Sink& s, const void* data, size_t n) {
    if (s.failed) return;
    if (s.file) {
        if (std::fwrite(data, 1, n, s.file) != n) s.failed = true;
    } else {
        if (n > s.capacity - s.count) {
            s.failed = true;
            return;
        }
        std::memcpy(s.memory + s.count, data, n);
    }
    if (!s.failed) s.count += n;
}
inline void Put32(Sink& s, uint32_t v) {
    uint8_t b[4];
    PutBE32(b, v);
    Put(s, b, 4);
}
inline void PutHeader(Sink& s, uint32_t id, uint32_t size) {
    Put32(s, id);
    Put32(s, size);
}
// A string chunk: the characters and the NUL, plus a zero byte when that count is odd.
inline void PutString(Sink& s, uint32_t id, const char* str) {
    size_t len = std::strlen(str) + 1;
    size_t size = (len + 1) & ~size_t{1};
    PutHeader(s, id, static_cast<uint32_t>(size));
    Put(s, str, len);
    if (size != len) Put(s, "", 1);
}
// Rewrites the FORM size at the start of the target.
inline void PatchFormSize(Sink& s) {
    if (s.failed) return;
    uint8_t b[4];
    PutBE32(b, static_cast<uint32_t>(s.count - 8));
    if (s.file) {
        if (std::fseek(s.file, 4, SEEK_SET) != 0 || std::fwrite(b, 1, 4, s.file) != 4)
            s.failed = true;
    } else {
        std::memcpy(s.memory + 4, b, 4);
    }
}

} // namespace scenefile
