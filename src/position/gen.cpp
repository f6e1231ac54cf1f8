#include "position/gen.h"

#include "position/attack.h"
#include "position/evasion.h"
#include "position/legal.h"
#include "position/occupancy.h"

namespace {

// The king may not cross an attacked square, so the square beside it is tested here. Its target is
// left to the legality test, which checks where a king lands. The king's own square is not tested:
// both legal functions take the escape path when in check and do not get here.
inline void gen_castling(move_list_t* list, const board_t* board) {
  const int* sq = board->squares;
  if (board->side_to_move == WHITE) {
    if ((board->castling & CASTLE_WHITE_KING) != 0 && sq[F1] == EMPTY && sq[G1] == EMPTY &&
        !attack_is_square_attacked(board, F1, BLACK)) {
      move_list_add(list, move_make_flags(E1, G1, MOVE_CASTLE_FLAG));
    }
    // B1 must be empty for the rook to pass, but it may be attacked, since the king does not cross
    // it.
    if ((board->castling & CASTLE_WHITE_QUEEN) != 0 && sq[B1] == EMPTY && sq[C1] == EMPTY &&
        sq[D1] == EMPTY && !attack_is_square_attacked(board, D1, BLACK)) {
      move_list_add(list, move_make_flags(E1, C1, MOVE_CASTLE_FLAG));
    }
  } else {
    if ((board->castling & CASTLE_BLACK_KING) != 0 && sq[F8] == EMPTY && sq[G8] == EMPTY &&
        !attack_is_square_attacked(board, F8, WHITE)) {
      move_list_add(list, move_make_flags(E8, G8, MOVE_CASTLE_FLAG));
    }
    if ((board->castling & CASTLE_BLACK_QUEEN) != 0 && sq[B8] == EMPTY && sq[C8] == EMPTY &&
        sq[D8] == EMPTY && !attack_is_square_attacked(board, D8, WHITE)) {
      move_list_add(list, move_make_flags(E8, C8, MOVE_CASTLE_FLAG));
    }
  }
}

inline void gen_en_passant(move_list_t* list, const board_t* board) {
  int e = board->en_passant;
  if (e == 0) return;
  int w = board->side_to_move;
  int pawn = pawn_of_colour[w];
  // The pawn that has just stepped two ranks stands one step back from the en-passant square, and
  // a capturing pawn must stand beside it. After d7-d5, e is d6, behind is d5, and the candidates
  // are c5 and e5.
  int behind = e - pawn_step[w];
  if (board->squares[behind + 1] == pawn)
    move_list_add(list, move_make_flags(behind + 1, e, MOVE_EN_PASSANT_FLAG));
  if (board->squares[behind - 1] == pawn)
    move_list_add(list, move_make_flags(behind - 1, e, MOVE_EN_PASSANT_FLAG));
}

// What one pass of the generator appends: tactical moves are captures (en
// passant included) and promotions, quiet moves the rest (castling included).
// Both together give every pseudo-legal move, captures and quiet moves
// interleaved per piece and per ray in the order the search relies on.
enum gen_kind_t { GEN_ALL, GEN_TACTICAL, GEN_QUIET };

// kExtracted: slider reaches by bit extraction (a caller compiled for BMI2).
template <gen_kind_t kind, bool kExtracted = false>
[[gnu::always_inline]] inline void gen_moves(move_list_t* list, const board_t* board) {
  constexpr bool tactical = kind != GEN_QUIET;
  constexpr bool quiet = kind != GEN_TACTICAL;
  const int* sq = board->squares;
  int w = board->side_to_move;
  int enemy = colour_flag(w ^ 1);
  int step = pawn_step[w];
  // Everything below appends, so the list is emptied once here.
  list->size = 0;

  if constexpr (quiet) {
    for (const int* p = board->piece_list[w]; *p != 0; p++) {
      int f = *p;
      int code = sq[f];
      const int* inc = piece_increments[code];
      if (piece_is_slider(code)) {
        for (; *inc != 0; inc++) {
          int t = f + *inc;
          while (sq[t] == EMPTY) {
            move_list_add(list, move_make(f, t));
            t += *inc;
          }
          if (tactical && (sq[t] & enemy) != 0) move_list_add(list, move_make(f, t));
        }
      } else {
        for (; *inc != 0; inc++) {
          int t = f + *inc;
          if (sq[t] == EMPTY || (tactical && (sq[t] & enemy) != 0)) move_list_add(list, move_make(f, t));
        }
      }
    }
  } else {
    // Captures alone: the sets say which men a piece can take, and most
    // pieces can take none; those found go in increment order, one a ray.
    uint64_t enemies = board->colour_set[w ^ 1];
    for (const int* p = board->piece_list[w]; *p != 0; p++) {
      int f = *p;
      int code = sq[f];
      int i = square_to_64[f];
      uint64_t targets = piece_attacks_by<kExtracted>(code, i, board->occupied) & enemies;
      if (targets == 0) continue;
      // One capture has no order to keep: the common case skips the rays.
      if ((targets & (targets - 1)) == 0) {
        move_list_add(list, move_make(f, square_from_64[set_first(targets)]));
        continue;
      }
      const int* inc = piece_increments[code];
      if (piece_is_slider(code)) {
        for (; targets != 0; inc++) {
          uint64_t t = targets & ray_mask[direction_of_step(*inc)][i];
          if (t == 0) continue;
          targets ^= t;
          move_list_add(list, move_make(f, square_from_64[set_first(t)]));
        }
      } else {
        for (; targets != 0; inc++) {
          uint64_t t = targets & square_bit(f + *inc);
          if (t == 0) continue;
          targets ^= t;
          move_list_add(list, move_make(f, f + *inc));
        }
      }
    }
  }

  // Captures alone: most often no pawn can take and none stands on the
  // seventh rank, which the sets tell (a superset is enough) without the list.
  bool pawns_can_act = true;
  if constexpr (!quiet) {
    uint64_t pawns = board->kind_set[WHITE_PAWN_12 + w];
    uint64_t reach = w == WHITE ? (pawns << 7) | (pawns << 9) : (pawns >> 7) | (pawns >> 9);
    uint64_t seventh = w == WHITE ? RANK_1_SET << 48 : RANK_1_SET << 8;
    pawns_can_act = ((reach & board->colour_set[w ^ 1]) | (pawns & seventh)) != 0;
  }
  for (const int* p = board->pawn_list[w]; pawns_can_act && *p != 0; p++) {
    int f = *p;
    int t = f + step;
    if constexpr (tactical) {
      if ((sq[t - 1] & enemy) != 0) move_list_add_pawn_move(list, f, t - 1);
      if ((sq[t + 1] & enemy) != 0) move_list_add_pawn_move(list, f, t + 1);
    }
    // A push onto the last rank promotes and is tactical; any other is quiet.
    if ((square_is_back_rank(t) ? tactical : quiet) && sq[t] == EMPTY) {
      move_list_add_pawn_move(list, f, t);
      if (quiet && square_relative_rank(f, w) == RANK_2 && sq[t + step] == EMPTY)
        move_list_add(list, move_make(f, t + step));
    }
  }

  if constexpr (tactical) gen_en_passant(list, board);
  if constexpr (quiet) gen_castling(list, board);
}

}  // namespace

void gen_pseudo_moves(move_list_t* list, const board_t* board) { gen_moves<GEN_ALL>(list, board); }
#if defined(ZORVEK_EXTRACTION)
namespace {
// gen_moves is forced inline, so its body is compiled here with BMI2 allowed. A processor without
// it could not run this, which is why gen_tactical asks first.
__attribute__((target("bmi2"))) void gen_tactical_extracted(move_list_t* list, const board_t* board) {
  gen_moves<GEN_TACTICAL, true>(list, board);
}
}  // namespace
#endif

void gen_tactical(move_list_t* list, const board_t* board) {
#if defined(ZORVEK_EXTRACTION)
  if (occupancy_extraction_ready()) {
    gen_tactical_extracted(list, board);
    return;
  }
#endif
  gen_moves<GEN_TACTICAL>(list, board);
}
void gen_quiet(move_list_t* list, const board_t* board) { gen_moves<GEN_QUIET>(list, board); }

void gen_all_legal_moves(move_list_t* list, const board_t* board) {
  check_info_t info;
  attack_check_info(board, &info);
  if (info.checker_count != 0) {
    gen_escapes_legal(list, board, &info);
    return;
  }
  gen_pseudo_moves(list, board);

  // The same verdicts as move_is_legal, with the pins the check
  // information found once for the whole list.
  int n = 0;
  for (int i = 0; i < list->size; i++) {
    if (move_is_legal_with_pins(list->move[i], board, info.pinned)) {
      list->move[n] = list->move[i];
      list->value[n] = list->value[i];
      n++;
    }
  }
  list->size = n;
}

namespace {

bool move_is_plain_pseudo_legal(int m, const board_t* board, bool quiet) {
  const int* sq = board->squares;
  int w = board->side_to_move;
  int own = colour_flag(w);
  int from = move_from(m);
  int to = move_to(m);
  int p = sq[from];
  if ((p & own) == 0) return false;
  if ((sq[to] & own) != 0) return false;
  if (quiet && sq[to] != EMPTY) return false;
  if (piece_is_pawn(p)) {
    // The generators give a pawn reaching the last rank a promotion, so a plain move there is none
    // of theirs.
    if (square_is_back_rank(to)) return false;
    int step = pawn_step[w];
    int delta = to - from;
    // An occupied target, already known not to be our own, needs a diagonal step. An empty one
    // falls through to the pushes, so a plain diagonal step onto it is refused; en passant carries
    // its own flag.
    if (sq[to] != EMPTY) return delta == step - 1 || delta == step + 1;
    if (delta == step) return true;
    return delta == 2 * step && square_relative_rank(from, w) == RANK_2 && sq[from + step] == EMPTY;
  }
  // The step must be one this type of piece can make, with nothing standing between. Pins and
  // attacks on the king's target are not looked at.
  return (attack_delta_mask(to - from) & p) != 0 && attack_line_is_empty(board, from, to);
}

// A plain move never carries promotion bits; a word that does is no move of
// any position (the table can only hand back words the generators made).
inline bool move_has_stray_bits(int m) { return (m & 0x3000) != 0; }

}  // namespace

bool move_is_pseudo_legal(int m, const board_t* board) {
  // Castling, en passant and promotion have conditions of their own, so the whole list is built
  // and searched instead of repeating them.
  if (move_kind(m) != MOVE_NORMAL) return move_is_generated(m, board);
  if (move_has_stray_bits(m)) return false;
  return move_is_plain_pseudo_legal(m, board, false);
}

bool quiet_move_is_pseudo_legal(int m, const board_t* board) {
  int kind = move_kind(m);
  if (kind == MOVE_CASTLE) return move_is_generated(m, board);
  // Promotions and en passant belong to the tactical list, so the answer is no even where the move
  // could be played.
  if (kind != MOVE_NORMAL || move_has_stray_bits(m)) return false;
  return move_is_plain_pseudo_legal(m, board, true);
}

bool move_is_generated(int m, const board_t* board) {
  move_list_t scratch;
  gen_pseudo_moves(&scratch, board);
  return move_list_contains(&scratch, m);
}
