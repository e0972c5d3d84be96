// ZELT textures: texture, environment, bump, background and sprite pictures held as maps of
// 16-bit texels, the IFF ILBM picture reader, and texture coordinate generation.
//
// Pictures are not remapped: their pixel values are used directly as pens of the scene's
// palette (an ILBM colour map is skipped).
//
// Map types and texel layouts:
//   0  colour map (texture, environment, background), 256 x 256, texel = pen * 257 (the pen in
//      both bytes), half-swapped; the loader also keeps the pens as one byte each (Pens), which
//      the fillers read in place of the 16-bit texels (half the cache lines)
//   1  bump map, 256 x 256, texel = signed 16-bit displacement dy * 256 + dx, half-swapped
//   2  transparency map, any size, no texels (only Name, Width, Height, MapType)
//   3  light-effect sprite, any size, texel = pen * 257, row-major with a row table
// Half-swapped: picture texel i = y * 256 + x is stored at Texels[i ^ 0x8000] and Origin =
// Texels + 0x8000, so Origin[s] for every signed 16-bit s is the texel i = s mod 65536 (row =
// bits 8..15, column = bits 0..7): a filler indexes with one sign-extended 16-bit value and the
// map tiles the plane without any wrapping arithmetic.
#pragma once

#include "zelt/scene.h"

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Maps.

constexpr int32_t ZELT_MAP_COLOR = 0;
constexpr int32_t ZELT_MAP_BUMP = 1;
constexpr int32_t ZELT_MAP_TRANS = 2;
constexpr int32_t ZELT_MAP_SPRITE = 3;

struct ZELT_Map {
    ZELT_Map* Next;   // next map of the scene's MapList
    char* Name;       // owned: the name given when loading (the file name), or null
    int32_t Width;    // texels
    int32_t Height;   // texels
    uint16_t* Origin; // the texel that index 0 addresses (Texels + 0x8000 for types 0 and 1)
    uint16_t* Texels; // owned: Width * Height texels, or null (type 2)
    uint16_t** Rows;  // owned: Height row starts, type 3 only
    int32_t MapType;  // ZELT_MAP_*
    uint8_t* Pens;    // type 0 as loaded: the pen of each texel in the texels' layout (Pens[k]
                      // is either byte of Texels[k]), in Texels' block; else null
};

// ZELT_LoadMap tags.
constexpr uint32_t ZELT_MAP_NAME = ZELT_TAG_BASE + 0x300;     // file name, copied into Name
constexpr uint32_t ZELT_MAP_DATA = ZELT_TAG_BASE + 0x301;     // picture image in memory, taken over
constexpr uint32_t ZELT_MAP_STATUS = ZELT_TAG_BASE + 0x302;   // int32_t*: 0 success, -1 failure
constexpr uint32_t ZELT_MAP_SCENE = ZELT_TAG_BASE + 0x303;    // scene whose MapList gets the map
constexpr uint32_t ZELT_MAP_TYPE = ZELT_TAG_BASE + 0x304;     // map type, default 0
constexpr uint32_t ZELT_MAP_DATASIZE = ZELT_TAG_BASE + 0x305; // bytes of ZELT_MAP_DATA

// Largest picture the ILBM reader accepts, in pixels.
constexpr uint64_t ZELT_MAP_MAXPIXELS = uint64_t{16384} * 16384;
// Bytes of a raw map file: 256 x 256 pens, row-major.
constexpr size_t ZELT_RAWMAP_BYTES = 65536;

// Loads a picture as a map of the given type (ZELT_MAP_TYPE). The picture comes from
// ZELT_MAP_DATA when given, else from the file ZELT_MAP_NAME. An image the ILBM reader does not
// accept is taken as a raw 256 x 256 map (its first 65536 bytes). With ZELT_MAP_DATASIZE the
// image is never read past that many bytes, and a raw image shorter than 65536 bytes fails;
// without it the image is trusted to hold what its chunk sizes say (a raw image: 65536 bytes).
// The image of ZELT_MAP_DATA must come from ZELT_AllocVec: it is taken over and released with
// ZELT_FreeVec on every path, success or failure. Types 0 and 1 are always 256 x 256: a picture
// of another size is scaled to it (nearest texel). Bump differences at the borders wrap to the
// opposite edge, as the map tiles. With ZELT_MAP_SCENE the map is appended to the scene's
// MapList and the scene owns it; otherwise the caller releases it with ZELT_FreeMap. Returns
// null (status -1) when neither name nor data is given, the file is missing, a raw picture is
// short, or memory runs out; nothing stays allocated then.
[[nodiscard]] ZELT_Map* ZELT_LoadMap(const ZELT_TagItem* tags);

// Reads an IFF ILBM picture from the file `name` or, when `name` is null, from the image `data`
// of `size` bytes (ZELT_SIZE_UNKNOWN: trusted to hold what its FORM and chunk sizes say).
// Returns a new chunky picture of width * height pens, row-major (release with ZELT_FreeVec),
// and stores its size; null when the bytes are not an ILBM this reader accepts (see ilbm.cpp:
// malformed chunks, more than 8 planes, compression other than none or ByteRun1, a picture of
// more than ZELT_MAP_MAXPIXELS pixels) or memory runs out. Pens above the picture's planes are 0.
constexpr size_t ZELT_SIZE_UNKNOWN = SIZE_MAX;
[[nodiscard]] uint8_t* ZELT_LoadMapIFF(const char* name, const uint8_t* data, int32_t* width,
                                       int32_t* height, size_t size = ZELT_SIZE_UNKNOWN);

// Planar to chunky. `planes` holds 8 plane rows of `rowBytes` bytes one after another (plane 0
// first); writes 8 * rowBytes pens to `out`. Pen k of a byte column is the sum over planes j of
// (bit 7 - k of plane j's byte) << j.
void p2c_line(const uint8_t* planes, uint8_t* out, int32_t rowBytes);
// One byte column: in[j] is the byte of plane j, out[k] the pen of pixel k (left to right).
void p2c_8(const uint8_t* in, uint8_t* out);

// First map of the scene's MapList whose Name equals `name` byte for byte, whatever its type;
// null when there is none, or when scene or name is null. The tags are not read.
ZELT_Map* ZELT_GetMap(ZELT_Scene* scene, const char* name, const ZELT_TagItem* tags);

// Releases Name, Texels, Rows and the record; null is ignored. Does not unlink the map from a
// scene's list (the scene's release walks its list and frees each map).
void ZELT_FreeMap(ZELT_Map* map);

// ---------------------------------------------------------------------------------------------
// Texture coordinate mapping. Objects loaded from scene files carry their coordinates; these
// calls prepare objects by projecting their corners onto a 256 x 256 map.

// ZELT_MapObject tags. Size, centre and wrap values are passed as pointers to floats.
constexpr uint32_t ZELT_MO_TYPE = ZELT_TAG_BASE + 0x400;  // 0 planar, 1 cylindrical, 2 spherical
constexpr uint32_t ZELT_MO_AXIS = ZELT_TAG_BASE + 0x401;  // 0 X, 1 Y, 2 Z
constexpr uint32_t ZELT_MO_SIZEX = ZELT_TAG_BASE + 0x402; // object units per texel along X
constexpr uint32_t ZELT_MO_SIZEY = ZELT_TAG_BASE + 0x403;
constexpr uint32_t ZELT_MO_SIZEZ = ZELT_TAG_BASE + 0x404;
constexpr uint32_t ZELT_MO_CENTERX = ZELT_TAG_BASE + 0x405; // centre of the projection
constexpr uint32_t ZELT_MO_CENTERY = ZELT_TAG_BASE + 0x406;
constexpr uint32_t ZELT_MO_CENTERZ = ZELT_TAG_BASE + 0x407;
constexpr uint32_t ZELT_MO_WRAPWIDTH = ZELT_TAG_BASE + 0x408;  // repeats around the axis
constexpr uint32_t ZELT_MO_WRAPHEIGHT = ZELT_TAG_BASE + 0x409; // repeats from pole to pole

constexpr int32_t ZELT_MT_PLANAR = 0;
constexpr int32_t ZELT_MT_CYLINDRICAL = 1;
constexpr int32_t ZELT_MT_SPHERICAL = 2;

// Mapping parameters of the ZELT_MapObject call in progress (ZELT_MapFace reads them).
extern int32_t MType;
extern int32_t MAxis;
extern float MSizeX, MSizeY, MSizeZ;
extern float MCenterX, MCenterY, MCenterZ;
extern float MWrapWidth, MWrapHeight;

// Reads the tags into the parameters above (absent tags take their defaults: planar, X axis,
// sizes 1, centre 0, wraps 1) and maps every face of the object. A null object does nothing.
void ZELT_MapObject(ZELT_Entity* object, const ZELT_TagItem* tags);
// Computes the face's CornerUV (texels, 256 = one map width) from its corners' ObjX, ObjY, ObjZ
// and the parameters above. The smallest U and V of the face are brought into 0..255 by whole
// map widths. Angles around the axis are continuous across the seam.
void ZELT_MapFace(ZELT_Face* face);
// Arc cosine that accepts any input: pi (3.14159274f) for x <= -1 or not a number, 0 for x >= 1.
float safe_acos(float x);
