// The UCI command loop and its handlers.
#pragma once

#include <cstdint>

#include "position/move.h"
#include "search/context.h"

struct uci_state_t {
  bool searching;
  bool wait_for_stop;
  bool bestmove_pending;
  bool tables_ready;
};

extern uci_state_t uci_state;
// The game board (its request's board) and the search the commands run.
extern search_context_t uci_search;

// The start-up sequence after the front end has installed its console: the
// banner, the option and constant tables, the loop's state.
void uci_init();
// Pull: reads and handles lines until input ends (the engine's own loop).
[[noreturn]] void uci_loop();
// Reads one line and handles it; the end of input exits. The search calls
// it for each line that waits.
void uci_step();
// Push: one line handled as uci_step does after reading it (for a front end
// that cannot wait for input); the line may be changed.
void uci_handle_line(char* line);
void late_init();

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
void parse_go(char* line);
void parse_position(char* line);
void parse_setoption(char* line);
