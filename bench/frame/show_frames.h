// Frames of the generated shows' scenes as the programs draw them (through the viewer: pose,
// transform, clear and render), without the rest of a show around them (text, presentation,
// music): a measure of the shows' drawing that repeats exactly, where whole shows on a shared
// machine vary by several per cent from run to run. The data is the build's own
// (build/shows/<show>/Data).
#pragma once

#include "scene_list.h"
#include "zelt/viewer.h"

#include <cstdint>
#include <optional>
#include <string>

namespace showframes {

// The folder of a show's data as the build writes it.
std::string ShowFolder(dg::Show show);
const char* ShowName(dg::Show show);

// One scene loaded for a render width, with the moments it is drawn at: `moments` evenly spaced
// through the scene, each in the middle of its share.
struct Scene {
    zview::RenderContext context;
    std::optional<zview::ViewScene> view;
    uint32_t moments = 0;

    // False with a reason in *error when the context or the scene cannot be made.
    bool Open(const dg::ShowScene& s, uint32_t width, uint32_t moments, std::string* error);
    uint32_t Ticks(uint32_t k) const;
    // Draws moment k; the frame's pens, or null.
    const uint8_t* Draw(uint32_t k) { return context.Draw(*view, Ticks(k)); }
};

} // namespace showframes
