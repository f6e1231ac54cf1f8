// The king-zone lists the king-safety term counts attackers with: for a
// piece kind and the difference between a king's square and a piece's, the
// displacements from the piece that end next to the king.
#pragma once

#include "position/board.h"

struct king_zone_table_t {
  int steps[4][239][3];
};

// Each list keeps the first two distinct displacements met in this scan
// order; the king-safety term is defined by exactly these lists.
inline constexpr king_zone_table_t king_zone_table = [] {
  king_zone_table_t t{};
  auto offer = [&t](int kind, int delta, int x) {
    int* list = t.steps[kind][delta + 119];
    if (list[0] == 0) {
      list[0] = x;
    } else if (list[1] == 0 && list[0] != x) {
      list[1] = x;
    }
  };
  // Next to the king: one step away on the 16 x 16 board, whose frame keeps
  // a file's wrap from looking like a neighbour.
  auto beside = [](int a, int b) {
    int df = (a & 15) - (b & 15);
    int dr = (a >> 4) - (b >> 4);
    return df >= -1 && df <= 1 && dr >= -1 && dr <= 1 && a != b;
  };
  const int* slider_increments[4] = {nullptr, bishop_increments, rook_increments, queen_increments};
  for (int i = 0; i < 256; i++) {
    if (!square_is_on_board(i)) continue;
    for (int k = 0; k < 256; k++) {
      if (!square_is_on_board(k)) continue;
      int delta = i - k;
      for (const int* s = knight_increments; *s != 0; s++) {
        if (square_is_on_board(k + *s) && beside(k + *s, i)) offer(0, delta, *s);
      }
      for (int kind = 1; kind <= 3; kind++) {
        for (const int* u = slider_increments[kind]; *u != 0; u++) {
          for (int v = k + *u; square_is_on_board(v); v += *u) {
            if (beside(v, i)) {
              offer(kind, delta, v - k);
              break;
            }
          }
        }
      }
    }
  }
  return t;
}();

// By kind (0 knight, 1 bishop, 2 rook, 3 queen) and king square minus piece
// square + 119: up to two displacements, ended by 0.
inline constexpr const int (&zone_steps)[4][239][3] = king_zone_table.steps;
