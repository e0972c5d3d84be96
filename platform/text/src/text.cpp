// Text lines through SDL2_ttf: "Solid" rendering (one palette index per pixel, no blending)
// with monochrome hinting, so that glyph outlines snap to whole pixels as on a bitmap font.
#include "zelt/platform/text.h"

#include <SDL_ttf.h>

#include <array>
#include <filesystem>

namespace zelt::text {

namespace {

// The DejaVu fonts come with Debian's fonts-dejavu-core; other systems keep them elsewhere.
constexpr std::array<const char*, 3> kFontDirs = {
    "/usr/share/fonts/truetype/dejavu/",
    "/usr/share/fonts/TTF/",
    "/usr/share/fonts/dejavu/",
};

const char* FileName(Face face) {
    switch (face) {
    case Face::Sans: return "DejaVuSans.ttf";
    case Face::SansBold: return "DejaVuSans-Bold.ttf";
    case Face::Serif: return "DejaVuSerif.ttf";
    case Face::SerifBold: return "DejaVuSerif-Bold.ttf";
    case Face::Mono: return "DejaVuSansMono.ttf";
    case Face::MonoBold: return "DejaVuSansMono-Bold.ttf";
    }
    return "DejaVuSans.ttf";
}

// TTF_Init and TTF_Quit are reference-counted: each rendering holds the library while it runs.
struct Library {
    bool ok = TTF_Init() == 0;
    ~Library() {
        if (ok) TTF_Quit();
    }
};

struct Font {
    TTF_Font* font;
    ~Font() {
        if (font) TTF_CloseFont(font);
    }
};

struct Surface {
    SDL_Surface* surface;
    ~Surface() {
        if (surface) SDL_FreeSurface(surface);
    }
};

bool Fail(Bitmap& out, std::string& error, std::string message) {
    out = Bitmap{};
    error = std::move(message);
    return false;
}

} // namespace

std::string FontPath(Face face) {
    for (const char* dir : kFontDirs) {
        std::string path = std::string(dir) + FileName(face);
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) return path;
    }
    return {};
}

bool RenderLine(Face face, int pointSize, std::string_view line, Bitmap& out, std::string& error) {
    const std::string path = FontPath(face);
    if (path.empty())
        return Fail(out, error, std::string("font ") + FileName(face) +
                                    " not found in /usr/share/fonts (install fonts-dejavu-core)");
    if (pointSize < 1 || pointSize > 1000) return Fail(out, error, "font size out of range");
    if (line.find_first_of("\r\n") != std::string_view::npos)
        return Fail(out, error, "a text line holds a line break");

    Library lib;
    if (!lib.ok) return Fail(out, error, std::string("TTF_Init failed: ") + TTF_GetError());
    Font font{TTF_OpenFont(path.c_str(), pointSize)};
    if (!font.font) return Fail(out, error, "cannot open " + path + ": " + TTF_GetError());
    TTF_SetFontHinting(font.font, TTF_HINTING_MONO);

    Bitmap bm;
    bm.height = TTF_FontHeight(font.font);
    bm.ascent = TTF_FontAscent(font.font);
    bm.lineSkip = TTF_FontLineSkip(font.font);
    if (line.empty()) {
        out = std::move(bm);
        return true;
    }

    const std::string text(line);
    const SDL_Color ink{255, 255, 255, 255};
    Surface s{TTF_RenderUTF8_Solid(font.font, text.c_str(), ink)};
    if (!s.surface) return Fail(out, error, std::string("cannot render text: ") + TTF_GetError());
    if (s.surface->format->BytesPerPixel != 1) return Fail(out, error, "unexpected surface format");

    bm.width = s.surface->w;
    bm.height = s.surface->h;
    bm.pixels.assign(size_t(bm.width) * size_t(bm.height), 0);
    if (SDL_LockSurface(s.surface) != 0) return Fail(out, error, "cannot lock the text surface");
    // Solid surfaces hold palette index 0 for the background and 1 for the glyphs.
    const auto* rows = static_cast<const uint8_t*>(s.surface->pixels);
    for (int y = 0; y < bm.height; ++y)
        for (int x = 0; x < bm.width; ++x)
            bm.pixels[size_t(y) * size_t(bm.width) + size_t(x)] = rows[y * s.surface->pitch + x] != 0;
    SDL_UnlockSurface(s.surface);
    out = std::move(bm);
    return true;
}

} // namespace zelt::text
