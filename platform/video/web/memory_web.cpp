// AvailMem in a web page: what the page's memory may still grow by, up to the most the browser
// gives a WebAssembly program.
#include <emscripten/heap.h>

#include "zelt/plat_video.h"

uint64_t AvailMem(uint32_t) {
    const size_t max = emscripten_get_heap_max(), used = emscripten_get_heap_size();
    return max > used ? max - used : 0;
}
