// Audio mode identifiers: taking them apart, naming them, and the list the preferences tool
// offers.
#include "zelt/audio.h"

#include <cstdio>

// Turns a mode identifier into settings, a line of text or a table entry, and brings a requested
// frequency into range. Describing goes through the decoder, so its text shows the settings in
// force and not the raw bits. The table ends at the entry with a null name.
const ZELT_AudioMode ZELT_AudioModes[] = {
    {ZELT_AUDIO_OUTPUT_DEVICE, "default"},
    {ZELT_AUDIO_RESAMPLER_SINC, "stereo-sinc"},
    {ZELT_AUDIO_RESAMPLER_CUBIC, "stereo-cubic"},
    {ZELT_AUDIO_RESAMPLER_LINEAR, "stereo-linear"},
    {ZELT_AUDIO_RESAMPLER_NONE, "stereo-nearest"},
    {ZELT_AUDIO_RESAMPLER_AMIGA, "stereo-amiga"},
    {ZELT_AUDIO_RESAMPLER_AMIGA | ZELT_AudioSeparation(50), "stereo-amiga-50"},
    {ZELT_AUDIO_MONO | ZELT_AUDIO_RESAMPLER_SINC, "mono-sinc"},
    {ZELT_AUDIO_MONO | ZELT_AUDIO_RESAMPLER_AMIGA, "mono-amiga"},
    {ZELT_AUDIO_OUTPUT_SILENT, "silent"},
    {0, nullptr},
};

ZELT_AudioSettings ZELT_DecodeAudioMode(uint32_t id) {
    ZELT_AudioSettings s;
    // An output value other than silent, unknown ones included, counts as the device.
    s.Output = (id & ZELT_AUDIO_OUTPUT_MASK) == ZELT_AUDIO_OUTPUT_SILENT ? ZELT_AUDIO_OUTPUT_SILENT
                                                                         : ZELT_AUDIO_OUTPUT_DEVICE;
    s.Mono = (id & ZELT_AUDIO_MONO) != 0;
    s.Resampler = id & ZELT_AUDIO_RESAMPLER_MASK;
    // The shifted value later indexes two tables of six entries, the names below and the filter
    // lengths in CreateModule, so a larger one must not pass.
    if (s.Resampler > ZELT_AUDIO_RESAMPLER_AMIGA) s.Resampler = ZELT_AUDIO_RESAMPLER_DEFAULT;
    s.SeparationPercent = (id & ZELT_AUDIO_SEPARATION_MASK) >> ZELT_AUDIO_SEPARATION_SHIFT;
    // Zero stands for "not given", so 0% cannot be asked for: 50 stays 50, while 0 and 201 both
    // become 100.
    if (s.SeparationPercent == 0 || s.SeparationPercent > 200) s.SeparationPercent = 100;
    return s;
}

const char* ZELT_DescribeAudioMode(uint32_t id, char* buf, size_t size) {
    static const char* const resamplers[] = {"default", "nearest", "linear", "cubic", "sinc", "Amiga"};
    const ZELT_AudioSettings s = ZELT_DecodeAudioMode(id);
    if (size == 0) return buf;
    if (s.Output == ZELT_AUDIO_OUTPUT_SILENT) {
        std::snprintf(buf, size, "silent");
        return buf;
    }
    std::snprintf(buf, size, "device, %s, %s resampler, %u%% separation",
                  s.Mono ? "mono" : "stereo", resamplers[s.Resampler >> ZELT_AUDIO_RESAMPLER_SHIFT],
                  s.SeparationPercent);
    return buf;
}

uint32_t ZELT_AudioRequestRate(uint32_t audioFrequency) {
    // Zero is tested before the lower bound, otherwise it would become 8000.
    if (audioFrequency == 0) return 44100;
    if (audioFrequency < 8000) return 8000;
    if (audioFrequency > 192000) return 192000;
    return audioFrequency;
}
