// Block letters until the font-based letters arrive: one box per character.
#include "showkit.h"

namespace dg {

Mesh BlockText(const std::string& text, float cell, float depth) {
    Mesh m;
    const float width = float(text.size()) * cell * 6;
    for (size_t i = 0; i < text.size(); ++i)
        m.Add(Moved(Box({cell * 5, cell * 7, depth}), {float(i) * cell * 6 - width / 2 + cell * 3, 0, 0}));
    return m;
}

} // namespace dg
