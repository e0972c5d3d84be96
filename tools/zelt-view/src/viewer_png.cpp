// PNG pictures of frames (indexed, keeping the pens and the palette) and of contact sheets
// (RGB), encoded in memory with libspng and written in one go.
#include "zelt/viewer.h"

#include <spng.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zview {

namespace {

// Lets CtxPtr release the encoder on every early return of the functions below.
struct CtxFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using CtxPtr = std::unique_ptr<spng_ctx, CtxFree>;

// Its constant false lets callers report and return in one expression.
bool Fail(std::string* error, const std::string& path, const std::string& why) {
    *error = "cannot write '" + path + "': " + why;
    return false;
}

// libspng calls answer 0 on success; any other code becomes the reason in the message.
bool Check(int rc, std::string* error, const std::string& path) {
    return rc == 0 || Fail(error, path, spng_strerror(rc));
}

// Encodes the image the context is set up for into `png`.
bool Encode(spng_ctx* ctx, const std::string& path, const void* pixels, size_t bytes,
            std::vector<uint8_t>* out, std::string* error) {
    // SPNG_FMT_PNG means the pixels already have the layout named in the header, one byte per pen
    // or three per RGB pixel, so nothing is converted. FINALIZE also writes the closing chunk,
    // which completes the PNG.
    if (!Check(spng_encode_image(ctx, pixels, bytes, SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE), error,
               path))
        return false;
    size_t length = 0;
    int rc = 0;
    // The call hands the buffer over to the caller, so it has to be freed here once its bytes are
    // copied.
    void* png = spng_get_png_buffer(ctx, &length, &rc);
    if (!png) return Fail(error, path, spng_strerror(rc));
    out->assign(static_cast<uint8_t*>(png), static_cast<uint8_t*>(png) + length);
    std::free(png);
    return true;
}

// Encodes the image the context is set up for and writes the file.
bool EncodeAndWrite(spng_ctx* ctx, const std::string& path, const void* pixels, size_t bytes,
                    std::string* error) {
    std::vector<uint8_t> png;
    // Encoding is finished before the file is opened, so a picture that cannot be encoded leaves
    // an existing file of that name untouched.
    if (!Encode(ctx, path, pixels, bytes, &png, error)) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool ok = file && std::fwrite(png.data(), 1, png.size(), file) == png.size();
    // Buffered bytes may reach the disk only on closing, so a full disk can show up here after
    // fwrite reported success.
    if (file && std::fclose(file) != 0) ok = false;
    if (!ok) {
        // A short write or a failed close would otherwise leave a cut-off PNG behind.
        std::remove(path.c_str());
        return Fail(error, path, std::strerror(errno));
    }
    return true;
}

// Sets what both kinds of picture share and returns null with *error filled if a step fails. The
// caller adds the palette or text before encoding.
CtxPtr NewEncoder(uint32_t width, uint32_t height, uint8_t colourType, const std::string& path,
                  std::string* error) {
    CtxPtr ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!ctx) {
        Fail(error, path, "out of memory");
        return nullptr;
    }
    // Makes libspng collect the PNG in memory, which spng_get_png_buffer in Encode depends on.
    if (!Check(spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1), error, path)) return nullptr;
    // The fields left at zero select the standard compression and filter methods and no
    // interlacing.
    spng_ihdr ihdr{};
    ihdr.width = width;
    ihdr.height = height;
    ihdr.bit_depth = 8;
    ihdr.color_type = colourType;
    if (!Check(spng_set_ihdr(ctx.get(), &ihdr), error, path)) return nullptr;
    return ctx;
}

// An encoder set up for the indexed frame, or null with a reason.
CtxPtr IndexedEncoder(const std::string& path, const Frame& frame, std::string* error) {
    // Widened before multiplying, so the product is not cut to 32 bits.
    const size_t bytes = static_cast<size_t>(frame.width) * frame.height;
    if (frame.width == 0 || frame.height == 0 || frame.pens.size() != bytes) {
        Fail(error, path, "the frame is empty");
        return nullptr;
    }
    CtxPtr ctx = NewEncoder(frame.width, frame.height, SPNG_COLOR_TYPE_INDEXED, path, error);
    if (!ctx) return nullptr;
    spng_plte plte{};
    plte.n_entries = 256;
    // All 256 entries are written, used or not, so that a pen keeps its number in the file. Pen 2
    // takes its colour from bytes 6, 7 and 8 of frame.rgb.
    for (uint32_t i = 0; i < 256; ++i) {
        plte.entries[i].red = frame.rgb[3 * i];
        plte.entries[i].green = frame.rgb[3 * i + 1];
        plte.entries[i].blue = frame.rgb[3 * i + 2];
    }
    if (!Check(spng_set_plte(ctx.get(), &plte), error, path)) return nullptr;
    return ctx;
}

} // namespace

bool WriteIndexedPng(const std::string& path, const Frame& frame, std::string* error) {
    CtxPtr ctx = IndexedEncoder(path, frame, error);
    return ctx && EncodeAndWrite(ctx.get(), path, frame.pens.data(), frame.pens.size(), error);
}

// There is no file here, so "picture" takes the place of the path in the error messages.
bool EncodeIndexedPng(const Frame& frame, std::vector<uint8_t>* png, std::string* error) {
    CtxPtr ctx = IndexedEncoder("picture", frame, error);
    return ctx && Encode(ctx.get(), "picture", frame.pens.data(), frame.pens.size(), png, error);
}

bool WriteRgbPng(const std::string& path, uint32_t width, uint32_t height,
                 const std::vector<uint8_t>& rgb, const std::string& description,
                 std::string* error) {
    // The encoder reads this many bytes from rgb, so the size must match exactly: three bytes per
    // pixel and no padding between rows.
    const size_t bytes = static_cast<size_t>(width) * height * 3;
    if (width == 0 || height == 0 || rgb.size() != bytes)
        return Fail(error, path, "the picture is empty");
    CtxPtr ctx = NewEncoder(width, height, SPNG_COLOR_TYPE_TRUECOLOR, path, error);
    if (!ctx) return false;
    std::string text = description; // libspng takes a non-const pointer
    spng_text chunk{};
    // An empty description adds no text chunk. "Description" is one of the keywords the PNG
    // standard defines, and SPNG_TEXT stores the text uncompressed.
    if (!text.empty()) {
        std::strcpy(chunk.keyword, "Description");
        chunk.type = SPNG_TEXT;
        chunk.length = text.size();
        chunk.text = text.data();
        if (!Check(spng_set_text(ctx.get(), &chunk, 1), error, path)) return false;
    }
    return EncodeAndWrite(ctx.get(), path, rgb.data(), bytes, error);
}

} // namespace zview
