// Screenshots: the last presented image as an 8-bit indexed PNG, so the pens stay as they are.
#include <spng.h>

#include <cstdio>
#include <memory>

#include "zelt/plat_video.h"

bool PlatPresent_SaveScreenshot(const char* path) {
    const PlatFrameImage* im = PlatPresent_LastImage();
    if (!path || !im || im->Width <= 0 || im->Height <= 0 || !im->Pens) return false;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path, "wb"), std::fclose);
    if (!file) return false;
    std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(SPNG_CTX_ENCODER),
                                                       spng_ctx_free);
    if (!ctx) return false;
    spng_set_png_file(ctx.get(), file.get());
    spng_ihdr ihdr{};
    ihdr.width = static_cast<uint32_t>(im->Width);
    ihdr.height = static_cast<uint32_t>(im->Height);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_INDEXED;
    spng_set_ihdr(ctx.get(), &ihdr);
    spng_plte plte{};
    plte.n_entries = 256;
    for (int i = 0; i < 256; i++) {
        plte.entries[i].red = static_cast<uint8_t>(im->Palette[i] >> 16);
        plte.entries[i].green = static_cast<uint8_t>(im->Palette[i] >> 8);
        plte.entries[i].blue = static_cast<uint8_t>(im->Palette[i]);
    }
    spng_set_plte(ctx.get(), &plte);
    size_t size = size_t(im->Width) * size_t(im->Height);
    return spng_encode_image(ctx.get(), im->Pens, size, SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) == 0;
}
