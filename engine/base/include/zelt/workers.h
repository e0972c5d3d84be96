// ZELT workers: the threads that draw one frame in horizontal bands. ZELT_ClearXView splits the
// frame into as many bands of rows as there are workers; ZELT_RenderScene into up to four times
// as many, which the workers take in turn. Whoever draws a band walks everything the frame draws
// that reaches the band and writes only the rows of the band, so that the frame is the same
// pixel for pixel as the one drawn by a single worker.
#pragma once

#include <cstdint>

constexpr int32_t ZELT_MAX_WORKERS = 16;

// Sets the number of workers; values are held to 1 .. ZELT_MAX_WORKERS. 1 draws on the calling
// thread alone, the way a single-threaded frame is drawn. Returns the count now in force.
int32_t ZELT_SetRenderWorkers(int32_t workers);

// The count in force. Until ZELT_SetRenderWorkers is called it is the value of the environment
// variable ZELT_WORKERS when that is a number from 1 to ZELT_MAX_WORKERS, else the number of
// processors available, at most ZELT_MAX_WORKERS.
int32_t ZELT_RenderWorkers();

// Runs job(data, k, n) for k = 0 .. n - 1 at once, k = 0 on the calling thread and the others on
// the worker threads, and returns when all have returned. n is `count`, held to 1 ..
// ZELT_RenderWorkers(). Workers that cannot be started leave their parts to the calling thread.
// Not re-entrant: a job must not call it again.
void ZELT_RunWorkers(int32_t count, void (*job)(void* data, int32_t k, int32_t n), void* data);

// Tells the workers that a job comes soon (a frame's geometry has begun): sleeping workers get
// up one after another and poll for a while, so that the job starts without waking each of them
// then. Does nothing when no worker sleeps or none was started yet.
void ZELT_WakeWorkers();

// Rows [*top, *bottom) of band k of n over `height` rows: equal bands, the first ones one row
// taller when the rows do not divide evenly.
void ZELT_BandRows(int32_t k, int32_t n, int32_t height, int32_t* top, int32_t* bottom);
