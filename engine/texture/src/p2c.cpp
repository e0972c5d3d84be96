// Planar to chunky: plane bytes become pens through the planar bit exchange, 32 pixels (4 bytes
// of every plane) at a time; a shorter rest of a row goes through it zero-filled.
#include "zelt/planar_exchange.h"
#include "zelt/texture.h"

#include <cstring>

namespace {

// `n` (1..4) bytes of each of the 8 plane rows at `planes` + column, `stride` bytes apart, to
// 8 * n pens.
void Columns(const uint8_t* planes, int32_t stride, int32_t n, uint8_t* out) {
    uint32_t words[8];
    for (int32_t j = 0; j < 8; ++j) {
        uint8_t b[4] = {0, 0, 0, 0};
        std::memcpy(b, planes + j * stride, static_cast<size_t>(n));
        words[j] = zelt_io::GetBE32(b);
    }
    if (n == 4) {
        zelt_planar::PlanesToPens(words, out);
        return;
    }
    uint8_t pens[32];
    zelt_planar::PlanesToPens(words, pens);
    std::memcpy(out, pens, 8 * static_cast<size_t>(n));
}

} // namespace

void p2c_8(const uint8_t* in, uint8_t* out) {
    Columns(in, 1, 1, out);
}

void p2c_line(const uint8_t* planes, uint8_t* out, int32_t rowBytes) {
    for (int32_t c = 0; c < rowBytes; c += 4) {
        const int32_t n = rowBytes - c < 4 ? rowBytes - c : 4;
        Columns(planes + c, rowBytes, n, out + 8 * c);
    }
}
