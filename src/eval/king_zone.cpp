/*
 * Tabulates, for each kind of piece and each king-minus-piece difference, the steps or slides that
 * bring the piece next to the king, by trying every pair of board squares.
 */
#include "eval/king_zone.h"

#include <cstring>

int zone_steps[4][239][3];

namespace {

void zone_offer(int kind, int delta, int x) {
  int* list = zone_steps[kind][delta + 119];
  // Zero can mark a free slot because no displacement is 0; the third slot is never written, so it
  // ends even a full list.
  if (list[0] == 0) {
    list[0] = x;
  } else if (list[1] == 0 && list[0] != x) {
    list[1] = x;
  }
}

}  // namespace

void king_zone_init() {
  // Each list keeps the first two distinct displacements met in this scan
  // order; the king-safety term is defined by exactly these lists.
  memset(zone_steps, 0, sizeof(zone_steps));
  const int* slider_increments[4] = {nullptr, bishop_increments, rook_increments, queen_increments};
  for (int i = 0; i < 256; i++) {
    if (!square_is_on_board(i)) continue;
    for (int k = 0; k < 256; k++) {
      if (!square_is_on_board(k)) continue;
      // Pairs with the same difference share a list, so readers must test that a landing square is
      // on the board.
      int delta = i - k;
      for (const int* t = knight_increments; *t != 0; t++) {
        if (square_is_on_board(k + *t) && square_distance(k + *t, i) == 1) zone_offer(0, delta, *t);
      }
      for (int kind = 1; kind <= 3; kind++) {
        for (const int* u = slider_increments[kind]; *u != 0; u++) {
          for (int v = k + *u; square_is_on_board(v); v += *u) {
            if (square_distance(v, i) == 1) {
              zone_offer(kind, delta, v - k);
              break;
            }
          }
        }
      }
    }
  }
}
