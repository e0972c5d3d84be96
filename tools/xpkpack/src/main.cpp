// xpkpack: packs a file into an XPK container (RLEN chunks, stored where packing does not pay),
// or unpacks an XPK file, so that a user can pack their own data files as the shows' are.
// Exit status: 0 done, 1 a file could not be read, unpacked or written, 2 a bad command line.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "zelt/platform/xpk.h"
#include "zelt/xpkpack.h"

namespace {

const char kUsage[] =
    "usage: xpkpack pack IN OUT     pack IN into the XPK file OUT (RLEN)\n"
    "       xpkpack unpack IN OUT   unpack the XPK file IN into OUT\n"
    "       xpkpack --help\n"
    "A show loads a packed file under the name of the plain one.\n";

// Hands the status back so that a caller can return it directly. Help that was asked for goes to
// stdout, where it can be piped; after a bad command line it goes to stderr.
int Usage(int status) {
    std::fputs(kUsage, status == 0 ? stdout : stderr);
    return status;
}

int Bad(const std::string& why) {
    std::fprintf(stderr, "xpkpack: %s\n", why.c_str());
    return Usage(2);
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "xpkpack: %s\n", why.c_str());
    return 1;
}

// An empty file counts as a successful read and leaves `bytes` empty, so the caller has to check
// for that itself.
bool Read(const std::string& path, std::vector<uint8_t>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, and a full disk may show only then, so the state is tested after
    // the close. A failed open ends up here too, because writing to an unopened stream sets its
    // error state.
    out.close();
    return !out.fail();
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0))
        return Usage(0);
    if (argc < 2) return Usage(2);
    const std::string command = argv[1];
    // The command is checked before the number of arguments, so a mistyped one is named in the
    // message even when IN and OUT are absent.
    if (command != "pack" && command != "unpack")
        return Bad(command[0] == '-' ? "unknown option '" + command + "'" : "unknown command '" + command + "'");
    if (argc != 4) return Bad(command + " wants IN and OUT");
    // A lone "-" passes as a file name; only a dash with something after it is taken for an
    // option.
    for (int i = 2; i < 4; i++)
        if (argv[i][0] == '-' && argv[i][1]) return Bad("unknown option '" + std::string(argv[i]) + "'");
    const std::string in = argv[2], out = argv[3];
    std::vector<uint8_t> bytes;
    if (!Read(in, &bytes)) return Fail("cannot read " + in);
    std::vector<uint8_t> result;
    if (command == "pack") {
        // PackXpk would refuse empty input as well, but its message could not name the file.
        if (bytes.empty()) return Fail(in + " is empty: there is nothing to pack");
        try {
            result = xpkpack::PackXpk(bytes);
        } catch (const std::exception& e) {
            return Fail(e.what());
        }
    } else {
        if (!zelt::xpk::IsPacked(bytes)) return Fail(in + " is not an XPK file");
        char error[256];
        if (!zelt::xpk::Unpack(bytes, in.c_str(), result, error)) return Fail(error);
    }
    // OUT is opened only once the whole result is in memory, so a failed pack or unpack leaves an
    // existing OUT as it was, and IN and OUT may be the same file.
    if (!Write(out, result)) return Fail("cannot write " + out);
    std::printf("%s: %zu bytes -> %s: %zu bytes\n", in.c_str(), bytes.size(), out.c_str(), result.size());
    return 0;
}
