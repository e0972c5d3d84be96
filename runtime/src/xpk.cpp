// XPK images: unpacked by the platform's unpacker into an engine block.
#include "xpk_image.h"

#include "zelt/files.h"
#include "zelt/platform/xpk.h"

#include <cstring>
#include <new>
#include <vector>

bool IsXpkServiceAvailable() { return zelt::xpk::Available(); }

bool IsXpkImage(const uint8_t* image, uint32_t size) {
    return image && zelt::xpk::IsPacked({image, size});
}

UnpackResult UnpackXpkImage(const uint8_t* image, uint32_t size, const char* name, void** out,
                            uint32_t* rawSize) {
    *out = nullptr;
    *rawSize = 0;
    std::vector<uint8_t> raw;
    if (!zelt::xpk::Unpack({image, size}, name, raw, ErrorBuffer)) return UnpackResult::Failed;
    // The unpacker's limit keeps the plain length far below 4 GiB.
    auto length = static_cast<uint32_t>(raw.size());
    auto* block = static_cast<uint8_t*>(ZELT_AllocVec(size_t{length} + kLoadSpare, ZELT_MEMF_ANY));
    if (!block) return UnpackResult::NoMemory;
    std::memcpy(block, raw.data(), length);
    std::memset(block + length, 0, kLoadSpare);
    *out = block;
    *rawSize = length;
    return UnpackResult::Ok;
}
