#include "position/legal.h"

#include "position/evasion.h"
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

namespace {

// The hundredth half-move draws unless it is mate; kept out of line so the
// repetition scan, run at every node, needs no stack frame.
[[gnu::noinline]] bool fifty_move_draw(const board_t* board) {
  check_info_t info;
  attack_check_info(board, &info);
  if (info.checker_count == 0) return true;
  return gen_escape_exists(board, &info);
}

}  // namespace

bool board_draw_by_rule(const board_t* board) {
  int n = board->halfmove_clock;
  if (n > 100) return true;
  if (n == 100) return fifty_move_draw(board);
  if (n <= 3) return false;
  const uint64_t* h = board->history + board->history_size;
  for (int d = 4; d <= n; d += 2) {
    if (h[-d] == board->hash_key) return true;
  }
  return false;
}
