// libopenmpt's own render of a module, the reference the player's sound is checked against.
#pragma once

#include "decoders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// libopenmpt's render of the whole song, set up as the player sets it up, read in blocks of 512
// frames from the start. (libopenmpt rounds its volume ramps per mixing chunk, so reads sliced
// differently differ by one step here and there; the player always reads whole blocks of 512,
// whatever the video frame rate or the device buffer.)
inline std::vector<int16_t> ReferenceRender(const std::vector<uint8_t>& image, uint32_t rate, bool mono,
                                            int32_t repeat) {
    const Decoded d = DecodeOpenMpt(image, {.rate = static_cast<int>(rate), .stereo = !mono,
                                            .keepSound = true, .block = 512, .repeat = repeat});
    EXPECT_TRUE(d.loaded) << d.error;
    return d.sound;
}
