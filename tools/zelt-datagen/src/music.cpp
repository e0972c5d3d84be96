// The shows' modules: each song of a timeline is laid out, composed, given its tempo changes
// and instruments, cut into patterns and written as DBM0.
#include "music.h"

#include "compose.h"
#include "songplan.h"
#include "synth.h"

#include "zelt/dbmwrite.h"

#include <map>
#include <stdexcept>

namespace dg {

namespace {

// Turns a show's timeline into finished modules, one per song, pairing songs by index with a fixed
// table of styles. MakeModule lays the song out, composes a score of global rows on that layout,
// writes speed and tempo into the score and only then cuts it into patterns, so the patterns carry
// the tempo commands. The same layout gives the scene and wait marks, which keeps them in step
// with the written data. A failure while writing a module ends in std::runtime_error. The Build
// functions take the timeline from the output's scenes and put the modules back into it.
struct ModuleStyle {
    const char* name;
    int baseBpm;
    Style style;
    Timbre timbre;
};

// Pattern entries of global rows [from, to).
ZELT_DbmPattern PatternOf(const Score& grid, int from, int to) {
    ZELT_DbmPattern p;
    p.Rows = uint16_t(to - from);
    for (int r = from; r < to; ++r)
        for (int ch = 0; ch < kChannelCount; ++ch) {
            const Cell& c = grid[size_t(r)][size_t(ch)];
            if (c.Empty()) continue;
            ZELT_DbmEntry e;
            // Rows are stored relative to the pattern: with from = 64, global row 70 becomes row
            // 6.
            e.Row = uint16_t(r - from);
            e.Channel = uint8_t(ch);
            e.Note = c.note;
            e.Instrument = c.inst;
            e.Fx1 = c.fx1;
            e.Param1 = c.param1;
            e.Fx2 = c.fx2;
            e.Param2 = c.param2;
            p.Entries.push_back(e);
        }
    return p;
}

// A key for finding patterns already made.
std::vector<uint8_t> Signature(const ZELT_DbmPattern& p) {
    // Two bytes of row count, then nine bytes per entry. The fixed width makes equal keys mean
    // equal patterns, and the row count keeps empty patterns of different lengths apart.
    std::vector<uint8_t> key = {uint8_t(p.Rows >> 8), uint8_t(p.Rows)};
    for (const ZELT_DbmEntry& e : p.Entries)
        key.insert(key.end(), {uint8_t(e.Row >> 8), uint8_t(e.Row), e.Channel, e.Note, e.Instrument, e.Fx1,
                               e.Param1, e.Fx2, e.Param2});
    return key;
}

MusicModule MakeModule(const ShowTimeline::Song& part, const ModuleStyle& ms) {
    const SongLayout layout = LayOutSong(part, ms.baseBpm);
    Score grid = Compose(layout, ms.style);

    // The speed once, the tempo wherever a section changes it (in different channels, as
    // decoders read a row's speed and tempo apart).
    grid[0][kChSnare].fx2 = ZELT_DBM_FX_SPEED;
    grid[0][kChSnare].param2 = uint8_t(kSpeed);
    // No section has this tempo, so the first one always writes its own. Sections at 120, 120 and
    // 96 give commands at the first and third only.
    int bpm = -1;
    for (const Section& s : layout.sections) {
        if (s.bpm == bpm) continue;
        bpm = s.bpm;
        // Takes over the second effect of the cell, whatever the composer left there; the note and
        // first effect stay.
        grid[size_t(s.firstRow)][kChKick].fx2 = ZELT_DBM_FX_SPEED;
        grid[size_t(s.firstRow)][kChKick].param2 = uint8_t(bpm);
    }

    ZELT_DbmModule mod;
    mod.Name = ms.name;
    mod.SongName = ms.name;
    mod.Channels = kChannelCount;
    AddInstruments(ms.timbre, mod);
    std::map<std::vector<uint8_t>, uint16_t> made;
    for (size_t k = 0; k < layout.patternStarts.size(); ++k) {
        // The last pattern has no following start and runs to the end of the song.
        const int to = k + 1 < layout.patternStarts.size() ? layout.patternStarts[k + 1] : layout.totalRows;
        ZELT_DbmPattern p = PatternOf(grid, layout.patternStarts[k], to);
        // The size is the index this pattern gets if it is new; for a known key, emplace keeps the
        // earlier index. Patterns A, B, A are stored as two patterns with orders 0, 1, 0.
        auto [it, fresh] = made.emplace(Signature(p), uint16_t(mod.Patterns.size()));
        if (fresh) mod.Patterns.push_back(std::move(p));
        // Repeats get an order too, so order indices match the indices of patternStarts.
        mod.Orders.push_back(it->second);
    }

    MusicModule out;
    out.file = part.module;
    std::string error;
    if (!ZELT_WriteDbm(mod, &out.data, &error)) throw std::runtime_error(part.module + ": " + error);
    // Converts a global row to order, row within the pattern and laid-out time.
    const auto mark = [&](int row) {
        const auto [order, r] = layout.Position(row);
        return MusicModule::Mark{uint16_t(order), uint16_t(r), layout.rowTime[size_t(row)]};
    };
    for (const Section& s : layout.sections)
        if (s.kind == SectionKind::Scene) out.sceneStarts.push_back(mark(s.firstRow));
    for (size_t w = 0; w < part.waits.size(); ++w) out.waits.push_back(mark(layout.WaitRow(int(w))));
    out.length = layout.rowTime.back();
    return out;
}

std::vector<MusicModule> MakeModules(const ShowTimeline& timeline, const std::vector<ModuleStyle>& styles) {
    // Songs and styles are matched by position alone, so a differing count is refused before
    // anything is composed.
    if (timeline.songs.size() != styles.size()) throw std::runtime_error("music: one style per song expected");
    std::vector<MusicModule> modules;
    for (size_t i = 0; i < styles.size(); ++i) modules.push_back(MakeModule(timeline.songs[i], styles[i]));
    return modules;
}

// Moods: drums, bass, lead, arpeggio, bars per chord, progression, build, choir.
Mood M(int drums, int bass, int lead, int arp, int chordBars, int progression, bool build = false,
       bool choir = false) {
    return Mood{drums, bass, lead, arp, chordBars, progression, build, choir};
}

} // namespace

std::vector<MusicModule> KarvelleMusic(const ShowTimeline& timeline) {
    // Rows follow timeline.songs, and the moods in a row follow that song's scenes: a scene added
    // or moved needs the same change here.
    const std::vector<ModuleStyle> styles = {
        {"Karvelle intro", 100, {2, 11, {M(1, 1, 1, 1, 2, 3, true, true)}}, {3, 0.8f, 0.25f}},
        // Title, bump, star, gears, apache, scream, fish, fly, the two end scenes.
        {"Melvane 22",
         120,
         {9, 22,
          {M(2, 2, 1, 1, 2, 0, true), M(3, 3, 2, 2, 1, 1), M(1, 1, 1, 1, 2, 6), M(3, 2, 0, 2, 1, 4),
           M(3, 3, 2, 0, 1, 2), M(2, 3, 1, 2, 1, 5), M(1, 1, 1, 1, 2, 3), M(3, 2, 2, 2, 1, 7),
           M(2, 2, 1, 1, 1, 0), M(3, 3, 2, 2, 1, 1)}},
         {5, 1.0f, 0.3f}},
    };
    return MakeModules(timeline, styles);
}

std::vector<MusicModule> TolmennMusic(const ShowTimeline& timeline) {
    const std::vector<ModuleStyle> styles = {
        {"Tolmenn intro", 96, {4, 33, {M(1, 1, 0, 1, 2, 7, true, true)}}, {7, 0.7f, 0.4f}},
        // Skarn, babe, quake, bump, roller, dragon, credits, logo.
        {"Tolmenn main",
         120,
         {7, 44,
          {M(2, 2, 1, 1, 2, 2, true), M(2, 2, 2, 1, 1, 0), M(3, 3, 1, 2, 1, 5), M(2, 3, 0, 2, 1, 4),
           M(3, 2, 2, 2, 1, 6), M(3, 3, 1, 0, 1, 1), M(1, 1, 1, 1, 2, 3), M(3, 2, 2, 2, 1, 0)}},
         {9, 1.2f, 0.2f}},
    };
    return MakeModules(timeline, styles);
}

void BuildKarvelleMusic(Output& out) {
    // The scenes must already be in `out`, as the timeline is read from them. All modules are
    // composed before the first is put, so a throw while composing stores none.
    for (MusicModule& m : KarvelleMusic(KarvelleTimeline(out))) out.Put(m.file, std::move(m.data));
}

void BuildTolmennMusic(Output& out) {
    for (MusicModule& m : TolmennMusic(TolmennTimeline(out))) out.Put(m.file, std::move(m.data));
}

} // namespace dg
