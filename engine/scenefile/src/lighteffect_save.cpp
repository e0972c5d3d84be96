// Light-effect file writer.
#include "lighteffect_io.h"
#include "zelt/lighteffect.h"
#include "zelt/texture.h"

#include <cstring>

using namespace zelt_lighteffect;

namespace {

bool WriteHeader(Sink& out, const char (&id)[5], uint32_t size) {
    uint8_t h[8];
    std::memcpy(h, id, 4);
    PutBE32(h + 4, size);
    return out.Write(h, 8);
}

bool WriteWords(Sink& out, const char (&id)[5], const uint32_t* words, int n) {
    if (!WriteHeader(out, id, static_cast<uint32_t>(4 * n))) return false;
    for (int i = 0; i < n; ++i) {
        uint8_t b[4];
        PutBE32(b, words[i]);
        if (!out.Write(b, 4)) return false;
    }
    return true;
}

// The string, its NUL and a zero pad byte when that count is odd; the size counts the pad.
bool WriteString(Sink& out, const char (&id)[5], const char* s) {
    const size_t n = std::strlen(s) + 1;
    const size_t size = n + (n & 1);
    if (size > UINT32_MAX) return false;
    const uint8_t pad = 0;
    return WriteHeader(out, id, static_cast<uint32_t>(size)) && out.Write(s, n) &&
           (size == n || out.Write(&pad, 1));
}

bool WriteEffect(Sink& out, const ZELT_LightEffect* e) {
    uint8_t head[12] = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'Z', 'E', 'L', 'T'};
    if (!out.Write(head, 12)) return false;
    const uint32_t value = e->EffectValue;
    if (!WriteWords(out, "LTEF", &value, 1)) return false;
    if (e->Name && !WriteString(out, "LENM", e->Name)) return false;
    for (const ZELT_LEffectElement* el = e->Elements; el; el = el->Next) {
        const uint32_t w[4] = {static_cast<uint32_t>(el->Position),
                               static_cast<uint32_t>(el->Scale), static_cast<uint32_t>(el->Level),
                               el->Mode};
        if (!WriteWords(out, "LEEL", w, 4)) return false;
        if (el->Name && !WriteString(out, "LEEN", el->Name)) return false;
        if (el->Map && el->Map->Name && !WriteString(out, "LEEM", el->Map->Name)) return false;
    }
    if (out.count - 8 > UINT32_MAX) return false;
    // The FORM size: everything after its own field.
    uint8_t size[4];
    PutBE32(size, static_cast<uint32_t>(out.count - 8));
    if (out.mem) {
        std::memcpy(out.mem + 4, size, 4);
        return true;
    }
    return std::fseek(out.file, 4, SEEK_SET) == 0 && std::fwrite(size, 1, 4, out.file) == 4;
}

} // namespace

uint32_t ZELT_SaveLightEffect(const ZELT_LightEffect* effect, const ZELT_TagItem* tags) {
    auto* status = ZELT_TagToPtr<int32_t>(ZELT_GetTagData(ZELT_LESAVE_STATUS, 0, tags));
    const auto* name = ZELT_TagToPtr<const char>(ZELT_GetTagData(ZELT_LESAVE_NAME, 0, tags));
    auto* buffer = ZELT_TagToPtr<uint8_t>(ZELT_GetTagData(ZELT_LESAVE_BUFFER, 0, tags));
    const ZELT_TagItem* capTag = ZELT_FindTagItem(ZELT_LESAVE_CAPACITY, tags);

    Sink out;
    bool ok = false;
    if (effect && name) {
        out.file = std::fopen(name, "wb");
        ok = out.file && WriteEffect(out, effect);
        if (out.file && std::fclose(out.file) != 0) ok = false;
    } else if (effect && buffer) {
        out.mem = buffer;
        out.capacity = capTag ? static_cast<size_t>(capTag->ti_Data) : SIZE_MAX;
        ok = WriteEffect(out, effect);
    }
    if (!ok) {
        if (status) *status = -1;
        return 0;
    }
    if (status) *status = 0;
    return static_cast<uint32_t>(out.count);
}
