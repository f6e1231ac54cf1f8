/*
 * Reads elapsed time and the process's processor time in seconds, from the performance counter and
 * process times on Windows and from clock_gettime elsewhere. A stopwatch keeps a start reading of
 * each clock; while it runs, its readers return the total plus the time since that start. It needs
 * a reset before its first start, since starting leaves the totals as they are.
 */
#include "base/clock.h"

#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#else
#include <ctime>
#endif

#ifdef _WIN32

double clock_wall_seconds() {
  // The counter's rate is fixed while the system runs, so it is asked for once, on the first call.
  static const double seconds_per_tick = [] {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1.0 / (double)frequency.QuadPart;
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return (double)counter.QuadPart * seconds_per_tick;
}

// User and kernel time, as the POSIX process clock counts them; in steps of
// the scheduler's tick, fine for the load figure, the only reader.
double clock_cpu_seconds() {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0.0;
  auto ticks = [](const FILETIME& t) { return ((uint64_t)t.dwHighDateTime << 32) | t.dwLowDateTime; };
  // A FILETIME counts 100 ns units: 15000000 of them make 1.5 s.
  return (double)(ticks(kernel) + ticks(user)) * 1e-7;
}

#else

double clock_wall_seconds() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

double clock_cpu_seconds() {
  struct timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return (double)ts.tv_sec + (double)ts.tv_nsec / 1e9;
}

#endif

void stopwatch_reset(stopwatch_t* t) {
  t->wall_start = 0.0;
  t->cpu_start = 0.0;
  t->wall_total = 0.0;
  t->cpu_total = 0.0;
  t->running = false;
}

void stopwatch_start(stopwatch_t* t) {
  t->running = true;
  t->wall_start = clock_wall_seconds();
  t->cpu_start = clock_cpu_seconds();
}

double stopwatch_wall_seconds(const stopwatch_t* t) {
  double s = t->wall_total;
  if (t->running) s += clock_wall_seconds() - t->wall_start;
  return s < 0.0 ? 0.0 : s;
}

double stopwatch_cpu_seconds(const stopwatch_t* t) {
  double s = t->cpu_total;
  if (t->running) s += clock_cpu_seconds() - t->cpu_start;
  return s < 0.0 ? 0.0 : s;
}

double stopwatch_cpu_load(const stopwatch_t* t) {
  double real = stopwatch_wall_seconds(t);
  double cpu = stopwatch_cpu_seconds(t);
  if (real <= 0.0 || cpu <= 0.0) return 0.0;
  double load = cpu / real;
  // Several busy threads can use more processor time than passes: 3 s within 2 s counts as 1.0.
  return load > 1.0 ? 1.0 : load;
}
