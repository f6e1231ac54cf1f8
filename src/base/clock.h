// The wall and processor clocks and the stopwatch built on them.
#pragma once

struct stopwatch_t {
  double wall_start;
  double cpu_start;
  double wall_total;
  double cpu_total;
  bool running;
};

double clock_wall_seconds();
double clock_cpu_seconds();

void stopwatch_reset(stopwatch_t* t);
void stopwatch_start(stopwatch_t* t);
double stopwatch_wall_seconds(const stopwatch_t* t);
double stopwatch_cpu_seconds(const stopwatch_t* t);
double stopwatch_cpu_load(const stopwatch_t* t);
