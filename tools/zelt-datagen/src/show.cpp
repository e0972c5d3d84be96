// A show's whole data set.
#include "packing.h"

#include "zelt/xpkpack.h"

#include <stdexcept>

namespace dg {

const std::vector<std::string>& PackedFiles(Show show) {
    static const std::vector<std::string> karvelle = {"Data/Gears.zelt", "Data/BumpTiles.iff", "Data/Ombra.ShinePalette"};
    static const std::vector<std::string> tolmenn = {"Data/Roller.zelt", "Data/QuakeBricks.iff", "Data/Quake.ShinePalette"};
    return show == Show::Karvelle ? karvelle : tolmenn;
}

void BuildShow(Show show, Output& out) {
    if (show == Show::Karvelle)
        BuildKarvelle(out);
    else
        BuildTolmenn(out);
    for (const std::string& name : PackedFiles(show)) {
        auto it = out.files.find(name);
        if (it == out.files.end()) throw std::runtime_error("no file to pack: " + name);
        xpkpack::Options o;
        o.longHeaders = name.ends_with(".zelt");
        it->second = xpkpack::PackXpk(it->second, o);
    }
}

} // namespace dg
