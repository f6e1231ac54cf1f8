#include "position/board.h"

#include <cstddef>
#include <cstring>

void board_clear(board_t* board) {
  for (int s = 0; s < 256; s++) board->squares[s] = square_is_on_board(s) ? EMPTY : EDGE;
  board->side_to_move = -1;
  board->castling = 0;
  board->en_passant = 0;
  board->halfmove_clock = 0;
}

void board_copy(board_t* dst, const board_t* src) {
  // Only the live part of the history is worth copying.
  int keys = src->history_size + 1;
  if (keys > HISTORY_SIZE) keys = HISTORY_SIZE;
  memcpy(dst, src, offsetof(board_t, history) + sizeof(uint64_t) * (size_t)keys);
}
