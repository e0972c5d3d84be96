// libopenmpt's own render of a module, the reference the player's sound is checked against.
#pragma once

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>

#include <cstdint>
#include <vector>

// libopenmpt's own render of the whole song, as the player sets it up by default, read in
// blocks of 512 frames from the start. (libopenmpt rounds its volume ramps per mixing chunk, so
// reads sliced differently differ by one step here and there; the player always reads whole
// blocks of 512, whatever the video frame rate or the device buffer.)
inline std::vector<int16_t> ReferenceRender(const std::vector<uint8_t>& image, uint32_t rate, bool mono,
                                     int32_t repeat) {
    openmpt_module* mod = openmpt_module_create_from_memory2(
        image.data(), image.size(), openmpt_log_func_silent, nullptr, openmpt_error_func_store,
        nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(mod, nullptr);
    std::vector<int16_t> pcm;
    if (!mod) return pcm;
    openmpt_module_ctl_set_text(mod, "play.at_end", "stop");
    openmpt_module_ctl_set_integer(mod, "dither", 0);
    openmpt_module_set_repeat_count(mod, repeat);
    int16_t buffer[512 * 2];
    for (;;) {
        const size_t got = mono ? openmpt_module_read_mono(mod, static_cast<int32_t>(rate), 512, buffer)
                                : openmpt_module_read_interleaved_stereo(mod, static_cast<int32_t>(rate), 512, buffer);
        if (got == 0) break;
        pcm.insert(pcm.end(), buffer, buffer + got * (mono ? 1 : 2));
    }
    openmpt_module_destroy(mod);
    return pcm;
}
