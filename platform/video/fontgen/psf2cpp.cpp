// Build-time converter: reads a PSF console font (version 1 or 2, 8 pixels wide, 8 rows) from
// standard input and writes the C++ table PlatFont8x8, indexed by Latin-1 code, to the file
// named by the first argument. The font's Unicode table, when it has one, places each glyph;
// without one the glyph order is taken as the code order. Characters the font lacks get the
// glyph of '?'.
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

uint32_t Le32(const std::vector<uint8_t>& d, size_t at) {
    return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 |
           uint32_t(d[at + 3]) << 24;
}

// Decodes one UTF-8 sequence at `at`; returns its length (0 when malformed).
size_t Utf8(const std::vector<uint8_t>& d, size_t at, uint32_t* cp) {
    uint8_t b = d[at];
    size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || at + n > d.size()) return 0;
    *cp = n == 1 ? b : b & (0x7Fu >> n);
    for (size_t i = 1; i < n; i++) *cp = *cp << 6 | (d[at + i] & 0x3Fu);
    return n;
}

int Fail(const char* why) {
    std::fprintf(stderr, "psf2cpp: %s\n", why);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) return Fail("usage: psf2cpp OUT.cpp < font.psf");
    std::vector<uint8_t> d;
    uint8_t buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, stdin)) > 0;) d.insert(d.end(), buf, buf + n);

    size_t glyphs = 0, height = 0, bytes_per_glyph = 0, offset = 0;
    bool unicode = false, psf2 = false;
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        glyphs = (d[2] & 1) ? 512 : 256;
        unicode = (d[2] & 6) != 0;
        height = bytes_per_glyph = d[3];
        offset = 4;
    } else if (d.size() >= 32 && Le32(d, 0) == 0x864AB572u) {
        psf2 = true;
        offset = Le32(d, 8);
        unicode = (Le32(d, 12) & 1) != 0;
        glyphs = Le32(d, 16);
        bytes_per_glyph = Le32(d, 20);
        height = Le32(d, 24);
        if (Le32(d, 28) != 8) return Fail("font is not 8 pixels wide");
    } else {
        return Fail("not a PSF font");
    }
    if (height != 8 || bytes_per_glyph != 8) return Fail("font is not 8 rows high");
    if (offset + glyphs * bytes_per_glyph > d.size()) return Fail("font is truncated");

    // glyph_of[c] = glyph index for Latin-1 code c, or -1.
    long glyph_of[256];
    for (long& g : glyph_of) g = -1;
    if (!unicode) {
        for (size_t c = 0; c < 256 && c < glyphs; c++) glyph_of[c] = static_cast<long>(c);
    } else {
        size_t at = offset + glyphs * bytes_per_glyph;
        for (size_t g = 0; g < glyphs && at < d.size(); g++) {
            bool in_sequence = false; // code points after a sequence start are not single chars
            while (at < d.size()) {
                uint32_t cp = 0;
                if (!psf2) {
                    if (at + 2 > d.size()) break;
                    cp = d[at] | uint32_t(d[at + 1]) << 8;
                    at += 2;
                    if (cp == 0xFFFF) break;
                    if (cp == 0xFFFE) {
                        in_sequence = true;
                        continue;
                    }
                } else {
                    if (d[at] == 0xFF) {
                        at++;
                        break;
                    }
                    if (d[at] == 0xFE) {
                        at++;
                        in_sequence = true;
                        continue;
                    }
                    size_t n = Utf8(d, at, &cp);
                    if (n == 0) return Fail("bad Unicode table");
                    at += n;
                }
                if (!in_sequence && cp < 256 && glyph_of[cp] < 0) glyph_of[cp] = static_cast<long>(g);
            }
        }
    }
    long fallback = glyph_of[static_cast<unsigned char>('?')];

    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) return Fail("cannot write the output");
    std::fprintf(out, "// Generated at build time from a PSF console font. Do not edit.\n");
    std::fprintf(out, "#include \"zelt/plat_video.h\"\n\nconst uint8_t PlatFont8x8[256][8] = {\n");
    for (int c = 0; c < 256; c++) {
        long g = glyph_of[c] >= 0 ? glyph_of[c] : (c < 32 || c == 127 ? -1 : fallback);
        std::fprintf(out, "    {");
        for (size_t row = 0; row < 8; row++) {
            unsigned v = g >= 0 ? d[offset + size_t(g) * bytes_per_glyph + row] : 0;
            std::fprintf(out, "0x%02X%s", v, row < 7 ? ", " : "");
        }
        std::fprintf(out, "}, // %d\n", c);
    }
    std::fprintf(out, "};\n");
    return std::fclose(out) == 0 ? 0 : Fail("cannot write the output");
}
