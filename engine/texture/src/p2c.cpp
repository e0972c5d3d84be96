// Planar to chunky: eight plane bytes of one byte column become eight pens. The column is an
// 8 x 8 bit matrix (row j = plane j); transposing it by exchanging 1-, 2- and 4-bit groups turns
// it into one byte per pixel.
#include "zelt/texture.h"

namespace {

// x holds bit b of plane j at bit 8 * j + b; writes the 8 pens, leftmost (bit 7) first.
inline void Transpose(uint64_t x, uint8_t* out) {
    uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
    x ^= t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
    x ^= t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
    x ^= t ^ (t << 28);
    // Now bit 8 * b + j is bit b of plane j: byte b is the pen of pixel 7 - b.
    for (int k = 0; k < 8; ++k) out[k] = static_cast<uint8_t>(x >> (8 * (7 - k)));
}

} // namespace

void p2c_8(const uint8_t* in, uint8_t* out) {
    uint64_t x = 0;
    for (int j = 0; j < 8; ++j) x |= uint64_t{in[j]} << (8 * j);
    Transpose(x, out);
}

void p2c_line(const uint8_t* planes, uint8_t* out, int32_t rowBytes) {
    for (int32_t c = 0; c < rowBytes; ++c) {
        uint64_t x = 0;
        for (int32_t j = 0; j < 8; ++j) x |= uint64_t{planes[j * rowBytes + c]} << (8 * j);
        Transpose(x, out + 8 * c);
    }
}
