// Entry points of the fuzz targets: FEN set-up, move text against fixed
// positions, and the command dispatcher. They live in a header so that the
// libFuzzer drivers, the plain replay main and the unit test that replays the
// corpus under the sanitizer build all run exactly the same code.
//
// Fatal exits (bad FEN, impossible position, `go` without a value) and the
// process exit of `quit` are expected outcomes of hostile input: the hooks
// turn them into a C++ exception that the entry point catches. Anything the
// checks below find wrong is a real fault and aborts, which libFuzzer and the
// test runner both report as a crash.
#pragma once

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/option.h"
#include "base/util.h"
#include "eval/eval.h"
#include "position/attack.h"
#include "position/board.h"
#include "position/evasion.h"
#include "position/fen.h"
#include "position/gen.h"
#include "position/key.h"
#include "position/legal.h"
#include "position/make.h"
#include "position/move.h"
#include "position/move_text.h"
#include "position/pst_table.h"
#include "search/hash.h"
#include "shell/startup.h"
#include "shell/uci.h"
#include "support/board_oracle.h"
#include "support/test_eval.h"

enum fuzz_outcome_t { FUZZ_ACCEPTED, FUZZ_REFUSED, FUZZ_QUIT };

// What the hooks throw instead of ending the process.
struct fuzz_exit_t {
  int status;
};

// A process-wide table build, done once: by the first input, or by the test
// environment before the replay test runs.
inline bool fuzz_engine_ready = false;

// The dispatcher target uses the smallest table so that clearing it between
// inputs stays cheap; a GUI could send the same setoption before isready.
constexpr const char* FUZZ_HASH_MB = "4";

[[noreturn]] inline void fuzz_fail(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  fputs("fuzz check failed: ", stderr);
  vfprintf(stderr, format, ap);
  fputc('\n', stderr);
  va_end(ap);
  abort();
}

// The console of one input: nothing to read, protocol output dropped, and
// the fatal exit and the exit of `quit` thrown for the entry point to catch.
inline bool fuzz_read_line(char**) { return false; }
inline bool fuzz_line_waiting() { return false; }
inline void fuzz_write(const char*, size_t) {}
inline void fuzz_write_error(const char*) {}
[[noreturn]] inline void fuzz_exit(int status) { throw fuzz_exit_t{status}; }
inline constexpr console_t fuzz_console = {fuzz_read_line, fuzz_line_waiting, fuzz_write, fuzz_write_error,
                                           fuzz_exit};

// Installs the fuzz console for the lifetime of one input.
struct fuzz_hooks_t {
  fuzz_hooks_t() : saved(console_installed()) { console_install(&fuzz_console); }
  ~fuzz_hooks_t() { console_install(saved); }
  fuzz_hooks_t(const fuzz_hooks_t&) = delete;
  fuzz_hooks_t& operator=(const fuzz_hooks_t&) = delete;
  const console_t* saved;
};

// A NUL-terminated copy in a buffer of exactly the text's size plus one, so
// that a read past the terminator reaches the sanitizer's red zone.
inline std::vector<char> fuzz_text_copy(const void* text, size_t size) {
  std::vector<char> copy(size + 1);
  if (size > 0) memcpy(copy.data(), text, size);
  copy[size] = '\0';
  return copy;
}

inline void fuzz_engine_init() {
  if (fuzz_engine_ready) return;
  fuzz_engine_ready = true;
  startup_tables();
}

// ---------------------------------------------------------------------------
// Board checks shared by the FEN and move targets.

// The incrementally kept fields must equal a computation from the squares.
inline void fuzz_check_derived(const board_t* board, const char* where) {
  std::string fault = board_fault(board);
  if (!fault.empty()) fuzz_fail("%s: %s", where, fault.c_str());
}

inline void fuzz_text_of(int m, char* text) {
  if (!move_to_text(m, text, 8)) fuzz_fail("move_to_text refused an 8-byte buffer");
}

// Plays one legal move and takes it back: the mover's king must be safe, the
// keys and sums must follow, and unmaking must restore the board exactly.
inline void fuzz_check_make_unmake(board_t* board, int m) {
  static board_t before;
  board_copy(&before, board);
  char text[8];
  fuzz_text_of(m, text);
  int mover = board->side_to_move;
  undo_record_t undo;
  board_make_move(board, m, &undo);
  if (attack_is_square_attacked(board, board_king_square(board, mover), mover ^ 1)) {
    fuzz_fail("legal move %s leaves the mover's king attacked", text);
  }
  fuzz_check_derived(board, text);
  board_unmake_move(board, m, &undo);
  std::string field = board_difference(board, &before);
  if (!field.empty()) fuzz_fail("unmaking %s does not restore %s", text, field.c_str());
}

inline std::vector<int> fuzz_sorted_moves(const move_list_t* list) {
  std::vector<int> moves(list->move, list->move + list->size);
  std::sort(moves.begin(), moves.end());
  return moves;
}

inline void fuzz_check_list_size(const move_list_t* list, const char* what) {
  if (list->size < 0 || list->size >= MOVE_LIST_SIZE) fuzz_fail("%s: list size %d", what, list->size);
}

// The legal moves found the slow way: every pseudo-legal move that leaves the
// mover's king unattacked, castling only out of no check and not across an
// attacked square.
inline std::vector<int> fuzz_reference_legal(board_t* board, bool in_check) {
  move_list_t pseudo;
  gen_pseudo_moves(&pseudo, board);
  fuzz_check_list_size(&pseudo, "gen_pseudo_moves");
  int w = board->side_to_move;
  std::vector<int> legal;
  for (int i = 0; i < pseudo.size; i++) {
    int m = pseudo.move[i];
    if (move_is_castle(m)) {
      int transit = (move_from(m) + move_to(m)) / 2;
      if (in_check || attack_is_square_attacked(board, transit, w ^ 1)) continue;
    }
    undo_record_t undo;
    board_make_move(board, m, &undo);
    bool safe = !attack_is_square_attacked(board, board_king_square(board, w), w ^ 1);
    board_unmake_move(board, m, &undo);
    if (safe) legal.push_back(m);
  }
  std::sort(legal.begin(), legal.end());
  return legal;
}

// Everything a position the engine accepted must survive: the generators
// agree with each other and with the slow reference, each legal move's text
// reads back, make and unmake of each move restore the board, and the draw
// rule and the evaluation run.
inline void fuzz_check_position(board_t* board) {
  fuzz_check_derived(board, "position");
  int w = board->side_to_move;
  check_info_t info;
  attack_check_info(board, &info);
  bool in_check = attack_is_square_attacked(board, board_king_square(board, w), w ^ 1);
  if (in_check != (info.checker_count != 0)) fuzz_fail("check info disagrees with the attack test");

  move_list_t legal;
  gen_all_legal_moves(&legal, board);
  fuzz_check_list_size(&legal, "gen_all_legal_moves");
  if (fuzz_sorted_moves(&legal) != fuzz_reference_legal(board, in_check)) {
    fuzz_fail("gen_all_legal_moves differs from the reference legal moves");
  }

  move_list_t pseudo;
  gen_pseudo_moves(&pseudo, board);
  for (int i = 0; i < pseudo.size; i++) {
    if (!move_is_pseudo_legal(pseudo.move[i], board)) fuzz_fail("a generated move is not pseudo-legal");
  }
  if (in_check) {
    move_list_t escapes;
    gen_escapes_pseudo(&escapes, board, &info);
    fuzz_check_list_size(&escapes, "gen_escapes_pseudo");
    move_list_filter(&escapes, board, move_is_legal, true);
    if (fuzz_sorted_moves(&escapes) != fuzz_sorted_moves(&legal)) {
      fuzz_fail("pseudo-legal escapes filtered by move_is_legal differ from the legal moves");
    }
    if (gen_escape_exists(board, &info) != (legal.size > 0)) fuzz_fail("gen_escape_exists is wrong");
  } else {
    move_list_t filtered;
    move_list_copy(&filtered, &pseudo);
    move_list_filter(&filtered, board, move_is_legal, true);
    if (fuzz_sorted_moves(&filtered) != fuzz_sorted_moves(&legal)) {
      fuzz_fail("pseudo-legal moves filtered by move_is_legal differ from the legal moves");
    }
    // The two phases of the move picker together give the full list.
    move_list_t tactical;
    move_list_t quiet;
    gen_tactical(&tactical, board);
    gen_quiet(&quiet, board);
    fuzz_check_list_size(&tactical, "gen_tactical");
    fuzz_check_list_size(&quiet, "gen_quiet");
    std::vector<int> both = fuzz_sorted_moves(&tactical);
    std::vector<int> quiet_moves = fuzz_sorted_moves(&quiet);
    both.insert(both.end(), quiet_moves.begin(), quiet_moves.end());
    std::sort(both.begin(), both.end());
    if (both != fuzz_sorted_moves(&pseudo))
      fuzz_fail("tactical and quiet moves differ from the pseudo-legal moves");
    for (int i = 0; i < quiet.size; i++) {
      if (!quiet_move_is_pseudo_legal(quiet.move[i], board)) fuzz_fail("a quiet move fails the quiet test");
    }
  }

  for (int i = 0; i < legal.size; i++) {
    int m = legal.move[i];
    char text[8];
    fuzz_text_of(m, text);
    if (move_from_text(text, board) != m) fuzz_fail("move text %s does not read back as the same move", text);
    fuzz_check_make_unmake(board, m);
  }
  board_draw_by_rule(board);
  eval_position(test_eval(), board);
}

// ---------------------------------------------------------------------------
// (a) FEN set-up on arbitrary bytes.

inline fuzz_outcome_t fuzz_fen_input(const uint8_t* data, size_t size) {
  fuzz_engine_init();
  std::vector<char> text = fuzz_text_copy(data, size);
  static board_t board;
  {
    fuzz_hooks_t hooks;
    try {
      board_from_fen(&board, text.data());
    } catch (const fuzz_exit_t&) {
      return FUZZ_REFUSED;
    }
  }
  fuzz_check_position(&board);
  return FUZZ_ACCEPTED;
}

// ---------------------------------------------------------------------------
// (b) Move text against a few fixed positions. The first byte picks the
// position; the rest is split at white space into move texts. Each text goes
// through the conversion and the legality test of the position command; a
// legal move is checked by make and unmake, then played, so later texts meet
// the positions reached. At the end every move is taken back and the start
// board must come back.

inline const char* const fuzz_move_fens[] = {
    START_FEN,
    // Castling both ways for both sides, pins, an en-passant-capable pawn.
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    // Promotions with and without capture, a king in check.
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    // En passant available on f6.
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    // Black in check from the pawn that just moved: en passant evades.
    "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1",
    // Rook endgame with a horizontally pinned en-passant pair.
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    // Clock at 99: the next quiet move reaches the fifty-move mark.
    "4k3/8/8/8/8/8/8/R3K3 w Q - 99 80",
};
constexpr int FUZZ_MOVE_FEN_COUNT = (int)(sizeof(fuzz_move_fens) / sizeof(fuzz_move_fens[0]));
constexpr int FUZZ_MOVE_MAX_PLIES = 200;

inline bool fuzz_is_blank(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

inline fuzz_outcome_t fuzz_move_input(const uint8_t* data, size_t size) {
  fuzz_engine_init();
  if (size == 0) return FUZZ_ACCEPTED;
  static board_t board;
  static board_t start;
  static undo_record_t undo[FUZZ_MOVE_MAX_PLIES];
  static int played_move[FUZZ_MOVE_MAX_PLIES];
  {
    fuzz_hooks_t hooks;
    try {
      board_from_fen(&board, fuzz_move_fens[data[0] % FUZZ_MOVE_FEN_COUNT]);
    } catch (const fuzz_exit_t&) {
      fuzz_fail("fixed position %d refused", data[0] % FUZZ_MOVE_FEN_COUNT);
    }
  }
  board_copy(&start, &board);
  fuzz_check_position(&board);

  int played = 0;
  size_t i = 1;
  while (i < size && played < FUZZ_MOVE_MAX_PLIES) {
    while (i < size && fuzz_is_blank(data[i])) i++;
    size_t begin = i;
    while (i < size && !fuzz_is_blank(data[i])) i++;
    if (i == begin) break;
    std::vector<char> text = fuzz_text_copy(data + begin, i - begin);

    int m = move_from_text(text.data(), &board);
    move_list_t legal;
    gen_all_legal_moves(&legal, &board);
    if (m == move_none || !move_list_contains(&legal, m)) continue;
    if (!move_is_pseudo_legal(m, &board)) fuzz_fail("legal move %s is not pseudo-legal", text.data());
    if (move_kind(m) == MOVE_NORMAL && !move_is_capture(m, &board) &&
        !quiet_move_is_pseudo_legal(m, &board)) {
      fuzz_fail("legal quiet move %s fails the quiet test", text.data());
    }
    board_make_move(&board, m, &undo[played]);
    played_move[played++] = m;
    fuzz_check_position(&board);
  }
  while (played > 0) {
    played--;
    board_unmake_move(&board, played_move[played], &undo[played]);
  }
  std::string field = board_difference(&board, &start);
  if (!field.empty()) fuzz_fail("taking back the whole sequence does not restore %s", field.c_str());
  return FUZZ_ACCEPTED;
}

// ---------------------------------------------------------------------------
// (c) The command dispatcher on arbitrary byte streams split into lines.
//
// Searches must stay short without changing what the engine does with a
// line, so every line that the dispatcher takes for `go` is rewritten before
// it is handed over: "depth 2" is put first (a later depth above 2 or below 0
// becomes 2), and the words `infinite` and `ponder` are dropped. Everything
// else stays where it was, with the same word-for-value pairing as the
// engine's own parsing, so a keyword left without its value still reaches
// the missing-argument exit. A dropped `infinite` or `ponder` is put back
// into the state machine afterwards: with no input polled, such a search can
// only end on its own, and then its bestmove waits for `stop` or
// `ponderhit`, which is what the harness records.

inline bool fuzz_go_takes_value(const char* word) {
  static const char* const words[] = {"binc",     "btime", "depth", "mate", "movestogo",
                                      "movetime", "nodes", "winc",  "wtime"};
  for (const char* w : words) {
    if (strcmp(word, w) == 0) return true;
  }
  return false;
}

// Rewrites a `go` line; returns whether it asked to wait for stop or ponderhit.
inline bool fuzz_bound_go(const char* line, std::string* out) {
  std::vector<std::string> words;
  for (const char* p = line + 3;;) {
    while (*p == ' ') p++;
    if (*p == '\0') break;
    const char* begin = p;
    while (*p != ' ' && *p != '\0') p++;
    words.emplace_back(begin, p);
  }
  bool waits = false;
  *out = "go depth 2";
  for (size_t i = 0; i < words.size(); i++) {
    const std::string& w = words[i];
    if (fuzz_go_takes_value(w.c_str())) {
      *out += " " + w;
      if (i + 1 < words.size()) {
        std::string value = words[++i];
        if (w == "depth") {
          int d = string_to_int(value.c_str());
          if (d < 0 || d > 2) value = "2";
        }
        *out += " " + value;
      }
    } else if (w == "infinite" || w == "ponder") {
      waits = true;
    } else {
      *out += " " + w;
    }
  }
  return waits;
}

// The record each input talks to, made as the engine makes its own.
inline uci_engine_t fuzz_uci_engine;
inline bool fuzz_uci_engine_made = false;

// The state a process has after start-up and its first isready, so that each
// input runs as if it were a session of its own: the default options, a
// fresh record with the fuzz console, its one-time initialisation done.
inline void fuzz_uci_reset() {
  option_init();
  option_set("Hash", FUZZ_HASH_MB);
  if (fuzz_uci_engine_made) uci_engine_release(&fuzz_uci_engine);
  uci_engine_init(&fuzz_uci_engine, &fuzz_console);
  fuzz_uci_engine_made = true;
  late_init(&fuzz_uci_engine);
}

inline fuzz_outcome_t fuzz_uci_input(const uint8_t* data, size_t size) {
  fuzz_engine_init();
  fuzz_uci_reset();
  fuzz_outcome_t outcome = FUZZ_ACCEPTED;
  {
    fuzz_hooks_t hooks;
    try {
      size_t i = 0;
      while (i < size) {
        size_t begin = i;
        while (i < size && data[i] != '\n') i++;
        std::string line((const char*)data + begin, i - begin);
        i++;
        // As the line reader does: the line ends at LF or CR LF, and a NUL
        // ends the text the dispatcher sees.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        line.resize(strlen(line.c_str()));
        bool waits = false;
        if (line.compare(0, 3, "go ") == 0) {
          std::string bounded;
          waits = fuzz_bound_go(line.c_str(), &bounded);
          line = bounded;
        }
        uci_state_t& state = fuzz_uci_engine.state;
        bool idle = !state.searching && !state.bestmove_pending;
        std::vector<char> text = fuzz_text_copy(line.data(), line.size());
        uci_handle_line(&fuzz_uci_engine, text.data());
        if (waits && idle) state.bestmove_pending = true;
      }
    } catch (const fuzz_exit_t& e) {
      outcome = e.status == 0 ? FUZZ_QUIT : FUZZ_REFUSED;
    }
  }
  if (fuzz_uci_engine.state.searching) fuzz_fail("the dispatcher returned while a search was marked running");
  return outcome;
}

// Puts back what the dispatcher target changed, for a process that goes on
// to do other work (the unit tests).
inline void fuzz_uci_restore_defaults() {
  option_init();
  if (fuzz_uci_engine_made) uci_engine_release(&fuzz_uci_engine);
  fuzz_uci_engine_made = false;
}

// ---------------------------------------------------------------------------
// Replaying files: the fallback main and the corpus test.

using fuzz_entry_t = fuzz_outcome_t (*)(const uint8_t* data, size_t size);

struct fuzz_tally_t {
  int inputs;
  int accepted;
  int refused;
  int quit;
};

inline bool fuzz_replay_file(const std::filesystem::path& path, fuzz_entry_t entry, fuzz_tally_t* tally) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An exact-size heap copy keeps reads past the end visible to the sanitizer.
  std::vector<uint8_t> data(bytes.begin(), bytes.end());
  fuzz_outcome_t outcome = entry(data.data(), data.size());
  tally->inputs++;
  if (outcome == FUZZ_ACCEPTED) tally->accepted++;
  if (outcome == FUZZ_REFUSED) tally->refused++;
  if (outcome == FUZZ_QUIT) tally->quit++;
  return true;
}

// A file, or every regular file below a directory in name order.
inline bool fuzz_replay_path(const std::filesystem::path& path, fuzz_entry_t entry, fuzz_tally_t* tally) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!fs::is_directory(path, error)) return fuzz_replay_file(path, entry, tally);
  std::vector<fs::path> files;
  for (const auto& item : fs::recursive_directory_iterator(path, error)) {
    if (item.is_regular_file()) files.push_back(item.path());
  }
  if (error) return false;
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    if (!fuzz_replay_file(file, entry, tally)) return false;
  }
  return true;
}
