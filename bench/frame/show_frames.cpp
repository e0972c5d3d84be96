/*
 * Loads one scene of a show for a render width and turns a moment's number into ticks; Open has to
 * succeed before Ticks or Draw, which read the view it fills.
 */
#include "show_frames.h"

namespace showframes {

std::string ShowFolder(dg::Show show) {
    return std::string(ZELT_BENCH_SHOWS_DIR) + "/" + ShowName(show);
}

const char* ShowName(dg::Show show) {
    return show == dg::Show::Karvelle ? "karvelle" : "tolmenn";
}

bool Scene::Open(const dg::ShowScene& s, uint32_t width, uint32_t count, std::string* error) {
    if (!context.Init({width, false, s.farPlane}, error)) return false;
    const std::string root = ShowFolder(s.show);
    view = zview::LoadViewScene(root + "/" + s.scene, root + "/" + s.palette, root, error);
    if (!view) return false;
    // Figures move as in the viewer's pictures of the shows.
    zview::PlayMorphs(*view, zview::kTicksPerSecond / 10);
    moments = count < 1 ? 1 : count;
    return true;
}

uint32_t Scene::Ticks(uint32_t k) const {
    // The middle of share k: with 4 moments, k = 0 gives 1/8 of endTicks and k = 3 gives 7/8. The
    // product is taken in 64 bits so that long scenes do not overflow.
    return static_cast<uint32_t>((uint64_t{view->endTicks} * (2 * k + 1)) / (2 * moments));
}

} // namespace showframes
