#include "position/evasion.h"

#include "position/legal.h"

namespace {

// The moves of pieces other than the king to the square (captures or
// blocks); with `stop`, only whether there is one.
bool gen_moves_to_square(move_list_t* list, const board_t* board, int t, bool legal, bool stop) {
  const int* sq = board->squares;
  int w = board->side_to_move;
  for (const int* p = board->piece_list[w] + 1; *p != 0; p++) {
    int f = *p;
    if ((attack_delta_mask(t - f) & sq[f]) == 0) continue;
    if (!attack_line_is_empty(board, f, t)) continue;
    if (legal && attack_is_pinned(board, f, w)) continue;
    if (stop) return true;
    move_list_add(list, move_make(f, t));
  }
  return false;
}

bool gen_escapes(move_list_t* list, const board_t* board, const check_info_t* info, bool legal, bool stop) {
  const int* sq = board->squares;
  int w = board->side_to_move;
  int o = w ^ 1;
  int enemy = colour_flag(o);
  int k = board->piece_list[w][0];
  int step = pawn_step[w];
  int pawn = pawn_of_colour[w];
  list->size = 0;

  for (const int* d = king_increments; *d != 0; d++) {
    if (*d + info->checker_step[0] == 0 || *d + info->checker_step[1] == 0) continue;
    int t = k + *d;
    if (sq[t] != EMPTY && (sq[t] & enemy) == 0) continue;
    if (legal && attack_is_square_attacked(board, t, o)) continue;
    if (stop) return true;
    move_list_add(list, move_make(k, t));
  }

  if (info->checker_count >= 2) return false;

  int c = info->checker_square[0];
  int behind = c - step;
  for (int side = 1; side >= -1; side -= 2) {
    int f = behind + side;
    if (sq[f] != pawn) continue;
    if (legal && attack_is_pinned(board, f, w)) continue;
    if (stop) return true;
    move_list_add_pawn_move(list, f, c);
  }

  int e = board->en_passant;
  if (e != 0 && c == (e ^ 16)) {
    int ep_behind = e - step;
    for (int side = 1; side >= -1; side -= 2) {
      int f = ep_behind + side;
      if (sq[f] != pawn) continue;
      int m = move_make_flags(f, e, MOVE_EN_PASSANT_FLAG);
      if (legal && !move_is_legal(m, board)) continue;
      if (stop) return true;
      move_list_add(list, m);
    }
  }

  if (gen_moves_to_square(list, board, c, legal, stop)) return true;

  int cs = info->checker_step[0];
  if (cs != 0) {
    for (int t = k + cs; t != c; t += cs) {
      int f = t - step;
      if (sq[f] == pawn) {
        if (!legal || !attack_is_pinned(board, f, w)) {
          if (stop) return true;
          move_list_add_pawn_move(list, f, t);
        }
      } else if (sq[f] == EMPTY && square_relative_rank(t, w) == RANK_4 && sq[f - step] == pawn) {
        if (!legal || !attack_is_pinned(board, f - step, w)) {
          if (stop) return true;
          move_list_add(list, move_make(f - step, t));
        }
      }
      if (gen_moves_to_square(list, board, t, legal, stop)) return true;
    }
  }
  return false;
}

}  // namespace

void gen_escapes_pseudo(move_list_t* list, const board_t* board, const check_info_t* info) {
  gen_escapes(list, board, info, false, false);
}

void gen_escapes_legal(move_list_t* list, const board_t* board, const check_info_t* info) {
  gen_escapes(list, board, info, true, false);
}

bool gen_escape_exists(const board_t* board, const check_info_t* info) {
  move_list_t scratch;
  return gen_escapes(&scratch, board, info, true, true);
}
