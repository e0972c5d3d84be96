// IFF files: the chunk walker of the readers and the chunk writers of the writers. An IFF file is
// "FORM", a big-endian 32-bit size (the bytes that follow it), a 4-character form type and
// chunks; a chunk is a 4-character identifier, a 32-bit size and that many data bytes, followed
// by a zero pad byte when the size is odd.
#pragma once

#include "zelt/bytes.h"

#include <cstdint>

namespace zelt_io {

// Walks the chunks of one FORM on a bounded source. A chunk is handed out only when its header
// and its data lie inside the FORM and inside the source. The reader reads at most `size` bytes
// of a chunk's data (from `offset` on); the walker skips what it leaves. The pad byte of an odd
// chunk is taken off the FORM when the FORM goes on past it; a FORM may end without it, and a
// pad byte that is the FORM's last byte need not be in the source.
struct IffWalker {
    Source* src = nullptr;
    uint64_t left = 0;   // bytes of the FORM after the current chunk's data
    uint32_t id = 0;     // the current chunk
    uint32_t size = 0;
    uint64_t offset = 0; // source position of its data
    bool started = false;
};

enum class IffStep { Chunk, End, Bad };

// Reads the FORM header. False unless the source starts with "FORM", a size of at least 4 and
// the form type `type`.
bool IffOpen(IffWalker& w, Source& src, uint32_t type);
// Moves to the next chunk (id, size, offset): Chunk, End when the FORM is used up, or Bad for a
// header or data past the FORM or the source, a source that fails, or a reader that read past
// the current chunk.
IffStep IffNext(IffWalker& w);

// The chunk writers: on the sink's sticky failure a writer checks once, at the end.
inline void PutChunkHeader(Sink& s, uint32_t id, uint32_t size) {
    Put32(s, id);
    Put32(s, size);
}
// "FORM", a size to be patched by PatchFormSize, and the form type.
inline void PutFormHeader(Sink& s, uint32_t type) {
    PutChunkHeader(s, Id("FORM"), 0);
    Put32(s, type);
}
// A string chunk: the characters and the NUL, plus a zero pad byte when that count is odd (the
// size counts the pad).
void PutStringChunk(Sink& s, uint32_t id, const char* str);
// Rewrites the FORM size at the start of the target: every byte written after the size field.
// False (and the sink failed) when the sink has failed, the size does not fit 32 bits, or the
// file cannot be rewritten.
bool PatchFormSize(Sink& s);

} // namespace zelt_io
