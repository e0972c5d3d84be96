// Chunky to planar against a bit-by-bit reference, the vector converter against the reference,
// and the presenter's planes-to-pens taking the frame back.
#include <random>

#include "display_test.h"

namespace {

// Planes for a w x h frame, filled with a marker byte so that untouched bytes show.
struct Planes {
    int32_t w, h;
    std::vector<uint8_t> data[8];
    PlatBitMap bm{};
    Planes(int32_t w_, int32_t h_) : w(w_), h(h_) {
        bm.BytesPerRow = static_cast<uint16_t>((w + 15) / 16 * 2);
        bm.Rows = static_cast<uint16_t>(h);
        bm.Depth = 8;
        for (int p = 0; p < 8; p++) {
            data[p].assign(size_t(bm.BytesPerRow) * size_t(h), 0xA5);
            bm.Planes[p] = data[p].data();
        }
    }
};

// Bit p of pen x goes to plane p, byte x / 8, bit 7 - x % 8: each plane byte built from its
// eight pens.
void Reference(const std::vector<uint8_t>& pens, Planes& out, int32_t converted_width) {
    for (int32_t y = 0; y < out.h; y++) {
        const uint8_t* row = pens.data() + size_t(y) * size_t(out.w);
        for (int32_t xb = 0; xb < converted_width / 8; xb++) {
            for (int p = 0; p < 8; p++) {
                uint32_t byte = 0;
                for (int k = 0; k < 8; k++) byte |= uint32_t(row[xb * 8 + k] >> p & 1) << (7 - k);
                out.data[p][size_t(y) * out.bm.BytesPerRow + size_t(xb)] = static_cast<uint8_t>(byte);
            }
        }
    }
}

std::vector<uint8_t> Pattern(int kind, int32_t w, int32_t h) {
    std::vector<uint8_t> pens(size_t(w) * size_t(h));
    std::mt19937 rng(static_cast<uint32_t>(w * 31 + h + kind));
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++) {
            uint8_t& p = pens[size_t(y) * size_t(w) + size_t(x)];
            switch (kind) {
            case 0: p = static_cast<uint8_t>(rng()); break;                   // random
            case 1: p = static_cast<uint8_t>(1u << ((x * 3 + y) % 8)); break; // one bit
            case 2: p = 0xFF; break;                                          // all ones
            default: p = static_cast<uint8_t>(x + y); break;                  // ramp
            }
        }
    return pens;
}

using Converter = void (*)(int32_t, const uint8_t*, PlatBitMap*, int32_t);

void Convert(Converter c2p, const std::vector<uint8_t>& pens, Planes& out) {
    for (int32_t y = 0; y < out.h; y++) c2p(y, pens.data() + size_t(y) * size_t(out.w), &out.bm, out.w / 32);
}

TEST(C2P, BothConvertersMatchTheBitByBitReference) {
    struct Size {
        int32_t w, h;
    } sizes[] = {{32, 1}, {320, 200}, {640, 400}, {1920, 1200}, {352, 3}, {100, 2}};
    const char* kinds[] = {"random", "one bit", "all ones", "ramp"};
    for (const Size& s : sizes) {
        for (int kind = 0; kind < 4; kind++) {
            SCOPED_TRACE(::testing::Message() << s.w << "x" << s.h << " " << kinds[kind]);
            std::vector<uint8_t> pens = Pattern(kind, s.w, s.h);
            Planes want(s.w, s.h), ref(s.w, s.h);
            // Only whole groups of 32 are converted: the rest of the row keeps its bytes.
            Reference(pens, want, s.w / 32 * 32);
            Convert(ppc_c2p_line, pens, ref);
            for (int p = 0; p < 8; p++) EXPECT_TRUE(ref.data[p] == want.data[p]) << "reference, plane " << p;
            // Every vector converter the processor has, by rows and as one run of the frame.
            for (const char* vec : {"sse2", "avx2"}) {
                if (!C2PLineSIMDSelect(vec)) continue;
                Planes simd(s.w, s.h), run(s.w, s.h);
                Convert(C2PLineSIMD, pens, simd);
                if (s.w % 32 == 0) C2PLineSIMD(0, pens.data(), &run.bm, s.w / 32 * s.h);
                for (int p = 0; p < 8; p++) {
                    EXPECT_TRUE(simd.data[p] == want.data[p]) << vec << ", plane " << p;
                    if (s.w % 32 == 0) {
                        EXPECT_TRUE(run.data[p] == want.data[p]) << vec << " run, plane " << p;
                    }
                }
            }
            C2PLineSIMDSelect("avx2");
        }
    }
}

TEST(C2P, PensOfAGroupLandInTheirPlaneWords) {
    std::vector<uint8_t> pens(32);
    for (int k = 0; k < 32; k++) pens[size_t(k)] = static_cast<uint8_t>(k);
    Planes out(32, 1);
    ppc_c2p_line(0, pens.data(), &out.bm, 1);
    for (int p = 0; p < 8; p++) {
        const uint8_t* b = out.data[p].data();
        uint32_t word = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
        for (int k = 0; k < 32; k++) EXPECT_EQ(word >> (31 - k) & 1, uint32_t(k) >> p & 1) << p << " " << k;
    }
}

// The row argument picks the row of the planes; a group count of 0 writes nothing.
TEST(C2P, RowsAndEmptyCalls) {
    std::vector<uint8_t> pens = Pattern(0, 64, 1);
    Planes out(64, 4);
    for (Converter c2p : {ppc_c2p_line, C2PLineSIMD}) {
        c2p(2, pens.data(), &out.bm, 2);
        c2p(3, pens.data(), &out.bm, 0);
        c2p(0, nullptr, &out.bm, 2);
    }
    // Rows 0, 1 and 3 keep the marker; row 2 holds the pens.
    for (int p = 0; p < 8; p++) {
        for (size_t i = 0; i < out.data[p].size(); i++) {
            if (i / 8 != 2) {
                EXPECT_EQ(out.data[p][i], 0xA5);
            }
        }
    }
    for (int x = 0; x < 64; x++) EXPECT_EQ(PlatBitMap_GetPen(&out.bm, x, 2), pens[size_t(x)]);
}

} // namespace
