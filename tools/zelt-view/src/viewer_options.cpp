// The command line of zelt-view, and the names of the frames it writes.
#include "zelt/viewer.h"
#include "zelt/workers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace zview {

namespace {

// Accepts the text when strtod consumed it to the last character and the result is finite, so
// "1.5s", "inf" and "nan" are refused while "1e3" passes. *value may be overwritten even when the
// answer is false.
bool ParseNumber(const std::string& text, double* value) {
    // Without this test an empty text would pass: strtod stops at the start, which is also the
    // end, and yields 0.
    if (text.empty()) return false;
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(*value);
}

// Stricter than ParseNumber: from_chars takes no leading blank and no plus sign, so " 5" and "+5"
// fail. A number too large for 64 bits comes back as an error in ec, and "320px" fails because ptr
// stops before the end.
bool ParseInt(const std::string& text, int64_t* value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, *value);
    return !text.empty() && ec == std::errc() && ptr == end;
}

// Also requires that the time fits the 32-bit tick count. FrameTimes relies on this check: its
// value_or(0) would otherwise turn a time that is too large into 0 without a word.
bool ParseSeconds(const std::string& text, double* value) {
    return ParseNumber(text, value) && *value >= 0 && SecondsToTicks(*value).has_value();
}

// Keeps empty parts, so "1,,2" gives three and an empty text gives one. The number parsers then
// refuse the empty part, which is how a stray separator gets reported.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    // Runs one past the last character so that the end of the text closes the last part just as a
    // separator would.
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == separator) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    return parts;
}

// Counts the frames from start to end, both included. Needs seqStep > 0 and seqEnd >= seqStart,
// which ParseCommandLine checks first. For 0:0.3:0.1 the division gives 2.9999999999999996; the
// tolerance lifts it over 3, so the result is 4 and not 3. For 0:1:0.3 it is also 4, and the last
// frame is at 0.9, not at the end.
size_t SequenceLength(const CommandLine& cl) {
    // A small tolerance keeps an end that the steps reach exactly despite rounding.
    return static_cast<size_t>(std::floor((cl.seqEnd - cl.seqStart) / cl.seqStep + 1e-9)) + 1;
}

} // namespace

// The limits and defaults are spelled out in this text, while the messages of ParseCommandLine
// build theirs from the constants. A changed constant needs a change here too.
const char* UsageText() {
    return "usage: zelt-view [options] scene.zelt palette.palette\n"
           "       zelt-view [options] -sheet out.png scene.zelt palette.palette [scene palette "
           "...]\n"
           "       zelt-view [-C DIR] -list scene.zelt palette.palette [scene palette ...]\n"
           "Renders a scene headless into indexed PNG pictures (pens and palette kept).\n"
           "  -t T1,T2,...      times in seconds (default: 0)\n"
           "  -seq S:E:STEP     every STEP seconds from S up to E\n"
           "  -o PATTERN        output names, one %d for the frame number (default frame%03d.png)\n"
           "  -w WIDTH          render width (8..8192; the height is WIDTH * 10 / 16; default "
           "320,\n"
           "                    160 on a contact sheet)\n"
           "  -shine FILE       65536-byte shine table (default: made from the palette)\n"
           "  -wire             draw every face in the wire mode\n"
           "  -far N            far plane (default 64000; the programs also use 32000 and 1000)\n"
           "  -morph STEP       play every morph object's frames in turn, STEP seconds each\n"
           "  -C DIR            data root: the maps a scene names (\"Data/...\") are looked up\n"
           "                    under DIR; the files on the command line are not\n"
           "  -sheet OUT        contact sheet of the scenes into one RGB PNG\n"
           "  -list             list the files each scene loads (its palette, its maps, the scene)\n"
           "                    with ok or what is wrong; nothing is drawn\n"
           "  -moments N        frames per scene on a contact sheet without -t/-seq (default 4,\n"
           "                    spread from 0 to the scene's last key)\n"
           "  -workers N        threads drawing each frame in bands (1..16; default: the\n"
           "                    environment's ZELT_WORKERS, else one per processor)\n"
           "  -h                this text\n";
}

// Works in two passes: the loop checks each option by itself, then the tests after it check what
// depends on the whole line, so options may come in any order and mix with file names. On failure
// *cl is left partly filled and only *error is of use.
bool ParseCommandLine(const std::vector<std::string>& args, CommandLine* cl, std::string* error) {
    *cl = CommandLine{};
    // Returns false so that a check can set its reason and leave in one statement.
    auto fail = [error](const std::string& why) {
        *error = why;
        return false;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Leaves at once, so the checks on file counts do not run and help works without files. A
        // bad option before it still fails.
        if (a == "-h" || a == "--help") {
            cl->help = true;
            return true;
        }
        // A lone "-" counts as a file name. The order of the names is kept, since scenes and
        // palettes are told apart by position.
        if (a.size() < 2 || a[0] != '-') {
            cl->files.push_back(a);
            continue;
        }
        if (a == "-wire") {
            cl->render.wire = true;
            continue;
        }
        if (a == "-list") {
            cl->list = true;
            continue;
        }
        // Options that take a value. An entry here also needs a branch in the chain below, because
        // the final else takes whatever is left as the value of -sheet.
        static const char* const kWithValue[] = {"-t",   "-seq",   "-o", "-w",     "-shine",
                                                 "-far", "-morph", "-C", "-sheet", "-moments",
                                                 "-workers"};
        bool known = false;
        for (const char* o : kWithValue) known = known || a == o;
        if (!known) return fail("unknown option '" + a + "'");
        if (i + 1 >= args.size()) return fail("option " + a + " needs a value");
        // The next argument is taken whatever it looks like, so "-t -1" reads -1 as the time and
        // reports it as bad instead of as an unknown option.
        const std::string& v = args[++i];
        int64_t n = 0;
        if (a == "-t") {
            // A second -t replaces the times of the first one instead of adding to them.
            cl->times.clear();
            for (const std::string& part : Split(v, ',')) {
                double t = 0;
                if (!ParseSeconds(part, &t)) return fail("bad time '" + part + "' in -t " + v);
                cl->times.push_back(t);
            }
        } else if (a == "-seq") {
            std::vector<std::string> parts = Split(v, ':');
            if (parts.size() != 3 || !ParseSeconds(parts[0], &cl->seqStart) ||
                !ParseSeconds(parts[1], &cl->seqEnd) || !ParseSeconds(parts[2], &cl->seqStep) ||
                cl->seqStep <= 0 || cl->seqEnd < cl->seqStart)
                return fail("bad sequence '" + v +
                            "': want start:end:step seconds, end >= start, step > 0");
            cl->sequence = true;
            // Comes after the checks on the three parts because the count divides by the step.
            if (SequenceLength(*cl) > kMaxFrames)
                return fail("sequence '" + v + "' has more than " + std::to_string(kMaxFrames) +
                            " frames");
        } else if (a == "-o") {
            // Index 0 tests the syntax only: a fixed name without %d passes here, and whether a
            // number is needed is decided once the frame count is known.
            if (!FrameName(v, 0))
                return fail("bad output pattern '" + v + "': use one %d (like frame%03d.png)");
            cl->pattern = v;
        } else if (a == "-w") {
            // The range is tested on the 64-bit value before it is narrowed, so 4294967616 is
            // refused and does not wrap to 320.
            if (!ParseInt(v, &n) || n < kMinWidth || n > kMaxWidth)
                return fail("bad width '" + v + "': want " + std::to_string(kMinWidth) + " .. " +
                            std::to_string(kMaxWidth));
            cl->render.width = static_cast<uint32_t>(n);
            cl->widthGiven = true;
        } else if (a == "-far") {
            if (!ParseInt(v, &n) || n < 2 || n > kMaxFar)
                return fail("bad far plane '" + v + "': want 2 .. " + std::to_string(kMaxFar));
            cl->render.farPlane = static_cast<int32_t>(n);
        } else if (a == "-morph") {
            // A step above zero can still round to 0 ticks; value_or(0) brings that case and zero
            // itself to the same refusal.
            if (!ParseSeconds(v, &cl->morphStep) || !SecondsToTicks(cl->morphStep).value_or(0))
                return fail("bad morph step '" + v + "': want seconds > 0");
        } else if (a == "-moments") {
            if (!ParseInt(v, &n) || n < 1 || n > kMaxMoments)
                return fail("bad moments '" + v + "': want 1 .. " + std::to_string(kMaxMoments));
            cl->moments = static_cast<uint32_t>(n);
        } else if (a == "-workers") {
            if (!ParseInt(v, &n) || n < 1 || n > ZELT_MAX_WORKERS)
                return fail("bad workers '" + v + "': want 1 .. " +
                            std::to_string(ZELT_MAX_WORKERS));
            cl->workers = static_cast<int32_t>(n);
        } else if (a == "-shine") {
            cl->shine = v;
        } else if (a == "-C") {
            cl->dataRoot = v;
        } else {
            cl->sheet = v;
        }
    }
    if (cl->sequence && !cl->times.empty()) return fail("use -t or -seq, not both");
    // With neither -t nor -seq the count is 1, matching the single frame at 0 that FrameTimes
    // supplies.
    const size_t frames =
        cl->sequence ? SequenceLength(*cl) : std::max<size_t>(cl->times.size(), 1);
    // Tested before the sheet, so with both -list and -sheet the rules for listing apply.
    if (cl->list) {
        if (cl->files.empty() || cl->files.size() % 2 != 0)
            return fail("-list wants pairs of scene and palette files");
    } else if (cl->sheet.empty()) {
        if (cl->files.size() != 2) return fail("want one scene file and one palette file");
        // Trying index 1 shows whether the pattern holds a %d, since FrameName refuses a fixed
        // name for any index above 0. Otherwise later frames would overwrite the first.
        if (frames > 1 && !FrameName(cl->pattern, 1))
            return fail("several frames need a %d in the output pattern '" + cl->pattern + "'");
    } else {
        if (cl->files.empty() || cl->files.size() % 2 != 0)
            return fail("a contact sheet wants pairs of scene and palette files");
        // On a sheet the given times become columns, so their number is held to the same limit as
        // -moments.
        if (frames > kMaxMoments)
            return fail("a contact sheet takes at most " + std::to_string(kMaxMoments) + " times");
        // The sheet's smaller default is set only after the loop, when it is known that no -w was
        // given anywhere on the line.
        if (!cl->widthGiven) cl->render.width = kSheetWidth;
    }
    return true;
}

// Gives the ticks in the order of the command line, duplicates included, and at least one entry.
// Expects a line that ParseCommandLine accepted.
std::vector<uint32_t> FrameTimes(const CommandLine& cl) {
    std::vector<uint32_t> ticks;
    if (cl.sequence) {
        const size_t n = SequenceLength(cl);
        // Multiplying by i avoids the error that repeated adding would build up. The min keeps the
        // last frame from passing the end: 3 * 0.1 is slightly more than 0.3 in doubles.
        for (size_t i = 0; i < n; ++i)
            ticks.push_back(
                SecondsToTicks(
                    std::min(cl.seqStart + static_cast<double>(i) * cl.seqStep, cl.seqEnd))
                    .value_or(0));
    } else {
        for (double t : cl.times) ticks.push_back(SecondsToTicks(t).value_or(0));
    }
    if (ticks.empty()) ticks.push_back(0);
    return ticks;
}

// Expands the pattern by hand, so text from the command line does not reach printf as a format.
// With index 7, "frame%03d.png" gives "frame007.png"; index 1234 gives "frame1234.png", as the
// width pads but does not cut. "%%" stands for one percent sign.
std::optional<std::string> FrameName(const std::string& pattern, uint32_t index) {
    std::string out;
    bool converted = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out += pattern[i];
            continue;
        }
        if (++i < pattern.size() && pattern[i] == '%') {
            out += '%';
            continue;
        }
        const bool zero = i < pattern.size() && pattern[i] == '0';
        if (zero) ++i;
        size_t width = 0;
        // Stops once the width reaches 100, which keeps the number from overflowing; the next test
        // then refuses it.
        while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9' && width < 100)
            width = width * 10 + static_cast<size_t>(pattern[i++] - '0');
        // Refuses a percent sign at the end, a conversion other than d, a second %d and a width of
        // 100 or more.
        if (i >= pattern.size() || pattern[i] != 'd' || converted || width >= 100)
            return std::nullopt;
        converted = true;
        std::string digits = std::to_string(index);
        if (digits.size() < width) digits.insert(0, width - digits.size(), zero ? '0' : ' ');
        out += digits;
    }
    // A name without a number can serve only the first frame.
    if (!converted && index > 0) return std::nullopt;
    if (out.empty()) return std::nullopt;
    return out;
}

} // namespace zview
