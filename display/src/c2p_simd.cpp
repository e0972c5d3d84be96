// Chunky to planar with the vector unit, bit for bit the same as ppc_c2p_line. Each 32-bit lane
// holds one group of 32 pens, so 4 (SSE2) or 8 (AVX2) groups go through the exchanges at once and
// the plane words of neighbouring groups come out side by side, ready to store. Words are taken
// and stored little-endian; the first two exchanges then go the other way round, which leaves
// the bytes of each plane word in display order.
#include <cstring>

#include "zelt/display.h"

#include "display_private.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZELT_C2P_X86 1
#endif

namespace {

// After the exchanges, lane register r holds the plane kPlane[r].
constexpr int kPlane[8] = {7, 3, 6, 2, 5, 1, 4, 0};

#ifdef ZELT_C2P_X86

// x holds the earlier pixels. Straight: x's upper groups go to y's lower ones.
#define ZELT_MERGE_STRAIGHT(V, SRL, SLL, AND, XOR, x, y, n, mask)                                  \
    do {                                                                                           \
        V t_ = AND(XOR(SRL(x, n), y), mask);                                                       \
        y = XOR(y, t_);                                                                            \
        x = XOR(x, SLL(t_, n));                                                                    \
    } while (0)
#define ZELT_MERGE_CROSSED(V, SRL, SLL, AND, XOR, x, y, n, mask)                                   \
    do {                                                                                           \
        V t_ = AND(XOR(SRL(y, n), x), mask);                                                       \
        x = XOR(x, t_);                                                                            \
        y = XOR(y, SLL(t_, n));                                                                    \
    } while (0)

// SSE2: four groups (128 pens) per step.
void Groups4(const uint8_t* src, uint8_t* const* planes, size_t at) {
    __m128i r[8];
    for (int h = 0; h < 2; h++) {
        // Words 4h..4h+3 of groups 0..3, transposed so that register 4h+i holds word 4h+i of each.
        __m128i g0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 0 + 16 * h));
        __m128i g1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 32 + 16 * h));
        __m128i g2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 64 + 16 * h));
        __m128i g3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 96 + 16 * h));
        __m128i t0 = _mm_unpacklo_epi32(g0, g1), t1 = _mm_unpackhi_epi32(g0, g1);
        __m128i t2 = _mm_unpacklo_epi32(g2, g3), t3 = _mm_unpackhi_epi32(g2, g3);
        r[4 * h + 0] = _mm_unpacklo_epi64(t0, t2);
        r[4 * h + 1] = _mm_unpackhi_epi64(t0, t2);
        r[4 * h + 2] = _mm_unpacklo_epi64(t1, t3);
        r[4 * h + 3] = _mm_unpackhi_epi64(t1, t3);
    }
    const __m128i m16 = _mm_set1_epi32(0x0000FFFF), m8 = _mm_set1_epi32(0x00FF00FF);
    const __m128i m4 = _mm_set1_epi32(0x0F0F0F0F), m2 = _mm_set1_epi32(0x33333333);
    const __m128i m1 = _mm_set1_epi32(0x55555555);
#define S(x, y, n, m) ZELT_MERGE_STRAIGHT(__m128i, _mm_srli_epi32, _mm_slli_epi32, _mm_and_si128, _mm_xor_si128, x, y, n, m)
#define C(x, y, n, m) ZELT_MERGE_CROSSED(__m128i, _mm_srli_epi32, _mm_slli_epi32, _mm_and_si128, _mm_xor_si128, x, y, n, m)
    S(r[0], r[4], 16, m16); S(r[1], r[5], 16, m16); S(r[2], r[6], 16, m16); S(r[3], r[7], 16, m16);
    S(r[0], r[2], 8, m8);   S(r[1], r[3], 8, m8);   S(r[4], r[6], 8, m8);   S(r[5], r[7], 8, m8);
    C(r[0], r[1], 4, m4);   C(r[2], r[3], 4, m4);   C(r[4], r[5], 4, m4);   C(r[6], r[7], 4, m4);
    C(r[0], r[4], 2, m2);   C(r[1], r[5], 2, m2);   C(r[2], r[6], 2, m2);   C(r[3], r[7], 2, m2);
    C(r[0], r[2], 1, m1);   C(r[1], r[3], 1, m1);   C(r[4], r[6], 1, m1);   C(r[5], r[7], 1, m1);
#undef S
#undef C
    for (int i = 0; i < 8; i++) _mm_storeu_si128(reinterpret_cast<__m128i*>(planes[kPlane[i]] + at), r[i]);
}

// AVX2: eight groups (256 pens) per step.
__attribute__((target("avx2"))) void Groups8(const uint8_t* src, uint8_t* const* planes, size_t at) {
    __m256i g[8];
    for (int i = 0; i < 8; i++) g[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 32 * i));
    // 8 x 8 transpose of 32-bit words: register i gets word i of every group.
    __m256i a[8], b[8];
    for (int i = 0; i < 8; i += 2) {
        a[i] = _mm256_unpacklo_epi32(g[i], g[i + 1]);
        a[i + 1] = _mm256_unpackhi_epi32(g[i], g[i + 1]);
    }
    for (int i = 0; i < 8; i += 4) {
        b[i + 0] = _mm256_unpacklo_epi64(a[i], a[i + 2]);
        b[i + 1] = _mm256_unpackhi_epi64(a[i], a[i + 2]);
        b[i + 2] = _mm256_unpacklo_epi64(a[i + 1], a[i + 3]);
        b[i + 3] = _mm256_unpackhi_epi64(a[i + 1], a[i + 3]);
    }
    __m256i r[8];
    for (int i = 0; i < 4; i++) {
        r[i] = _mm256_permute2x128_si256(b[i], b[i + 4], 0x20);
        r[i + 4] = _mm256_permute2x128_si256(b[i], b[i + 4], 0x31);
    }
    const __m256i m16 = _mm256_set1_epi32(0x0000FFFF), m8 = _mm256_set1_epi32(0x00FF00FF);
    const __m256i m4 = _mm256_set1_epi32(0x0F0F0F0F), m2 = _mm256_set1_epi32(0x33333333);
    const __m256i m1 = _mm256_set1_epi32(0x55555555);
#define S(x, y, n, m) ZELT_MERGE_STRAIGHT(__m256i, _mm256_srli_epi32, _mm256_slli_epi32, _mm256_and_si256, _mm256_xor_si256, x, y, n, m)
#define C(x, y, n, m) ZELT_MERGE_CROSSED(__m256i, _mm256_srli_epi32, _mm256_slli_epi32, _mm256_and_si256, _mm256_xor_si256, x, y, n, m)
    S(r[0], r[4], 16, m16); S(r[1], r[5], 16, m16); S(r[2], r[6], 16, m16); S(r[3], r[7], 16, m16);
    S(r[0], r[2], 8, m8);   S(r[1], r[3], 8, m8);   S(r[4], r[6], 8, m8);   S(r[5], r[7], 8, m8);
    C(r[0], r[1], 4, m4);   C(r[2], r[3], 4, m4);   C(r[4], r[5], 4, m4);   C(r[6], r[7], 4, m4);
    C(r[0], r[4], 2, m2);   C(r[1], r[5], 2, m2);   C(r[2], r[6], 2, m2);   C(r[3], r[7], 2, m2);
    C(r[0], r[2], 1, m1);   C(r[1], r[3], 1, m1);   C(r[4], r[6], 1, m1);   C(r[5], r[7], 1, m1);
#undef S
#undef C
    for (int i = 0; i < 8; i++)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(planes[kPlane[i]] + at), r[i]);
}

bool HasAVX2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#endif

} // namespace

const char* C2PLineSIMDKind() {
#ifdef ZELT_C2P_X86
    return HasAVX2() ? "avx2" : "sse2";
#else
    return "scalar";
#endif
}

void C2PLineSIMD(int32_t row, const uint8_t* chunky, PlatBitMap* bm, int32_t groups) {
    if (!chunky || !bm || groups <= 0) return;
    int32_t g = 0;
#ifdef ZELT_C2P_X86
    const size_t offset = size_t(row) * bm->BytesPerRow;
    uint8_t* planes[8];
    for (int p = 0; p < 8; p++) planes[p] = bm->Planes[p] + offset;
    if (HasAVX2())
        for (; g + 8 <= groups; g += 8) Groups8(chunky + size_t(g) * 32, planes, size_t(g) * 4);
    for (; g + 4 <= groups; g += 4) Groups4(chunky + size_t(g) * 32, planes, size_t(g) * 4);
#endif
    if (g < groups) {
        // The last groups go through the reference, shifted to start at group g.
        PlatBitMap rest = *bm;
        for (int p = 0; p < 8; p++) rest.Planes[p] = bm->Planes[p] ? bm->Planes[p] + size_t(g) * 4 : nullptr;
        ppc_c2p_line(row, chunky + size_t(g) * 32, &rest, groups - g);
    }
}
