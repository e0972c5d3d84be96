// The scenes of both generated shows (the generator's list) and the shows' data written once per
// test program into its scratch folder: for tests that go over every scene the shows play.
#pragma once

#include "scene_list.h"

#include <filesystem>
#include <fstream>

namespace showscenes {

using Scene = dg::ShowScene;
inline constexpr const auto& kScenes = dg::kShowScenes;

// The folder holding the show's Data/, written on first use.
inline std::filesystem::path WriteShow(dg::Show show) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::path(ZELT_TEST_TMP) / (show == dg::Show::Karvelle ? "karvelle" : "tolmenn");
    static bool written[2] = {};
    if (written[int(show)]) return dir;
    fs::remove_all(dir);
    dg::Output out;
    dg::BuildShow(show, out);
    for (auto& [name, data] : out.files) {
        fs::create_directories((dir / name).parent_path());
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    }
    written[int(show)] = true;
    return dir;
}

} // namespace showscenes
