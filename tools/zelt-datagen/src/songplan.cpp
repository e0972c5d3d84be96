// Song layout. Sections are laid one after another, each fitted to where the timeline says it
// ends; after a wait the show goes on from where the music actually is, so the layout follows
// the music from there (no error builds up). Patterns are then cut to put every awaited
// position at its order and row, preferring cuts at section starts and bar lines.
#include "songplan.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace dg {

namespace {

constexpr double kEps = 1e-6;
constexpr int kMaxRows = 256;

struct Fit {
    int rows, bpm;
};

// Where the song has got on three clocks: as the tempo effects say, and as players mixing at
// 44100 and 48000 Hz play it. Players mix a whole number of samples per tick, dropping the
// fraction, so at most tempos they run up to 0.1 % fast. After a wait the show goes on from
// where the music is on whichever clock plays it, so each clock keeps its own offset from the
// timeline, fixed at the wait.
struct Clock {
    static constexpr int kClocks = 3;
    static constexpr double kRates[kClocks] = {0, 44100, 48000}; // 0: exact
    double at[kClocks] = {0, 0, 0};
    double shift[kClocks] = {0, 0, 0}; // clock minus timeline since the last wait

    static double Seconds(int rows, int bpm, int c) {
        if (kRates[c] == 0) return rows * RowSeconds(bpm);
        return rows * kSpeed * std::floor(kRates[c] * 2.5 / bpm) / kRates[c];
    }
    // How much faster than the tempo effects say the players run at `bpm`, as a fraction.
    static double Drift(int bpm) {
        double d = 0;
        for (int c = 1; c < kClocks; ++c) d = std::max(d, 1.0 - Seconds(1, bpm, c) / RowSeconds(bpm));
        return d;
    }
    void Add(int rows, int bpm) {
        for (int c = 0; c < kClocks; ++c) at[c] += Seconds(rows, bpm, c);
    }
    // The show reaches an awaited position `rows` rows at `bpm` from here, which the timeline
    // planned at `planned`.
    void Resync(int rows, int bpm, double planned) {
        for (int c = 0; c < kClocks; ++c) shift[c] = at[c] + Seconds(rows, bpm, c) - planned;
    }
    // The largest distance from the timeline's `target` after `rows` more rows at `bpm`.
    double Error(int rows, int bpm, double target) const {
        double e = 0;
        for (int c = 0; c < kClocks; ++c)
            e = std::max(e, std::fabs(at[c] + Seconds(rows, bpm, c) - target - shift[c]));
        return e;
    }
};

// The rows and tempo (within a few BPM of `base`) that bring every clock closest to `target`,
// in whole half bars where the length allows; costs keep the clocks from drifting apart
// later, the tempo near its base and whole bars preferred.
Fit FitLength(const Clock& clock, double target, int base) {
    constexpr int kSpread = 8;
    const int lo = std::max(32, base - kSpread), hi = std::min(255, base + kSpread);
    const double seconds = target + clock.shift[0] - clock.at[0];
    if (seconds < 8 * RowSeconds(hi)) {
        const int rows = std::max(1, int(std::lround(seconds / RowSeconds(base))));
        return {rows, base};
    }
    Fit best{8, base};
    double bestCost = std::numeric_limits<double>::infinity();
    for (int bpm = lo; bpm <= hi; ++bpm) {
        const double half = 8 * RowSeconds(bpm);
        const int h0 = std::max(1, int(seconds / half));
        for (int h = h0; h <= h0 + 1; ++h) {
            const double cost = clock.Error(8 * h, bpm, target) + Clock::Drift(bpm) * seconds +
                                0.001 * std::abs(bpm - base) + (h % 2 ? 0.004 : 0.0);
            if (cost < bestCost) {
                bestCost = cost;
                best = {8 * h, bpm};
            }
        }
    }
    return best;
}

// Cost of cutting a pattern at each global row: nothing at a section start, little at a bar
// line, more at half bars and beats, most elsewhere.
std::vector<double> CutPenalties(const SongLayout& layout) {
    std::vector<double> pen(size_t(layout.totalRows) + 1, 0.0);
    for (const Section& s : layout.sections)
        for (int r = 1; r < s.rows; ++r)
            pen[size_t(s.firstRow + r)] = r % kRowsPerBar == 0 ? 2 : r % 8 == 0 ? 5 : r % 4 == 0 ? 10 : 30;
    return pen;
}

// Pattern starts covering global rows [a, b): exactly `count` patterns, or as many as fit best
// when count is -1; the first pattern has at least `firstRows` rows, none more than 256.
std::vector<int> Cut(int a, int b, int count, int firstRows, const std::vector<double>& pen) {
    const int span = b - a;
    const auto fail = [&](const char* why) {
        throw std::runtime_error("music layout: rows " + std::to_string(a) + ".." + std::to_string(b) +
                                 " cannot be " + std::to_string(count) + " patterns (" + why + ")");
    };
    if (count == 0) {
        if (span != 0) fail("the awaited positions leave no room");
        return {};
    }
    if (span <= 0) fail("nothing to cut");
    if (firstRows > kMaxRows) fail("an awaited row beyond 256");
    if (count > 0 && (span > kMaxRows * count || span < count - 1 + std::max(1, firstRows)))
        fail(span > kMaxRows * count ? "too long" : "too short");

    const double ideal = count > 0 ? double(span) / count : 64.0;
    const auto lengthCost = [&](int len) {
        const double d = (len - ideal) / ideal;
        return 8.0 * d * d;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Layers of patterns used (one layer when the count is free), over the rows covered.
    const int layers = count > 0 ? count : 1;
    const size_t width = size_t(span) + 1;
    std::vector<double> cost(size_t(layers + 1) * width, inf);
    std::vector<int> from(size_t(layers + 1) * width, -1);
    const auto at = [&](int layer, int p) { return size_t(layer) * width + size_t(p); };
    cost[at(0, 0)] = 0;
    for (int p = 0; p < span; ++p) {
        for (int j = 0; j < layers; ++j) {
            const double c0 = cost[at(j, p)];
            if (c0 == inf) continue;
            const int next = count > 0 ? j + 1 : 0; // a free count keeps one layer
            const int minLen = p == 0 ? std::max(1, firstRows) : 1;
            for (int len = minLen; len <= std::min(kMaxRows, span - p); ++len) {
                const int q = p + len;
                if (count > 0 && (q == span) != (next == count)) continue;
                const double c = c0 + lengthCost(len) + (q == span ? 0.0 : pen[size_t(a + q)]);
                if (c < cost[at(next, q)]) {
                    cost[at(next, q)] = c;
                    from[at(next, q)] = p;
                }
            }
        }
    }
    const int last = count > 0 ? count : 0;
    if (cost[at(last, span)] == inf) fail("no cut fits");
    std::vector<int> starts;
    for (int p = span, j = last; p > 0;) {
        const int q = from[at(j, p)];
        starts.push_back(a + q);
        p = q;
        if (count > 0) --j;
    }
    std::reverse(starts.begin(), starts.end());
    return starts;
}

} // namespace

std::pair<int, int> SongLayout::Position(int globalRow) const {
    auto it = std::upper_bound(patternStarts.begin(), patternStarts.end(), globalRow);
    const int order = int(it - patternStarts.begin()) - 1;
    return {order, globalRow - patternStarts[size_t(order)]};
}

int SongLayout::WaitRow(int w) const {
    for (const Section& s : sections)
        if (s.wait == w) return s.firstRow + s.waitRow;
    throw std::runtime_error("music layout: wait " + std::to_string(w) + " not laid out");
}

SongLayout LayOutSong(const ShowTimeline::Song& part, int baseBpm) {
    SongLayout layout;
    Clock clock;       // how far the sections laid out so far reach
    double cursor = 0; // timeline time the sections reach
    size_t nextWait = 0;
    int lastBpm = baseBpm;

    const auto add = [&](Section s) {
        s.firstRow = layout.totalRows;
        layout.totalRows += s.rows;
        clock.Add(s.rows, s.bpm);
        lastBpm = s.bpm;
        layout.sections.push_back(s);
    };
    const auto waitIn = [&](double from, double to) {
        if (nextWait < part.waits.size() && part.waits[nextWait].arrive >= from - kEps &&
            part.waits[nextWait].arrive <= to + kEps)
            return int(nextWait++);
        return -1;
    };
    // Rows at the gap tempo up to the awaited position; the show goes on from there. Returns
    // the seconds left to `until` (timeline) after it.
    const auto layWait = [&](Section& s, int w, double until) {
        const ShowTimeline::Wait& wait = part.waits[size_t(w)];
        const double row = RowSeconds(kGapBpm);
        const int guess = int(std::lround((wait.planned + clock.shift[0] - clock.at[0]) / row));
        int pre = std::max(1, guess - 1);
        for (int n = pre + 1; n <= guess + 1; ++n)
            if (clock.Error(n, kGapBpm, wait.planned) < clock.Error(pre, kGapBpm, wait.planned)) pre = n;
        clock.Resync(pre, kGapBpm, wait.planned);
        s.bpm = kGapBpm;
        s.wait = w;
        s.waitRow = pre;
        return until - wait.planned;
    };

    for (size_t i = 0; i < part.scenes.size(); ++i) {
        const ShowTimeline::Scene& scene = part.scenes[i];
        if (scene.start > cursor + kEps) {
            Section gap;
            gap.kind = SectionKind::Gap;
            gap.scene = int(i);
            const int w = waitIn(cursor, scene.start);
            if (w >= 0) {
                const double after = layWait(gap, w, scene.start);
                gap.rows = gap.waitRow + std::max(1, int(std::lround(after / RowSeconds(kGapBpm))));
            } else {
                const Fit f = FitLength(clock, scene.start, kGapBpm);
                gap.rows = f.rows;
                gap.bpm = f.bpm;
            }
            add(gap);
        }
        Section s;
        s.kind = SectionKind::Scene;
        s.scene = int(i);
        const Fit f = FitLength(clock, scene.start + scene.length, baseBpm);
        s.rows = f.rows;
        s.bpm = f.bpm;
        add(s);
        cursor = scene.start + scene.length;
    }

    Section tail;
    tail.kind = SectionKind::Tail;
    const int w = waitIn(cursor, part.stop);
    if (w >= 0) {
        const double rest = layWait(tail, w, part.stop + kPlayOnAfterStop);
        int rows = tail.waitRow + int(std::ceil(rest / RowSeconds(kGapBpm)));
        tail.rows = (rows + 7) / 8 * 8;
    } else {
        tail.bpm = lastBpm;
        const double rest = part.stop + kPlayOnAfterStop + clock.shift[0] - clock.at[0];
        const int rows = std::max(kRowsPerBar, int(std::ceil(rest / RowSeconds(tail.bpm))));
        tail.rows = (rows + kRowsPerBar - 1) / kRowsPerBar * kRowsPerBar;
    }
    add(tail);
    if (nextWait != part.waits.size())
        throw std::runtime_error("music layout: a wait of " + part.module + " falls inside a scene");

    layout.rowTime.assign(size_t(layout.totalRows) + 1, 0.0);
    for (const Section& s : layout.sections)
        for (int r = 0; r < s.rows; ++r)
            layout.rowTime[size_t(s.firstRow + r) + 1] = layout.rowTime[size_t(s.firstRow + r)] + RowSeconds(s.bpm);

    // Patterns: exactly as many before each awaited position as its order index says.
    const std::vector<double> pen = CutPenalties(layout);
    int from = 0, order = 0, firstRows = 0;
    for (size_t k = 0; k < part.waits.size(); ++k) {
        const ShowTimeline::Wait& wait = part.waits[k];
        const int start = layout.WaitRow(int(k)) - wait.row;
        if (start < from || wait.position < order)
            throw std::runtime_error("music layout: position " + std::to_string(wait.position) + " row " +
                                     std::to_string(wait.row) + " cannot follow the one before");
        for (int p : Cut(from, start, wait.position - order, firstRows, pen)) layout.patternStarts.push_back(p);
        from = start;
        order = wait.position;
        firstRows = wait.row + 1;
    }
    for (int p : Cut(from, layout.totalRows, -1, firstRows, pen)) layout.patternStarts.push_back(p);
    return layout;
}

} // namespace dg
