// The UCI front end: its record, the command loop and the handlers.
#pragma once

#include <cstdint>

#include "base/console.h"
#include "position/move.h"
#include "search/context.h"
#include "search/hash.h"

struct uci_state_t {
  bool searching;
  bool wait_for_stop;
  bool bestmove_pending;
  bool tables_ready;
};

// Everything one engine session holds: the loop's state, the search the
// commands run (its request's board is the game board), the table it
// searches with and the console its lines come from and go to. The engine
// has one; a test, a fuzz harness, the browser worker or a batch worker
// builds its own with uci_engine_init.
struct uci_engine_t {
  uci_state_t state;
  search_context_t search;
  hash_table_t table;
  const console_t* console;
};

// The engine's start-up after the front end has installed its console: the
// banner, the option and constant tables, then the record.
void uci_init(uci_engine_t* engine, const console_t* console);
// A record as start-up leaves it: idle, no table memory yet (the first
// `isready`, `go` or `position` brings it), the start position, the UCI
// reporter writing to `console`. The constant tables must be built.
void uci_engine_init(uci_engine_t* engine, const console_t* console);
// Gives back the record's table and cache memory.
void uci_engine_release(uci_engine_t* engine);
// Pull: reads and handles lines until input ends (the engine's own loop).
[[noreturn]] void uci_loop(uci_engine_t* engine);
// Reads one line and handles it; the end of input exits. The search calls
// it for each line that waits.
void uci_step(uci_engine_t* engine);
// Push: one line handled as uci_step does after reading it (for a front end
// that cannot wait for input); the line may be changed.
void uci_handle_line(uci_engine_t* engine, char* line);
// The one-time initialisation: the options read into the record's table
// size and weights, its memory allocated.
void late_init(uci_engine_t* engine);
// The search reporter that writes the UCI lines; `user` is the record.
void uci_report(void* user, const search_report_t* record);

// The limits a `go` command gives, in seconds for times; -1 when not given.
struct go_limits_t {
  int depth;
  int mate;
  int movestogo;
  double wtime, btime, winc, binc, movetime;
  bool infinite;
  bool ponder;
  // A movetime below 0 was given: no time to move in, so the clocks apply
  // or, without them, the engine moves at once.
  bool movetime_negative;
  // `nodes N`; an N of 0 or less ends the search after its first iteration.
  bool has_nodes;
  int64_t nodes;
  // The legal moves named after `searchmoves`; none means every move.
  move_list_t search_moves;
};

// No limit given, no move named.
go_limits_t go_limits_none();

// Resets the search records and sets their limits from a `go` command's
// values; returns whether the bestmove must wait for `stop` or `ponderhit`.
bool go_apply_limits(search_context_t* ctx, const go_limits_t* go);
void parse_go(uci_engine_t* engine, char* line);
void parse_position(uci_engine_t* engine, char* line);
void parse_setoption(uci_engine_t* engine, char* line);
