/*
 * Runs a UCI session on one engine record: uci_step reads a line, uci_handle_line picks the
 * handler, and replies leave through the record's console. parse_position leaves the board in the
 * search request; parse_go adds the limits, runs the search on the spot and has the move reported.
 * During search_run the search can call back through the input hooks into uci_step, so a handler
 * may run nested inside parse_go, and the flags in engine->state tell it what it may touch. Memory
 * that depends on options waits for late_init.
 */
#include "shell/uci.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/option.h"
#include "base/util.h"
#include "base/version.h"
#include "position/fen.h"
#include "position/gen.h"
#include "position/make.h"
#include "position/move_text.h"
#include "search/limits.h"
#include "search/report.h"
#include "search/search.h"
#include "shell/startup.h"

namespace {

bool begins_with(const char* line, const char* word) { return strncmp(line, word, strlen(word)) == 0; }

// The owner is the pointer uci_engine_init stored in the search's input hooks, so these casts hold
// only for a context set up there.
bool uci_input_waiting(void* owner) { return ((uci_engine_t*)owner)->console->line_waiting(); }
void uci_input_handle(void* owner) { uci_step((uci_engine_t*)owner); }

[[noreturn]] void uci_exit(uci_engine_t* engine, int status) {
  engine->console->exit(status);
  // A console whose exit returned has broken its contract; end here.
  abort();
}

void uci_list_options(uci_engine_t* engine) {
  for (const option_t* o = option_all(); o->name != nullptr; o++) {
    if (!o->listed) continue;
    if (!string_is_empty(o->extra)) {
      console_line(engine->console, "option name %s type %s default %s %s", o->name, o->type, o->value,
                   o->extra);
    } else {
      console_line(engine->console, "option name %s type %s default %s", o->name, o->type, o->value);
    }
  }
}

// `stop` and `ponderhit`: a running search is told (to stop, or that its
// ponder move was played, so that its limits hold again); a finished one
// that waited for the word gets its bestmove out.
void uci_release_search(uci_engine_t* engine, bool stop) {
  uci_state_t& st = engine->state;
  if (st.searching) {
    // parse_go reads this flag again once search_run returns, so clearing it here makes parse_go
    // print the bestmove itself instead of holding it back.
    st.wait_for_stop = false;
    if (stop) {
      engine->search.control.stop = true;
    } else {
      engine->search.request.infinite = false;
    }
  } else if (st.bestmove_pending) {
    // The search is over and parse_go has returned, so the move is printed from here. Clearing the
    // flag keeps a second `stop` from printing it twice.
    search_report_best_move(&engine->search);
    st.bestmove_pending = false;
  }
}

}  // namespace

void uci_report(void* user, const search_report_t* r) {
  const console_t* out = ((uci_engine_t*)user)->console;
  switch (r->kind) {
    case REPORT_ITERATION_START:
      console_line(out, "info depth %d", r->depth);
      break;
    case REPORT_ITERATION_END:
      console_line(out, "info depth %d seldepth %d time %.0f nodes %lld nps %.0f", r->depth, r->seldepth,
                   r->elapsed * 1000.0, (long long)r->nodes, r->nps);
      break;
    case REPORT_BEST_LINE: {
      // Indexed by the report's bound. Entry 0 is no text, so a best-line report must carry a
      // bound from 1 to 3; 3 adds no word.
      static const char* const bound_text[4] = {nullptr, " upperbound", " lowerbound", ""};
      char pv_text[512];
      pv_to_text(r->pv, pv_text, sizeof(pv_text));
      // A distance of 0 means the value is not a mate score, and it is printed as centipawns.
      int mate = value_mate_distance(r->value);
      console_line(out, "info depth %d seldepth %d score %s %d%s time %.0f nodes %lld pv %s", r->depth,
                   r->seldepth, mate != 0 ? "mate" : "cp", mate != 0 ? mate : r->value, bound_text[r->bound],
                   r->elapsed * 1000.0, (long long)r->nodes, pv_text);
      break;
    }
    case REPORT_CURRENT_MOVE: {
      char text[8];
      move_to_text(r->move, text, sizeof(text));
      console_line(out, "info currmove %s currmovenumber %d", text, r->move_number);
      break;
    }
    case REPORT_PROGRESS:
      // Times arrive in seconds and leave in milliseconds, 1.25 as 1250; the CPU load leaves in
      // thousandths, 0.5 as 500.
      console_line(out, "info time %.0f nodes %lld nps %.0f cpuload %.0f", r->elapsed * 1000.0,
                   (long long)r->nodes, r->nps, r->cpu_load * 1000.0);
      break;
    case REPORT_TABLE_FILL:
      console_line(out, "info hashfull %.0f", r->table_fill);
      break;
    case REPORT_BEST_MOVE: {
      // A root without legal moves has no best move: UCI's null move, never
      // a square pair and never a ponder move.
      if (r->move == move_none) {
        console_line(out, "bestmove 0000");
        break;
      }
      char move_text[8];
      move_to_text(r->move, move_text, sizeof(move_text));
      if (r->ponder != move_none) {
        char ponder_text[8];
        move_to_text(r->ponder, ponder_text, sizeof(ponder_text));
        console_line(out, "bestmove %s ponder %s", move_text, ponder_text);
      } else {
        console_line(out, "bestmove %s", move_text);
      }
      break;
    }
  }
}

void late_init(uci_engine_t* engine) {
  // There is no test for a second call here: each caller checks tables_ready first.
  engine->state.tables_ready = true;
  startup_late_tables(&engine->table, &engine->search.eval);
}

void uci_init(uci_engine_t* engine, const console_t* console) {
  console_line(console, "Zorvek %s UCI by Morvenhal", ZORVEK_VERSION_SHORT);
  startup_tables();
  uci_engine_init(engine, console);
}

void uci_engine_init(uci_engine_t* engine, const console_t* console) {
  // In member order: searching, wait_for_stop, bestmove_pending, tables_ready. The last one being
  // false makes the first command that needs memory call late_init.
  engine->state = {false, false, false, false};
  engine->console = console;
  hash_init(&engine->table);
  search_context_init(&engine->search, &engine->table);
  // The reporter and the input hooks keep the record's own address, so the record must not be
  // moved or copied after this.
  engine->search.reporter = {uci_report, engine};
  engine->search.input = {engine, uci_input_waiting, uci_input_handle};
}

void uci_engine_release(uci_engine_t* engine) {
  startup_search_release(&engine->search, &engine->table);
  // The next `isready`, `go` or `position` then allocates again through late_init.
  engine->state.tables_ready = false;
}

void uci_loop(uci_engine_t* engine) {
  for (;;) uci_step(engine);
}

void uci_step(uci_engine_t* engine) {
  char* line = nullptr;
  // The end of input ends the process with status 0, also when a running search made this call.
  if (!engine->console->read_line(&line)) uci_exit(engine, 0);
  uci_handle_line(engine, line);
}

// Commands that would change the board, the options or the table are dropped while a search runs
// or a bestmove is held back. `isready`, `stop`, `ponderhit` and `quit` are acted on even then,
// which is how a nested call reaches the running search. A line that matches nothing is ignored.
void uci_handle_line(uci_engine_t* engine, char* line) {
  uci_state_t& st = engine->state;
  const console_t* out = engine->console;
  if (begins_with(line, "debug ")) {
    return;
  } else if (begins_with(line, "go ")) {
    parse_go(engine, line);
  } else if (strcmp(line, "isready") == 0) {
    // The allocation finishes before readyok goes out, so a GUI that waits for the answer does not
    // have it charged to its first search.
    if (!st.searching && !st.bestmove_pending && !st.tables_ready) late_init(engine);
    console_line(out, "readyok");
  } else if (strcmp(line, "ponderhit") == 0) {
    uci_release_search(engine, false);
  } else if (begins_with(line, "position ")) {
    if (st.searching || st.bestmove_pending) return;
    if (!st.tables_ready) late_init(engine);
    parse_position(engine, line);
  } else if (strcmp(line, "quit") == 0) {
    uci_exit(engine, 0);
  } else if (begins_with(line, "setoption ")) {
    if (st.searching || st.bestmove_pending) return;
    parse_setoption(engine, line);
  } else if (strcmp(line, "stop") == 0) {
    uci_release_search(engine, true);
  } else if (strcmp(line, "uci") == 0) {
    console_line(out, "id name Zorvek %s Trellow", ZORVEK_VERSION_SHORT);
    console_line(out, "id author Morvenhal");
    uci_list_options(engine);
    console_line(out, "uciok");
  } else if (strcmp(line, "ucinewgame") == 0) {
    // Before late_init the table has no memory, so there is nothing to clear.
    if (!st.searching && !st.bestmove_pending && st.tables_ready) hash_clear(&engine->table);
  }
}

void parse_position(uci_engine_t* engine, char* line) {
  char* fen = strstr(line, "fen ");
  char* moves = strstr(line, "moves ");
  board_t* board = &engine->search.request.board;
  if (fen != nullptr) {
    // Overwrites the space before "moves", so the FEN text ends there; the moves pointer stays
    // good for the loop below.
    if (moves != nullptr) moves[-1] = '\0';
    board_from_fen(board, fen + 4);
  } else {
    board_from_fen(board, START_FEN);
  }
  if (moves == nullptr) return;

  const char* p = moves + 6;
  // One record serves every move, since the moves of a `position` line are not taken back.
  undo_record_t undo;
  while (*p != '\0') {
    char text[6];
    int n = 0;
    while (n < 4 && p[n] != '\0') {
      text[n] = p[n];
      n++;
    }
    // A fifth character belongs to the move unless it is a space or the end: "e7e8q" is taken
    // whole, "e2e4 " as four.
    if (n == 4 && p[4] != ' ' && p[4] != '\0') {
      text[4] = p[4];
      n = 5;
    }
    text[n] = '\0';
    p += n;
    // The GUI's moves are meant to be legal; at the first one that is not,
    // keep the position reached rather than play something meaningless.
    int m = move_from_text_legal(text, board);
    if (m == move_none) return;
    board_make_move(board, m, &undo);
    while (*p == ' ') p++;
  }
}

void parse_setoption(uci_engine_t* engine, char* line) {
  char* name = strstr(line, "name ");
  char* value = strstr(line, "value ");
  // Both words are needed, name first; a line without a value changes nothing.
  if (name == nullptr || value == nullptr || name >= value) return;
  value[-1] = '\0';
  // With an empty name, as in "name value 5", name + 5 is already the start of "value", beyond the
  // cut made above, so the empty text is used instead.
  const char* name_text = name + 5 <= value - 1 ? name + 5 : "";
  option_set(name_text, value + 6);
  // A new size takes effect at once only when the table already has memory; before that, late_init
  // reads the option itself. A size below 4 leaves the present table alone.
  if (engine->state.tables_ready && string_equal_nocase(name_text, "Hash") && option_get_int("Hash") >= 4) {
    hash_alloc(&engine->table, option_get_int("Hash"));
  }
}

namespace {

const char* go_value(char** save) {
  // Goes on with the split parse_go began on the same line, so the token taken here is not seen
  // again by its loop.
  const char* token = strtok_r(nullptr, " ", save);
  if (token == nullptr) console_fatal("parse_go(): missing argument\n");
  return token;
}

// Clock values a match runner sends negative when an engine is behind on
// time count as 0: the search then stops after its first iteration.
double go_seconds(const char* token) { return std::max(0, string_to_int(token)) / 1000.0; }
// May be negative: go_apply_limits raises an increment to at least 0, which also covers the -1 of
// one not given.
double go_increment(const char* token) { return string_to_int(token) / 1000.0; }

// Must name each word parse_go tests for; one left out would be taken for a move when it follows
// searchmoves.
bool go_is_keyword(const char* token) {
  static const char* const keywords[] = {"binc",     "btime", "depth",  "infinite",    "mate", "movestogo",
                                         "movetime", "nodes", "ponder", "searchmoves", "winc", "wtime"};
  for (const char* k : keywords) {
    if (strcmp(token, k) == 0) return true;
  }
  return false;
}

// A move named after searchmoves counts only when it is legal here; the
// whole word must be the move (the reader looks at five characters only).
void go_add_search_move(go_limits_t* go, const char* text, const board_t* board) {
  size_t length = strlen(text);
  if (length != 4 && length != 5) return;
  int m = move_from_text_legal(text, board);
  if (m == move_none || move_list_contains(&go->search_moves, m)) return;
  move_list_add(&go->search_moves, m);
}

}  // namespace

go_limits_t go_limits_none() {
  go_limits_t go;
  // Absence is -1 because 0 is a real value: a clock at 0 still limits the search.
  go.depth = go.mate = go.movestogo = -1;
  go.wtime = go.btime = go.winc = go.binc = go.movetime = -1.0;
  go.infinite = go.ponder = false;
  go.movetime_negative = false;
  go.has_nodes = false;
  go.nodes = 0;
  go.search_moves.size = 0;
  return go;
}

bool go_apply_limits(search_context_t* ctx, const go_limits_t* go) {
  search_request_t& request = ctx->request;
  // The reset comes first, since limits set before it would be lost. The side to move is read from
  // the request's board afterwards, so the board has to outlive the reset.
  search_reset(ctx);
  if (go->depth >= 0) {
    request.has_depth_limit = true;
    request.depth_limit = go->depth;
  } else if (go->mate >= 0) {
    request.has_depth_limit = true;
    // Mate in n moves takes 2n - 1 plies, so `mate 3` searches to depth 5. The sum is done in long
    // long and capped, so a huge n cannot overflow. A depth given as well takes precedence.
    request.depth_limit = (int)std::min<long long>(2LL * go->mate - 1, INT_MAX);
  }
  bool white = request.board.side_to_move == WHITE;
  double time = white ? go->wtime : go->btime;
  double inc = white ? go->winc : go->binc;
  int movestogo = go->movestogo;
  // Not given, below 1 or above 30 all count as 30 moves to go.
  if (movestogo < 1 || movestogo > 30) movestogo = 30;
  if (go->movetime >= 0.0) {
    request.has_time_limit = true;
    request.time_alloc = 5.0 * go->movetime;
    request.time_max = go->movetime;
  } else if (time >= 0.0) {
    request.has_time_limit = true;
    // Keeps back 5% and one second of the clock. With 60 s, a 1 s increment and 30 moves to go: t
    // = 56, total = 56 + 29 = 85, time_alloc = 85 / 30 = 2.83 and time_max = 42.5. With 1 s left,
    // t would be -0.05 and becomes 0.
    double t = std::max(0.0, time * 0.95 - 1.0);
    double total = t + std::max(0.0, inc) * (movestogo - 1);
    double alloc = total / movestogo;
    if (option_get_bool("Ponder")) alloc *= 1.25;
    // Both limits are capped at t: with one move to go, alloc is already t and the ponder factor
    // would carry it beyond.
    request.time_alloc = std::min(t, alloc);
    request.time_max = std::min(t, std::max(request.time_alloc, total * 0.5));
  } else if (go->movetime_negative) {
    // Neither a time to move in nor a clock: move at once, as on a clock
    // that has run out, never an unbounded search.
    request.has_time_limit = true;
    request.time_alloc = 0.0;
    request.time_max = 0.0;
  }
  if (go->has_nodes) request.node_limit = go->nodes;
  move_list_copy(&request.search_moves, &go->search_moves);
  bool wait_for_stop = go->infinite || go->ponder;
  if (wait_for_stop) request.infinite = true;
  return wait_for_stop;
}

void parse_go(uci_engine_t* engine, char* line) {
  uci_state_t& st = engine->state;
  search_context_t* search = &engine->search;
  if (st.searching || st.bestmove_pending) return;
  if (!st.tables_ready) late_init(engine);

  char* save = nullptr;
  // Takes off the word `go` itself; the line is cut up in place from here on.
  strtok_r(line, " ", &save);
  const char* token = strtok_r(nullptr, " ", &save);
  bool wait_for_stop = false;
  if (token == nullptr) {
    search_reset(search);
  } else {
    go_limits_t go = go_limits_none();
    bool naming_moves = false;
    for (; token != nullptr; token = strtok_r(nullptr, " ", &save)) {
      // The tokens after searchmoves up to the next keyword are moves.
      if (naming_moves && !go_is_keyword(token)) {
        // Legality is judged on the board of the last `position`, which must therefore come before
        // this `go`.
        go_add_search_move(&go, token, &search->request.board);
        continue;
      }
      naming_moves = false;
      if (strcmp(token, "binc") == 0) {
        go.binc = go_increment(go_value(&save));
      } else if (strcmp(token, "btime") == 0) {
        go.btime = go_seconds(go_value(&save));
      } else if (strcmp(token, "depth") == 0) {
        go.depth = string_to_int(go_value(&save));
      } else if (strcmp(token, "infinite") == 0) {
        go.infinite = true;
      } else if (strcmp(token, "mate") == 0) {
        go.mate = string_to_int(go_value(&save));
      } else if (strcmp(token, "movestogo") == 0) {
        go.movestogo = string_to_int(go_value(&save));
      } else if (strcmp(token, "movetime") == 0) {
        int ms = string_to_int(go_value(&save));
        // A negative movetime is stored as not given, with the flag beside it, so that
        // go_apply_limits tries the clocks first.
        go.movetime = ms >= 0 ? ms / 1000.0 : -1.0;
        go.movetime_negative = ms < 0;
      } else if (strcmp(token, "nodes") == 0) {
        go.has_nodes = true;
        go.nodes = string_to_int64(go_value(&save));
      } else if (strcmp(token, "ponder") == 0) {
        go.ponder = true;
      } else if (strcmp(token, "searchmoves") == 0) {
        naming_moves = true;
      } else if (strcmp(token, "winc") == 0) {
        go.winc = go_increment(go_value(&save));
      } else if (strcmp(token, "wtime") == 0) {
        go.wtime = go_seconds(go_value(&save));
      }
    }
    wait_for_stop = go_apply_limits(search, &go);
  }

  // Set before search_run, because lines handled during the search read these flags.
  st.searching = true;
  st.wait_for_stop = wait_for_stop;
  st.bestmove_pending = false;
  search_run(search);
  search_refresh_stats(search);
  st.searching = false;
  // Read anew, since `stop` or `ponderhit` may have cleared it during the search. A `go infinite`
  // that finishes by itself keeps its move pending until one of them comes.
  st.bestmove_pending = st.wait_for_stop;
  if (!st.wait_for_stop) search_report_best_move(search);
}
