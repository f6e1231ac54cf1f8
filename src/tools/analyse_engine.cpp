// Each record is a front-end record of its own (table, caches, search
// context) built by the engine's own function; a collecting reporter takes
// the place of the UCI text, so a worker thread reads the results without
// parsing them and without sharing anything with the other workers.
#include "tools/analyse_engine.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/clock.h"
#include "base/console.h"
#include "base/option.h"
#include "base/util.h"
#include "base/version.h"
#include "search/hash.h"
#include "search/report.h"
#include "shell/startup.h"
#include "shell/uci.h"

struct analyse_engine_t {
  uci_engine_t engine;
  analyse_result_t* result;  // the `go` being collected
};

namespace {

// A worker's record reads no input and prints nothing: its answers come as
// records. A fatal error (none can come from input the tool has checked)
// still ends the process with its message.
bool quiet_read_line(char**) { return false; }
bool quiet_line_waiting() { return false; }
void quiet_write(const char*, size_t) {}
void quiet_write_error(const char* text) { fputs(text, stderr); }
void quiet_exit(int status) { exit(status); }

const console_t console_quiet = {quiet_read_line, quiet_line_waiting, quiet_write, quiet_write_error,
                                 quiet_exit};

// What a GUI reads from the UCI lines, taken from the records they are
// printed from: the last best line's score, depth and moves, the last
// progress line's nodes, the best move.
void collect(void* user, const search_report_t* r) {
  analyse_engine_t* e = (analyse_engine_t*)user;
  analyse_result_t* result = e->result;
  if (result == nullptr) return;
  switch (r->kind) {
    case REPORT_BEST_LINE: {
      int mate = value_mate_distance(r->value);
      result->has_score = true;
      result->score = {mate != 0, mate != 0 ? mate : r->value};
      result->bound = r->bound == 3 ? 0 : r->bound;
      result->depth = r->depth;
      result->seldepth = r->seldepth;
      result->pv.clear();
      for (const uint16_t* m = r->pv; *m != move_none; m++) result->pv.push_back(*m);
      break;
    }
    case REPORT_PROGRESS:
      result->nodes = r->nodes;
      break;
    case REPORT_BEST_MOVE:
      result->best = r->move;
      result->ponder = r->ponder;
      break;
    default:
      break;
  }
}

}  // namespace

void analyse_engine_startup() { startup_tables(); }

std::string analyse_engine_id() { return std::string("Zorvek ") + ZORVEK_VERSION_SHORT + " Trellow"; }

bool analyse_engine_set_option(const std::string& name, const std::string& value) {
  return option_set(name.c_str(), value.c_str());
}

std::string analyse_engine_option(const std::string& name) { return option_get(name.c_str()); }

std::string analyse_engine_option_name(const std::string& name) {
  for (const option_t* o = option_all(); o->name != nullptr; o++) {
    if (string_equal_nocase(o->name, name.c_str())) return o->name;
  }
  return name;
}

void analyse_engine_ready() { startup_option_tables(nullptr, nullptr); }

bool analyse_engine_parallel() {
#ifdef __EMSCRIPTEN__
  // The Node build has no threads.
  return false;
#else
  return true;
#endif
}

analyse_engine_t* analyse_engine_open() {
  analyse_engine_t* e = new analyse_engine_t();
  uci_engine_init(&e->engine, &console_quiet);
  e->engine.search.reporter = {collect, e};
  e->result = nullptr;
  return e;
}

void analyse_engine_close(analyse_engine_t* e) {
  uci_engine_release(&e->engine);
  delete e;
}

void analyse_engine_send(analyse_engine_t* e, const std::string& line) {
  std::string copy = line;
  uci_handle_line(&e->engine, copy.data());
}

void analyse_engine_go(analyse_engine_t* e, const std::string& line, analyse_result_t* result) {
  *result = analyse_result_t{};
  result->best = result->ponder = move_none;
  e->result = result;
  double start = clock_wall_seconds();
  analyse_engine_send(e, line);
  result->ms = (clock_wall_seconds() - start) * 1000.0;
  e->result = nullptr;
}
