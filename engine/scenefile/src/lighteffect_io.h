// Byte streams of the light-effect reader and writer: a source over a file or a memory image
// that never reads past its known length, a sink over a file or a memory buffer that never
// writes past its capacity, and big-endian fields.
#pragma once

#include "zelt/bytes.h"

namespace zelt_lighteffect {

using zelt_io::GetBE32;
using zelt_io::Id;
using zelt_io::PutBE32;
using zelt_io::Sink;
using zelt_io::Source;

} // namespace zelt_lighteffect
