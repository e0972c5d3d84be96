// Stand-in scene files of chosen lengths, for timelines without the real scenes.
#pragma once

#include "iff.h"
#include "music.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The smallest scene file whose last key is at `ticks`: one entity and one key.
inline dg::Bytes FakeScene(uint32_t ticks) {
    return iff::Builder("ZELT")
        .chunk("ENTY", {666, 0})
        .chunk("KEY2", {ticks, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})
        .done();
}

inline uint32_t Ticks(double seconds) { return uint32_t(std::lround(seconds * dg::kTicks)); }

// A show's scene files, each `seconds` long.
inline dg::Output FakeShow(const std::vector<std::pair<std::string, double>>& scenes) {
    dg::Output out;
    for (const auto& [name, seconds] : scenes) out.Put(name, FakeScene(Ticks(seconds)));
    return out;
}

// Scene lengths near those of the shows' own scenes.
inline dg::Output KarvelleScenes(double scale = 1.0) {
    return FakeShow({{"Data/IntroScene.zelt", 16 * scale}, {"Data/Title.zelt", 37 * scale},
                     {"Data/Bump.zelt", 11 * scale},       {"Data/Star.zelt", 13 * scale},
                     {"Data/Gears.zelt", 13 * scale},      {"Data/Apache.zelt", 28 * scale},
                     {"Data/Scream.zelt", 16 * scale},     {"Data/fish.zelt", 28 * scale},
                     {"Data/Fly.zelt", 16 * scale},        {"Data/End.zelt", 5 * scale},
                     {"Data/End1.zelt", 14 * scale}});
}

inline dg::Output TolmennScenes(double scale = 1.0) {
    return FakeShow({{"Data/IntroScene.zelt", 16 * scale}, {"Data/SkarnScene.zelt", 31 * scale},
                     {"Data/BabeScene.zelt", 46 * scale},  {"Data/Quake2.zelt", 38 * scale},
                     {"Data/BumpScene.zelt", 21 * scale},  {"Data/Roller.zelt", 29 * scale},
                     {"Data/Dragon.zelt", 21 * scale},     {"Data/Credits2.zelt", 17 * scale},
                     {"Data/ZELTLogo.zelt", 11 * scale}});
}
