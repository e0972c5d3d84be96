// The back-to-front sort of the deep buffer.
//
// The order is that of a Shell sort with halving gaps (n/2, n/4, ..., 1) whose passes insert
// each entry past its predecessors of the same class (positions equal mod the gap) whose keys are
// smaller or equal: equal keys move past each other, and the drawing order of equal keys (so
// every frame, pixel for pixel) is that procedure's and no other sort's.
//
// One such pass leaves every class sorted by key, largest first, with equal keys in the reverse
// of their order in the class before the pass. So a pass is, per class, a sort by the unique
// pair (key descending, position before the pass descending), and any procedure that sorts each
// class by that pair does the same pass. Passes with short classes and few moves stay insertion
// passes; the others sort by key rank with counts, class by class or all classes at once, at a
// fixed cost per entry however far the entries move.
//
// The sort works on words holding an entry's rank (0 for the largest key present, rising as the
// key falls) above its index into the buffer; the entries themselves move once, at the end.
#include "deep_sort.h"

#include "zelt/depth.h"

#include <cstring>

// SSE2 where the target has it (x86-64 always); elsewhere (the web build) the plain loops below
// each vector loop do all the work.
#if defined(__SSE2__)
#include <emmintrin.h>
#define ZELT_DEEP_SORT_SSE2 1
#endif

namespace {

// The table: one word per 16-bit key value (zero between sorts, see MakeWords), then three
// arrays of one word per entry: each rank's first place, each rank's next place (or one class's
// runs in a counting pass), each class's next place.
constexpr size_t kKeyValues = 65536;

size_t Slots(int64_t capacity) {
    return static_cast<size_t>(capacity) + 2;
}
size_t TableWords(int64_t capacity) {
    return (kKeyValues + 3 * Slots(capacity) + 3) & ~size_t{3};
}

// The scratch: two word arrays, a copy of the entries, the table.
struct Scratch {
    void* words;
    void* other;
    ZELT_DeepEntry* entries;
    uint32_t* table;
};
Scratch Carve(void* base, int64_t capacity) {
    auto* bytes = static_cast<unsigned char*>(base);
    const size_t slots = Slots(capacity);
    Scratch s{};
    s.words = bytes;
    s.other = bytes + slots * sizeof(uint64_t);
    s.entries = reinterpret_cast<ZELT_DeepEntry*>(bytes + 2 * slots * sizeof(uint64_t));
    s.table = reinterpret_cast<uint32_t*>(bytes + 2 * slots * sizeof(uint64_t) +
                                          slots * sizeof(ZELT_DeepEntry));
    return s;
}

// Words of 32 bits (rank and index 16 bits each) for up to 65536 entries, of 64 bits beyond.
template <typename W> constexpr int kIndexBits = static_cast<int>(sizeof(W) * 4);
template <typename W> constexpr W kIndexMask = (W{1} << kIndexBits<W>)-1;

// One pass by insertion, as the procedure states it. A predecessor with a key smaller or equal
// is one whose word is at least x's with the index cleared.
template <typename W> void InsertionPass(W* a, int32_t n, int32_t gap) {
    W* const end = a + n;
    W* const floor = a + gap; // the first place with a predecessor
    for (W* q = floor; q < end; ++q) {
        const W x = *q;
        const W limit = x & ~kIndexMask<W>;
        if (q[-gap] < limit) continue;
        W* hole = q;
        do {
            *hole = hole[-gap];
            hole -= gap;
        } while (hole >= floor && hole[-gap] >= limit);
        *hole = x;
    }
}

// The insertion of the entry at i, when it moves (its predecessor's key is smaller or equal).
inline void Insert(uint32_t* a, int32_t i, int32_t gap) {
    uint32_t* const floor = a + gap;
    uint32_t* hole = a + i;
    const uint32_t x = *hole;
    const uint32_t limit = x & 0xFFFF0000u;
    do {
        *hole = hole[-gap];
        hole -= gap;
    } while (hole >= floor && hole[-gap] >= limit);
    *hole = x;
}

// The same pass on 32-bit words, four entries tried at once: an entry stays where it is when
// its predecessor's rank is below its own. With a gap of at least four the four entries lie in
// four classes, so inserting one of them touches neither the others nor their predecessors.
void InsertionPass4(uint32_t* a, int32_t n, int32_t gap) {
    int32_t i = gap;
#if ZELT_DEEP_SORT_SSE2
    for (; i + 4 <= n; i += 4) {
        const __m128i x =
            _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)), 16);
        const __m128i before =
            _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i - gap)), 16);
        const int stay = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(x, before)));
        if (stay == 0xF) continue;
        for (int32_t k = 0; k < 4; ++k)
            if (!(stay >> k & 1)) Insert(a, i + k, gap);
    }
#endif
    for (; i < n; ++i)
        if (a[i - gap] >= (a[i] & 0xFFFF0000u)) Insert(a, i, gap);
}

// One pass as a counting sort of each class by rank. Within a class, positions are visited
// rising and each word is put in the last free place of its rank's run, so that equal keys
// end in the reverse of their order before the pass. `put(place, word)` stores the result.
template <typename W, typename Put>
void CountingPass(const W* a, int32_t n, int32_t gap, uint32_t ranks, uint32_t* count, Put put) {
    constexpr int shift = kIndexBits<W>;
    const auto step = static_cast<uint32_t>(gap);
    for (int32_t r = 0; r < gap; ++r) {
        std::memset(count, 0, ranks * sizeof(uint32_t));
        for (int32_t p = r; p < n; p += gap) ++count[static_cast<uint32_t>(a[p] >> shift)];
        // count[k] becomes the last place of rank k's run in this class.
        uint32_t end = static_cast<uint32_t>(r);
        for (uint32_t k = 0; k < ranks; ++k) {
            end += count[k] * step;
            count[k] = end - step;
        }
        for (int32_t p = r; p < n; p += gap) {
            const W w = a[p];
            uint32_t& place = count[static_cast<uint32_t>(w >> shift)];
            put(place, w);
            place -= step;
        }
    }
}

// One pass in two strides over the words, for words of 32 bits. The first visits each class
// from its last position down and deals the words out by rank (`place[k]`: the next place of
// rank k, starting from `start`), each tagged with its class; within a rank, each class's words
// so stand in falling order of position. The second deals them out again by class, into the
// class's positions in rising order: every class ends sorted by rank, equal keys reversed.
void DealingPass(uint32_t* a, uint32_t* out, uint64_t* dealt, int32_t n, int32_t gap,
                 const uint32_t* start, uint32_t* place, uint32_t ranks, uint32_t* next) {
    std::memcpy(place, start, ranks * sizeof(uint32_t));
    for (int32_t r = 0; r < gap; ++r) {
        const uint64_t tag = static_cast<uint64_t>(r) << 32;
        for (int32_t p = r + (n - 1 - r) / gap * gap; p >= r; p -= gap) {
            const uint32_t w = a[p];
            dealt[place[w >> 16]++] = tag | w;
        }
    }
    for (int32_t r = 0; r < gap; ++r) next[r] = static_cast<uint32_t>(r);
    for (int32_t t = 0; t < n; ++t) {
        const uint64_t v = dealt[t];
        uint32_t& q = next[v >> 32];
        out[q] = static_cast<uint32_t>(v);
        q += static_cast<uint32_t>(gap);
    }
}

// Copies the entries into the scratch, counts the entries of each key in the key table and
// finds the least and greatest key.
void CopyAndCount(const ZELT_DeepEntry* d, int32_t n, ZELT_DeepEntry* copy, uint32_t* keys,
                  int32_t* loOut, int32_t* hiOut) {
    // Four entries at a time: their first 32-bit words (kind, key) gathered into one vector,
    // whose high halves carry the keys into the running least and greatest.
    int32_t i = 0;
#if ZELT_DEEP_SORT_SSE2
    __m128i least = _mm_set1_epi16(0x7FFF), greatest = _mm_set1_epi16(-32768);
    for (; i + 4 <= n; i += 4) {
        const __m128i* from = reinterpret_cast<const __m128i*>(d + i);
        __m128i* to = reinterpret_cast<__m128i*>(copy + i);
        const __m128i e0 = _mm_loadu_si128(from), e1 = _mm_loadu_si128(from + 1);
        const __m128i e2 = _mm_loadu_si128(from + 2), e3 = _mm_loadu_si128(from + 3);
        _mm_storeu_si128(to, e0);
        _mm_storeu_si128(to + 1, e1);
        _mm_storeu_si128(to + 2, e2);
        _mm_storeu_si128(to + 3, e3);
        const __m128i heads =
            _mm_unpacklo_epi64(_mm_unpacklo_epi32(e0, e1), _mm_unpacklo_epi32(e2, e3));
        least = _mm_min_epi16(least, heads);
        greatest = _mm_max_epi16(greatest, heads);
        ++keys[d[i].Key];
        ++keys[d[i + 1].Key];
        ++keys[d[i + 2].Key];
        ++keys[d[i + 3].Key];
    }
    // The keys sit in the odd 16-bit lanes; fold those four lanes into lane 1.
    least = _mm_min_epi16(least, _mm_srli_si128(least, 8));
    least = _mm_min_epi16(least, _mm_srli_si128(least, 4));
    greatest = _mm_max_epi16(greatest, _mm_srli_si128(greatest, 8));
    greatest = _mm_max_epi16(greatest, _mm_srli_si128(greatest, 4));
    int32_t lo = static_cast<int16_t>(_mm_extract_epi16(least, 1));
    int32_t hi = static_cast<int16_t>(_mm_extract_epi16(greatest, 1));
#else
    int32_t lo = 0x7FFF, hi = -32768;
#endif
    for (; i < n; ++i) {
        copy[i] = d[i];
        const int32_t k = d[i].Key;
        ++keys[k];
        lo = k < lo ? k : lo;
        hi = k > hi ? k : hi;
    }
    *loOut = lo;
    *hiOut = hi;
}

// Copies the entries into the scratch and makes their words. The key table (one word per 16-bit
// key value, found through `keys` at key 0) is all zero between sorts: it counts the entries of
// each key, becomes the rank of each key present, gives every word its rank, and is cleared
// again. Returns the number of ranks, after putting each rank's first place in `start`. Where
// the keys lie far apart beside the number of entries (a few entries), walking their range
// would cost more than the sort: the words then hold 0x7FFF - key (in the same order) and the
// count is 0, so that only insertion passes run.
template <typename W>
uint32_t MakeWords(const ZELT_DeepEntry* d, int32_t n, const Scratch& s, W* a, uint32_t* start) {
    uint32_t* keys = s.table + 32768;
    ZELT_DeepEntry* copy = s.entries;
    int32_t lo = 0, hi = 0;
    CopyAndCount(d, n, copy, keys, &lo, &hi);
    uint32_t ranks = 0;
    if (static_cast<int64_t>(hi) - lo < 64 * static_cast<int64_t>(n)) {
        uint32_t first = 0;
        for (int32_t v = hi; v >= lo; --v) {
            const uint32_t count = keys[v];
            if (!count) continue;
            start[ranks] = first;
            first += count;
            keys[v] = ranks++;
        }
        int32_t i = 0;
#if ZELT_DEEP_SORT_SSE2
        if constexpr (sizeof(W) == sizeof(uint32_t)) {
            __m128i index = _mm_setr_epi32(0, 1, 2, 3);
            for (; i + 4 <= n; i += 4) {
                const __m128i rank = _mm_setr_epi32(static_cast<int32_t>(keys[copy[i].Key]),
                                                    static_cast<int32_t>(keys[copy[i + 1].Key]),
                                                    static_cast<int32_t>(keys[copy[i + 2].Key]),
                                                    static_cast<int32_t>(keys[copy[i + 3].Key]));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(a + i),
                                 _mm_or_si128(_mm_slli_epi32(rank, 16), index));
                index = _mm_add_epi32(index, _mm_set1_epi32(4));
            }
        }
#endif
        for (; i < n; ++i)
            a[i] = static_cast<W>(static_cast<W>(keys[copy[i].Key]) << kIndexBits<W> |
                                  static_cast<W>(i));
        for (int32_t v = lo; v <= hi; ++v) keys[v] = 0;
    } else {
        for (int32_t i = 0; i < n; ++i) {
            const int32_t k = copy[i].Key;
            a[i] = static_cast<W>(static_cast<W>(0x7FFF - k) << kIndexBits<W> | static_cast<W>(i));
            keys[k] = 0;
        }
    }
    return ranks;
}

// Up to 65536 entries, in words of 32 bits.
void SortShortWords(ZELT_DeepEntry* d, int32_t n, const Scratch& s) {
    uint32_t* a = static_cast<uint32_t*>(s.words);
    uint32_t* b = a + n;
    uint64_t* dealt = static_cast<uint64_t*>(s.other);
    const ZELT_DeepEntry* copy = s.entries;
    uint32_t* start = s.table + kKeyValues;
    uint32_t* place = start + n;
    uint32_t* next = place + n;
    const uint32_t ranks = MakeWords(d, n, s, a, start);

    // Per pass the cheapest form for this data: insertion while the classes are short (each
    // entry moves little); a counting sort per class while its walk over the ranks, once per
    // class, costs less than the entries; dealing otherwise.
    int32_t gap = n >> 1;
    for (; gap > 1; gap >>= 1) {
        if (!ranks || gap >= n / 64) {
            // Four at a time pays in the first pass, whose classes of two or three entries
            // are mostly in order already; later, too many groups of four hold one that moves.
            if (gap >= 4 && gap >= n / 2)
                InsertionPass4(a, n, gap);
            else
                InsertionPass(a, n, gap);
            continue;
        }
        if (static_cast<int64_t>(gap) * ranks <= n)
            CountingPass(a, n, gap, ranks, place, [b](uint32_t at, uint32_t w) { b[at] = w; });
        else
            DealingPass(a, b, dealt, n, gap, start, place, ranks, next);
        uint32_t* t = a;
        a = b;
        b = t;
    }
    if (!ranks) {
        InsertionPass(a, n, 1);
        for (int32_t i = 0; i < n; ++i) d[i] = copy[a[i] & 0xFFFF];
        return;
    }
    // The last pass (one class) deals the entries themselves out by rank, from the end down.
    std::memcpy(place, start, ranks * sizeof(uint32_t));
    for (int32_t p = n - 1; p >= 0; --p) {
        const uint32_t w = a[p];
        d[place[w >> 16]++] = copy[w & 0xFFFF];
    }
}

// More entries, in words of 64 bits: insertion passes and per-class counting passes.
void SortLongWords(ZELT_DeepEntry* d, int32_t n, const Scratch& s) {
    uint64_t* a = static_cast<uint64_t*>(s.words);
    uint64_t* b = static_cast<uint64_t*>(s.other);
    const ZELT_DeepEntry* copy = s.entries;
    uint32_t* start = s.table + kKeyValues;
    uint32_t* count = start + n;
    const uint32_t ranks = MakeWords(d, n, s, a, start);
    for (int32_t gap = n >> 1; gap > 0; gap >>= 1) {
        // A counting pass walks the ranks once per class; it pays where that is small beside
        // the entries and the classes are long enough for insertion to move entries far.
        const bool byCount = ranks && static_cast<int64_t>(gap) * ranks <= n && gap <= 64;
        if (!byCount) {
            InsertionPass(a, n, gap);
        } else if (gap > 1) {
            CountingPass(a, n, gap, ranks, count, [b](uint32_t at, uint64_t w) { b[at] = w; });
            uint64_t* t = a;
            a = b;
            b = t;
        } else {
            // The last pass puts the entries themselves in place.
            CountingPass(a, n, 1, ranks, count, [d, copy](uint32_t at, uint64_t w) {
                d[at] = copy[static_cast<size_t>(w & 0xFFFFFFFFu)];
            });
            return;
        }
    }
    for (int32_t i = 0; i < n; ++i) d[i] = copy[static_cast<size_t>(a[i] & 0xFFFFFFFFu)];
}

// The same procedure on the entries themselves, for a buffer that came without the scratch.
void SortEntries(ZELT_DeepEntry* d, int32_t n) {
    for (int32_t gap = n >> 1; gap > 0; gap >>= 1) {
        for (int32_t i = gap; i < n; ++i) {
            const ZELT_DeepEntry x = d[i];
            int32_t j = i;
            for (; j >= gap && d[j - gap].Key <= x.Key; j -= gap) d[j] = d[j - gap];
            d[j] = x;
        }
    }
}

} // namespace

size_t ZELT_DeepSortScratchBytes(int64_t capacity) {
    const size_t slots = Slots(capacity);
    return 2 * slots * sizeof(uint64_t) + slots * sizeof(ZELT_DeepEntry) +
           TableWords(capacity) * sizeof(uint32_t);
}

void ZELT_SortDeepBuffer(ZELT_Scene* scene) {
    if (!scene || !scene->DeepBuffer) return;
    const int32_t n =
        scene->DeepCount < scene->DeepCapacity ? scene->DeepCount : scene->DeepCapacity;
    if (n < 2) return;
    // The scratch is trusted only where ZELT_AllocDeepBuffer put it, after the entries of this
    // buffer; otherwise (a buffer the caller made) the sort works on the entries themselves.
    ZELT_DeepEntry* end = scene->DeepBuffer + scene->DeepCapacity + 2;
    if (!scene->DeepOrder || scene->DeepOrder != reinterpret_cast<int64_t*>(end)) {
        SortEntries(scene->DeepBuffer, n);
        return;
    }
    const Scratch s = Carve(scene->DeepOrder, scene->DeepCapacity);
    if (n <= 65536)
        SortShortWords(scene->DeepBuffer, n, s);
    else
        SortLongWords(scene->DeepBuffer, n, s);
}
