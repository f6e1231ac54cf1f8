// What the king-zone lists mean, written plainly: a piece reaches the zone of
// a king when one of the listed displacements lands on the board and, for a
// slider, the run to it is empty. The evaluation answers the same question
// faster from its mobility pass; this is the reference for the lists.
#pragma once

#include <array>

#include "eval/king_zone.h"
#include "position/attack.h"
#include "position/board.h"

// The lists' kind of a piece: 0 knight, 1 bishop, 2 rook, 3 queen, -1 for the
// rest (the evaluation knows the kind from the set it walks).
inline constexpr std::array<int, 256> zone_kind = [] {
  std::array<int, 256> t{};
  for (int p = 0; p < 256; p++) t[p] = -1;
  t[WHITE_KNIGHT] = t[BLACK_KNIGHT] = 0;
  t[WHITE_BISHOP] = t[BLACK_BISHOP] = 1;
  t[WHITE_ROOK] = t[BLACK_ROOK] = 2;
  t[WHITE_QUEEN] = t[BLACK_QUEEN] = 3;
  return t;
}();

inline bool king_zone_reached(const board_t* board, int piece, int from, int king_square) {
  const int kind = zone_kind[piece];
  for (const int* x = zone_steps[kind][king_square - from + 119]; *x != 0; x++) {
    const int target = from + *x;
    if (!square_is_on_board(target)) continue;
    if (kind == 0 || attack_line_is_empty(board, from, target)) return true;
  }
  return false;
}
