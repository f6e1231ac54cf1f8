#include "eval/material.h"

#include <gtest/gtest.h>

#include <memory>

#include "position/fen.h"
#include "position/gen.h"
#include "position/make.h"
#include "support/test_eval.h"
#include "support/tree_walk.h"

namespace {

struct material_case_t {
  const char* fen;
  int kind;
  int flags;
  int side_flags_white, side_flags_black;
  int scale_white, scale_black;
  int phase;
  int opening, endgame;
};

const material_case_t material_cases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", MAT_NONE, 0, 8, 8, 16, 16, 0, 0, 0},
    {"8/8/8/4k3/8/8/8/4K3 w - - 0 1", MAT_KK, 1, 0, 0, 2, 2, 256, 0, 0},
    {"8/8/8/4k3/8/8/8/1N2K3 w - - 0 1", MAT_KNK, 1, 0, 0, 0, 2, 245, 325, 325},
    // KN against KPP: the knight can never win, the pawns may.
    {"8/8/3pp3/4k3/8/8/8/1N2K3 w - - 0 1", MAT_NONE, 0, 0, 3, 0, 16, 245, 165, 145},
    {"8/8/8/4k3/8/4p3/8/1NN1K3 w - - 0 1", MAT_NONE, 0, 0, 3, 1, 8, 235, 570, 560},
    {"8/8/8/4k3/8/8/8/1NN1K3 w - - 0 1", MAT_NONE, 0, 0, 0, 0, 2, 235, 650, 650},
    {"8/8/8/2k5/8/8/4q3/1K2Q3 w - - 0 1", MAT_KQKQ, 0, 0, 0, 0, 0, 171, 0, 0},
    {"8/8/8/2k5/8/8/4r3/1K2R3 w - - 0 1", MAT_KRKR, 0, 0, 0, 0, 0, 213, 0, 0},
    // Two bishops against a knight: scale 8, and the bishop pair counts.
    {"8/8/8/2k5/8/8/4n3/1KBB4 w - - 0 1", MAT_NONE, 0, 0, 0, 8, 0, 224, 375, 375},
    {"8/8/8/2k5/8/8/4b3/1K1B4 w - - 0 1", MAT_KBKB, 3, 0, 0, 0, 0, 235, 0, 0},
    {"7k/8/8/8/8/8/7P/6BK w - - 0 1", MAT_KBPK, 1, 1, 0, 16, 2, 245, 405, 415},
    {"4k3/8/8/8/3N4/8/3P4/4K3 w - - 0 1", MAT_KNPK, 0, 0, 0, 16, 2, 245, 405, 415},
    // KNP against a piece sets the knight-and-pawn flag; against a bare king it does not.
    {"4k3/8/8/8/3N4/8/3P4/b3K3 w - - 0 1", MAT_NONE, 0, 4, 0, 4, 0, 235, 80, 90},
    {"8/1k6/8/8/2b5/8/2P5/2K5 w - - 0 1", MAT_KPKB, 0, 3, 0, 8, 0, 245, -245, -235},
    {"1K1k4/1P6/8/8/8/8/r7/2R5 w - - 0 1", MAT_KRPKR, 0, 0, 0, 16, 2, 213, 80, 90},
    {"8/8/8/2k5/8/8/2p5/1K3Q2 w - - 0 1", MAT_KQKP, 0, 0, 3, 16, 16, 213, 920, 910},
    // A queen and one more piece switch on the other side's king safety.
    {"4k3/8/8/8/8/8/8/2RQK3 w - - 0 1", MAT_NONE, 0, 0, 8, 16, 2, 192, 1500, 1500},
    {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", MAT_NONE, 0, 0, 0, 16, 2, 213, 1000, 1000},
    // Opposite-bishops candidate only while the pawn counts differ by at most 2.
    {"4k3/pp6/8/8/8/8/PPPP4/2B1Kb2 w - - 0 1", MAT_NONE, 2, 3, 3, 16, 16, 235, 160, 180},
    {"4k3/p7/8/8/8/8/PPPP4/2B1Kb2 w - - 0 1", MAT_NONE, 0, 3, 3, 16, 4, 235, 240, 270},
};

class MaterialCases : public ::testing::TestWithParam<material_case_t> {};

}  // namespace

TEST_P(MaterialCases, EntryFromPieceCounts) {
  const material_case_t& c = GetParam();
  auto board = std::make_unique<board_t>();
  board_from_fen(board.get(), c.fen);
  material_entry_t m;
  material_analyse(&m, board.get());
  EXPECT_EQ(m.kind, c.kind);
  EXPECT_EQ(m.flags, c.flags);
  EXPECT_EQ(m.side_flags[WHITE], c.side_flags_white);
  EXPECT_EQ(m.side_flags[BLACK], c.side_flags_black);
  EXPECT_EQ(m.scale[WHITE], c.scale_white);
  EXPECT_EQ(m.scale[BLACK], c.scale_black);
  EXPECT_EQ(m.phase, c.phase);
  EXPECT_EQ(m.unweighted_opening, c.opening);
  EXPECT_EQ(m.unweighted_endgame, c.endgame);
}

INSTANTIATE_TEST_SUITE_P(Endings, MaterialCases, ::testing::ValuesIn(material_cases));

namespace {

struct known_draw_case_t {
  const char* fen;
  bool draw;
};

const known_draw_case_t known_draw_cases[] = {
    {"8/8/8/4k3/8/8/8/4K3 w - - 0 1", true},
    {"8/8/8/4k3/8/8/8/1B2K3 b - - 0 1", true},
    {"8/8/8/4k3/8/8/8/1n2K3 w - - 0 1", true},
    // Bishops of the same colour draw, of opposite colours the search goes on.
    {"8/8/8/2k5/8/8/4b3/1K1B4 w - - 0 1", true},
    {"8/8/8/2k5/8/8/3b4/1K1B4 w - - 0 1", false},
    {"8/8/8/2k5/8/8/4n3/1K1B4 w - - 0 1", false},
    // Wrong rook pawn: h8 is dark, a light bishop cannot drive the king out.
    {"8/6k1/8/8/8/8/7P/5B1K w - - 0 1", true},
    {"8/6k1/8/8/8/8/7P/6BK w - - 0 1", false},
    // Black's h2 pawn queens on h1 (light): only a dark bishop is the wrong one.
    {"8/8/8/8/7k/8/7p/5b1K w - - 0 1", false},
    {"8/8/8/8/7k/8/7p/4b2K w - - 0 1", true},
    {"8/8/8/8/7k/8/7p/K3b3 w - - 0 1", false},
    // Five men are never a known draw, whatever the material.
    {"8/8/8/2k5/8/8/2n1b3/1K1B4 w - - 0 1", false},
    // Rook or queen on the board: not for the recogniser.
    {"8/8/8/2k5/8/8/4r3/1K2R3 w - - 0 1", false},
    {"8/8/8/2k5/8/8/4q3/1K2Q3 w - - 0 1", false},
    // KP against K: the defender holds in front of the pawn on e5, mirrored to d5.
    {"8/8/4k3/4P3/4K3/8/8/8 w - - 0 1", true},
    {"8/8/4k3/4P3/4K3/8/8/8 b - - 0 1", true},
    {"8/8/8/2KP4/8/8/8/6k1 w - - 0 1", false},
    {"8/3k4/8/3K4/3P4/8/8/8 w - - 0 1", true},
    {"8/3k4/8/3K4/3P4/8/8/8 b - - 0 1", false},
    {"4k3/8/4PK2/8/8/8/8/8 b - - 0 1", true},
    {"4k3/8/4PK2/8/8/8/8/8 w - - 0 1", false},
    // Rook pawn with the defender in the corner.
    {"k7/8/8/8/8/P7/8/4K3 w - - 0 1", true},
    {"8/8/8/8/8/P7/8/4K1k1 w - - 0 1", false},
    // The same for Black's pawn, mirrored top to bottom.
    {"8/8/8/4k3/4p3/4K3/8/8 b - - 0 1", true},
    {"8/8/8/8/8/4pk2/8/4K3 w - - 0 1", true},
    {"8/8/8/8/8/4pk2/8/4K3 b - - 0 1", false},
    {"8/8/8/8/7p/8/8/K6k w - - 0 1", false},
};

class KnownDraws : public ::testing::TestWithParam<known_draw_case_t> {};

}  // namespace

TEST_P(KnownDraws, Recognised) {
  auto board = std::make_unique<board_t>();
  board_from_fen(board.get(), GetParam().fen);
  EXPECT_EQ(eval_known_draw(&test_eval()->material, board.get()), GetParam().draw) << GetParam().fen;
}

INSTANTIATE_TEST_SUITE_P(Endings, KnownDraws, ::testing::ValuesIn(known_draw_cases));

TEST(Kpk, RulesOnTheNormalisedBoard) {
  struct kpk_case_t {
    int pawn, wk, bk;
    bool defender_to_move;
    bool draw;
  };
  const kpk_case_t cases[] = {
      // Defender right in front of a pawn on rank 6 or lower.
      {D5, D4, D6, false, true},
      // Pawn on the 7th, defender in front: who moves decides with the king behind.
      {D7, C6, D8, false, true},
      {D7, C6, D8, true, false},
      {D7, D6, D8, false, false},
      {D7, D6, D8, true, true},
      // Defender two squares ahead; the attacker to move with the king beside.
      {D6, E6, D8, false, false},
      {D6, E6, D8, true, true},
      {D5, E5, D7, false, true},
      // King in front of a low pawn, the opposition is the defender's.
      {D4, D5, D7, false, true},
      {D4, D5, D7, true, false},
      // Rook pawn: the defender near a8 holds; the c-file trap with the king on the a-file.
      {A5, C4, B7, false, true},
      {A5, A6, C7, false, true},
      {A2, A3, C4, false, true},
      {A2, A3, C3, false, false},
      {A5, A6, D7, false, false},
      {B5, C6, F3, false, false},
  };
  for (const kpk_case_t& c : cases) {
    EXPECT_EQ(kpk_is_draw(c.pawn, c.wk, c.bk, c.defender_to_move), c.draw)
        << "pawn " << c.pawn << " wk " << c.wk << " bk " << c.bk << " dtm " << c.defender_to_move;
  }
}

TEST(MaterialTable, ProbeReturnsAFreshAnalysis) {
  auto board = std::make_unique<board_t>();
  const char* fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
  };
  int checked = 0;
  for (const char* fen : fens) {
    walk_two_plies(board.get(), fen, [&](board_t* b) {
      // Twice: once filling (or replacing) the entry, once hitting it.
      for (int pass = 0; pass < 2; pass++) {
        material_entry_t probed;
        material_entry_t fresh;
        probed = *material_find(&test_eval()->material, b);
        material_analyse(&fresh, b);
        ASSERT_EQ(probed.lock, (uint32_t)(b->material_hash_key >> 32));
        ASSERT_EQ(probed.kind, fresh.kind);
        ASSERT_EQ(probed.flags, fresh.flags);
        ASSERT_EQ(probed.side_flags[0], fresh.side_flags[0]);
        ASSERT_EQ(probed.side_flags[1], fresh.side_flags[1]);
        ASSERT_EQ(probed.scale[0], fresh.scale[0]);
        ASSERT_EQ(probed.scale[1], fresh.scale[1]);
        ASSERT_EQ(probed.phase, fresh.phase);
        ASSERT_EQ(probed.unweighted_opening, fresh.unweighted_opening);
        ASSERT_EQ(probed.unweighted_endgame, fresh.unweighted_endgame);
        checked++;
      }
    });
  }
  EXPECT_GT(checked, 1000);
}
