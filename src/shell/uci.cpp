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

namespace {

bool begins_with(const char* line, const char* word) { return strncmp(line, word, strlen(word)) == 0; }

}  // namespace

void late_init() {
  uci_state.tables_ready = true;
  startup_late_tables();
}

void uci_loop() {
  uci_state.searching = false;
  uci_state.wait_for_stop = false;
  uci_state.bestmove_pending = false;
  uci_state.tables_ready = false;
  search_command_handler = uci_step;
  search_reset();
  board_from_fen(&search_request.board, START_FEN);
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
      search_request.infinite = false;
    } else if (st.bestmove_pending) {
      send_bestmove();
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
      search_control.stop = true;
    } else if (st.bestmove_pending) {
      send_bestmove();
      st.bestmove_pending = false;
    }
  } else if (strcmp(line, "uci") == 0) {
    send("id name Zorvek 2.1 Trellow");
    send("id author Morvenhal");
    option_list();
    send("uciok");
  } else if (strcmp(line, "ucinewgame") == 0) {
    if (!st.searching && !st.bestmove_pending && st.tables_ready) hash_clear(&hash_table);
  }
}

void parse_position(char* line) {
  char* fen = strstr(line, "fen ");
  char* moves = strstr(line, "moves ");
  board_t* board = &search_request.board;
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
    hash_free(&hash_table);
    hash_alloc(&hash_table);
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

}  // namespace

bool go_apply_limits(const go_limits_t* go) {
  search_reset();
  if (go->depth >= 0) {
    search_request.has_depth_limit = true;
    search_request.depth_limit = go->depth;
  } else if (go->mate >= 0) {
    search_request.has_depth_limit = true;
    search_request.depth_limit = (int)std::min<long long>(2LL * go->mate - 1, INT_MAX);
  }
  bool white = search_request.board.side_to_move == WHITE;
  double time = white ? go->wtime : go->btime;
  double inc = white ? go->winc : go->binc;
  int movestogo = go->movestogo;
  if (movestogo < 1 || movestogo > 30) movestogo = 30;
  if (go->movetime >= 0.0) {
    search_request.has_time_limit = true;
    search_request.time_alloc = 5.0 * go->movetime;
    search_request.time_max = go->movetime;
  } else if (time >= 0.0) {
    search_request.has_time_limit = true;
    double t = std::max(0.0, time * 0.95 - 1.0);
    double total = t + std::max(0.0, inc) * (movestogo - 1);
    double alloc = total / movestogo;
    if (option_get_bool("Ponder")) alloc *= 1.25;
    search_request.time_alloc = std::min(t, alloc);
    search_request.time_max = std::min(t, std::max(search_request.time_alloc, total * 0.5));
  }
  bool wait_for_stop = go->infinite || go->ponder;
  if (wait_for_stop) search_request.infinite = true;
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
    search_reset();
  } else {
    go_limits_t go = {-1, -1, -1, -1.0, -1.0, -1.0, -1.0, -1.0, false, false};
    for (; token != nullptr; token = strtok_r(nullptr, " ", &save)) {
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
        go.movetime = go_seconds(go_value(&save));
      } else if (strcmp(token, "nodes") == 0) {
        parse_int64(go_value(&save));
      } else if (strcmp(token, "ponder") == 0) {
        go.ponder = true;
      } else if (strcmp(token, "winc") == 0) {
        go.winc = go_increment(go_value(&save));
      } else if (strcmp(token, "wtime") == 0) {
        go.wtime = go_seconds(go_value(&save));
      }
    }
    wait_for_stop = go_apply_limits(&go);
  }

  st.searching = true;
  st.wait_for_stop = wait_for_stop;
  st.bestmove_pending = false;
  search_run();
  search_refresh_stats();
  st.searching = false;
  st.bestmove_pending = st.wait_for_stop;
  if (!st.wait_for_stop) send_bestmove();
}
