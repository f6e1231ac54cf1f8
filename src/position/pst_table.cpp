/*
 * Adds up one stage's piece-square values from scratch, walking each colour's piece and pawn lists
 * to their 0 terminator.
 */
#include "position/pst_table.h"

int16_t pst[12][64][2];

namespace {

int pst_sum(const board_t* board, int stage) {
  int sum = 0;
  for (int c = 0; c < 2; c++) {
    for (const int* p = board->piece_list[c]; *p != 0; p++) {
      // Both colours are added alike, so any difference in sign must already be in pst.
      sum += pst[piece_to_12[board->squares[*p]]][square_to_64[*p]][stage];
    }
    for (const int* p = board->pawn_list[c]; *p != 0; p++) {
      sum += pst[piece_to_12[board->squares[*p]]][square_to_64[*p]][stage];
    }
  }
  return sum;
}

}  // namespace

int pst_opening_sum(const board_t* board) { return pst_sum(board, PST_OPENING); }
int pst_endgame_sum(const board_t* board) { return pst_sum(board, PST_ENDGAME); }
