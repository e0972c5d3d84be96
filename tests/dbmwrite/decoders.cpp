/*
 * Renders a module image to its end in two independent decoders and fills the same kind of result
 * from each, so that the two can be compared. Both paths load the image, return early with the
 * error text if it is refused, and otherwise loop: render a piece, note the row it belongs to,
 * count its frames and keep the left channel if asked. They differ in how the end shows itself:
 * libopenmpt delivers no more frames, while libxmp reports that the song has looped.
 */
#include "decoders.h"

#include <libopenmpt/libopenmpt.h>
#include <xmp.h>

namespace {

// Only the last entry is compared, so repeated reports of one row collapse while a later return to
// it counts again: (0,0) (0,0) (0,1) (0,0) gives three entries.
void AddRow(DecoderRun& run, int order, int row) {
    if (run.Rows.empty() || !(run.Rows.back() == RowPos{order, row})) {
        run.Rows.push_back({order, row});
    }
}

} // namespace

DecoderRun RunOpenMpt(const std::vector<uint8_t>& image, bool keepSound) {
    DecoderRun run;
    int error = 0;
    const char* message = nullptr;
    openmpt_module* mod = openmpt_module_create_from_memory2(
        image.data(), image.size(), openmpt_log_func_silent, nullptr, openmpt_error_func_store,
        nullptr, &error, &message, nullptr);
    if (!mod) {
        // The text is copied into the result before libopenmpt's string is freed.
        run.Error = message ? message : "load failed";
        openmpt_free_string(message);
        return run;
    }
    openmpt_free_string(message);
    run.Loaded = true;
    openmpt_module_set_repeat_count(mod, 0);
    // Together with the repeat count of 0 this makes the read return 0 at the song's end, which is
    // what ends the loop below.
    openmpt_module_ctl_set_text(mod, "play.at_end", "stop");
    openmpt_module_ctl_set_integer(mod, "dither", 0);
    run.EstimatedSeconds = openmpt_module_get_duration_seconds(mod);

    // Small reads, so that every row shows up between two of them.
    constexpr size_t kChunk = 16;
    int16_t buffer[kChunk * 2];
    for (;;) {
        const size_t got = openmpt_module_read_interleaved_stereo(mod, kDecoderRate, kChunk, buffer);
        if (got == 0) break;
        run.Frames += got;
        if (keepSound) {
            for (size_t i = 0; i < got; i++) run.Left.push_back(buffer[2 * i]);
        }
        // A short read means the song ended inside this piece, so the position is not noted as a
        // row then.
        if (got == kChunk) {
            AddRow(run, openmpt_module_get_current_order(mod), openmpt_module_get_current_row(mod));
        }
    }
    openmpt_module_destroy(mod);
    return run;
}

DecoderRun RunXmp(const std::vector<uint8_t>& image, bool keepSound) {
    DecoderRun run;
    xmp_context ctx = xmp_create_context();
    // libxmp takes a non-const pointer but only reads the image.
    if (xmp_load_module_from_memory(ctx, const_cast<uint8_t*>(image.data()),
                                    static_cast<long>(image.size())) != 0) {
        run.Error = "libxmp refused the module";
        xmp_free_context(ctx);
        return run;
    }
    run.Loaded = true;
    xmp_start_player(ctx, kDecoderRate, 0);
    xmp_frame_info fi;
    bool first = true;
    while (xmp_play_frame(ctx) == 0) {
        xmp_get_frame_info(ctx, &fi);
        if (first) run.EstimatedSeconds = fi.total_time / 1000.0;
        first = false;
        // Tested before anything is added, so the first frame of the repeat enters neither the
        // rows nor the length.
        if (fi.loop_count > 0) break;
        AddRow(run, fi.pos, fi.row);
        // Format 0 is 16-bit stereo, 4 bytes a frame: 3528 bytes are 882 frames.
        const int frames = fi.buffer_size / 4;
        run.Frames += static_cast<uint64_t>(frames);
        if (keepSound) {
            const int16_t* pcm = static_cast<const int16_t*>(fi.buffer);
            for (int i = 0; i < frames; i++) run.Left.push_back(pcm[2 * i]);
        }
    }
    xmp_end_player(ctx);
    xmp_release_module(ctx);
    xmp_free_context(ctx);
    return run;
}
