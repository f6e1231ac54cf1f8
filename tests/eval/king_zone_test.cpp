#include "eval/king_zone.h"

#include <gtest/gtest.h>

#include "position/fen.h"
#include "support/king_zone.h"

namespace {

// Each (kind, delta) list keeps the first two distinct displacements met in
// the ascending scan; with the king just right of a rook, the list names
// +2 and +16 and never -16.
TEST(KingZone, ListsKeepTwoRays) {
  board_t board;
  auto set = [&](const char* fen) { board_from_fen(&board, fen); };
  EXPECT_EQ(zone_steps[2][1 + 119][0], 2);
  EXPECT_EQ(zone_steps[2][1 + 119][1], 16);
  EXPECT_EQ(zone_steps[2][1 + 119][2], 0);
  EXPECT_EQ(zone_kind[WHITE_KNIGHT], 0);
  EXPECT_EQ(zone_kind[BLACK_BISHOP], 1);
  EXPECT_EQ(zone_kind[WHITE_ROOK], 2);
  EXPECT_EQ(zone_kind[BLACK_QUEEN], 3);
  EXPECT_EQ(zone_kind[WHITE_KING], -1);
  EXPECT_EQ(zone_kind[WHITE_PAWN], -1);

  // Rook d4, king e4: d5 is reached (+16) although e4 itself blocks +2.
  set("8/8/8/8/3rK3/8/8/k7 w - - 0 1");
  EXPECT_TRUE(king_zone_reached(&board, BLACK_ROOK, D4, E4));
  // Rook d8, king e8: +16 leaves the board, +2 runs into the king, and the
  // square below (d7, -16) is not on the list.
  set("3rK3/8/8/8/8/8/8/k7 w - - 0 1");
  EXPECT_FALSE(king_zone_reached(&board, BLACK_ROOK, D8, E8));
  // A knight only needs its landing square on the board.
  set("4K3/8/8/6n1/8/8/8/n6k w - - 0 1");
  EXPECT_TRUE(king_zone_reached(&board, BLACK_KNIGHT, G5, E8));
  EXPECT_FALSE(king_zone_reached(&board, BLACK_KNIGHT, A1, E8));
  // f6 to h7, next to a king on g8, is the only way; h7 is on the edge.
  set("6K1/8/5n2/8/8/8/8/7k w - - 0 1");
  EXPECT_TRUE(king_zone_reached(&board, BLACK_KNIGHT, F6, G8));
}

}  // namespace
