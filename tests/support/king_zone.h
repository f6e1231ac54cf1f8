// What the king-zone lists mean, written plainly: a piece reaches the zone of
// a king when one of the listed displacements lands on the board and, for a
// slider, the run to it is empty. The evaluation answers the same question
// faster from its mobility pass; this is the reference for the lists.
#pragma once

#include "position/attack.h"
#include "position/board.h"

inline bool king_zone_reached(const board_t* board, int piece, int from, int king_square) {
  const int kind = zone_kind[piece];
  for (const int* x = zone_steps[kind][king_square - from + 119]; *x != 0; x++) {
    const int target = from + *x;
    if (!square_is_on_board(target)) continue;
    if (kind == 0 || attack_line_is_empty(board, from, target)) return true;
  }
  return false;
}
