/*
 * Plays a module image from memory through libopenmpt and libxmp and records what each decoder
 * makes of it: order lengths, rows in playing order, durations and, for libopenmpt, sound levels.
 * Each play function opens its own decoder and frees it before returning, so calls share no state.
 * A module that does not load leaves the default result, or -1 for each time asked. Reached and
 * Loudest only search what PlayOpenMpt has stored.
 */
#include "decoders.h"

#include <libopenmpt/libopenmpt.h>
#include <xmp.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kRate = 8000;
constexpr int kChunk = 16; // frames between position reads: 2 ms

} // namespace

// Positions compare by order, then row. A jump can reach a later position before an earlier one,
// so all entries from the lower bound on are searched: with order 2 first reached at 8 s and order
// 1 at 12 s, Reached(1, 0) gives 8.
double OpenMptPlay::Reached(int order, int row) const {
    auto it = firstReached.lower_bound({order, row});
    double best = -1;
    for (; it != firstReached.end(); ++it)
        if (best < 0 || it->second < best) best = it->second;
    return best;
}

double OpenMptPlay::Loudest(double from, double to) const {
    double m = 0;
    for (size_t i = size_t(std::max(0.0, from * 10)); i < level.size() && double(i) < to * 10; ++i)
        m = std::max(m, level[i]);
    return m;
}

OpenMptPlay PlayOpenMpt(const std::vector<uint8_t>& image) {
    OpenMptPlay play;
    int error = 0;
    openmpt_module* mod = openmpt_module_create_from_memory2(image.data(), image.size(), openmpt_log_func_silent,
                                                             nullptr, openmpt_error_func_ignore, nullptr, &error,
                                                             nullptr, nullptr);
    if (!mod) return play;
    play.loaded = true;
    for (int32_t i = 0; i < openmpt_module_get_num_orders(mod); ++i)
        play.orderRows.push_back(openmpt_module_get_pattern_num_rows(mod, openmpt_module_get_order_pattern(mod, i)));
    play.duration = openmpt_module_get_duration_seconds(mod);

    int16_t buf[kChunk];
    uint64_t frames = 0;
    double sum = 0;
    int inLevel = 0;
    // One-pole low-pass filters at 250 Hz and 1500 Hz split the sound into three bands.
    const double kLow = 1 - std::exp(-2 * M_PI * 250.0 / kRate), kMid = 1 - std::exp(-2 * M_PI * 1500.0 / kRate);
    double low = 0, mid = 0;
    std::array<double, 3> band{};
    Position last{-1, -1};
    for (;;) {
        const Position now{openmpt_module_get_current_order(mod), openmpt_module_get_current_row(mod)};
        // Once sound has been rendered, a return to order 0 row 0 is not recorded, so the start
        // appears only once in rows.
        if (now != last && !(frames > 0 && now == Position{0, 0})) {
            play.rows.push_back(now);
            // emplace leaves an existing entry alone, so a row played again keeps its first time.
            play.firstReached.emplace(now, double(frames) / kRate);
            last = now;
        }
        const size_t n = openmpt_module_read_mono(mod, kRate, kChunk, buf);
        if (n == 0) break;
        for (size_t i = 0; i < n; ++i) {
            const double v = buf[i] / 32768.0;
            sum += v * v;
            // Each filter moves a fixed fraction of the way to the new sample, about 0.18 for low
            // and 0.69 for mid. The bands are low, mid - low and v - mid, which add up to v again.
            low += kLow * (v - low);
            mid += kMid * (v - mid);
            band[0] += low * low;
            band[1] += (mid - low) * (mid - low);
            band[2] += (v - mid) * (v - mid);
            // A tenth of a second is 800 samples. An unfinished tenth at the end is dropped: 10000
            // samples give 12 entries, though rendered is 1.25 s. The filters run on across the
            // boundary; only the sums restart.
            if (++inLevel == kRate / 10) {
                play.level.push_back(std::sqrt(sum / inLevel));
                for (double& b : band) b /= inLevel;
                play.bands.push_back(band);
                band = {};
                sum = 0;
                inLevel = 0;
            }
        }
        frames += n;
    }
    play.rendered = double(frames) / kRate;
    openmpt_module_destroy(mod);
    return play;
}

Structure PlayXmp(const std::vector<uint8_t>& image) {
    Structure s;
    xmp_context ctx = xmp_create_context();
    if (xmp_load_module_from_memory(ctx, image.data(), long(image.size())) != 0) {
        xmp_free_context(ctx);
        return s;
    }
    s.loaded = true;
    xmp_module_info mi;
    xmp_get_module_info(ctx, &mi);
    for (int i = 0; i < mi.mod->len; ++i) s.orderRows.push_back(mi.mod->xxp[mi.mod->xxo[i]]->rows);
    // If the player does not start, loaded stays true but duration is 0 and rows is empty.
    if (xmp_start_player(ctx, kRate, XMP_FORMAT_MONO) == 0) {
        xmp_frame_info fi;
        xmp_get_frame_info(ctx, &fi);
        s.duration = fi.total_time / 1000.0;
        Position last{-1, -1};
        while (xmp_play_frame(ctx) == 0) {
            xmp_get_frame_info(ctx, &fi);
            // libxmp starts the song over by itself, so this ends the loop, before the first
            // repeated row is recorded.
            if (fi.loop_count > 0) break;
            const Position now{fi.pos, fi.row};
            // A frame is one tick, so a row is seen several times in succession; a row played
            // again after a jump is added again.
            if (now != last) s.rows.push_back(now);
            last = now;
        }
        xmp_end_player(ctx);
    }
    xmp_release_module(ctx);
    xmp_free_context(ctx);
    return s;
}

std::vector<double> OpenMptTimes(const std::vector<uint8_t>& image, int rate, const std::vector<Position>& at) {
    std::vector<double> times(at.size(), -1.0);
    int error = 0;
    openmpt_module* mod = openmpt_module_create_from_memory2(image.data(), image.size(), openmpt_log_func_silent,
                                                             nullptr, openmpt_error_func_ignore, nullptr, &error,
                                                             nullptr, nullptr);
    if (!mod) return times;
    int16_t frame[2];
    openmpt_module_read_mono(mod, rate, 1, frame); // the mixer takes the rate from here on
    for (size_t i = 0; i < at.size(); ++i) {
        const double t = openmpt_module_set_position_order_row(mod, at[i].first, at[i].second);
        // The time counts only if the decoder landed exactly on the position asked for; otherwise
        // the -1 stays.
        if (openmpt_module_get_current_order(mod) == at[i].first && openmpt_module_get_current_row(mod) == at[i].second)
            times[i] = t;
    }
    openmpt_module_destroy(mod);
    return times;
}
