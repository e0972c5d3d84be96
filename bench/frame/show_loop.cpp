// Every scene of the generated shows drawn at a number of moments, with nothing else around the
// frames: for counting instructions with callgrind, whose counts repeat exactly, and for
// checking that a change to the renderer leaves every frame of the shows' scenes as it was (the
// hash of all frames is printed, and each scene's time per frame).
//   ZELT_WORKERS=1 valgrind --tool=callgrind build/bench/frame/show_loop 1920 4
//   build/bench/frame/show_loop WIDTH MOMENTS [karvelle|tolmenn|all [SCENE]]
// SCENE keeps the scenes whose file name holds it (such as Star).
#include "show_frames.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    const int width = argc > 1 ? std::atoi(argv[1]) : 1920;
    const int moments = argc > 2 ? std::atoi(argv[2]) : 4;
    const char* only = argc > 3 && std::strcmp(argv[3], "all") != 0 ? argv[3] : nullptr;
    const char* named = argc > 4 ? argv[4] : nullptr;
    if (width < static_cast<int>(zview::kMinWidth) || width > static_cast<int>(zview::kMaxWidth) ||
        moments < 1) {
        std::fprintf(stderr, "usage: show_loop WIDTH MOMENTS [karvelle|tolmenn|all [SCENE]]\n");
        return 2;
    }
    uint64_t hash = 0xcbf29ce484222325ull;
    double total = 0;
    int frames = 0;
    for (const dg::ShowScene& s : dg::kShowScenes) {
        if (only && std::strcmp(only, showframes::ShowName(s.show)) != 0) continue;
        if (named && !std::strstr(s.scene, named)) continue;
        showframes::Scene scene;
        std::string error;
        if (!scene.Open(s, static_cast<uint32_t>(width), static_cast<uint32_t>(moments), &error)) {
            std::fprintf(stderr, "show_loop: %s: %s\n", s.scene, error.c_str());
            return 1;
        }
        const size_t n = size_t{scene.context.width()} * scene.context.height();
        double ms = 0;
        for (uint32_t k = 0; k < scene.moments; ++k) {
            const auto start = std::chrono::steady_clock::now();
            const uint8_t* pens = scene.Draw(k);
            ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                      .count();
            if (!pens) {
                std::fprintf(stderr, "show_loop: %s drew nothing\n", s.scene);
                return 1;
            }
            // FNV-1a over every frame's pens, outside the time.
            for (size_t i = 0; i < n; ++i) hash = (hash ^ pens[i]) * 0x100000001b3ull;
        }
        std::printf("%-9s %-22s %7.3f ms per frame\n", showframes::ShowName(s.show), s.scene,
                    ms / scene.moments);
        total += ms;
        frames += static_cast<int>(scene.moments);
    }
    if (frames == 0) {
        std::fprintf(stderr, "show_loop: no scene is named so\n");
        return 2;
    }
    std::printf("%d frames at %dx%u: %.3f ms per frame, all frames %016llx\n", frames, width,
                zview::RenderHeight(static_cast<uint32_t>(width)), total / frames,
                static_cast<unsigned long long>(hash));
    return 0;
}
