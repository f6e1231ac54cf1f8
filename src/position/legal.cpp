#include "position/legal.h"

#include "position/occupancy.h"

namespace {

// An en-passant capture empties two squares of one rank at once, which no
// pin test sees: look at the king against the occupancy the capture leaves.
bool en_passant_is_legal(int m, const board_t* board) {
  int to = move_to(m);
  int w = board->side_to_move;
  return !attack_is_square_attacked_after(board, board->piece_list[w][0], w ^ 1, move_from(m), to ^ 16, to);
}

}  // namespace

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
      if (legal && !en_passant_is_legal(m, board)) continue;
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

namespace {

// A pinned man stays legal along its pin line, the line through its king.
inline bool pinned_move_keeps_line(int from, int to, const board_t* board) {
  int k = board->piece_list[board->side_to_move][0];
  return attack_delta_line_step(k - from) == attack_delta_line_step(k - to);
}

}  // namespace

bool move_is_legal(int m, const board_t* board) {
  if (move_is_en_passant(m)) return en_passant_is_legal(m, board);
  int w = board->side_to_move;
  int from = move_from(m);
  int to = move_to(m);
  if ((board->squares[from] & KING_FLAG) != 0) return !attack_is_square_attacked(board, to, w ^ 1);
  return !attack_is_pinned(board, from, w) || pinned_move_keeps_line(from, to, board);
}

bool move_is_legal_with_pins(int m, const board_t* board, uint64_t pinned) {
  if (move_is_en_passant(m)) return en_passant_is_legal(m, board);
  int from = move_from(m);
  int to = move_to(m);
  if ((board->squares[from] & KING_FLAG) != 0)
    return !attack_is_square_attacked(board, to, board->side_to_move ^ 1);
  return (pinned & square_bit(from)) == 0 || pinned_move_keeps_line(from, to, board);
}

bool board_draw_by_rule(const board_t* board) {
  int n = board->halfmove_clock;
  if (n > 100) return true;
  if (n == 100) {
    check_info_t info;
    attack_check_info(board, &info);
    if (info.checker_count == 0) return true;
    return gen_escape_exists(board, &info);
  }
  if (n <= 3) return false;
  const uint64_t* h = board->history + board->history_size;
  for (int d = 4; d <= n; d += 2) {
    if (h[-d] == board->hash_key) return true;
  }
  return false;
}
