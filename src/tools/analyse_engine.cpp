// Today's front end is one set of globals, so there is one record at a time
// and it searches on the calling thread; the UCI text it prints is read back
// through a console of our own.
#include "tools/analyse_engine.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/clock.h"
#include "base/console.h"
#include "base/option.h"
#include "position/gen.h"
#include "position/make.h"
#include "search/hash.h"
#include "search/state.h"
#include "shell/uci.h"

struct analyse_engine_t {
  bool open;
};

namespace {

std::string captured;

bool capture_read_line(char**) { return false; }
bool capture_line_waiting() { return false; }
void capture_write(const char* text, size_t length) { captured.append(text, length); }
void capture_write_error(const char* text) { fputs(text, stderr); }
void capture_exit(int status) { exit(status); }

const console_t console_capture = {capture_read_line, capture_line_waiting, capture_write,
                                   capture_write_error, capture_exit};

analyse_engine_t the_engine = {false};

void handle(const std::string& line) {
  std::string copy = line;
  const console_t* before = console_installed();
  console_install(&console_capture);
  uci_handle_line(copy.data());
  console_install(before);
}

// The word after key in the line, or null.
const char* word_after(const std::vector<std::string>& words, const char* key, size_t* at) {
  for (size_t i = 0; i + 1 < words.size(); i++) {
    if (words[i] == key) {
      *at = i + 1;
      return words[i + 1].c_str();
    }
  }
  return nullptr;
}

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') i++;
    size_t start = i;
    while (i < line.size() && line[i] != ' ') i++;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

void read_info(const std::string& line, analyse_result_t* result) {
  std::vector<std::string> w = split(line);
  size_t at = 0;
  if (word_after(w, "score", &at) != nullptr && at + 1 < w.size()) {
    result->has_score = true;
    result->score.mate = w[at] == "mate";
    result->score.value = atoi(w[at + 1].c_str());
    result->bound = 0;
    if (at + 2 < w.size() && w[at + 2] == "upperbound") result->bound = 1;
    if (at + 2 < w.size() && w[at + 2] == "lowerbound") result->bound = 2;
    const char* v = word_after(w, "depth", &at);
    result->depth = v != nullptr ? atoi(v) : 0;
    v = word_after(w, "seldepth", &at);
    result->seldepth = v != nullptr ? atoi(v) : 0;
  }
  const char* nodes = word_after(w, "nodes", &at);
  if (nodes != nullptr) result->nodes = strtoll(nodes, nullptr, 10);
}

}  // namespace

void analyse_engine_startup() {
  const console_t* before = console_installed();
  console_install(&console_capture);
  uci_init();
  console_install(before);
  captured.clear();
}

std::string analyse_engine_id() { return "Zorvek 2.1 Trellow"; }

bool analyse_engine_set_option(const std::string& name, const std::string& value) {
  return option_set(name.c_str(), value.c_str());
}

std::string analyse_engine_option(const std::string& name) { return option_get(name.c_str()); }

bool analyse_engine_parallel() { return false; }

analyse_engine_t* analyse_engine_open() {
  // One record at a time: a fresh search context on the one table, which
  // ucinewgame then clears.
  the_engine.open = true;
  search_context_init(&uci_search, &hash_table, uci_step);
  return &the_engine;
}

void analyse_engine_close(analyse_engine_t* engine) { engine->open = false; }

void analyse_engine_send(analyse_engine_t*, const std::string& line) {
  handle(line);
  captured.clear();
}

void analyse_engine_go(analyse_engine_t*, const std::string& line, analyse_result_t* result) {
  *result = analyse_result_t{};
  result->best = result->ponder = move_none;
  board_t board;
  board_copy(&board, &uci_search.request.board);
  double start = clock_wall_seconds();
  handle(line);
  result->ms = (clock_wall_seconds() - start) * 1000.0;
  std::string pv_text;
  size_t i = 0;
  while (i < captured.size()) {
    size_t end = captured.find('\n', i);
    if (end == std::string::npos) end = captured.size();
    std::string l = captured.substr(i, end - i);
    i = end + 1;
    if (l.rfind("info ", 0) == 0) {
      read_info(l, result);
      size_t at = l.find(" pv ");
      if (l.find(" score ") != std::string::npos) pv_text = at == std::string::npos ? "" : l.substr(at + 4);
    } else if (l.rfind("bestmove ", 0) == 0) {
      std::vector<std::string> w = split(l);
      if (w.size() >= 2 && w[1] != "0000") result->best = move_from_text_legal(w[1].c_str(), &board);
      if (w.size() >= 4 && w[2] == "ponder") result->ponder = -1;
    }
  }
  captured.clear();
  // The line's moves, each legal in turn from the searched position.
  result->pv.clear();
  board_t walk;
  board_copy(&walk, &board);
  for (const std::string& text : split(pv_text)) {
    int m = move_from_text_legal(text.c_str(), &walk);
    if (m == move_none) break;
    result->pv.push_back(m);
    undo_record_t undo;
    board_make_move(&walk, m, &undo);
  }
  if (result->ponder == -1) result->ponder = result->pv.size() >= 2 ? result->pv[1] : move_none;
}
