// Helpers shared by the picture reader and the map loader: a byte source over a file or a
// memory image that never reads past its known length, big-endian fields, and the reader's
// detailed result.
#pragma once

#include "zelt/iff.h"
#include "zelt/texture.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace zelt_texture {

using zelt_io::GetBE16;
using zelt_io::GetBE32;
using zelt_io::Id;
using zelt_io::Source;

// Opens `name` as a bounded source (size = file length). False when it does not open.
bool OpenFileSource(Source& src, const char* name);
void CloseSource(Source& src);

enum class IffResult { Picture, NotAccepted, NoMemory };

// ZELT_LoadMapIFF with the reason of a null result: the map loader treats bytes the reader does
// not accept as a raw map, but fails on a memory shortage.
IffResult ReadILBM(Source& src, uint8_t** picture, int32_t* width, int32_t* height);

} // namespace zelt_texture
