// Laying a song out on a show's timeline: a run of sections (one per scene, one per gap between
// scenes, one tail), each a number of rows at a tempo, and the cut of those rows into patterns
// so that the awaited song positions fall where the timeline plans them.
#pragma once

#include "music.h"

#include <utility>
#include <vector>

namespace dg {

// Ticks per row throughout; a row lasts kSpeed * 2.5 / BPM seconds.
constexpr int kSpeed = 6;
// Tempo of the gaps around waits: 16 rows are exactly the two seconds of a fade.
constexpr int kGapBpm = 120;
constexpr int kRowsPerBar = 16;

inline double RowSeconds(int bpm) { return kSpeed * 2.5 / bpm; }

enum class SectionKind {
    Scene, // plays while a scene plays
    Gap,   // between two scenes: a picture or a palette fade, maybe a wait
    Tail,  // after the last scene, to the end of the song
};

struct Section {
    SectionKind kind = SectionKind::Scene;
    int scene = -1; // the scene (Scene), or the one that follows (Gap); index into Song::scenes
    int firstRow = 0, rows = 0; // global rows
    int bpm = kGapBpm;
    int wait = -1;    // index into Song::waits of the wait inside (Gap, Tail), or -1
    int waitRow = -1; // row of the awaited position from the section's start, or -1
};

struct SongLayout {
    std::vector<Section> sections; // in playing order, covering rows 0 .. totalRows
    std::vector<int> patternStarts; // first global row of each order
    int totalRows = 0;
    std::vector<double> rowTime;    // seconds at the start of each global row, and at the end

    // Order and row of a global row.
    std::pair<int, int> Position(int globalRow) const;
    // Global row of the awaited position of wait w.
    int WaitRow(int w) const;
};

// Lays the song out with scene sections near `baseBpm`. Throws std::runtime_error when
// the waits cannot be met (patterns would need more than 256 rows, or fewer than one).
SongLayout LayOutSong(const ShowTimeline::Song& part, int baseBpm);

} // namespace dg
