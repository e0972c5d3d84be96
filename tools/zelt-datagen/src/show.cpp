// A show's whole data set.
#include "packing.h"
#include "music.h"
#include "showkit.h"

#include "zelt/xpkpack.h"

#include <stdexcept>

namespace dg {

// The names must match the keys of `out.files` exactly, folder included, since BuildShow looks
// them up as they stand. The lists are static, so the returned reference stays valid.
const std::vector<std::string>& PackedFiles(Show show) {
    static const std::vector<std::string> karvelle = {"Data/Gears.zelt", "Data/BumpTiles.iff", "Data/Ombra.ShinePalette",
                                                      "Data/Thaxter_320x256.chunky"};
    static const std::vector<std::string> tolmenn = {"Data/Roller.zelt", "Data/QuakeBricks.iff", "Data/Quake.ShinePalette",
                                                     "Data/Noise.chunky"};
    // Every show but Karvelle gets the second list, matching the else branch in BuildShow.
    return show == Show::Karvelle ? karvelle : tolmenn;
}

void BuildShow(Show show, Output& out) {
    BuildCompatible(out);
    if (show == Show::Karvelle) {
        BuildKarvelle(out);
        BuildKarvellePictures(out);
        BuildKarvelleMusic(out); // timed to the scenes just built
    } else {
        BuildTolmenn(out);
        BuildTolmennPictures(out);
        BuildTolmennMusic(out);
    }
    // Packing comes after all the builders because it replaces each file's bytes under the same
    // name; a listed file that is absent stops the build.
    for (const std::string& name : PackedFiles(show)) {
        auto it = out.files.find(name);
        if (it == out.files.end()) throw std::runtime_error("no file to pack: " + name);
        xpkpack::Options o;
        // Data/Gears.zelt gets long headers, Data/BumpTiles.iff does not.
        o.longHeaders = name.ends_with(".zelt");
        it->second = xpkpack::PackXpk(it->second, o);
    }
    out.Put(show == Show::Karvelle ? "karvelle-icon.png" : "tolmenn-icon.png", ShowIcon(show));
}

} // namespace dg
