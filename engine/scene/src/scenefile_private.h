// Byte-level helpers shared by the scene file reader and writer: big-endian fields, a bounded
// input cursor and an output sink that is either a file or a memory buffer with a capacity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace scenefile {

inline uint32_t GetBE32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}
inline int32_t GetBES32(const uint8_t* p) { return static_cast<int32_t>(GetBE32(p)); }
inline float GetBEFloat(const uint8_t* p) {
    uint32_t bits = GetBE32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
inline void PutBE32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}
inline uint32_t FloatBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}
inline constexpr uint32_t Id(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 |
           uint32_t(uint8_t(s[2])) << 8 | uint32_t(uint8_t(s[3]));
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
