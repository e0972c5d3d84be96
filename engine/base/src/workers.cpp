// The worker threads of banded frames: a pool started on first use and kept, woken once per job.
// After a job the workers poll for a moment before they sleep, so that the several jobs of one
// frame (clear, faces, flares) start without a wake-up each; a frame's geometry pass wakes them
// ahead of its first job (ZELT_WakeWorkers).
#include "zelt/workers.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Pool {
    std::mutex lock;
    std::condition_variable wake, finished;
    // The job's number times 256 plus its part count, published in one word so that a worker
    // sitting a job out never mixes one job's count with another's number.
    std::atomic<uint64_t> generation{0};
    std::atomic<int32_t> pending{0};
    void (*job)(void*, int32_t, int32_t) = nullptr;
    void* data = nullptr;
    int32_t parts = 0; // written by the caller; read by the workers that take part
    std::vector<std::thread> threads; // worker k + 1 is threads[k]
    pid_t owner = 0;                  // the process that started them
    // Raised by ZELT_WakeWorkers: sleeping workers get up and spin for a job soon to come.
    std::atomic<uint32_t> alarm{0};
    std::atomic<int32_t> sleeping{0};
    std::atomic<int32_t> alarmWorkers{0}; // workers k < alarmWorkers answer the alarm
};

// The pool lives on the heap and is never destroyed: workers may still wait on it while the
// process ends, and a child made by fork (which has none of the threads) starts a pool of its own.
Pool* g_pool = nullptr;
int32_t g_workers = 0; // 0 until first asked

// How long a worker polls for the next job before it sleeps: a moment after a job (the jobs of
// one frame follow each other closely), longer after an alarm (the frame's geometry pass and
// sort come first). Polling costs a processor for that long, so the alarm's wait is bounded.
constexpr auto kPollAfterJob = std::chrono::microseconds(100);
constexpr auto kPollAfterAlarm = std::chrono::microseconds(1000);
inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::atomic_signal_fence(std::memory_order_seq_cst);
#endif
}

// Polls the generation until it differs from `seen` or `span` has passed; returns it. An alarm
// raised meanwhile (for a worker that answers it) allows kPollAfterAlarm from then on.
uint64_t Poll(const Pool& p, int32_t k, uint64_t seen, uint32_t& alarm,
              std::chrono::microseconds span) {
    auto until = std::chrono::steady_clock::now() + span;
    uint64_t now = p.generation.load(std::memory_order_acquire);
    while (now == seen) {
        for (int i = 0; i < 64 && now == seen; ++i) {
            Pause();
            now = p.generation.load(std::memory_order_acquire);
        }
        if (now != seen) break;
        const uint32_t raised = p.alarm.load(std::memory_order_relaxed);
        if (raised != alarm && k < p.alarmWorkers.load(std::memory_order_relaxed)) {
            alarm = raised;
            until = std::chrono::steady_clock::now() + kPollAfterAlarm;
        } else if (std::chrono::steady_clock::now() >= until) {
            break;
        }
    }
    return now;
}

void RunPart(Pool& p, int32_t k) {
    p.job(p.data, k, p.parts);
    if (p.pending.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        std::lock_guard<std::mutex> hold(p.lock);
        p.finished.notify_one();
    }
}

void WorkerLoop(Pool* p, int32_t k) {
    uint64_t seen = 0;
    uint32_t alarm = 0;
    auto span = kPollAfterJob;
    for (;;) {
        uint64_t now = Poll(*p, k, seen, alarm, span);
        span = kPollAfterJob;
        if (now == seen) {
            std::unique_lock<std::mutex> hold(p->lock);
            p->sleeping.fetch_add(1, std::memory_order_relaxed);
            p->wake.wait(hold, [&] {
                return p->generation.load() != seen ||
                       (p->alarm.load() != alarm && k < p->alarmWorkers.load());
            });
            p->sleeping.fetch_sub(1, std::memory_order_relaxed);
            now = p->generation.load();
            if (now == seen) {
                // An alarm: wake the next sleeper (the wake-ups cost the caller one, not one per
                // worker) and poll longer for the job.
                alarm = p->alarm.load();
                hold.unlock();
                if (p->sleeping.load(std::memory_order_relaxed) > 0) p->wake.notify_one();
                span = kPollAfterAlarm;
                continue;
            }
        }
        seen = now;
        if (k < static_cast<int32_t>(now & 0xFF)) RunPart(*p, k); // the others sit it out
    }
}

int32_t Clamp(long n) {
    return n < 1 ? 1 : n > ZELT_MAX_WORKERS ? ZELT_MAX_WORKERS : static_cast<int32_t>(n);
}

int32_t DefaultWorkers() {
    if (const char* env = std::getenv("ZELT_WORKERS")) {
        char* end = nullptr;
        const long n = std::strtol(env, &end, 10);
        if (end != env && *end == '\0' && n >= 1 && n <= ZELT_MAX_WORKERS)
            return static_cast<int32_t>(n);
    }
    return Clamp(static_cast<long>(std::thread::hardware_concurrency()));
}

// The pool with at least `threads` threads, or as many as could be started.
Pool& PoolFor(int32_t threads) {
    if (!g_pool || g_pool->owner != getpid()) {
        g_pool = new (std::nothrow) Pool;
        if (!g_pool) std::abort();
        g_pool->owner = getpid();
    }
    Pool& p = *g_pool;
    while (static_cast<int32_t>(p.threads.size()) < threads) {
        try {
            p.threads.emplace_back(WorkerLoop, &p, static_cast<int32_t>(p.threads.size()) + 1);
        } catch (...) {
            break; // no more threads: the caller draws the rest
        }
    }
    return p;
}

} // namespace

int32_t ZELT_SetRenderWorkers(int32_t workers) {
    g_workers = Clamp(workers);
    return g_workers;
}

int32_t ZELT_RenderWorkers() {
    if (g_workers == 0) g_workers = DefaultWorkers();
    return g_workers;
}

void ZELT_WakeWorkers() {
    Pool* p = g_pool;
    if (!p || p->owner != getpid()) return;
    // Only the workers the frame will use answer (one worker needs none): those polling poll on
    // for longer, those asleep get up one after another.
    const int32_t workers = ZELT_RenderWorkers();
    if (workers <= 1) return;
    const bool asleep = p->sleeping.load(std::memory_order_relaxed) > 0;
    {
        std::lock_guard<std::mutex> hold(p->lock);
        p->alarmWorkers.store(workers, std::memory_order_relaxed);
        p->alarm.fetch_add(1, std::memory_order_relaxed);
    }
    if (asleep) p->wake.notify_one();
}

void ZELT_BandRows(int32_t k, int32_t n, int32_t height, int32_t* top, int32_t* bottom) {
    if (n < 1) n = 1;
    if (height < 0) height = 0;
    const int32_t rows = height / n, extra = height % n;
    *top = k * rows + (k < extra ? k : extra);
    *bottom = *top + rows + (k < extra ? 1 : 0);
}

void ZELT_RunWorkers(int32_t count, void (*job)(void* data, int32_t k, int32_t n), void* data) {
    const int32_t n = count < 1 ? 1 : count > ZELT_RenderWorkers() ? ZELT_RenderWorkers() : count;
    if (n == 1) {
        job(data, 0, 1);
        return;
    }
    Pool& p = PoolFor(n - 1);
    const int32_t helpers = static_cast<int32_t>(p.threads.size()) < n - 1
                                ? static_cast<int32_t>(p.threads.size())
                                : n - 1;
    {
        std::lock_guard<std::mutex> hold(p.lock);
        p.job = job;
        p.data = data;
        p.parts = n;
        p.pending.store(helpers, std::memory_order_relaxed);
        const uint64_t next = ((p.generation.load(std::memory_order_relaxed) >> 8) + 1) << 8;
        p.generation.store(next | static_cast<uint64_t>(n), std::memory_order_release);
    }
    p.wake.notify_all();
    // Parts without a thread (threads that could not be started) run here after part 0.
    job(data, 0, n);
    for (int32_t k = helpers + 1; k < n; ++k) job(data, k, n);
    // The other parts usually end within a moment of this thread's: poll for them a little
    // before sleeping.
    if (p.pending.load(std::memory_order_acquire) != 0) {
        const auto until = std::chrono::steady_clock::now() + kPollAfterJob;
        while (p.pending.load(std::memory_order_acquire) != 0 &&
               std::chrono::steady_clock::now() < until)
            for (int i = 0; i < 64; ++i) Pause();
    }
    if (p.pending.load(std::memory_order_acquire) != 0) {
        std::unique_lock<std::mutex> hold(p.lock);
        p.finished.wait(hold, [&] { return p.pending.load(std::memory_order_acquire) == 0; });
    }
}
