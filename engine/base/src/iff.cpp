// The IFF chunk walker and chunk writers.
#include "zelt/iff.h"

#include <cstring>

namespace zelt_io {

bool IffOpen(IffWalker& w, Source& src, uint32_t type) {
    w = IffWalker{};
    w.src = &src;
    uint8_t head[12];
    if (!src.Read(head, 12) || GetBE32(head) != Id("FORM") || GetBE32(head + 8) != type)
        return false;
    const uint32_t formSize = GetBE32(head + 4);
    if (formSize < 4) return false;
    // The FORM size counts the 4 bytes of the form type, which are already read, so left starts as
    // the bytes of chunks alone.
    w.left = formSize - 4;
    return true;
}

IffStep IffNext(IffWalker& w) {
    Source& src = *w.src;
    if (w.started) {
        // The reader may have stopped anywhere in the data: with offset 20, size 5 and pos 22, the
        // skip is 3 bytes.
        const uint64_t end = w.offset + w.size;
        if (src.pos > end || !src.Skip(end - src.pos)) return IffStep::Bad;
        if ((w.size & 1) && w.left != 0) {
            w.left -= 1;
            // The FORM's last byte is the pad: the walk ends without reading it.
            if (w.left != 0 && !src.Skip(1)) return IffStep::Bad;
        }
    }
    if (w.left == 0) return IffStep::End;
    uint8_t header[8];
    if (w.left < 8 || !src.Read(header, 8)) return IffStep::Bad;
    w.left -= 8;
    const uint32_t size = GetBE32(header + 4);
    // Checked before id, size and offset change, so on Bad they still describe the previous chunk.
    if (size > w.left || size > src.Left()) return IffStep::Bad;
    w.left -= size;
    w.id = GetBE32(header);
    w.size = size;
    w.offset = src.pos;
    w.started = true;
    return IffStep::Chunk;
}

void PutStringChunk(Sink& s, uint32_t id, const char* str) {
    const size_t len = std::strlen(str) + 1;
    // Rounds up to even: "abc" takes 4 bytes and no pad, "ab" takes 3 and is stored as 4.
    const size_t size = len + (len & 1);
    if (size > UINT32_MAX) {
        s.failed = true;
        return;
    }
    PutChunkHeader(s, id, static_cast<uint32_t>(size));
    s.Write(str, len);
    if (size != len) s.Write("", 1);
}

bool PatchFormSize(Sink& s) {
    // The identifier and the size field itself are not counted, so a target of 20 bytes stores 12.
    if (s.failed || s.count < 8 || s.count - 8 > UINT32_MAX) {
        s.failed = true;
        return false;
    }
    uint8_t b[4];
    PutBE32(b, static_cast<uint32_t>(s.count - 8));
    // The patch leaves count alone but moves a file's position to byte 8, so it must come after
    // the last sequential write.
    if (s.mem) {
        std::memcpy(s.mem + 4, b, 4);
    } else if (std::fseek(s.file, 4, SEEK_SET) != 0 || std::fwrite(b, 1, 4, s.file) != 4) {
        s.failed = true;
    }
    return !s.failed;
}

} // namespace zelt_io
