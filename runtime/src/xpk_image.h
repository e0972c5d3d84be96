// Bridge between the file loader and the XPK unpacker of the platform.
#pragma once

#include <cstdint>

// Spare bytes after the contents of every loaded buffer, zero-filled: packers may write past
// their output, and readers may look a little ahead without leaving the block.
constexpr uint32_t kLoadSpare = 512;

enum class UnpackResult { Ok, Failed, NoMemory };

// Whether the platform's unpacker can decode XPK files.
bool IsXpkServiceAvailable();

// Whether the image is XPK-packed.
bool IsXpkImage(const uint8_t* image, uint32_t size);

// Unpacks an XPK image into a new ZELT_AllocVec block of plain length + kLoadSpare bytes and
// stores it in *out with the plain length in *rawSize. Failed: ErrorBuffer holds the reason.
// The image stays the caller's.
UnpackResult UnpackXpkImage(const uint8_t* image, uint32_t size, const char* name, void** out,
                            uint32_t* rawSize);
