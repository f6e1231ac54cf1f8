// The one place the batch analysis talks to the engine: a record that
// answers UCI lines as a freshly started engine does, and the results of a
// `go` read the way a GUI reads them (the last best line before the best
// move). Options are process-wide: set them before the first record opens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/annotation.h"

struct analyse_result_t {
  int best;    // move_none: no legal move
  int ponder;  // move_none: none
  bool has_score;
  uci_score_t score;  // side to move's view, as the last `info ... score` said
  int bound;          // 0 exact, 1 upper, 2 lower
  int depth;
  int seldepth;
  int64_t nodes;  // the whole search's, as the last progress line says
  std::vector<int> pv;
  double ms;
};

struct analyse_engine_t;

// The constant tables and the option defaults; once, before anything else.
void analyse_engine_startup();
// The text of the engine's `id name`.
std::string analyse_engine_id();
// A name of the engine's option table with its value; false for a name the
// engine does not have.
bool analyse_engine_set_option(const std::string& name, const std::string& value);
// The current value of an option (after the defaults and every set).
std::string analyse_engine_option(const std::string& name);
// The option table's own spelling of a name setoption accepts.
std::string analyse_engine_option_name(const std::string& name);
// After the options are set, before the first record opens: what every
// record shares is built from them once, so no record writes it later.
void analyse_engine_ready();
// Whether records may search in several threads at once.
bool analyse_engine_parallel();

// A record as the engine is after start-up; its table and caches its own.
analyse_engine_t* analyse_engine_open();
void analyse_engine_close(analyse_engine_t* engine);
// One UCI line other than `go` (ucinewgame, position ...).
void analyse_engine_send(analyse_engine_t* engine, const std::string& line);
// A `go` line, run to its end.
void analyse_engine_go(analyse_engine_t* engine, const std::string& line, analyse_result_t* result);
