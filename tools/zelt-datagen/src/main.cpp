// zelt-datagen: writes the complete data set of both shows.
//   zelt-datagen <folder>   writes <folder>/karvelle/Data/... and <folder>/tolmenn/Data/...
// Files whose bytes are unchanged are not rewritten.
#include "datagen.h"
#include "packing.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

bool SameAsOnDisk(const fs::path& path, const dg::Bytes& data) {
    std::error_code ec;
    if (!fs::exists(path, ec) || fs::file_size(path, ec) != data.size()) return false;
    std::ifstream in(path, std::ios::binary);
    dg::Bytes old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return old == data;
}

void WriteAll(const dg::Output& out, const fs::path& root) {
    for (const auto& [name, data] : out.files) {
        const fs::path path = root / name;
        fs::create_directories(path.parent_path());
        if (SameAsOnDisk(path, data)) continue;
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        if (!f) throw std::runtime_error("cannot write " + path.string());
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zelt-datagen <folder>\n");
        return 2;
    }
    try {
        const fs::path root = argv[1];
        dg::Output karvelle, tolmenn;
        dg::BuildShow(dg::Show::Karvelle, karvelle);
        dg::BuildShow(dg::Show::Tolmenn, tolmenn);
        WriteAll(karvelle, root / "karvelle");
        WriteAll(tolmenn, root / "tolmenn");
        std::printf("zelt-datagen: %zu files for karvelle, %zu for tolmenn in %s\n", karvelle.files.size(),
                    tolmenn.files.size(), root.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zelt-datagen: %s\n", e.what());
        return 1;
    }
    return 0;
}
