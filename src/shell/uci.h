// The UCI command loop and its handlers.
#pragma once

struct uci_state_t {
  bool searching;
  bool wait_for_stop;
  bool bestmove_pending;
  bool tables_ready;
};

extern uci_state_t uci_state;

[[noreturn]] void uci_loop();
void uci_step();
// Handles one line as uci_step does after reading it; the line may be changed.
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
};

// Resets the search records and sets their limits from a `go` command's
// values; returns whether the bestmove must wait for `stop` or `ponderhit`.
bool go_apply_limits(const go_limits_t* go);
void parse_go(char* line);
void parse_position(char* line);
void parse_setoption(char* line);
