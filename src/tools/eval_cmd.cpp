// eval: the evaluation's terms for one position; bench --eval: its speed.
#include <cstdio>
#include <cstring>

#include "base/clock.h"
#include "base/option.h"
#include "eval/eval.h"
#include "position/fen.h"
#include "position/gen.h"
#include "position/make.h"
#include "shell/startup.h"
#include "tools/tool.h"

namespace {

const char eval_usage[] = "usage: zorvek-tool eval [--weights M,A,K,P,PP] FEN";
const char eval_speed_usage[] = "usage: zorvek-tool bench --eval [DEPTH]";

// The order is that of M,A,K,P,PP in the usage line: weights[i] is set under the name at index i.
// The strings are the keys given to option_set, so they must match the option names exactly.
const char* const weight_options[5] = {"Material", "Piece Activity", "King Safety", "Pawn Structure",
                                       "Passed Pawns"};

// Shared by tool_eval and the speed runs. Both load it with board_from_fen before use, so nothing
// carries over from one position to the next.
board_t eval_tool_board;

// Five percentages 0..400 separated by commas, nothing else.
bool eval_parse_weights(const char* text, int weights[5]) {
  const char* p = text;
  for (int i = 0; i < 5; i++) {
    if (*p < '0' || *p > '9') return false;
    int v = 0;
    while (*p >= '0' && *p <= '9') {
      v = v * 10 + (*p - '0');
      // Checked after each digit, so v is at most 400 * 10 + 9 = 4009 and a long run of digits
      // cannot overflow it.
      if (v > 400) return false;
      p++;
    }
    weights[i] = v;
    if (i < 4) {
      if (*p != ',') return false;
      p++;
    }
  }
  // "100,50,0,400,25" passes; a sixth number, a trailing blank or an empty field fails. On failure
  // the array may be partly written, so the caller must not use it.
  return *p == '\0';
}

void eval_print_row(const char* name, int opening, int endgame) {
  printf("%-16s %8d %8d\n", name, opening, endgame);
}

}  // namespace

// The weights are recognised only directly after the command name; everything from argv[first] on
// is taken as the FEN.
int tool_eval(int argc, char** argv) {
  int first = 1;
  int weights[5];
  bool have_weights = false;
  if (argc > 1 && strcmp(argv[1], "--weights") == 0) {
    if (argc < 3 || !eval_parse_weights(argv[2], weights)) return tool_usage(eval_usage);
    have_weights = true;
    first = 3;
  }
  // Also catches "--weights 100,100,100,100,100" with no FEN behind it, where first and argc are
  // both 3.
  if (first >= argc) return tool_usage(eval_usage);

  char fen[512];
  // An unquoted FEN reaches the program as several arguments, which are joined here into one
  // string.
  if (!tool_join_fen(first, argc, argv, fen, sizeof(fen))) return tool_usage(eval_usage);

  // The weights are read by the option-dependent initialisation, so they go
  // in before it runs.
  if (have_weights) {
    char text[16];
    for (int i = 0; i < 5; i++) {
      snprintf(text, sizeof(text), "%d", weights[i]);
      option_set(weight_options[i], text);
    }
  }
  eval_state_t state;
  eval_state_reset(&state);
  // No search runs here, so there is no hash table to pass, only the evaluation state.
  startup_option_tables(nullptr, &state);
  board_from_fen(&eval_tool_board, fen);

  eval_terms_t t;
  int score = eval_position_terms(&state, &eval_tool_board, &t);
  eval_state_free(&state);

  printf("%-16s %8s %8s\n", "term (white)", "opening", "endgame");
  eval_print_row("material", t.material_opening, t.material_endgame);
  eval_print_row("piece-square", t.psq_opening, t.psq_endgame);
  eval_print_row("pawn structure", t.pawn_opening, t.pawn_endgame);
  // In a dead draw the activity, king safety, passed pawn and pattern fields are not read; the
  // three rows above, the phase, the scales and the score are still printed.
  if (t.dead_draw) {
    printf("dead draw: no positional term is computed\n");
  } else {
    eval_print_row("piece activity", t.activity_opening, t.activity_endgame);
    printf("%-16s %8d %8s\n", "king safety", t.king_safety_opening, "-");
    printf("%-16s %8s white attack %d shelter %d, black attack %d shelter %d\n", "", "", t.king_attack[WHITE],
           t.king_shelter[WHITE], t.king_attack[BLACK], t.king_shelter[BLACK]);
    eval_print_row("passed pawns", t.passed_opening, t.passed_endgame);
    eval_print_row("patterns", t.pattern_opening, t.pattern_endgame);
  }
  printf("phase %d\n", t.phase);
  printf("scale white %d black %d\n", t.scale[WHITE], t.scale[BLACK]);
  printf("eval %d\n", score);
  return 0;
}

namespace {

// These four also stand in bench_positions. Changing them changes both the node count and the
// checksum.
const char* const eval_speed_fens[] = {
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r1bq1rk1/pp1nbppp/2p1pn2/3p4/2PP4/2NBPN2/PPQ2PPP/R1B1K2R w KQ - 2 8",
};

// The same tree is walked with and without evaluating every node; the
// difference is the evaluation's time with the board hot in cache, as in a
// search. Each timing is the best of a few runs to damp machine noise.
constexpr int EVAL_SPEED_RUNS = 5;
// The tree grows by a factor of the legal move count with each ply, and it is walked eleven times:
// one warm-up and two walks in each of five runs.
constexpr int EVAL_SPEED_DEPTH_MAX = 5;

// The checksum uses the result of each evaluation, so the calls cannot be optimised away, and a
// different sum at the same depth shows that evaluation results changed.
struct eval_speed_t {
  long long nodes;
  long long checksum;
};

// The choice is made at compile time, so the plain walk carries no test for it. The root and the
// leaves count as nodes too: depth 1 from a position with 30 legal moves gives 31. One undo record
// serves all siblings because each move is taken back before the next is made.
template <bool kEvaluate>
void eval_speed_walk(eval_speed_t* s, eval_state_t* state, board_t* board, int depth) {
  s->nodes++;
  // The evaluation itself, not its cache: the tree repeats positions.
  if constexpr (kEvaluate) s->checksum += eval_compute(state, board);
  if (depth == 0) return;
  move_list_t list;
  gen_all_legal_moves(&list, board);
  undo_record_t undo;
  for (int i = 0; i < list.size; i++) {
    board_make_move(board, list.move[i], &undo);
    eval_speed_walk<kEvaluate>(s, state, board, depth - 1);
    board_unmake_move(board, list.move[i], &undo);
  }
}

// Both variants parse the same FENs inside the timed part, so that cost cancels out in the
// difference. The counters restart here and hold the figures of one run, not a sum of runs.
template <bool kEvaluate>
double eval_speed_run(eval_speed_t* s, eval_state_t* state, int depth) {
  s->nodes = 0;
  s->checksum = 0;
  double start = clock_wall_seconds();
  for (const char* fen : eval_speed_fens) {
    board_from_fen(&eval_tool_board, fen);
    eval_speed_walk<kEvaluate>(s, state, &eval_tool_board, depth);
  }
  return clock_wall_seconds() - start;
}

}  // namespace

// argv[1] is the --eval switch here, so the depth is argv[2].
int tool_eval_speed(int argc, char** argv) {
  int depth = 3;
  if (argc > 3) return tool_usage(eval_speed_usage);
  if (argc == 3 && !tool_parse_depth(argv[2], EVAL_SPEED_DEPTH_MAX, &depth))
    return tool_usage(eval_speed_usage);
  eval_state_t state;
  eval_state_reset(&state);
  startup_option_tables(nullptr, &state);

  eval_speed_t s;
  // Fills the pawn and material caches.
  eval_speed_run<true>(&s, &state, depth);
  double walk = 0.0;
  double total = 0.0;
  for (int run = 0; run < EVAL_SPEED_RUNS; run++) {
    // The evaluating run comes second, so after the loop s holds its checksum; the plain walk
    // leaves it at 0.
    double w = eval_speed_run<false>(&s, &state, depth);
    double t = eval_speed_run<true>(&s, &state, depth);
    if (run == 0 || w < walk) walk = w;
    if (run == 0 || t < total) total = t;
  }
  // Noise can make the best evaluating run no slower than the best plain walk; the tiny floor
  // keeps the division below valid. With walk 0.2 s and total 0.5 s the evaluation took 0.3 s,
  // printed as 300 ms, and 300000 nodes give about 1000000 evaluations a second.
  double seconds = total > walk ? total - walk : 1e-9;
  long long ms = (long long)(seconds * 1000.0 + 0.5);
  long long eps = (long long)((double)s.nodes / seconds);
  printf("positions %lld, depth %d, checksum %lld, tree walk %.0f ms, with evaluation %.0f ms\n", s.nodes,
         depth, s.checksum, walk * 1000.0, total * 1000.0);
  printf("evalbench: evals %lld time %lld eps %lld\n", s.nodes, ms, eps);
  eval_state_free(&state);
  return 0;
}
