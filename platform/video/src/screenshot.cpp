// Screenshots: the last presented image as an 8-bit indexed PNG, so the pens stay as they are.
// A screenshot that cannot be written leaves no file behind and says why.
#include <spng.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "zelt/plat_video.h"

namespace {

// Encodes the image into the open file; 0, an errno value, or -1 for an encoder failure.
int WritePng(std::FILE* file, const PlatFrameImage* im) {
    std::unique_ptr<spng_ctx, void (*)(spng_ctx*)> ctx(spng_ctx_new(SPNG_CTX_ENCODER),
                                                       spng_ctx_free);
    if (!ctx) return ENOMEM;
    spng_set_png_file(ctx.get(), file);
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
    const size_t size = size_t(im->Width) * size_t(im->Height);
    errno = 0;
    const int err = spng_encode_image(ctx.get(), im->Pens, size, SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    if (err == 0) return 0;
    // A write the file refused leaves its reason in errno.
    return errno ? errno : -1;
}

} // namespace

bool PlatPresent_SaveScreenshot(const char* path, const char** why) {
    static char reason[128];
    if (why) *why = "nothing has been shown yet";
    const PlatFrameImage* im = PlatPresent_LastImage();
    if (!path || !im || im->Width <= 0 || im->Height <= 0 || !im->Pens) return false;
    std::FILE* file = std::fopen(path, "wb");
    if (!file) {
        std::snprintf(reason, sizeof reason, "%s", std::strerror(errno));
        if (why) *why = reason;
        return false;
    }
    struct stat info;
    const bool regular = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
    int err = WritePng(file, im);
    // The last bytes reach the file when it is closed: a full disk may only show here.
    if (std::fflush(file) != 0 && err == 0) err = errno ? errno : -1;
    if (std::fclose(file) != 0 && err == 0) err = errno ? errno : -1;
    if (err == 0) return true;
    // No empty or cut-off picture stays behind (a device given as the path is left alone).
    if (regular) std::remove(path);
    std::snprintf(reason, sizeof reason, "%s", err > 0 ? std::strerror(err) : "the picture could not be encoded");
    if (why) *why = reason;
    return false;
}
