// Chunky to planar with the vector unit, bit for bit the same as ppc_c2p_line. SSE2: each 32-bit
// lane holds one group of 32 pens, so 4 groups go through the exchanges at once and the plane
// words of neighbouring groups come out side by side, ready to store; words are taken and stored
// little-endian, so the first two exchanges go the other way round, which leaves the bytes of
// each plane word in display order. AVX2 does the same with 8 groups at once.
#include <cstring>

#include "zelt/display.h"

#include "display_private.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZELT_C2P_X86 1
#endif

namespace {

#ifdef ZELT_C2P_X86

// After the exchanges, lane register r holds the plane kPlane[r].
constexpr int kPlane[8] = {7, 3, 6, 2, 5, 1, 4, 0};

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

// AVX2: eight groups (256 pens) per step, as SSE2 with lanes twice as wide.
__attribute__((target("avx2"))) void Groups8(const uint8_t* src, uint8_t* const* planes, size_t at) {
    __m256i g0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 0));
    __m256i g1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 32));
    __m256i g2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 64));
    __m256i g3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 96));
    __m256i g4 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 128));
    __m256i g5 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 160));
    __m256i g6 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 192));
    __m256i g7 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 224));
    // 8 x 8 transpose of 32-bit words: register i gets word i of every group.
    __m256i a0 = _mm256_unpacklo_epi32(g0, g1), a1 = _mm256_unpackhi_epi32(g0, g1);
    __m256i a2 = _mm256_unpacklo_epi32(g2, g3), a3 = _mm256_unpackhi_epi32(g2, g3);
    __m256i a4 = _mm256_unpacklo_epi32(g4, g5), a5 = _mm256_unpackhi_epi32(g4, g5);
    __m256i a6 = _mm256_unpacklo_epi32(g6, g7), a7 = _mm256_unpackhi_epi32(g6, g7);
    __m256i b0 = _mm256_unpacklo_epi64(a0, a2), b1 = _mm256_unpackhi_epi64(a0, a2);
    __m256i b2 = _mm256_unpacklo_epi64(a1, a3), b3 = _mm256_unpackhi_epi64(a1, a3);
    __m256i b4 = _mm256_unpacklo_epi64(a4, a6), b5 = _mm256_unpackhi_epi64(a4, a6);
    __m256i b6 = _mm256_unpacklo_epi64(a5, a7), b7 = _mm256_unpackhi_epi64(a5, a7);
    __m256i r0 = _mm256_permute2x128_si256(b0, b4, 0x20), r4 = _mm256_permute2x128_si256(b0, b4, 0x31);
    __m256i r1 = _mm256_permute2x128_si256(b1, b5, 0x20), r5 = _mm256_permute2x128_si256(b1, b5, 0x31);
    __m256i r2 = _mm256_permute2x128_si256(b2, b6, 0x20), r6 = _mm256_permute2x128_si256(b2, b6, 0x31);
    __m256i r3 = _mm256_permute2x128_si256(b3, b7, 0x20), r7 = _mm256_permute2x128_si256(b3, b7, 0x31);
    const __m256i m16 = _mm256_set1_epi32(0x0000FFFF), m8 = _mm256_set1_epi32(0x00FF00FF);
    const __m256i m4 = _mm256_set1_epi32(0x0F0F0F0F), m2 = _mm256_set1_epi32(0x33333333);
    const __m256i m1 = _mm256_set1_epi32(0x55555555);
#define S(x, y, n, m) ZELT_MERGE_STRAIGHT(__m256i, _mm256_srli_epi32, _mm256_slli_epi32, _mm256_and_si256, _mm256_xor_si256, x, y, n, m)
#define C(x, y, n, m) ZELT_MERGE_CROSSED(__m256i, _mm256_srli_epi32, _mm256_slli_epi32, _mm256_and_si256, _mm256_xor_si256, x, y, n, m)
    S(r0, r4, 16, m16); S(r1, r5, 16, m16); S(r2, r6, 16, m16); S(r3, r7, 16, m16);
    S(r0, r2, 8, m8);   S(r1, r3, 8, m8);   S(r4, r6, 8, m8);   S(r5, r7, 8, m8);
    C(r0, r1, 4, m4);   C(r2, r3, 4, m4);   C(r4, r5, 4, m4);   C(r6, r7, 4, m4);
    C(r0, r4, 2, m2);   C(r1, r5, 2, m2);   C(r2, r6, 2, m2);   C(r3, r7, 2, m2);
    C(r0, r2, 1, m1);   C(r1, r3, 1, m1);   C(r4, r6, 1, m1);   C(r5, r7, 1, m1);
#undef S
#undef C
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(planes[7] + at), r0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(planes[3] + at), r1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(planes[6] + at), r2);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(planes[2] + at), r3);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(planes[5] + at), r4);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(planes[1] + at), r5);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(planes[4] + at), r6);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(planes[0] + at), r7);
}

// 2: AVX2, 1: SSE2, 0: the reference. The best the processor has unless a test chose another.
int best_level = -1;
int chosen_level = -1;

int Level() {
    if (best_level < 0) best_level = __builtin_cpu_supports("avx2") ? 2 : 1;
    return chosen_level >= 0 && chosen_level < best_level ? chosen_level : best_level;
}

#endif

} // namespace

const char* C2PLineSIMDKind() {
#ifdef ZELT_C2P_X86
    return Level() == 2 ? "avx2" : Level() == 1 ? "sse2" : "scalar";
#else
    return "scalar";
#endif
}

bool C2PLineSIMDSelect(const char* kind) {
    const int level = std::strcmp(kind, "avx2") == 0 ? 2 : std::strcmp(kind, "sse2") == 0 ? 1 : 0;
#ifdef ZELT_C2P_X86
    chosen_level = -1;
    if (level > Level()) return false;
    chosen_level = level;
    return true;
#else
    return level == 0;
#endif
}

void C2PLineSIMD(int32_t row, const uint8_t* chunky, PlatBitMap* bm, int32_t groups) {
    if (!chunky || !bm || groups <= 0) return;
    int32_t g = 0;
#ifdef ZELT_C2P_X86
    const size_t offset = size_t(row) * bm->BytesPerRow;
    uint8_t* planes[8];
    for (int p = 0; p < 8; p++) planes[p] = bm->Planes[p] + offset;
    if (Level() >= 2)
        for (; g + 8 <= groups; g += 8) Groups8(chunky + size_t(g) * 32, planes, size_t(g) * 4);
    if (Level() >= 1)
        for (; g + 4 <= groups; g += 4) Groups4(chunky + size_t(g) * 32, planes, size_t(g) * 4);
#endif
    if (g < groups) {
        // The last groups go through the reference, shifted to start at group g.
        PlatBitMap rest = *bm;
        for (int p = 0; p < 8; p++) rest.Planes[p] = bm->Planes[p] ? bm->Planes[p] + size_t(g) * 4 : nullptr;
        ppc_c2p_line(row, chunky + size_t(g) * 32, &rest, groups - g);
    }
}
