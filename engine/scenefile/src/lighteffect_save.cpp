// Light-effect file writer.
#include "lighteffect_chunks.h"
#include "zelt/lighteffect.h"

#include <cstdio>

using namespace zelt_lighteffect;
using zelt_io::Id;
using zelt_io::Sink;

namespace {

// The size is known only after the chunks are out, so PatchFormSize fills it in and its result
// stands for the whole write. An unnamed effect without elements takes 24 bytes: 12 for the form
// header and 12 for LTEF.
bool WriteEffect(Sink& out, const ZELT_LightEffect* e) {
    zelt_io::PutFormHeader(out, Id("ZELT"));
    PutEffectChunks(out, e);
    return zelt_io::PatchFormSize(out);
}

} // namespace

uint32_t ZELT_SaveLightEffect(const ZELT_LightEffect* effect, const ZELT_TagItem* tags) {
    auto* status = ZELT_TagToPtr<int32_t>(ZELT_GetTagData(ZELT_LESAVE_STATUS, 0, tags));
    const auto* name = ZELT_TagToPtr<const char>(ZELT_GetTagData(ZELT_LESAVE_NAME, 0, tags));
    auto* buffer = ZELT_TagToPtr<uint8_t>(ZELT_GetTagData(ZELT_LESAVE_BUFFER, 0, tags));
    const ZELT_TagItem* capTag = ZELT_FindTagItem(ZELT_LESAVE_CAPACITY, tags);

    Sink out;
    bool ok = false;
    // The name wins; the buffer is not tried when the file cannot be opened.
    if (effect && name) {
        out.file = std::fopen(name, "wb");
        ok = out.file && WriteEffect(out, effect);
        // Closing flushes buffered bytes, so a full disk may show up only here; the save then
        // fails although the writes went through.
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
