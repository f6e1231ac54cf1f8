#include "search/state.h"

#include "base/console.h"
#include "search/hash.h"

search_request_t search_request;
search_control_t search_control = {false, false, 10000, 10000, 0.0, true};
root_state_t root_state;
best_line_t best_line;
search_stats_t search_stats;

void (*search_command_handler)() = nullptr;

void search_reset() {
  search_request.infinite = false;
  search_request.has_depth_limit = false;
  search_request.depth_limit = 0;
  search_request.has_time_limit = false;
  search_request.time_alloc = 0.0;
  search_request.time_max = 0.0;

  search_control.abort_allowed = false;
  search_control.stop = false;
  search_control.check_countdown = 10000;
  search_control.check_interval = 10000;
  search_control.last_report_time = 0.0;

  best_line.move = move_none;
  best_line.value = 0;
  best_line.flags = 0;
  best_line.depth = 0;
  best_line.pv[0] = move_none;

  root_state.depth = 0;
  root_state.move = move_none;
  root_state.move_index = 0;
  root_state.move_count = 0;
  root_state.limit_reached = false;

  search_stats.seldepth = 0;
  search_stats.node_count = 0;
  search_stats.elapsed = 0.0;
  search_stats.nps = 0.0;
  search_stats.cpu_load = 0.0;
}

void search_refresh_stats() {
  search_stats.elapsed = stopwatch_wall_seconds(&search_stats.stopwatch);
  search_stats.nps =
      search_stats.elapsed >= 1.0 ? (double)search_stats.node_count / search_stats.elapsed : 0.0;
  search_stats.cpu_load = stopwatch_cpu_load(&search_stats.stopwatch);
}

void search_report_best() {
  search_refresh_stats();
  static const char* const bound_text[4] = {nullptr, " upperbound", " lowerbound", ""};
  if (best_line.flags < 1 || best_line.flags > 3) return;
  char pv_text[512];
  pv_to_text(best_line.pv, pv_text, sizeof(pv_text));
  int mate = value_mate_distance(best_line.value);
  send("info depth %d seldepth %d score %s %d%s time %.0f nodes %lld pv %s", best_line.depth,
       search_stats.seldepth, mate != 0 ? "mate" : "cp", mate != 0 ? mate : best_line.value,
       bound_text[best_line.flags], search_stats.elapsed * 1000.0, (long long)search_stats.node_count,
       pv_text);
}

void search_report_root_move() {
  search_refresh_stats();
  if (search_stats.elapsed < 1.0) return;
  char text[8];
  move_to_text(root_state.move, text, sizeof(text));
  send("info currmove %s currmovenumber %d", text, root_state.move_index + 1);
}

void search_periodic_check() {
  search_refresh_stats();
  if (search_stats.elapsed >= search_control.last_report_time + 1.0) {
    search_control.last_report_time = search_stats.elapsed;
    send("info time %.0f nodes %lld nps %.0f cpuload %.0f", search_stats.elapsed * 1000.0,
         (long long)search_stats.node_count, search_stats.nps, search_stats.cpu_load * 1000.0);
    hash_report_fill(&hash_table);
  }
  poll_commands();
  if (search_request.has_depth_limit && root_state.depth > search_request.depth_limit) {
    root_state.limit_reached = true;
  }
  if (search_request.has_time_limit) {
    if (search_stats.elapsed >= search_request.time_max) root_state.limit_reached = true;
    if (search_stats.elapsed >= search_request.time_alloc) root_state.limit_reached = true;
  }
  if (search_control.abort_allowed &&
      (search_control.stop || (root_state.limit_reached && !search_request.infinite))) {
    throw search_abort_t();
  }
}

void poll_commands() {
  if (!search_control.input_enabled || search_command_handler == nullptr) return;
  while (!search_control.stop && stdin_has_input()) search_command_handler();
}

void send_bestmove() {
  send("info time %.0f nodes %lld nps %.0f cpuload %.0f", search_stats.elapsed * 1000.0,
       (long long)search_stats.node_count, search_stats.nps, search_stats.cpu_load * 1000.0);
  hash_report_fill(&hash_table);
  // A root without legal moves has no best move: UCI's null move, never a
  // square pair and never a ponder move.
  if (best_line.move == move_none) {
    send("bestmove 0000");
    return;
  }
  char move_text[8];
  move_to_text(best_line.move, move_text, sizeof(move_text));
  if (best_line.pv[0] == best_line.move && move_is_valid(best_line.pv[1])) {
    char ponder_text[8];
    move_to_text(best_line.pv[1], ponder_text, sizeof(ponder_text));
    send("bestmove %s ponder %s", move_text, ponder_text);
  } else {
    send("bestmove %s", move_text);
  }
}
