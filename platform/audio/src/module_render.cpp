// libopenmpt side of the player: making the module object from an image, and rendering it in
// small chunks, each chunk's position published for the program to read.
#include "player.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cstring>

openmpt_module* CreateModule(const void* image, size_t length, const ZELT_AudioSettings& settings,
                             uint32_t playCount, std::string* error) {
    int code = 0;
    const char* message = nullptr;
    openmpt_module* mod =
        openmpt_module_create_from_memory2(image, length, openmpt_log_func_silent, nullptr,
                                           openmpt_error_func_store, nullptr, &code, &message,
                                           nullptr);
    if (!mod) {
        if (message && *message) {
            *error = message;
        } else {
            const char* text = openmpt_error_string(code);
            *error = text ? text : "not a module";
            openmpt_free_string(text);
        }
        openmpt_free_string(message);
        return nullptr;
    }
    openmpt_free_string(message);

    // Stop at the end of the song (no fade-out), so that the end falls on the last row.
    openmpt_module_ctl_set_text(mod, "play.at_end", "stop");
    openmpt_module_set_repeat_count(mod, playCount == 0 ? -1 : static_cast<int32_t>(playCount - 1));
    // No dither: the same module renders to the same samples every time (captures, tests).
    openmpt_module_ctl_set_integer(mod, "dither", 0);

    // Amiga emulation: libopenmpt's Paula resampler for the formats it applies it to; the
    // others (DBM0 among them) play without interpolation, the sample-and-hold sound of Paula.
    static const int32_t filterLength[] = {0, 1, 2, 4, 8, 1};
    const uint32_t resampler = settings.Resampler >> ZELT_AUDIO_RESAMPLER_SHIFT;
    openmpt_module_set_render_param(mod, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH,
                                    filterLength[resampler]);
    openmpt_module_ctl_set_boolean(mod, "render.resampler.emulate_amiga",
                                   settings.Resampler == ZELT_AUDIO_RESAMPLER_AMIGA);
    openmpt_module_set_render_param(mod, OPENMPT_MODULE_RENDER_STEREOSEPARATION_PERCENT,
                                    static_cast<int32_t>(settings.SeparationPercent));
    return mod;
}

void DestroyModule(openmpt_module* module) {
    if (module) openmpt_module_destroy(module);
}

namespace {

uint32_t CurrentPosition(openmpt_module* mod) {
    const int32_t order = std::clamp(openmpt_module_get_current_order(mod), 0, 0xFFFF);
    const int32_t row = std::clamp(openmpt_module_get_current_row(mod), 0, 0xFFFF);
    return static_cast<uint32_t>(order) << 16 | static_cast<uint32_t>(row);
}

} // namespace

void RenderModule(ModuleRender* r, int16_t* out, uint32_t frames) {
    while (frames > 0) {
        if (r->BlockUsed == r->BlockFill) {
            if (r->Ended) {
                std::memset(out, 0, static_cast<size_t>(frames) * r->Channels * sizeof(int16_t));
                r->Rendered += frames;
                return;
            }
            // The position before reading is the row of the block's first frame (or of the
            // frame before it, when a row starts right there): a row is reported from the
            // block after the one it starts in at the latest, never before it is played.
            const uint32_t pos = CurrentPosition(r->Module);
            r->Furthest = std::max(r->Furthest, pos);
            PublishPosition(r->Ring, r->Rendered, static_cast<uint64_t>(pos) << 32 | r->Furthest);
            const int32_t rate = static_cast<int32_t>(r->Rate);
            const size_t got = r->Channels == 1
                                   ? openmpt_module_read_mono(r->Module, rate, kBlockFrames, r->Block)
                                   : openmpt_module_read_interleaved_stereo(r->Module, rate, kBlockFrames, r->Block);
            r->BlockFill = static_cast<uint32_t>(got);
            r->BlockUsed = 0;
            if (got < kBlockFrames) {
                // The song has ended (libopenmpt reads order and row 0/0 from here on).
                r->Ended = true;
                PublishPosition(r->Ring, r->Rendered + got, kEnded);
            }
            continue;
        }
        const uint32_t n = std::min(frames, r->BlockFill - r->BlockUsed);
        std::memcpy(out, r->Block + static_cast<size_t>(r->BlockUsed) * r->Channels,
                    static_cast<size_t>(n) * r->Channels * sizeof(int16_t));
        r->BlockUsed += n;
        r->Rendered += n;
        out += static_cast<size_t>(n) * r->Channels;
        frames -= n;
    }
}
