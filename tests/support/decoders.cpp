/*
 * Plays a module image through libopenmpt or libxmp and records in a Decoded which rows came up,
 * when, and how loud the first channel was. Both decode functions repeat one cycle: Listener::At
 * notes the position, then Listener::Block takes in the samples rendered from it and advances the
 * frame count. At therefore has to run first, or a row would be timed at its block's end.
 * OpenMptTimes skips this cycle and seeks to each position instead.
 */
#include "decoders.h"

#include <libopenmpt/libopenmpt.h>
#include <xmp.h>

#include <algorithm>
#include <cmath>

namespace {

// Collects what a decoder heard, frame block by frame block.
struct Listener {
    Decoded& d;
    const DecodeOptions& o;
    // Matches no real position, so the first row is recorded.
    Position last{-1, -1};
    double sum = 0;
    int inLevel = 0;

    // The position playback is at before the next block. libopenmpt reports order 0, row 0
    // again once the song has ended; that is not a row heard.
    void At(Position now) {
        if (now == last || (d.frames > 0 && now == Position{0, 0})) return;
        d.rows.push_back(now);
        // emplace leaves an existing entry alone: a row played again is listed again in rows but
        // keeps its earliest time.
        d.firstReached.emplace(now, double(d.frames) / o.rate);
        last = now;
    }
    void Block(const int16_t* pcm, size_t frames) {
        const size_t channels = o.stereo ? 2 : 1;
        if (o.keepSound) d.sound.insert(d.sound.end(), pcm, pcm + frames * channels);
        for (size_t i = 0; i < frames; ++i) {
            const int16_t v = pcm[i * channels];
            const double x = v / 32768.0;
            sum += x * x;
            // A level closes every rate / 10 frames, 4410 at 44100 Hz; a shorter remainder at the
            // song's end gives no entry.
            if (++inLevel == o.rate / 10) {
                d.level.push_back(std::sqrt(sum / inLevel));
                sum = 0;
                inLevel = 0;
            }
        }
        d.frames += frames;
    }
};

openmpt_module* OpenMpt(const std::vector<uint8_t>& image, std::string* error) {
    int code = 0;
    const char* message = nullptr;
    openmpt_module* mod = openmpt_module_create_from_memory2(
        image.data(), image.size(), openmpt_log_func_silent, nullptr, openmpt_error_func_store,
        nullptr, &code, &message, nullptr);
    if (!mod && error) *error = message ? message : "libopenmpt refused the module";
    // The message is copied into *error above because this call releases it.
    openmpt_free_string(message);
    return mod;
}

} // namespace

double Decoded::Reached(int order, int row) const {
    double best = -1;
    // Jumps can make a later position play earlier, so all entries from here on are compared. If
    // 2/0 came at 0.96 s and 1/0 at 1.44 s, Reached(1, 0) gives 0.96.
    for (auto it = firstReached.lower_bound({order, row}); it != firstReached.end(); ++it)
        if (best < 0 || it->second < best) best = it->second;
    return best;
}

double Decoded::Loudest(double from, double to) const {
    double m = 0;
    // level[i] starts at i / 10 s: from 0.25 to 0.5 takes entries 2, 3 and 4, including the tenth
    // that began before `from`.
    for (size_t i = size_t(std::max(0.0, from * 10)); i < level.size() && double(i) < to * 10; ++i)
        m = std::max(m, level[i]);
    return m;
}

Decoded DecodeOpenMpt(const std::vector<uint8_t>& image, const DecodeOptions& o) {
    Decoded d;
    d.rate = o.rate;
    openmpt_module* mod = OpenMpt(image, &d.error);
    if (!mod) return d;
    d.loaded = true;
    d.channels = o.stereo ? 2 : 1;
    openmpt_module_set_repeat_count(mod, o.repeat);
    if (o.asPlayer) {
        openmpt_module_ctl_set_text(mod, "play.at_end", "stop");
        openmpt_module_ctl_set_integer(mod, "dither", 0);
    }
    for (int32_t i = 0; i < openmpt_module_get_num_orders(mod); ++i)
        d.orderRows.push_back(openmpt_module_get_pattern_num_rows(mod, openmpt_module_get_order_pattern(mod, i)));
    d.estimatedSeconds = openmpt_module_get_duration_seconds(mod);
    Listener l{d, o};
    std::vector<int16_t> buffer(o.block * 2);
    for (;;) {
        // Asked before the read, which moves the position on. A row starting inside a block is
        // noticed only at the next one, so o.block sets the timing error: 16 frames are 0.36 ms at
        // 44100 Hz, 512 are 11.6 ms.
        l.At({openmpt_module_get_current_order(mod), openmpt_module_get_current_row(mod)});
        const size_t got = o.stereo ? openmpt_module_read_interleaved_stereo(mod, o.rate, o.block, buffer.data())
                                    : openmpt_module_read_mono(mod, o.rate, o.block, buffer.data());
        if (got == 0) break;
        l.Block(buffer.data(), got);
    }
    openmpt_module_destroy(mod);
    return d;
}

// Blocks here are libxmp's frames, one tick each, so o.block, o.asPlayer and o.repeat have no
// effect.
Decoded DecodeXmp(const std::vector<uint8_t>& image, const DecodeOptions& o) {
    Decoded d;
    d.rate = o.rate;
    xmp_context ctx = xmp_create_context();
    // libxmp takes a non-const pointer but only reads the image.
    if (xmp_load_module_from_memory(ctx, const_cast<uint8_t*>(image.data()), long(image.size())) != 0) {
        d.error = "libxmp refused the module";
        xmp_free_context(ctx);
        return d;
    }
    d.loaded = true;
    d.channels = o.stereo ? 2 : 1;
    xmp_module_info mi;
    xmp_get_module_info(ctx, &mi);
    for (int i = 0; i < mi.mod->len; ++i) d.orderRows.push_back(mi.mod->xxp[mi.mod->xxo[i]]->rows);
    if (xmp_start_player(ctx, o.rate, o.stereo ? 0 : XMP_FORMAT_MONO) == 0) {
        Listener l{d, o};
        xmp_frame_info fi;
        xmp_get_frame_info(ctx, &fi);
        d.estimatedSeconds = fi.total_time / 1000.0;
        while (xmp_play_frame(ctx) == 0) {
            xmp_get_frame_info(ctx, &fi);
            // libxmp starts the song over by itself; the first frame of the second pass is dropped
            // uncounted.
            if (fi.loop_count > 0) break;
            l.At({fi.pos, fi.row});
            // buffer_size is in bytes: a 16-bit stereo frame takes 4, a mono one 2.
            l.Block(static_cast<const int16_t*>(fi.buffer), size_t(fi.buffer_size) / (o.stereo ? 4 : 2));
        }
        xmp_end_player(ctx);
    }
    xmp_release_module(ctx);
    xmp_free_context(ctx);
    return d;
}

std::vector<double> OpenMptTimes(const std::vector<uint8_t>& image, int rate, const std::vector<Position>& at) {
    std::vector<double> times(at.size(), -1.0);
    openmpt_module* mod = OpenMpt(image, nullptr);
    if (!mod) return times;
    int16_t frame[2];
    openmpt_module_read_mono(mod, rate, 1, frame); // the mixer takes the rate from here on
    for (size_t i = 0; i < at.size(); ++i) {
        const double t = openmpt_module_set_position_order_row(mod, at[i].first, at[i].second);
        // The seek may land elsewhere, so the time counts only if the module now stands at the
        // requested row; otherwise the entry stays -1.
        if (openmpt_module_get_current_order(mod) == at[i].first && openmpt_module_get_current_row(mod) == at[i].second)
            times[i] = t;
    }
    openmpt_module_destroy(mod);
    return times;
}
