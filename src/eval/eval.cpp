#include "eval/eval.h"

#include <initializer_list>
#include <mutex>

#include "eval/king_zone.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "eval/scale.h"
#include "position/move.h"
#include "position/occupancy.h"
#include "position/see.h"

// Where the build may not assume the population-count instruction, a copy
// of the evaluation is compiled for it, chosen at start-up.
#if (defined(__x86_64__) || defined(__i386__)) && !defined(__POPCNT__)
#define ZORVEK_EVAL_POPCNT_PATH 1
#endif

namespace {

constexpr int EVAL_LIMIT = VALUE_MATE_THRESHOLD;

// The ways of finding slider reaches and counting sets: the build's own
// reaches (its lines, or multiplication where there is no extraction)
// counted by halves of the word (or by one instruction where the build may
// assume it), the same counted by the population-count instruction, and
// that with the reaches by bit extraction as well, taken at the first
// state's allocation once the extraction tables are filled. Each is one copy
// of the whole evaluation, compiled for its instructions, so the choice is
// made once per evaluation and the terms' sums stay in registers.
enum eval_path_t { PATH_PORTABLE, PATH_POPCNT, PATH_EXTRACTED };
eval_path_t eval_path;

// What the occupancy helpers take for a path.
template <int kPath>
constexpr bool kCountInstruction = kPath != PATH_PORTABLE;
template <int kPath>
constexpr bool kExtractedReach = kPath == PATH_EXTRACTED;

// One colour's piece activity sums, and the pieces of it that reach the
// enemy king's zone with the sum of their units.
struct eval_side_t {
  int op;
  int eg;
  int zone_count;
  int zone_units;
};

// Whether a knight reaches the king's zone: its jumps need no empty run.
inline bool eval_knight_reaches_zone(int from, int king) {
  for (const int* x = zone_steps[0][king - from + 119]; *x != 0; x++) {
    if (square_is_on_board(from + *x)) return true;
  }
  return false;
}

// Whether a slider reaches the king's zone, answered from the squares its
// mobility count has just found: a zone square along one of the listed
// displacements is reached exactly when the run before it is empty.
inline bool eval_slider_reaches_zone(int kind, int from, int king, uint64_t attacks) {
  for (const int* x = zone_steps[kind][king - from + 119]; *x != 0; x++) {
    int target = from + *x;
    if (square_is_on_board(target) && (attacks & square_bit(target)) != 0) return true;
  }
  return false;
}

// Notes a piece of the kind (0 knight, 1 bishop, 2 rook, 3 queen) on the
// 64-index that reaches the enemy king's zone: one more attacker, its units
// added. Most pieces' reach holds no zone square, which the first test
// settles.
template <int kKind>
[[gnu::always_inline]] inline void eval_zone_note(int i, int king, uint64_t reach, uint64_t zone_squares,
                                                  eval_side_t* side) {
  if ((reach & zone_squares) == 0) return;
  int from = square_from_64[i];
  if constexpr (kKind == 0) {
    if (!eval_knight_reaches_zone(from, king)) return;
  } else {
    if (!eval_slider_reaches_zone(kKind, from, king, reach)) return;
  }
  side->zone_count++;
  side->zone_units += king_attack_unit[kKind];
}

inline int eval_file_distance(int a, int b) { return a > b ? a - b : b - a; }

// 7th-rank pressure: the enemy still has pawns on its 2nd rank, or its king
// is cut off on the last one.
inline bool eval_seventh_rank_target(const board_t* board, const pawn_entry_t* pawn, int c) {
  return (pawn->flags[c ^ 1] & PAWN_FLAG_RANK_2) != 0 ||
         square_relative_rank(board_king_square(board, c ^ 1), c) == RANK_8;
}

// Mobility and rook and queen placement of one colour; the same pass over
// its pieces counts those reaching the enemy king's zone when that king's
// safety is evaluated. Each kind by its set: every term here is a sum, so
// the order of the pieces does not matter, and each loop knows its kind.
template <int kColour, int kPath>
[[gnu::always_inline]] inline eval_side_t eval_activity_side(const board_t* board, const pawn_entry_t* pawn,
                                                             bool enemy_king_safety) {
  constexpr int c = kColour;
  constexpr int o = c ^ 1;
  eval_side_t side = {0, 0, 0, 0};
  int enemy_king = board_king_square(board, o);
  uint64_t occupied = board->occupied;
  // A piece's mobility counts the squares it reaches that no own man holds:
  // for a slider each ray's empty run, plus its first man when that is an
  // enemy.
  uint64_t reachable = ~board->colour_set[c];
  // Every listed zone square is a neighbour of the king: a piece whose
  // reach holds none of them needs no list, and none does when the king's
  // safety is not evaluated.
  uint64_t zone_squares = enemy_king_safety ? king_mask[square_to_64[enemy_king]] : 0;
  const uint64_t* kinds = board->kind_set;

  for (uint64_t set = kinds[WHITE_KNIGHT_12 + c]; set != 0; set &= set - 1) {
    int i = set_first(set);
    int count = set_count_by<kCountInstruction<kPath>>(knight_mask[i] & reachable);
    side.op += 4 * (count - 4);
    side.eg += 4 * (count - 4);
    eval_zone_note<0>(i, enemy_king, knight_mask[i], zone_squares, &side);
  }
  for (uint64_t set = kinds[WHITE_BISHOP_12 + c]; set != 0; set &= set - 1) {
    int i = set_first(set);
    uint64_t attacks = bishop_attacks_by<kExtractedReach<kPath>>(occupied, i);
    int count = set_count_by<kCountInstruction<kPath>>(attacks & reachable);
    side.op += 5 * (count - 6);
    side.eg += 5 * (count - 6);
    eval_zone_note<1>(i, enemy_king, attacks, zone_squares, &side);
  }
  uint64_t rooks = kinds[WHITE_ROOK_12 + c];
  if (rooks != 0) {
    uint64_t own_pawns = kinds[WHITE_PAWN_12 + c];
    uint64_t enemy_pawns = kinds[WHITE_PAWN_12 + o];
    int enemy_king_file = square_file(enemy_king) - FILE_A;
    for (uint64_t set = rooks; set != 0; set &= set - 1) {
      int i = set_first(set);
      uint64_t attacks = rook_attacks_by<kExtractedReach<kPath>>(occupied, i);
      int count = set_count_by<kCountInstruction<kPath>>(attacks & reachable);
      side.op += 2 * (count - 7);
      side.eg += 4 * (count - 7);
      eval_zone_note<2>(i, enemy_king, attacks, zone_squares, &side);
      int file = i & 7;
      uint64_t file_set = FILE_A_SET << file;
      if ((own_pawns & file_set) != 0) {
        side.op -= 10;
        side.eg -= 10;
      } else {
        if ((enemy_pawns & file_set) == 0) {
          side.op += 10;
          side.eg += 10;
        }
        if (enemy_king_safety) {
          int gap = eval_file_distance(file, enemy_king_file);
          if (gap == 0) {
            side.op += 20;
          } else if (gap == 1) {
            side.op += 10;
          }
        }
      }
    }
  }
  uint64_t queens = kinds[WHITE_QUEEN_12 + c];
  for (uint64_t set = queens; set != 0; set &= set - 1) {
    int i = set_first(set);
    uint64_t attacks = bishop_attacks_by<kExtractedReach<kPath>>(occupied, i) |
                       rook_attacks_by<kExtractedReach<kPath>>(occupied, i);
    int count = set_count_by<kCountInstruction<kPath>>(attacks & reachable);
    side.op += count - 13;
    side.eg += 2 * (count - 13);
    eval_zone_note<3>(i, enemy_king, attacks, zone_squares, &side);
  }
  // Rooks and queens on the 7th rank, counted together: seldom any.
  constexpr uint64_t rank_7 = c == WHITE ? RANK_1_SET << 48 : RANK_1_SET << 8;
  if (((rooks | queens) & rank_7) != 0 && eval_seventh_rank_target(board, pawn, c)) {
    int r = set_count_by<kCountInstruction<kPath>>(rooks & rank_7);
    int q = set_count_by<kCountInstruction<kPath>>(queens & rank_7);
    side.op += 20 * r + 10 * q;
    side.eg += 40 * r + 20 * q;
  }
  return side;
}

// The extraction tables take most of a millisecond to fill: the first state
// to get memory fills them, so start-up does not wait for them, and every
// evaluation comes after its state's allocation. std::call_once orders the
// fill and the path's change before any search that allocated after it.
void eval_choose_extraction() {
#if defined(ZORVEK_EXTRACTION)
  static std::once_flag filled;
  std::call_once(filled, [] {
    if (eval_path != PATH_POPCNT) return;
    occupancy_extraction_init();
    if (occupancy_extraction_ready()) eval_path = PATH_EXTRACTED;
  });
#endif
}

void eval_choose_path() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  eval_path = __builtin_cpu_supports("popcnt") ? PATH_POPCNT : PATH_PORTABLE;
#else
  eval_path = PATH_POPCNT;
#endif
}

// The two king-safety deductions of one colour, unweighted, against the
// enemy's pieces that reach its king's zone.
template <int kColour>
[[gnu::always_inline]] inline void eval_king_safety(const board_t* board, pawn_entry_t* pawn,
                                                    const eval_side_t& enemy, int* attack, int* shelter) {
  constexpr int c = kColour;
  *attack = enemy.zone_units * king_attack_weight[enemy.zone_count] * 20 / 256;

  // Half the current shelter, half the best one castling could still reach.
  int s = pawn_king_shelter(pawn, board, c);
  int m = s;
  constexpr int king_side = c == WHITE ? CASTLE_WHITE_KING : CASTLE_BLACK_KING;
  constexpr int queen_side = c == WHITE ? CASTLE_WHITE_QUEEN : CASTLE_BLACK_QUEEN;
  if ((board->castling & king_side) != 0 && pawn->castle_shelter[c][0] < m) m = pawn->castle_shelter[c][0];
  if ((board->castling & queen_side) != 0 && pawn->castle_shelter[c][1] < m) m = pawn->castle_shelter[c][1];
  *shelter = (s + m) / 2;
}

// An unweighted term, White's sums minus Black's; returned in registers.
struct eval_pair_t {
  int op;
  int eg;
};

struct eval_passed_t {
  int op;
  int eg;
  // Whether the terms needed the exchange of a pawn's step, whose result can
  // differ between two ways of reaching the same position.
  bool exchange_used;
};

// Out of line: called only for the few structures with a passer.
[[gnu::noinline]] eval_passed_t eval_passed_pawns(const board_t* board, const pawn_entry_t* pawn) {
  int op[2] = {0, 0};
  int eg[2] = {0, 0};
  bool exchange_used = false;
  for (int c = 0; c < 2; c++) {
    int files = pawn->passed_files[c];
    if (files == 0) continue;
    int o = c ^ 1;
    int own_king = board_king_square(board, c);
    int enemy_king = board_king_square(board, o);
    bool enemy_bare = board->piece_count[o] == 1;

    while (files != 0) {
      int file = FILE_A + __builtin_ctz(files);
      files &= files - 1;
      int rank = highest_rank[board->pawn_file_bits[c][file]];
      int sq = square_make(file, rank ^ rank_flip[c]);
      int front = sq + pawn_step[c];
      int promo = square_make(file, RANK_8 ^ rank_flip[c]);

      op[c] += rank_bonus(10, 70, rank);

      int f = 0;
      if (enemy_bare) {
        bool own_piece_ahead = false;
        for (const int* p = board->piece_list[c]; *p != 0; p++) {
          if (square_file(*p) == file && square_relative_rank(*p, c) > rank) own_piece_ahead = true;
        }
        if (!own_piece_ahead) {
          // The square rule: the bare king cannot catch the pawn.
          int start = rank == RANK_2 ? front : sq;
          int d = square_distance(start, promo);
          if (board->side_to_move == o) d++;
          if (square_distance(enemy_king, promo) > d) f = 920;
        }
        if (f == 0 && square_distance(own_king, promo) <= 1 && square_distance(own_king, sq) <= 1 &&
            !(square_file(own_king) == file && (file == FILE_A || file == FILE_H))) {
          // The king escorts the pawn in; a rook pawn's own file is a trap.
          f = 920;
        }
      }
      if (f == 0) {
        if (board->squares[front] != EMPTY) {
          f = 120;
        } else {
          exchange_used = true;
          f = see_capture_is_losing(move_make(sq, front), board) ? 120 : 180;
        }
      }

      int u = f - 5 * square_distance(own_king, front) + 20 * square_distance(enemy_king, front);
      eg[c] += 20;
      if (u > 0) eg[c] += rank_bonus(0, u, rank);
    }
  }
  return {op[WHITE] - op[BLACK], eg[WHITE] - eg[BLACK], exchange_used};
}

// The 64-square set of squares given on the 16 x 16 board.
constexpr uint64_t eval_squares(std::initializer_list<int> squares) {
  uint64_t set = 0;
  for (int s : squares) set |= 1ull << square_to_64[s];
  return set;
}

// Trapped bishops, bishops hemmed in by their centre pawns and rooks shut in
// by an uncastled king. Out of line: inlined, the evaluation measured
// slower.
[[gnu::noinline]] eval_pair_t eval_patterns(const board_t* board) {
  const int* sq = board->squares;
  const uint64_t* kinds = board->kind_set;
  int both = 0;
  int op = 0;
  // Each group needs a bishop of its colour or the king on one of its
  // squares: most boards skip most of the tests.
  uint64_t white_bishops = kinds[WHITE_BISHOP_12];
  if ((white_bishops & eval_squares({A7, B8, H7, G8, A6, H6})) != 0) {
    if ((sq[A7] == WHITE_BISHOP && sq[B6] == BLACK_PAWN) ||
        (sq[B8] == WHITE_BISHOP && sq[C7] == BLACK_PAWN)) {
      both -= 100;
    }
    if ((sq[H7] == WHITE_BISHOP && sq[G6] == BLACK_PAWN) ||
        (sq[G8] == WHITE_BISHOP && sq[F7] == BLACK_PAWN)) {
      both -= 100;
    }
    if (sq[A6] == WHITE_BISHOP && sq[B5] == BLACK_PAWN) both -= 50;
    if (sq[H6] == WHITE_BISHOP && sq[G5] == BLACK_PAWN) both -= 50;
  }
  if ((white_bishops & eval_squares({C1, F1})) != 0) {
    if (sq[D2] == WHITE_PAWN && sq[D3] != EMPTY && sq[C1] == WHITE_BISHOP) op -= 50;
    if (sq[E2] == WHITE_PAWN && sq[E3] != EMPTY && sq[F1] == WHITE_BISHOP) op -= 50;
  }
  uint64_t black_bishops = kinds[BLACK_BISHOP_12];
  if ((black_bishops & eval_squares({A2, B1, H2, G1, A3, H3})) != 0) {
    if ((sq[A2] == BLACK_BISHOP && sq[B3] == WHITE_PAWN) ||
        (sq[B1] == BLACK_BISHOP && sq[C2] == WHITE_PAWN)) {
      both += 100;
    }
    if ((sq[H2] == BLACK_BISHOP && sq[G3] == WHITE_PAWN) ||
        (sq[G1] == BLACK_BISHOP && sq[F2] == WHITE_PAWN)) {
      both += 100;
    }
    if (sq[A3] == BLACK_BISHOP && sq[B4] == WHITE_PAWN) both += 50;
    if (sq[H3] == BLACK_BISHOP && sq[G4] == WHITE_PAWN) both += 50;
  }
  if ((black_bishops & eval_squares({C8, F8})) != 0) {
    if (sq[D7] == BLACK_PAWN && sq[D6] != EMPTY && sq[C8] == BLACK_BISHOP) op += 50;
    if (sq[E7] == BLACK_PAWN && sq[E6] != EMPTY && sq[F8] == BLACK_BISHOP) op += 50;
  }

  if ((kinds[WHITE_KING_12] & eval_squares({B1, C1, F1, G1})) != 0) {
    int wk = board_king_square(board, WHITE);
    if ((wk == C1 && (sq[A1] == WHITE_ROOK || sq[A2] == WHITE_ROOK || sq[B1] == WHITE_ROOK)) ||
        (wk == B1 && (sq[A1] == WHITE_ROOK || sq[A2] == WHITE_ROOK))) {
      op -= 50;
    }
    if ((wk == F1 && (sq[H1] == WHITE_ROOK || sq[H2] == WHITE_ROOK || sq[G1] == WHITE_ROOK)) ||
        (wk == G1 && (sq[H1] == WHITE_ROOK || sq[H2] == WHITE_ROOK))) {
      op -= 50;
    }
  }
  if ((kinds[BLACK_KING_12] & eval_squares({B8, C8, F8, G8})) != 0) {
    int bk = board_king_square(board, BLACK);
    if ((bk == C8 && (sq[A8] == BLACK_ROOK || sq[A7] == BLACK_ROOK || sq[B8] == BLACK_ROOK)) ||
        (bk == B8 && (sq[A8] == BLACK_ROOK || sq[A7] == BLACK_ROOK))) {
      op += 50;
    }
    if ((bk == F8 && (sq[H8] == BLACK_ROOK || sq[H7] == BLACK_ROOK || sq[G8] == BLACK_ROOK)) ||
        (bk == G8 && (sq[H8] == BLACK_ROOK || sq[H7] == BLACK_ROOK))) {
      op += 50;
    }
  }
  return {both + op, both};
}

// A weighted pair of per-colour sums, White's minus Black's, as added to the
// opening and endgame sums.
inline int eval_weighted(int white, int black, int weight) { return (white - black) * weight / 256; }

struct eval_result_t {
  int score;
  // False when the score must not be cached (see the cache below).
  bool cacheable;
};

// One code path for the search and for the breakdown: with kTerms false the
// compiler drops every store into the record.
template <bool kTerms, int kPath>
[[gnu::always_inline]] inline eval_result_t eval_core_body(eval_state_t* state, const board_t* board,
                                                           eval_terms_t* terms) {
  const eval_weights_t& weights = state->weights;
  // 1. Cached material and pawn structure, kept piece-square sums.
  const material_entry_t* material = material_find(&state->material, board);
  pawn_entry_t* pawn = pawn_find(&state->pawn, board);

  // The sums start from these; the search's copy adds them after the
  // activity pass, which then has the registers to itself.
  auto material_op = [&] { return material_opening(material, weights.material); };
  auto material_eg = [&] { return material_endgame(material, weights.material); };
  auto pawn_op = [&] { return pawn_opening(pawn, weights.pawn_structure); };
  auto pawn_eg = [&] { return pawn_endgame(pawn, weights.pawn_structure); };
  if constexpr (kTerms) {
    terms->material_opening = material_op();
    terms->material_endgame = material_eg();
    terms->psq_opening = board->psq_opening;
    terms->psq_endgame = board->psq_endgame;
    terms->pawn_opening = pawn_op();
    terms->pawn_endgame = pawn_eg();
    terms->phase = material->phase;
  }

  // 2. Scale factors; a dead draw needs nothing else.
  int scale[2];
  if (material->kind == MAT_NONE &&
      ((material->side_flags[WHITE] | material->side_flags[BLACK]) &
       (MAT_SIDE_WRONG_BISHOP | MAT_SIDE_LONE_PAWN | MAT_SIDE_KNIGHT_PAWN)) == 0) {
    // Nothing for the placement tests or recognisers to look at.
    scale[WHITE] = material->scale[WHITE];
    scale[BLACK] = material->scale[BLACK];
  } else {
    eval_scale_factors(board, material, pawn, scale);
  }
  if (scale[WHITE] == 0 && scale[BLACK] == 0) {
    if constexpr (kTerms) {
      terms->dead_draw = true;
      terms->scale[WHITE] = 0;
      terms->scale[BLACK] = 0;
      terms->score = 0;
    }
    return {0, true};
  }

  // 3. Piece activity; each colour's pass also finds the attackers of the
  // enemy king's zone when that king's safety is evaluated.
  bool king_safety[2] = {(material->side_flags[WHITE] & MAT_SIDE_KING_SAFETY) != 0,
                         (material->side_flags[BLACK] & MAT_SIDE_KING_SAFETY) != 0};
  eval_side_t side[2] = {eval_activity_side<WHITE, kPath>(board, pawn, king_safety[BLACK]),
                         eval_activity_side<BLACK, kPath>(board, pawn, king_safety[WHITE])};
  int opening = material_op() + board->psq_opening + pawn_op();
  int endgame = material_eg() + board->psq_endgame + pawn_eg();
  {
    int add_op = eval_weighted(side[WHITE].op, side[BLACK].op, weights.piece_activity);
    int add_eg = eval_weighted(side[WHITE].eg, side[BLACK].eg, weights.piece_activity);
    opening += add_op;
    endgame += add_eg;
    if constexpr (kTerms) {
      terms->activity_opening = add_op;
      terms->activity_endgame = add_eg;
    }
  }

  // 4. King safety, opening only.
  {
    int attack[2] = {0, 0};
    int shelter[2] = {0, 0};
    if (king_safety[WHITE])
      eval_king_safety<WHITE>(board, pawn, side[BLACK], &attack[WHITE], &shelter[WHITE]);
    if (king_safety[BLACK])
      eval_king_safety<BLACK>(board, pawn, side[WHITE], &attack[BLACK], &shelter[BLACK]);
    int add =
        eval_weighted(-attack[WHITE] - shelter[WHITE], -attack[BLACK] - shelter[BLACK], weights.king_safety);
    opening += add;
    if constexpr (kTerms) {
      for (int c = 0; c < 2; c++) {
        terms->king_attack[c] = attack[c];
        terms->king_shelter[c] = shelter[c];
      }
      terms->king_safety_opening = add;
    }
  }

  // 5. Passed pawns, which most structures lack.
  bool exchange_used = false;
  {
    eval_passed_t passed = {0, 0, false};
    if ((pawn->passed_files[WHITE] | pawn->passed_files[BLACK]) != 0) passed = eval_passed_pawns(board, pawn);
    exchange_used = passed.exchange_used;
    int add_op = passed.op * weights.passed_pawns / 256;
    int add_eg = passed.eg * weights.passed_pawns / 256;
    opening += add_op;
    endgame += add_eg;
    if constexpr (kTerms) {
      terms->passed_opening = add_op;
      terms->passed_endgame = add_eg;
    }
  }

  // 6. Patterns, unweighted.
  {
    eval_pair_t patterns = eval_patterns(board);
    opening += patterns.op;
    endgame += patterns.eg;
    if constexpr (kTerms) {
      terms->pattern_opening = patterns.op;
      terms->pattern_endgame = patterns.eg;
    }
  }

  // 7. Blend by phase, scale toward the draw, clamp, side to move.
  int phase = material->phase;
  int score = (opening * (256 - phase) + endgame * phase) / 256;

  if ((material->flags & MAT_FLAG_OPPOSITE_BISHOPS) != 0 &&
      square_colour(board->piece_list[WHITE][1]) != square_colour(board->piece_list[BLACK][1])) {
    for (int c = 0; c < 2; c++) {
      if (scale[c] == 16) scale[c] = 8;
    }
  }
  if (score > 0) {
    score = score * scale[WHITE] / 16;
  } else if (score < 0) {
    score = score * scale[BLACK] / 16;
  }
  if (score > EVAL_LIMIT) score = EVAL_LIMIT;
  if (score < -EVAL_LIMIT) score = -EVAL_LIMIT;
  if (board->side_to_move == BLACK) score = -score;

  if constexpr (kTerms) {
    terms->dead_draw = false;
    terms->scale[WHITE] = scale[WHITE];
    terms->scale[BLACK] = scale[BLACK];
    terms->score = score;
  }
  return {score, !exchange_used};
}

#if defined(ZORVEK_EXTRACTION)
template <bool kTerms>
__attribute__((target("popcnt,bmi2"))) eval_result_t eval_core_extracted(eval_state_t* state,
                                                                         const board_t* board,
                                                                         eval_terms_t* terms) {
  return eval_core_body<kTerms, PATH_EXTRACTED>(state, board, terms);
}
#endif

#if defined(ZORVEK_EVAL_POPCNT_PATH)
template <bool kTerms>
__attribute__((target("popcnt"))) eval_result_t eval_core_popcnt(eval_state_t* state, const board_t* board,
                                                                 eval_terms_t* terms) {
  return eval_core_body<kTerms, PATH_POPCNT>(state, board, terms);
}
#endif

template <bool kTerms>
[[gnu::noinline]] eval_result_t eval_core_portable(eval_state_t* state, const board_t* board,
                                                   eval_terms_t* terms) {
  return eval_core_body<kTerms, PATH_PORTABLE>(state, board, terms);
}

template <bool kTerms>
inline eval_result_t eval_core(eval_state_t* state, const board_t* board, eval_terms_t* terms) {
#if defined(ZORVEK_EXTRACTION)
  if (eval_path == PATH_EXTRACTED) return eval_core_extracted<kTerms>(state, board, terms);
#endif
#if defined(ZORVEK_EVAL_POPCNT_PATH)
  if (eval_path == PATH_POPCNT) return eval_core_popcnt<kTerms>(state, board, terms);
#endif
  return eval_core_portable<kTerms>(state, board, terms);
}

// Evaluations by position key: in the bench, 18 % of the evaluations asked
// for (2.66 M of 14.5 M, almost all of them quiescence stand-pats) find their
// position here. An entry holds the key's upper 48 bits and the score, its
// index 13 more: three bits go unchecked, so a false hit needs
// two positions whose keys agree in the other 61. The table is kept small enough to stay in the
// core's own cache: one eight times larger found a quarter of the
// positions, but its probes waited on memory longer than the extra hits
// saved. The score depends on the squares alone except through the
// exchange of the passed-pawn term, whose attacker order (equal pieces in
// list order, and when an x-ray behind one of them joins in) follows the
// piece lists, which the same position reached another way may hold in
// another order: an evaluation that needed that exchange is not kept.
constexpr int EVAL_CACHE_BITS = 13;
constexpr uint64_t EVAL_CACHE_MASK = (1u << EVAL_CACHE_BITS) - 1;
constexpr uint64_t EVAL_SCORE_MASK = 0xFFFF;
static_assert(EVAL_CACHE_MASK <= EVAL_SCORE_MASK, "the score's bits hold no bit of the lock");
// No evaluation gives this score, so it marks an empty slot.
constexpr uint64_t EVAL_CACHE_EMPTY = 0x8000;
static_assert(EVAL_CACHE_SLOTS == 1 << EVAL_CACHE_BITS, "the slot count written out in eval.h");

}  // namespace

void eval_tables_init() { eval_choose_path(); }

void eval_state_reset(eval_state_t* state) {
  state->weights = EVAL_WEIGHTS_DEFAULT;
  state->cache = nullptr;
  entry_cache_reset(&state->material);
  entry_cache_reset(&state->pawn);
}

void eval_state_alloc(eval_state_t* state, const eval_weights_t* weights) {
  eval_choose_extraction();
  state->weights = *weights;
  if (state->cache == nullptr) state->cache = (uint64_t*)util_malloc(sizeof(uint64_t) * EVAL_CACHE_SLOTS);
  for (int i = 0; i < EVAL_CACHE_SLOTS; i++) state->cache[i] = EVAL_CACHE_EMPTY;
  entry_cache_alloc(&state->material, MATERIAL_TABLE_ENTRIES);
  entry_cache_alloc(&state->pawn, PAWN_TABLE_ENTRIES);
}

void eval_state_free(eval_state_t* state) {
  util_free(state->cache);
  entry_cache_free(&state->material);
  entry_cache_free(&state->pawn);
  eval_state_reset(state);
}

int eval_position(eval_state_t* state, const board_t* board) {
  uint64_t key = board->hash_key;
  uint64_t* entry = &state->cache[key & EVAL_CACHE_MASK];
  uint64_t e = *entry;
  if (((e ^ key) & ~EVAL_SCORE_MASK) == 0 && (e & EVAL_SCORE_MASK) != EVAL_CACHE_EMPTY) {
    return (int16_t)(e & EVAL_SCORE_MASK);
  }
  eval_result_t result = eval_core<false>(state, board, nullptr);
  if (result.cacheable) *entry = (key & ~EVAL_SCORE_MASK) | (uint16_t)result.score;
  return result.score;
}

void eval_prefetch(const eval_state_t* state, const board_t* board) {
  __builtin_prefetch(&state->cache[board->hash_key & EVAL_CACHE_MASK]);
  pawn_prefetch(&state->pawn, board->pawn_hash_key);
}

int eval_compute(eval_state_t* state, const board_t* board) {
  return eval_core<false>(state, board, nullptr).score;
}

int eval_position_terms(eval_state_t* state, const board_t* board, eval_terms_t* terms) {
  *terms = eval_terms_t{};
  return eval_core<true>(state, board, terms).score;
}
