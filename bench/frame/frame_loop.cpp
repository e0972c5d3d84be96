// The benchmark frame drawn a given number of times, with nothing else around it: for counting
// instructions with callgrind, whose counts (unlike times on a shared machine) repeat exactly.
// Prints a hash of the last frame's pens, so that a change to the renderer can be checked to
// leave the picture as it was.
//   valgrind --tool=callgrind build/bench/frame/frame_loop 640 400 10
#include "frame_scene.h"

#include "zelt/display.h"
#include "zelt/view.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const int32_t w = argc > 1 ? std::atoi(argv[1]) : 640;
    const int32_t h = argc > 2 ? std::atoi(argv[2]) : 400;
    const int frames = argc > 3 ? std::atoi(argv[3]) : 10;
    const ZELT_RenderRect area = ZELT_RenderArea(w, h, 0);
    benchframe::Setup s;
    if (!benchframe::Open(s, static_cast<uint32_t>(area.Width), static_cast<uint32_t>(area.Height))) {
        std::fprintf(stderr, "frame_loop: the scene, its tables or the view could not be made\n");
        benchframe::Close(s);
        return 1;
    }
    for (int i = 0; i < frames; ++i) benchframe::Frame(s);
    // FNV-1a over the render area's pens.
    uint64_t hash = 0xcbf29ce484222325ull;
    const size_t n = size_t{s.view->Width} * s.view->Height;
    for (size_t i = 0; i < n; ++i) hash = (hash ^ s.view->ChunkyBuffer[i]) * 0x100000001b3ull;
    std::printf("%ux%u, %d frames, last frame %016llx\n", s.view->Width, s.view->Height, frames,
                static_cast<unsigned long long>(hash));
    benchframe::Close(s);
    return 0;
}
