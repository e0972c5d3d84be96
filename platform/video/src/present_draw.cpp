// Drawing the presented image into the window: the scaling setting, where the picture goes, and
// the sharp fit (nearest neighbour to the next whole multiple, then a linear filter down).
#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "video_private.h"

namespace {

uint32_t ScalingSetting = PLAT_SCALE_DEFAULT;

// The picture's texture at the image's size, created anew when the size changes.
SDL_Texture* Texture(SDL_Renderer* r, SDL_Texture*& tex, int32_t& tw, int32_t& th, int32_t w,
                     int32_t h, int access) {
    if (tex && tw == w && th == h) return tex;
    if (tex) SDL_DestroyTexture(tex);
    tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, access, w, h);
    tw = tex ? w : 0;
    th = tex ? h : 0;
    return tex;
}

void Upload(SDL_Texture* tex, const PlatFrameImage& im) {
    uint32_t lut[256];
    for (int i = 0; i < 256; i++) lut[i] = 0xFF000000u | im.Palette[i];
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(tex, nullptr, &pixels, &pitch) != 0) return;
    for (int32_t y = 0; y < im.Height; y++) {
        auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + size_t(y) * size_t(pitch));
        const uint8_t* src = im.Pens + size_t(y) * size_t(im.Width);
        for (int32_t x = 0; x < im.Width; x++) dst[x] = lut[src[x]];
    }
    SDL_UnlockTexture(tex);
}

int32_t CeilDiv(int32_t a, int32_t b) { return (a + b - 1) / b; }

bool OneColour(const uint32_t* palette) {
    for (int i = 1; i < 256; i++)
        if (palette[i] != palette[0]) return false;
    return true;
}

} // namespace

namespace plat {

uint32_t Scaling() { return ScalingSetting == PLAT_SCALE_INTEGER ? PLAT_SCALE_INTEGER : PLAT_SCALE_FIT; }

void DrawImage(const PlatFrameImage& im, bool hide_pointer) {
    PresenterWindow& pw = Window();
    SDL_Renderer* r = pw.renderer;
    if (!r) return;
    SDL_SetRenderTarget(r, nullptr);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    if (im.Width > 0 && im.Height > 0 && im.Pens) {
        int ow = 0, oh = 0;
        SDL_GetRendererOutputSize(r, &ow, &oh);
        const PlatRect place =
            PlatPresent_PlaceImage(im.Width, im.Height, im.AspectW, im.AspectH, ow, oh, Scaling());
        const SDL_Rect dst{place.x, place.y, place.w, place.h};
        SDL_Texture* tex = nullptr;
        if (OneColour(im.Palette)) {
            // Every pen shows the same colour (a screen that has just opened, the black between
            // fades): the picture is a rectangle of it, the pixels the scaled image would give,
            // without the work of its textures (on the software renderer half of a first frame).
            const uint32_t c = im.Palette[0];
            SDL_SetRenderDrawColor(r, uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 255);
            SDL_RenderFillRect(r, &dst);
        } else {
            tex = Texture(r, pw.texture, pw.tex_w, pw.tex_h, im.Width, im.Height,
                          SDL_TEXTUREACCESS_STREAMING);
        }
        if (tex) {
            Upload(tex, im);
            // Whole multiples are drawn by nearest neighbour alone. Other sizes are drawn to the
            // next whole multiple that way and filtered down from there, so pixels stay sharp
            // without the uneven widths of plain nearest scaling.
            const int32_t kx = std::max(1, CeilDiv(place.w, im.Width));
            const int32_t ky = std::max(1, CeilDiv(place.h, im.Height));
            const bool exact = place.w == kx * im.Width && place.h == ky * im.Height;
            SDL_RendererInfo info{};
            SDL_GetRendererInfo(r, &info);
            const bool fits = (info.max_texture_width == 0 || kx * im.Width <= info.max_texture_width) &&
                              (info.max_texture_height == 0 || ky * im.Height <= info.max_texture_height);
            SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
            SDL_Texture* sharp = nullptr;
            if (!exact && fits && SDL_RenderTargetSupported(r))
                sharp = Texture(r, pw.sharp, pw.sharp_w, pw.sharp_h, kx * im.Width, ky * im.Height,
                                SDL_TEXTUREACCESS_TARGET);
            if (sharp && SDL_SetRenderTarget(r, sharp) == 0) {
                SDL_RenderCopy(r, tex, nullptr, nullptr);
                SDL_SetRenderTarget(r, nullptr);
                SDL_SetTextureScaleMode(sharp, SDL_ScaleModeLinear);
                SDL_RenderCopy(r, sharp, nullptr, &dst);
            } else {
                SDL_SetRenderTarget(r, nullptr);
                SDL_RenderCopy(r, tex, nullptr, &dst);
            }
        }
    }
    SDL_ShowCursor(hide_pointer ? SDL_DISABLE : SDL_ENABLE);
    SDL_RenderPresent(r);
}

} // namespace plat

void PlatPresent_SetScaling(uint32_t scaling) {
    ScalingSetting = scaling == PLAT_SCALE_INTEGER || scaling == PLAT_SCALE_FIT ? scaling : PLAT_SCALE_DEFAULT;
}

uint32_t PlatPresent_Scaling() { return plat::Scaling(); }

bool PlatPresent_ScalingFromName(const char* name, uint32_t* scaling) {
    if (!name || !scaling) return false;
    if (std::strcmp(name, "integer") == 0) *scaling = PLAT_SCALE_INTEGER;
    else if (std::strcmp(name, "fit") == 0) *scaling = PLAT_SCALE_FIT;
    else return false;
    return true;
}

const char* PlatPresent_ScalingName(uint32_t scaling) {
    return scaling == PLAT_SCALE_INTEGER ? "integer" : "fit";
}

PlatRect PlatPresent_PlaceImage(int32_t w, int32_t h, int32_t aw, int32_t ah, int32_t ow,
                                int32_t oh, uint32_t scaling) {
    if (w <= 0 || h <= 0 || aw <= 0 || ah <= 0 || ow <= 0 || oh <= 0) return {0, 0, 0, 0};
    int64_t rw = 0, rh = 0;
    if (scaling == PLAT_SCALE_INTEGER) {
        // The largest whole-number factor k of the width whose height, k * w * ah / aw, fits.
        int64_t k = ow / w;
        while (k > 0 && k * w * ah / aw > oh) k--;
        if (k >= 1) {
            rw = k * w;
            rh = k * w * ah / aw;
        }
    }
    if (rw == 0) {
        // The largest rectangle of the shape.
        if (int64_t{ow} * ah <= int64_t{oh} * aw) {
            rw = ow;
            rh = int64_t{ow} * ah / aw;
        } else {
            rh = oh;
            rw = int64_t{oh} * aw / ah;
        }
    }
    return {static_cast<int32_t>((ow - rw) / 2), static_cast<int32_t>((oh - rh) / 2),
            static_cast<int32_t>(rw), static_cast<int32_t>(rh)};
}
