// zelt-datagen: writes the complete data set of both shows.
//   zelt-datagen <folder>   writes <folder>/karvelle/Data/... and <folder>/tolmenn/Data/...
// Files whose bytes are unchanged are not rewritten. Exit status: 0 done, 1 a file could not be
// written, 2 a bad command line.
#include "datagen.h"
#include "packing.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

// Sizes are compared first, so contents are read only when they could match. With ec nothing
// throws here; a failed file_size returns the largest value, which differs from the data's size,
// and the file counts as changed.
bool SameAsOnDisk(const fs::path& path, const dg::Bytes& data) {
    std::error_code ec;
    if (!fs::exists(path, ec) || fs::file_size(path, ec) != data.size()) return false;
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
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
        // A failed open also leaves the stream in a failed state, so this test covers it. Files
        // written before the throw stay, and the next run skips them if unchanged.
        if (!f) throw std::runtime_error("cannot write " + path.string());
    }
}

} // namespace

const char kUsage[] =
    "usage: zelt-datagen FOLDER\n"
    "       zelt-datagen --help\n"
    "Writes the data of both shows: FOLDER/karvelle/Data/... and FOLDER/tolmenn/Data/..., with\n"
    "each show's icon beside its Data/. Files whose bytes are unchanged are not rewritten.\n";

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // The help options are handled above because this test rejects a leading '-'. A folder with
    // such a name has to be given as ./-name.
    if (argc != 2 || argv[1][0] == '-') {
        if (argc == 2) std::fprintf(stderr, "zelt-datagen: unknown option '%s'\n", argv[1]);
        std::fputs(kUsage, stderr);
        return 2;
    }
    try {
        const fs::path root = argv[1];
        dg::Output karvelle, tolmenn;
        // Both shows are built in memory before the first write, so an exception while building
        // leaves the disk untouched.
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
