#include "eval/scale.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "eval/material.h"
#include "eval/pawn.h"
#include "position/fen.h"
#include "support/fen_text.h"
#include "support/test_eval.h"

namespace {

struct scale_case_t {
  const char* fen;
  int white, black;
};

const scale_case_t scale_cases[] = {
    // Rook pawn with the defending king by the corner: the pawn side cannot win.
    {"7k/8/8/8/8/8/7P/K7 w - - 0 1", 0, 2},
    {"8/8/8/8/8/8/7P/K5k1 w - - 0 1", 16, 2},
    // h8 is dark: a light bishop does not help, a dark one does.
    {"7k/8/8/8/8/8/7P/5B1K w - - 0 1", 0, 2},
    {"7k/8/8/8/8/8/7P/6BK w - - 0 1", 16, 2},
    // Lone pawn blocked by the king on a dark square: only a dark bishop helps.
    {"6n1/8/3k4/8/3P4/8/8/2B1K3 w - - 0 1", 4, 0},
    {"6n1/8/3k4/8/3P4/8/8/3BK3 w - - 0 1", 1, 0},
    // Knight and pawn with the enemy king in front of the pawn.
    {"8/3k4/8/8/3N4/8/3P4/b3K3 w - - 0 1", 1, 0},
    {"4k3/8/8/8/3N4/8/3P4/b3K3 w - - 0 1", 4, 0},
    // Rook and pawn against rook with the defender in front: both sides 1.
    {"8/3k4/8/3P4/8/8/r7/4K2R w - - 0 1", 1, 1},
    // A drawish ending keeps a material 0 and gives the other side 1.
    {"8/1k6/8/8/2b5/8/2P5/2K5 w - - 0 1", 1, 0},
    {"8/8/8/8/2k5/8/4q3/1K2Q3 w - - 0 1", 0, 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 16, 16},
};

class ScaleCases : public ::testing::TestWithParam<scale_case_t> {};

}  // namespace

TEST_P(ScaleCases, Factors) {
  const scale_case_t& c = GetParam();
  auto board = std::make_unique<board_t>();
  board_from_fen(board.get(), c.fen);
  material_entry_t m;
  pawn_entry_t p;
  m = *material_find(&test_eval()->material, board.get());
  p = *pawn_find(&test_eval()->pawn, board.get());
  int scale[2];
  eval_scale_factors(board.get(), &m, &p, scale);
  EXPECT_EQ(scale[WHITE], c.white) << c.fen;
  EXPECT_EQ(scale[BLACK], c.black) << c.fen;
}

INSTANTIATE_TEST_SUITE_P(Endings, ScaleCases, ::testing::ValuesIn(scale_cases));

TEST(DrawSquareList, NormalisesBlackPawnSideToWhiteOnTheQueenSide) {
  auto board = std::make_unique<board_t>();
  board_from_fen(board.get(), "8/8/8/8/2k5/8/5pn1/K7 w - - 0 1");
  int list[DRAW_LIST_SIZE];
  ASSERT_EQ(draw_square_list(list, board.get(), BLACK), 4);
  EXPECT_EQ(list[0], F5);
  EXPECT_EQ(list[1], B7);
  EXPECT_EQ(list[2], C7);
  EXPECT_EQ(list[3], H8);
  EXPECT_EQ(list[4], 0);
}

TEST(Drawish, QueenAgainstPawnOnlyForRookAndBishopPawns) {
  for (bool queen_to_move : {false, true}) {
    const int b_pawn[] = {A8, B7, H1, H2, 0};
    const int d_pawn[] = {C8, D7, H1, H2, 0};
    EXPECT_FALSE(drawish_kqkp(b_pawn, queen_to_move));
    EXPECT_FALSE(drawish_kqkp(d_pawn, queen_to_move));
  }
  const int far_king[] = {B7, A7, H1, H2, 0};
  const int near_king[] = {B7, A7, D5, H2, 0};
  const int four_away[] = {B7, A7, E4, H2, 0};
  EXPECT_TRUE(drawish_kqkp(far_king, false));
  EXPECT_FALSE(drawish_kqkp(near_king, false));
  // With the queen's side to move one more square of distance is needed.
  EXPECT_TRUE(drawish_kqkp(four_away, false));
  EXPECT_FALSE(drawish_kqkp(four_away, true));
}

TEST(Drawish, RookAgainstPawnNeedsTheKingNearItsPawn) {
  const int escorted[] = {F5, D4, A1, H1, 0};
  const int caught[] = {F5, D4, H8, H1, 0};
  const int king_two_ranks_off[] = {D6, D4, A1, H1, 0};
  const int king_three_away[] = {G4, D4, A1, H1, 0};
  EXPECT_TRUE(drawish_krkp(escorted, false));
  EXPECT_FALSE(drawish_krkp(caught, false));
  EXPECT_FALSE(drawish_krkp(king_two_ranks_off, false));
  EXPECT_FALSE(drawish_krkp(king_three_away, false));
  EXPECT_FALSE(drawish_krkp(king_three_away, true));
}

TEST(Drawish, BishopsOfTheSameColourNeverHold) {
  const int same[] = {E1, B1, C4, H8, C6, 0};
  const int opposite[] = {E1, C1, C4, H8, C6, 0};
  EXPECT_FALSE(drawish_kbpkb(same));
  EXPECT_TRUE(drawish_kbpkb(opposite));
  // The defending king standing between the bishop and the path cuts it off.
  const int blocked[] = {E1, C1, C4, D7, E8, 0};
  const int clear[] = {E1, C1, C4, H8, E8, 0};
  EXPECT_FALSE(drawish_kbpkb(blocked));
  EXPECT_TRUE(drawish_kbpkb(clear));
}

TEST(Drawish, KnightGuardingTheCornerDoesNotStopARookPawn) {
  const int a_pawn[] = {H1, A5, H8, B6, 0};
  const int b_pawn[] = {H1, B5, H8, A6, 0};
  const int a_pawn_on_seventh[] = {H1, A7, H8, B5, 0};
  EXPECT_FALSE(drawish_knkp(a_pawn));
  EXPECT_TRUE(drawish_knkp(b_pawn));
  EXPECT_FALSE(drawish_knkp(a_pawn_on_seventh));
}

TEST(Drawish, KnightPawnOnlyTheA7PawnWithTheKingInTheCorner) {
  const int held[] = {C1, E4, A7, B8, 0};
  const int not_held[] = {C1, E4, A6, A8, 0};
  EXPECT_TRUE(drawish_knpk(held));
  EXPECT_FALSE(drawish_knpk(not_held));
}

TEST(Drawish, RookAndPawnAgainstRook) {
  // Defender in the corner: holds when its rook is on the far side.
  const int corner_far[] = {E1, H1, D5, D8, H2, 0};
  const int corner_near[] = {E1, H1, D5, D8, A2, 0};
  EXPECT_TRUE(drawish_krpkr(corner_far));
  EXPECT_FALSE(drawish_krpkr(corner_near));
  // The attacking rook on the promotion square with the defender on g7.
  const int low_rook_king_far[] = {A1, A8, A7, G7, A2, 0};
  const int low_rook_king_close[] = {B6, A8, A7, G7, A2, 0};
  const int high_rook_king_two_away[] = {C5, A8, A7, G7, A5, 0};
  EXPECT_TRUE(drawish_krpkr(low_rook_king_far));
  EXPECT_FALSE(drawish_krpkr(low_rook_king_close));
  EXPECT_FALSE(drawish_krpkr(high_rook_king_two_away));
}

namespace {

// One ending, White owning the pawn, in a placement its recogniser calls
// drawish and in one it does not; the colour mirror must give the other kind
// of the pair the same verdict with the scales exchanged.
struct ending_case_t {
  const char* name;
  const char* fen;
  int kind, mirrored_kind;
  int white, black;
};

const ending_case_t ending_cases[] = {
    // Queen against a7 pawn: the queen's king four squares from a8 is far
    // enough only when the queen's side is not to move.
    {"KP-KQ, pawn side to move", "8/PK6/8/8/4k3/8/7q/8 w - - 0 1", MAT_KPKQ, MAT_KQKP, 1, 1},
    {"KP-KQ, queen side to move", "8/PK6/8/8/4k3/8/7q/8 b - - 0 1", MAT_KPKQ, MAT_KQKP, 16, 16},
    // Rook against an escorted pawn: with the rook's side to move the rook
    // must stand on the file between king and pawn.
    {"KP-KR, pawn side to move", "8/8/8/5K2/3P4/8/8/k6r w - - 0 1", MAT_KPKR, MAT_KRKP, 1, 1},
    {"KP-KR, rook side to move", "8/8/8/5K2/3P4/8/8/k6r b - - 0 1", MAT_KPKR, MAT_KRKP, 8, 16},
    {"KP-KB, bishop on the path", "7k/8/2b5/8/2P5/8/8/4K3 w - - 0 1", MAT_KPKB, MAT_KBKP, 1, 0},
    {"KP-KB, bishop off the path", "7k/8/8/8/2P5/8/8/b3K3 w - - 0 1", MAT_KPKB, MAT_KBKP, 8, 0},
    {"KP-KN, knight guarding b8", "7k/8/n7/1P6/8/8/8/7K w - - 0 1", MAT_KPKN, MAT_KNKP, 1, 0},
    {"KP-KN, knight off the path", "7k/8/8/1P6/8/8/8/n6K w - - 0 1", MAT_KPKN, MAT_KNKP, 8, 0},
    {"KNP-K, king in the corner", "1k6/P7/8/8/4N3/8/8/2K5 b - - 0 1", MAT_KNPK, MAT_KKNP, 1, 1},
    {"KNP-K, pawn on a6", "k7/8/P7/8/4N3/8/8/2K5 w - - 0 1", MAT_KNPK, MAT_KKNP, 16, 2},
    {"KRP-KR, rook on the far side", "3k4/8/8/3P4/8/8/7r/4K2R w - - 0 1", MAT_KRPKR, MAT_KRKRP, 1, 1},
    {"KRP-KR, rook on the near side", "3k4/8/8/3P4/8/8/r7/4K2R w - - 0 1", MAT_KRPKR, MAT_KRKRP, 16, 2},
    {"KBP-KB, opposite bishops", "7k/8/2b5/8/2P5/8/8/2B1K3 w - - 0 1", MAT_KBPKB, MAT_KBKBP, 1, 0},
    {"KBP-KB, bishops of one colour", "7k/8/2b5/8/2P5/8/8/1B2K3 w - - 0 1", MAT_KBPKB, MAT_KBKBP, 4, 0},
};

void scale_of(const std::string& fen, int* kind, int scale[2]) {
  auto board = std::make_unique<board_t>();
  board_from_fen(board.get(), fen.c_str());
  material_entry_t m;
  pawn_entry_t p;
  m = *material_find(&test_eval()->material, board.get());
  p = *pawn_find(&test_eval()->pawn, board.get());
  *kind = m.kind;
  eval_scale_factors(board.get(), &m, &p, scale);
}

}  // namespace

TEST(ScaleEndings, EachKindReachesItsRecogniserForEitherPawnSide) {
  for (const ending_case_t& c : ending_cases) {
    SCOPED_TRACE(c.name);
    int kind = 0, scale[2] = {-1, -1};
    scale_of(c.fen, &kind, scale);
    EXPECT_EQ(kind, c.kind);
    EXPECT_EQ(scale[WHITE], c.white);
    EXPECT_EQ(scale[BLACK], c.black);
    scale_of(mirror_fen(c.fen), &kind, scale);
    EXPECT_EQ(kind, c.mirrored_kind);
    EXPECT_EQ(scale[WHITE], c.black);
    EXPECT_EQ(scale[BLACK], c.white);
  }
}
