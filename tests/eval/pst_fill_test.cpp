/*
 * Checks the piece-square table `pst` entry by entry, through its black-white symmetry, and
 * through the opening and endgame sums taken over a loaded position. Entries are signed from
 * White's side, so a plain sum over the pieces is White's total minus Black's. The tests without a
 * fixture build nothing themselves and need the table filled at default weights. The fixture's
 * tests set option percentages and call `test_eval_rebuild` before reading, since all of them
 * share the one table.
 */
#include "eval/pst_fill.h"

#include <gtest/gtest.h>

#include <memory>

#include "eval/eval.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "position/fen.h"

#include "base/option.h"
#include "support/test_eval.h"

namespace {

int sq64(int square) { return square_to_64[square]; }

// The square is in the board's own numbering and must pass through `sq64` before it indexes the
// table.
struct pst_case_t {
  int piece12;
  int square;
  int stage;
  int value;
};

// Rebuilds the piece-square table from the current options and restores the
// defaults afterwards, so later tests see the engine's own table again.
class PstWeights : public ::testing::Test {
 protected:
  // Runs even when a fatal assertion ends the test body early. The rebuild has to come last,
  // because it is what carries the restored options into the table.
  void TearDown() override {
    option_set("Piece Activity", "100");
    option_set("King Safety", "100");
    option_set("Pawn Structure", "100");
    test_eval_rebuild();
  }
};

}  // namespace

TEST(Pst, DefaultEntries) {
  const pst_case_t cases[] = {
      {WHITE_KNIGHT_12, A8, PST_OPENING, -135}, {WHITE_PAWN_12, E4, PST_OPENING, 25},
      {WHITE_KING_12, G1, PST_OPENING, 50},     {WHITE_KING_12, G1, PST_ENDGAME, -48},
      {BLACK_KNIGHT_12, A1, PST_OPENING, 135},  {BLACK_KNIGHT_12, A1, PST_ENDGAME, 40},
      {WHITE_BISHOP_12, A1, PST_OPENING, -18},  {WHITE_BISHOP_12, C3, PST_OPENING, 4},
      {WHITE_BISHOP_12, D4, PST_ENDGAME, 6},    {WHITE_BISHOP_12, A1, PST_ENDGAME, -18},
      {WHITE_QUEEN_12, D1, PST_OPENING, -5},    {WHITE_QUEEN_12, D2, PST_OPENING, 0},
      {WHITE_QUEEN_12, A8, PST_ENDGAME, -24},   {WHITE_QUEEN_12, E5, PST_ENDGAME, 8},
      {WHITE_ROOK_12, A5, PST_OPENING, -6},     {WHITE_ROOK_12, D7, PST_OPENING, 3},
      {WHITE_ROOK_12, D7, PST_ENDGAME, 0},      {WHITE_KING_12, E8, PST_OPENING, -70},
      {WHITE_KING_12, E4, PST_ENDGAME, 24},     {WHITE_KING_12, H8, PST_ENDGAME, -72},
      {WHITE_PAWN_12, A7, PST_OPENING, -15},    {WHITE_PAWN_12, E4, PST_ENDGAME, 0},
      {WHITE_KNIGHT_12, E5, PST_OPENING, 20},   {BLACK_PAWN_12, D5, PST_OPENING, -25},
  };
  for (const pst_case_t& c : cases) {
    EXPECT_EQ(pst[c.piece12][sq64(c.square)][c.stage], c.value)
        << "piece " << c.piece12 << " square " << c.square << " stage " << c.stage;
  }
}

TEST(Pst, BlackIsNegatedMirrorOfWhite) {
  // White pieces have the even indices, each followed by its black twin. `s ^ 56` flips the rank
  // and keeps the file: a white knight on a8 has -135 in the opening, a black one on a1 has +135.
  for (int piece = 0; piece < 12; piece += 2) {
    for (int s = 0; s < 64; s++) {
      for (int stage = 0; stage < 2; stage++) {
        EXPECT_EQ(pst[piece][s][stage] + pst[piece + 1][s ^ 56][stage], 0);
      }
    }
  }
}

TEST(Pst, SumsOfStartPositionAreZeroAndMatchTheBoard) {
  auto board = std::make_unique<board_t>();
  board_from_fen(board.get(), START_FEN);
  EXPECT_EQ(pst_opening_sum(board.get()), 0);
  EXPECT_EQ(pst_endgame_sum(board.get()), 0);
  board_from_fen(board.get(), "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3");
  EXPECT_EQ(pst_opening_sum(board.get()), 16);
  EXPECT_EQ(pst_endgame_sum(board.get()), 9);
  // The totals stored in the board by loading the position must equal the recomputed sums.
  EXPECT_EQ(board->psq_opening, 16);
  EXPECT_EQ(board->psq_endgame, 9);
}

TEST_F(PstWeights, HalfPieceActivityTruncatesTowardZero) {
  option_set("Piece Activity", "50");
  test_eval_rebuild();
  // -135 at 50 percent is -67.5, which gives -67; rounding down would give -68.
  EXPECT_EQ(pst[WHITE_KNIGHT_12][sq64(A8)][PST_OPENING], -67);
  EXPECT_EQ(pst[WHITE_KNIGHT_12][sq64(D4)][PST_OPENING], 7);
  EXPECT_EQ(pst[WHITE_KNIGHT_12][sq64(D4)][PST_ENDGAME], 5);
  EXPECT_EQ(pst[BLACK_KNIGHT_12][sq64(A1)][PST_OPENING], 67);
  // The king's opening entries follow King Safety, its endgame ones activity.
  EXPECT_EQ(pst[WHITE_KING_12][sq64(G1)][PST_OPENING], 50);
  EXPECT_EQ(pst[WHITE_KING_12][sq64(G1)][PST_ENDGAME], -24);
  // Pawns ignore Piece Activity, so e4 keeps its default 25.
  EXPECT_EQ(pst[WHITE_PAWN_12][sq64(E4)][PST_OPENING], 25);
}

TEST_F(PstWeights, DoubleKingSafetyScalesOnlyTheKingsOpening) {
  option_set("King Safety", "200");
  test_eval_rebuild();
  EXPECT_EQ(pst[WHITE_KING_12][sq64(G1)][PST_OPENING], 100);
  EXPECT_EQ(pst[WHITE_KING_12][sq64(G1)][PST_ENDGAME], -48);
  EXPECT_EQ(pst[WHITE_KNIGHT_12][sq64(A8)][PST_OPENING], -135);
}

TEST_F(PstWeights, PawnStructureWeightsPawnsOnly) {
  option_set("Pawn Structure", "200");
  test_eval_rebuild();
  EXPECT_EQ(pst[WHITE_PAWN_12][sq64(E4)][PST_OPENING], 50);
  EXPECT_EQ(pst[WHITE_PAWN_12][sq64(A3)][PST_OPENING], -30);
  EXPECT_EQ(pst[WHITE_BISHOP_12][sq64(A1)][PST_OPENING], -18);
}

TEST_F(PstWeights, ZeroWeightsGiveAnAllZeroTable) {
  option_set("Piece Activity", "0");
  option_set("King Safety", "0");
  option_set("Pawn Structure", "0");
  test_eval_rebuild();
  for (int piece = 0; piece < 12; piece++) {
    for (int s = 0; s < 64; s++) {
      // A fatal check stops at the first nonzero entry instead of reporting up to 1536 failures.
      ASSERT_EQ(pst[piece][s][PST_OPENING], 0);
      ASSERT_EQ(pst[piece][s][PST_ENDGAME], 0);
    }
  }
}
