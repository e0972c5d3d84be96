// Side by side: the engine's whole frame (pose, transform, sort, clear, render) against other
// software renderers given the same projected triangles back to front with the same maps:
// Allegro 4's 8-bit ATEX_LIT triangles, and Mesa's llvmpipe through OSMesa on one thread and
// on every thread. llvmpipe fixes its thread count when it starts, so each llvmpipe runs in a
// child process of its own (this program again, with --peer-child and LP_NUM_THREADS), which
// draws on request and reports its own time.
//
// Runs every case 15 times in random order by default and ends with the ratios of the medians
// (engine time / peer time: below 1 the engine is faster).
#include "frame_scene.h"
#include "peers.h"

#include "zelt/raster.h"
#include "zelt/view.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

struct Size {
    int width, height;
};
constexpr Size kSizes[] = {{640, 400}, {1920, 1200}, {3840, 2160}};

std::string SizeName(Size s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

int AllThreads() {
    const unsigned n = std::thread::hardware_concurrency();
    return n ? static_cast<int>(n) : 1;
}

// ---------------------------------------------------------------------------------------------
// The frame of one size, made again when another size is asked for.

benchframe::Setup g_setup;
Size g_size{0, 0};
bool g_ready = false;

bool Ensure(Size size) {
    if (g_ready && g_size.width == size.width && g_size.height == size.height) return true;
    benchframe::Close(g_setup);
    g_size = size;
    g_ready = benchframe::Open(g_setup, uint32_t(size.width), uint32_t(size.height));
    if (g_ready) benchframe::Frame(g_setup);
    return g_ready;
}

// ---------------------------------------------------------------------------------------------
// Child processes running llvmpipe.

struct Child {
    pid_t pid = -1;
    FILE* to = nullptr;
    FILE* from = nullptr;
};
std::map<int, Child> g_children; // by thread count

Child* ChildFor(int threads) {
    auto it = g_children.find(threads);
    if (it != g_children.end()) return it->second.pid > 0 ? &it->second : nullptr;
    Child& c = g_children[threads];
    int down[2], up[2];
    if (pipe2(down, O_CLOEXEC) != 0) return nullptr;
    if (pipe2(up, O_CLOEXEC) != 0) return nullptr;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, down[0], 0);
    posix_spawn_file_actions_adddup2(&actions, up[1], 1);
    posix_spawn_file_actions_addclose(&actions, down[1]);
    posix_spawn_file_actions_addclose(&actions, up[0]);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LP_NUM_THREADS=", 15) != 0) env.emplace_back(*e);
    env.push_back("LP_NUM_THREADS=" + std::to_string(threads));
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char exe[] = "/proc/self/exe";
    char flag[] = "--peer-child";
    char* argv[] = {exe, flag, nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, exe, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(down[0]);
    close(up[1]);
    if (rc != 0) {
        close(down[1]);
        close(up[0]);
        return nullptr;
    }
    c.pid = pid;
    c.to = fdopen(down[1], "w");
    c.from = fdopen(up[0], "r");
    return &c;
}

// Asks the child for `frames` frames of `size`; the nanoseconds they took, or -1.
double ChildFrames(Child* c, Size size, int frames) {
    std::fprintf(c->to, "%d %d %d\n", size.width, size.height, frames);
    std::fflush(c->to);
    double ns = -1;
    if (std::fscanf(c->from, "%lf", &ns) != 1) return -1;
    return ns;
}

void StopChildren() {
    for (auto& [threads, c] : g_children) {
        if (c.pid <= 0) continue;
        std::fclose(c.to);
        std::fclose(c.from);
        waitpid(c.pid, nullptr, 0);
    }
    g_children.clear();
}

// The child's side: a size and a frame count per line, the time in nanoseconds back.
int ChildMain() {
    int w = 0, h = 0, frames = 0;
    Size current{0, 0};
    bool open = false;
    while (std::scanf("%d %d %d", &w, &h, &frames) == 3) {
        if (w != current.width || h != current.height) {
            current = {w, h};
            open = Ensure(current) && peers::GlOpen(peers::Extract(g_setup));
            if (open) peers::GlDraw(); // the first frame compiles llvmpipe's shaders
        }
        double ns = -1;
        if (open) {
            const auto t0 = std::chrono::steady_clock::now();
            for (int i = 0; i < frames; ++i) peers::GlDraw();
            ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0)
                     .count();
        }
        std::printf("%.0f\n", ns);
        std::fflush(stdout);
    }
    peers::GlClose();
    benchframe::Close(g_setup);
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The cases.

void Engine(benchmark::State& state, Size size, int workers) {
    if (!Ensure(size)) {
        state.SkipWithError("the frame could not be made");
        return;
    }
    ZELT_SetRenderWorkers(workers);
    for (auto _ : state) {
        benchframe::Frame(g_setup);
        benchmark::DoNotOptimize(g_setup.view->ChunkyBuffer[0]);
        benchmark::ClobberMemory();
    }
    ZELT_SetRenderWorkers(1);
}

void Allegro(benchmark::State& state, Size size) {
    if (!Ensure(size) || !peers::AllegroOpen(peers::Extract(g_setup))) {
        state.SkipWithError("Allegro could not be set up");
        return;
    }
    for (auto _ : state) peers::AllegroDraw();
    peers::AllegroClose();
}

void Llvmpipe(benchmark::State& state, Size size, int threads) {
    Child* c = ChildFor(threads);
    if (!c || ChildFrames(c, size, 1) < 0) {
        state.SkipWithError("the llvmpipe child could not draw");
        return;
    }
    for (auto _ : state) state.SetIterationTime(ChildFrames(c, size, 1) * 1e-9);
}

// ---------------------------------------------------------------------------------------------
// The ratios of the medians, after the console's own report.

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
            if (r.error_occurred) continue;
            medians_[r.run_name.function_name] = r.GetAdjustedRealTime();
        }
    }

    void PrintRatios() const {
        std::printf("\nratios of the medians (engine / peer; below 1 the engine is faster)\n");
        const std::string all = std::to_string(AllThreads());
        for (Size s : kSizes) {
            const std::string n = SizeName(s);
            Ratio(n, "engine 1 worker / Allegro 4 ATEX_LIT", "engine/1/" + n, "allegro/" + n);
            Ratio(n, "engine 1 worker / llvmpipe 1 thread", "engine/1/" + n, "llvmpipe/1/" + n);
            Ratio(n, "engine " + all + " workers / llvmpipe " + all + " threads",
                  "engine/" + all + "/" + n, "llvmpipe/" + all + "/" + n);
        }
    }

  private:
    void Ratio(const std::string& size, const std::string& what, const std::string& ours,
               const std::string& theirs) const {
        const auto a = medians_.find(ours), b = medians_.find(theirs);
        if (a == medians_.end() || b == medians_.end() || b->second <= 0) return;
        std::printf("  %-10s %-46s %.3f  (%.3f / %.3f ms)\n", size.c_str(), what.c_str(),
                    a->second / b->second, a->second, b->second);
    }
    std::map<std::string, double> medians_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--peer-child") == 0) return ChildMain();

    const int all = AllThreads();
    for (Size s : kSizes) {
        const std::string n = SizeName(s);
        for (int workers : {1, all})
            benchmark::RegisterBenchmark(("engine/" + std::to_string(workers) + "/" + n).c_str(),
                                         Engine, s, workers)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("allegro/" + n).c_str(), Allegro, s)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        for (int threads : {1, all})
            benchmark::RegisterBenchmark(("llvmpipe/" + std::to_string(threads) + "/" + n).c_str(),
                                         Llvmpipe, s, threads)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    }

    // Defaults that the command line can override: 15 rounds in random order, medians only.
    std::vector<char*> args{argv[0]};
    std::string defaults[] = {"--benchmark_repetitions=15",
                              "--benchmark_enable_random_interleaving=true",
                              "--benchmark_report_aggregates_only=true",
                              "--benchmark_min_time=0.2"};
    for (std::string& d : defaults) args.push_back(d.data());
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    StopChildren();
    peers::AllegroClose();
    benchframe::Close(g_setup);
    return 0;
}
