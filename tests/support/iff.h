// IFF files built by hand for the tests, independently of the engine's writers: chunks and
// forms as values, and a builder that writes a form chunk by chunk. Also the ILBM header chunk
// and a reader of an ILBM's colour map.
#pragma once

#include "zelt/bytes.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace iff {

using Bytes = std::vector<uint8_t>;

inline void Put32(Bytes& b, uint32_t v) { zelt_io::AppendBE32(b, v); }
inline void Put16(Bytes& b, uint32_t v) { zelt_io::AppendBE16(b, static_cast<uint16_t>(v)); }
inline uint32_t Get32(const uint8_t* p) { return zelt_io::GetBE32(p); }
inline uint32_t FloatWord(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

inline Bytes Words(std::initializer_list<uint32_t> words) {
    Bytes b;
    for (uint32_t v : words) Put32(b, v);
    return b;
}
// A string with its NUL (Chunk adds the pad byte when that count is odd).
inline Bytes Str(const std::string& s) {
    Bytes b(s.begin(), s.end());
    b.push_back(0);
    return b;
}

// A chunk: id, size (the data's unless `size` overrides it), data, pad byte for odd data.
inline Bytes Chunk(const char* id, const Bytes& data, int64_t size = -1) {
    Bytes b(id, id + 4);
    Put32(b, size < 0 ? static_cast<uint32_t>(data.size()) : static_cast<uint32_t>(size));
    b.insert(b.end(), data.begin(), data.end());
    if (data.size() & 1) b.push_back(0);
    return b;
}

// "FORM", size of what follows (unless overridden), form type, chunks.
inline Bytes Form(const char* type, const std::vector<Bytes>& chunks, int64_t size = -1) {
    Bytes body(type, type + 4);
    for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    Bytes b{'F', 'O', 'R', 'M'};
    Put32(b, size < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(size));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// A form written piece by piece; done() gives it with its FORM size.
struct Builder {
    Bytes b;
    explicit Builder(const char* type) { tag("FORM").u32(0).tag(type); }
    void append(const void* p, size_t n) {
        const auto* c = static_cast<const uint8_t*>(p);
        b.insert(b.end(), c, c + n);
    }
    Builder& tag(const char* id) {
        append(id, 4);
        return *this;
    }
    Builder& u32(uint32_t v) {
        Put32(b, v);
        return *this;
    }
    Builder& f32(float f) { return u32(FloatWord(f)); }
    // A chunk of 32-bit words.
    Builder& chunk(const char* id, std::initializer_list<uint32_t> words) {
        const Bytes c = Chunk(id, Words(words));
        b.insert(b.end(), c.begin(), c.end());
        return *this;
    }
    // A string chunk as the engine's writers write it: the characters, the NUL and a zero byte
    // when that count is odd, the size counting that byte (Chunk would give the odd size).
    Builder& str(const char* id, const std::string& s) {
        Bytes data = Str(s);
        if (data.size() & 1) data.push_back(0);
        const Bytes c = Chunk(id, data);
        b.insert(b.end(), c.begin(), c.end());
        return *this;
    }
    // A chunk header and the data as they are, without a pad byte.
    Builder& raw(const char* id, const Bytes& data) {
        tag(id).u32(static_cast<uint32_t>(data.size()));
        append(data.data(), data.size());
        return *this;
    }
    Bytes done() const {
        Bytes out = b;
        zelt_io::PutBE32(&out[4], static_cast<uint32_t>(out.size() - 8));
        return out;
    }
};

// The 20 bytes of an ILBM's BMHD.
inline Bytes Bmhd(uint32_t w, uint32_t h, uint32_t planes, uint32_t masking, uint32_t cmp) {
    Bytes b;
    Put16(b, w);
    Put16(b, h);
    Put16(b, 0);
    Put16(b, 0);
    b.push_back(static_cast<uint8_t>(planes));
    b.push_back(static_cast<uint8_t>(masking));
    b.push_back(static_cast<uint8_t>(cmp));
    b.push_back(0);
    Put16(b, 0);
    b.push_back(10);
    b.push_back(11);
    Put16(b, w);
    Put16(b, h);
    return b;
}

// Colours (0xRRGGBB) of the CMAP chunk of an ILBM image; empty when there is none.
inline std::vector<uint32_t> Cmap(const Bytes& f) {
    std::vector<uint32_t> rgb;
    size_t pos = 12;
    while (pos + 8 <= f.size()) {
        const uint32_t size = Get32(&f[pos + 4]);
        if (std::string(f.begin() + long(pos), f.begin() + long(pos) + 4) == "CMAP") {
            for (size_t i = 0; i + 3 <= size && pos + 8 + i + 3 <= f.size(); i += 3) {
                const uint8_t* c = &f[pos + 8 + i];
                rgb.push_back(uint32_t{c[0]} << 16 | uint32_t{c[1]} << 8 | c[2]);
            }
            return rgb;
        }
        pos += 8 + size + (size & 1);
    }
    return rgb;
}

} // namespace iff
