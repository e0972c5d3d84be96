// Tag-list lookup and hook calls.
#include "zelt/base.h"

const ZELT_TagItem* ZELT_FindTagItem(uint32_t tag, const ZELT_TagItem* tags) {
    if (!tags) return nullptr;
    // The end mark is tested first, so looking up ZELT_TAG_DONE itself gives null.
    for (const ZELT_TagItem* t = tags; t->ti_Tag != ZELT_TAG_DONE; ++t)
        if (t->ti_Tag == tag) return t;
    return nullptr;
}

uintptr_t ZELT_GetTagData(uint32_t tag, uintptr_t def, const ZELT_TagItem* tags) {
    const ZELT_TagItem* t = ZELT_FindTagItem(tag, tags);
    // A tag that is present with value 0 gives 0, not def; only absence selects the default.
    return t ? t->ti_Data : def;
}

uintptr_t ZELT_CallHook(ZELT_Hook* hook, void* object, void* message) {
    if (!hook || !hook->h_Entry) return 0;
    return hook->h_Entry(hook, object, message);
}
