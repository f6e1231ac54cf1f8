#include "shell/uci.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/console.h"
#include "base/option.h"
#include "base/util.h"
#include "position/fen.h"
#include "position/gen.h"
#include "position/make.h"
#include "search/hash.h"
#include "search/search.h"
#include "search/state.h"
#include "shell/startup.h"

uci_state_t uci_state;
search_context_t uci_search;

namespace {

bool begins_with(const char* line, const char* word) { return strncmp(line, word, strlen(word)) == 0; }

}  // namespace

void late_init() {
  uci_state.tables_ready = true;
  startup_late_tables();
}

void uci_init() {
  console_write("Zorvek 2.1 UCI by Morvenhal\n");
  startup_tables();
  uci_state.searching = false;
  uci_state.wait_for_stop = false;
  uci_state.bestmove_pending = false;
  uci_state.tables_ready = false;
  search_context_init(&uci_search, &hash_table, uci_step);
}

void uci_loop() {
  for (;;) uci_step();
}

void uci_step() {
  char* line = nullptr;
  if (!console_read_line(&line)) my_exit(0);
  uci_handle_line(line);
}

void uci_handle_line(char* line) {
  uci_state_t& st = uci_state;
  if (begins_with(line, "debug ")) {
    return;
  } else if (begins_with(line, "go ")) {
    parse_go(line);
  } else if (strcmp(line, "isready") == 0) {
    if (!st.searching && !st.bestmove_pending && !st.tables_ready) late_init();
    send("readyok");
  } else if (strcmp(line, "ponderhit") == 0) {
    if (st.searching) {
      st.wait_for_stop = false;
      uci_search.request.infinite = false;
    } else if (st.bestmove_pending) {
      send_bestmove(&uci_search);
      st.bestmove_pending = false;
    }
  } else if (begins_with(line, "position ")) {
    if (st.searching || st.bestmove_pending) return;
    if (!st.tables_ready) late_init();
    parse_position(line);
  } else if (strcmp(line, "quit") == 0) {
    my_exit(0);
  } else if (begins_with(line, "setoption ")) {
    if (st.searching || st.bestmove_pending) return;
    parse_setoption(line);
  } else if (strcmp(line, "stop") == 0) {
    if (st.searching) {
      st.wait_for_stop = false;
      uci_search.control.stop = true;
    } else if (st.bestmove_pending) {
      send_bestmove(&uci_search);
      st.bestmove_pending = false;
    }
  } else if (strcmp(line, "uci") == 0) {
    send("id name Zorvek 2.1 Trellow");
    send("id author Morvenhal");
    option_list();
    send("uciok");
  } else if (strcmp(line, "ucinewgame") == 0) {
    if (!st.searching && !st.bestmove_pending && st.tables_ready) hash_clear(uci_search.table);
  }
}

void parse_position(char* line) {
  char* fen = strstr(line, "fen ");
  char* moves = strstr(line, "moves ");
  board_t* board = &uci_search.request.board;
  if (fen != nullptr) {
    if (moves != nullptr) moves[-1] = '\0';
    board_from_fen(board, fen + 4);
  } else {
    board_from_fen(board, START_FEN);
  }
  if (moves == nullptr) return;

  const char* p = moves + 6;
  undo_record_t undo;
  while (*p != '\0') {
    char text[6];
    int n = 0;
    while (n < 4 && p[n] != '\0') {
      text[n] = p[n];
      n++;
    }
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

void parse_setoption(char* line) {
  char* name = strstr(line, "name ");
  char* value = strstr(line, "value ");
  if (name == nullptr || value == nullptr || name >= value) return;
  value[-1] = '\0';
  const char* name_text = name + 5 <= value - 1 ? name + 5 : "";
  option_set(name_text, value + 6);
  if (uci_state.tables_ready && string_equal_nocase(name_text, "Hash") && option_get_int("Hash") >= 4) {
    hash_free(uci_search.table);
    hash_alloc(uci_search.table);
  }
}

namespace {

const char* go_value(char** save) {
  const char* token = strtok_r(nullptr, " ", save);
  if (token == nullptr) my_error_exit("parse_go(): missing argument\n");
  return token;
}

// Clock values a match runner sends negative when an engine is behind on
// time count as 0: the search then stops after its first iteration.
double go_seconds(const char* token) { return std::max(0, my_atoi(token)) / 1000.0; }
double go_increment(const char* token) { return my_atoi(token) / 1000.0; }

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
  search_reset(ctx);
  if (go->depth >= 0) {
    request.has_depth_limit = true;
    request.depth_limit = go->depth;
  } else if (go->mate >= 0) {
    request.has_depth_limit = true;
    request.depth_limit = (int)std::min<long long>(2LL * go->mate - 1, INT_MAX);
  }
  bool white = request.board.side_to_move == WHITE;
  double time = white ? go->wtime : go->btime;
  double inc = white ? go->winc : go->binc;
  int movestogo = go->movestogo;
  if (movestogo < 1 || movestogo > 30) movestogo = 30;
  if (go->movetime >= 0.0) {
    request.has_time_limit = true;
    request.time_alloc = 5.0 * go->movetime;
    request.time_max = go->movetime;
  } else if (time >= 0.0) {
    request.has_time_limit = true;
    double t = std::max(0.0, time * 0.95 - 1.0);
    double total = t + std::max(0.0, inc) * (movestogo - 1);
    double alloc = total / movestogo;
    if (option_get_bool("Ponder")) alloc *= 1.25;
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

void parse_go(char* line) {
  uci_state_t& st = uci_state;
  if (st.searching || st.bestmove_pending) return;
  if (!st.tables_ready) late_init();

  char* save = nullptr;
  strtok_r(line, " ", &save);
  const char* token = strtok_r(nullptr, " ", &save);
  bool wait_for_stop = false;
  if (token == nullptr) {
    search_reset(&uci_search);
  } else {
    go_limits_t go = go_limits_none();
    bool naming_moves = false;
    for (; token != nullptr; token = strtok_r(nullptr, " ", &save)) {
      // The tokens after searchmoves up to the next keyword are moves.
      if (naming_moves && !go_is_keyword(token)) {
        go_add_search_move(&go, token, &uci_search.request.board);
        continue;
      }
      naming_moves = false;
      if (strcmp(token, "binc") == 0) {
        go.binc = go_increment(go_value(&save));
      } else if (strcmp(token, "btime") == 0) {
        go.btime = go_seconds(go_value(&save));
      } else if (strcmp(token, "depth") == 0) {
        go.depth = my_atoi(go_value(&save));
      } else if (strcmp(token, "infinite") == 0) {
        go.infinite = true;
      } else if (strcmp(token, "mate") == 0) {
        go.mate = my_atoi(go_value(&save));
      } else if (strcmp(token, "movestogo") == 0) {
        go.movestogo = my_atoi(go_value(&save));
      } else if (strcmp(token, "movetime") == 0) {
        int ms = my_atoi(go_value(&save));
        go.movetime = ms >= 0 ? ms / 1000.0 : -1.0;
        go.movetime_negative = ms < 0;
      } else if (strcmp(token, "nodes") == 0) {
        go.has_nodes = true;
        go.nodes = parse_int64(go_value(&save));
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
    wait_for_stop = go_apply_limits(&uci_search, &go);
  }

  st.searching = true;
  st.wait_for_stop = wait_for_stop;
  st.bestmove_pending = false;
  search_run(&uci_search);
  search_refresh_stats(&uci_search);
  st.searching = false;
  st.bestmove_pending = st.wait_for_stop;
  if (!st.wait_for_stop) send_bestmove(&uci_search);
}
