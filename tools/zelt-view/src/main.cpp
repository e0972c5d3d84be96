// zelt-view: renders a scene file into PNG pictures, or several scenes into a contact sheet.
// Exit status: 0 done, 1 a file did not load or could not be written, 2 a bad command line.
#include "zelt/files.h"
#include "zelt/viewer.h"
#include "zelt/workers.h"

#include <cstdio>

namespace {

// Returns the status so that a caller can report and leave in one statement; RenderSheet and the
// bad command line use it for the message alone.
int Fail(const std::string& message, int status = 1) {
    std::fprintf(stderr, "zelt-view: %s\n", message.c_str());
    return status;
}

int RenderFrames(zview::RenderContext& ctx, const zview::CommandLine& cl) {
    std::string error;
    std::optional<zview::ViewScene> vs =
        zview::LoadViewScene(cl.files[0], cl.files[1], cl.dataRoot, &error);
    if (!vs) return Fail(error);
    if (cl.morphStep > 0) zview::PlayMorphs(*vs, zview::SecondsToTicks(cl.morphStep).value_or(1));
    const std::vector<uint32_t> times = zview::FrameTimes(cl);
    for (size_t i = 0; i < times.size(); ++i) {
        const std::string name =
            zview::FrameName(cl.pattern, static_cast<uint32_t>(i)).value_or("");
        // The order of times matters: in some background modes the view still shows what the frame
        // before left. The first picture that cannot be written ends the run, and those before it
        // stay.
        if (!zview::WriteIndexedPng(name, ctx.Render(*vs, times[i]), &error)) return Fail(error);
        std::printf("%s\n", name.c_str());
    }
    return 0;
}

// The files each scene loads, one line each; nothing is drawn.
int ListFiles(const zview::CommandLine& cl) {
    int status = 0;
    for (size_t i = 0; i + 1 < cl.files.size(); i += 2) {
        std::string error;
        std::vector<std::string> lines;
        // A failed load is described in lines, so error is not printed, and the loop goes on to
        // the next pair.
        if (!zview::LoadViewScene(cl.files[i], cl.files[i + 1], cl.dataRoot, &error, &lines)) status = 1;
        for (const std::string& line : lines) std::printf("%s\n", line.c_str());
    }
    return status;
}

int RenderSheet(zview::RenderContext& ctx, const zview::CommandLine& cl) {
    std::vector<zview::SheetEntry> entries;
    for (size_t i = 0; i + 1 < cl.files.size(); i += 2)
        entries.push_back({cl.files[i], cl.files[i + 1]});
    zview::SheetOptions options;
    // Times stay empty unless -t or -seq was given, which makes the sheet spread its moments over
    // each scene; FrameTimes alone would give the single time 0.
    if (cl.sequence || !cl.times.empty()) options.times = zview::FrameTimes(cl);
    options.moments = cl.moments;
    options.dataRoot = cl.dataRoot;
    if (cl.morphStep > 0) options.morphStepTicks = zview::SecondsToTicks(cl.morphStep).value_or(1);
    const zview::SheetResult result = zview::RenderContactSheet(ctx, entries, options, cl.sheet);
    for (const std::string& m : result.messages) Fail(m);
    if (!result.written) return 1;
    for (const std::string& row : result.rows) std::printf("%s\n", row.c_str());
    std::printf("%s\n", cl.sheet.c_str());
    // The sheet can be written even when some scenes did not load, but the exit status still
    // tells.
    return result.failedScenes ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    // With argc 0 there is no program name to skip, and the range is empty.
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    zview::CommandLine cl;
    std::string error;
    if (!zview::ParseCommandLine(args, &cl, &error)) {
        Fail(error, 2);
        std::fprintf(stderr, "Try 'zelt-view -h'.\n");
        return 2;
    }
    if (cl.help) {
        std::fputs(zview::UsageText(), stdout);
        return 0;
    }
    if (cl.workers > 0) ZELT_SetRenderWorkers(cl.workers);
    // Listing needs no tables or view, so it is done before a context exists.
    if (cl.list) {
        const int status = ListFiles(cl);
        XPK_Close();
        return status;
    }
    int status = 0;
    {
        // The inner block destroys the context, and with it any shine table it took over, before
        // XPK_Close runs on the normal path.
        zview::RenderContext ctx;
        if (!ctx.Init(cl.render, &error)) return Fail(error);
        if (!cl.shine.empty()) {
            zview::TablePtr shine = zview::LoadShineTable(cl.shine, &error);
            if (!shine) return Fail(error);
            ctx.SetShineOverride(std::move(shine));
        }
        status = cl.sheet.empty() ? RenderFrames(ctx, cl) : RenderSheet(ctx, cl);
    }
    XPK_Close();
    return status;
}
