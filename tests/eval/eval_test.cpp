#include "eval/eval.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "base/option.h"
#include "base/util.h"
#include "eval/material.h"
#include "eval/pawn.h"
#include "eval/pst_fill.h"
#include "position/fen.h"
#include "position/gen.h"
#include "position/make.h"
#include "position/move_text.h"
#include "support/fen_text.h"
#include "support/test_eval.h"

namespace {

// The option table and the evaluator both outlive a test. The options must be reset before the
// rebuild, since the rebuild is when weights are read; in the other order the next test would run
// with this test's weights.
class EvalWeights : public ::testing::Test {
 protected:
  void TearDown() override {
    for (const char* name : {"Material", "Piece Activity", "King Safety", "Pawn Structure", "Passed Pawns"}) {
      option_set(name, "100");
    }
    test_eval_rebuild();
  }
};

// Columns ending in _op and _eg are the opening and endgame parts from White's view, while eval is
// from the side to move's. In open-03 the phase is 0, so only opening parts count: 60 + 43 - 27 =
// 76.
struct golden_case_t {
  const char* fen;
  const char* name;
  int eval;
  // For a row with this set, EveryTerm stops before activity, king safety, passed pawns and
  // patterns, so the zeros in those columns are not checked.
  bool dead_draw;
  int material_op, material_eg;
  int psq_op, psq_eg;
  int pawn_op, pawn_eg;
  int activity_op, activity_eg;
  int king_safety_op;
  int passed_op, passed_eg;
  int pattern_op, pattern_eg;
  // Weight of the endgame part, out of 256. In the queenless row the parts add up to 296 and 327
  // at phase 96: (296 * 160 + 327 * 96) / 256 = 307.6, cut to 307.
  int phase;
  // Sixteenths of the blended score that the side ahead may keep. For KBP against KB, 49 and 65
  // blend to 63 at phase 235, and 63 * 4 / 16 = 15.75 is cut to 15.
  int scale_white, scale_black;
};

// Positions with every term worked out independently of this code.
// clang-format off
const golden_case_t golden_cases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
     "open-01 start position", 0, false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 16},
    {"r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
     "open-02 Spanish after 3.Bb5", -21, false, 0, 0, 16, 9, 0, 0, 5, 4, 0, 0, 0, 0, 0, 0, 16, 16},
    {"rnbqkb1r/1p2pppp/p2p1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R w KQkq - 0 6",
     "open-03 Sicilian after 5...a6", 76, false, 0, 0, 60, 40, 0, 0, 43, 45, -27, 0, 0, 0, 0, 0, 16, 16},
    {"rnbqk2r/ppp1bppp/4pn2/3p2B1/2PP4/2N5/PP2PPPP/R2QKBNR w KQkq - 4 5",
     "open-04 Queen's Gambit Declined after 4...Be7", 7, false, 0, 0, -10, 0, 0, 0, 6, 11, 11, 0, 0, 0, 0, 0, 16, 16},
    {"r1bq1rk1/pp1nbppp/2p1pn2/3p4/2PP4/2NBPN2/PPQ2PPP/R1B1K2R w KQ - 2 8",
     "mid-04 closed queen's pawn middlegame", -14, false, 0, 0, -29, 36, 0, 0, 35, 39, -20, 0, 0, 0, 0, 0, 16, 16},
    {"8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1",
     "end-02 king and pawns, blocked", 26, false, 80, 90, 35, -24, -20, -40, 0, 0, 0, 0, 0, 0, 0, 256, 16, 16},
    {"1K1k4/1P6/8/8/8/8/r7/2R5 w - - 0 1",
     "end-03 rook and pawn against rook", 203, false, 80, 90, -39, -24, -20, -20, 0, 0, 0, 70, 180, 0, 0, 213, 16, 2},
    {"8/8/4kpp1/3p1b2/p6P/2B5/6P1/6K1 b - - 2 48",
     "end-04 bishops of opposite colour with pawns", 150, false, -160, -180, 47, -63, 45, 50, 15, 15, 0, -44, -141, 0, 0, 235, 8, 8},
    {"8/8/8/8/8/1k6/8/1KB5 w - - 0 1",
     "KB against K", 0, false, 325, 325, 44, -45, 0, 0, 5, 5, 0, 0, 0, 0, 0, 245, 0, 2},
    {"8/8/3k4/8/8/8/1P6/1K6 b - - 0 1",
     "KP against K, pawn b2", -30, false, 80, 90, 65, -60, -20, -20, 0, 0, 0, 10, 20, 0, 0, 256, 16, 2},
    {"7k/8/8/8/8/8/7P/6BK w - - 0 1",
     "KBP against K, bishop of the corner colour", 401, false, 405, 415, -33, -12, -20, -20, 0, 0, 0, 10, 20, 0, 0, 245, 16, 2},
    {"8/8/8/8/2k5/8/4q3/1K2Q3 w - - 0 1",
     "KQ against KQ", 0, true, 0, 0, 65, -68, 0, 0, 0, 0, 0, 0, 0, 0, 0, 171, 0, 0},
    {"8/8/8/2k5/8/8/2p5/1K3Q2 w - - 0 1",
     "KQ against KP, c-pawn", 763, false, 920, 910, 55, -72, 20, 20, 6, 12, 0, -70, -140, 0, 0, 213, 16, 16},
    {"8/8/8/8/8/2k5/1p6/1K5R b - - 0 1",
     "KR against KP", -297, false, 420, 410, 79, -48, 20, 20, 20, 30, 0, -70, -130, 0, 0, 235, 16, 1},
    {"8/1k6/8/8/2b5/8/2P5/2K5 w - - 0 1",
     "KP against KB", 0, false, -245, -235, -12, -15, -20, -20, -25, -25, 0, 10, 20, 0, 0, 245, 1, 0},
    {"4k3/8/8/8/3N4/8/3P4/4K3 w - - 0 1",
     "KNP against K", 440, false, 405, 415, 20, 10, -20, -20, 16, 16, 0, 10, 20, 0, 0, 245, 16, 2},
    {"1k6/8/1PK5/8/8/8/8/r6R w - - 0 1",
     "KRP against KR", 215, false, 80, 90, -85, 48, -20, -20, 0, 0, 0, 46, 137, 0, 0, 213, 16, 2},
    {"8/5k2/8/3b4/8/3B4/4P3/4K3 w - - 0 1",
     "KBP against KB, opposite bishops", 15, false, 80, 90, -11, -15, -20, -20, -10, -10, 0, 10, 20, 0, 0, 235, 4, 0},
    {"r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 1 5",
     "Italian, quiet", -31, false, 0, 0, -30, -30, 0, 0, 5, 4, -6, 0, 0, 0, 0, 0, 16, 16},
    {"2kr3r/ppp2ppp/2n5/2b1p3/4P1b1/2NP1N2/PPP2PPP/R1B1KB1R w KQ - 0 9",
     "queenless, White a knight up", 307, false, 405, 415, -48, -9, 0, 0, -61, -79, 0, 0, 0, 0, 0, 96, 16, 16},
    {"6k1/pp3ppp/8/3P4/8/8/PP3PPP/6K1 w - - 0 1",
     "passed d-pawn", 155, false, 80, 90, 15, 0, -20, -20, 0, 0, 0, 28, 85, 0, 0, 256, 16, 16},
    {"r3k2r/Bppq1ppp/2n5/8/8/1P6/P1P2PPP/R2QK2R b KQkq - 0 1",
     "trapped bishop a7", -19, false, 80, 90, -28, -20, 0, 0, -36, -41, 0, 0, 0, 0, 0, 64, 16, 16},
};
// clang-format on

class Golden : public ::testing::TestWithParam<golden_case_t> {};

}  // namespace

TEST_P(Golden, EveryTerm) {
  const golden_case_t& g = GetParam();
  auto board = board_after(g.fen);
  eval_terms_t t;
  int score = eval_position_terms(test_eval(), board.get(), &t);
  EXPECT_EQ(score, g.eval) << g.name;
  EXPECT_EQ(eval_position(test_eval(), board.get()), score) << g.name;
  EXPECT_EQ(t.dead_draw, g.dead_draw) << g.name;
  EXPECT_EQ(t.material_opening, g.material_op) << g.name;
  EXPECT_EQ(t.material_endgame, g.material_eg) << g.name;
  EXPECT_EQ(t.psq_opening, g.psq_op) << g.name;
  EXPECT_EQ(t.psq_endgame, g.psq_eg) << g.name;
  EXPECT_EQ(t.pawn_opening, g.pawn_op) << g.name;
  EXPECT_EQ(t.pawn_endgame, g.pawn_eg) << g.name;
  EXPECT_EQ(t.phase, g.phase) << g.name;
  EXPECT_EQ(t.scale[WHITE], g.scale_white) << g.name;
  EXPECT_EQ(t.scale[BLACK], g.scale_black) << g.name;
  if (g.dead_draw) return;
  EXPECT_EQ(t.activity_opening, g.activity_op) << g.name;
  EXPECT_EQ(t.activity_endgame, g.activity_eg) << g.name;
  EXPECT_EQ(t.king_safety_opening, g.king_safety_op) << g.name;
  EXPECT_EQ(t.passed_opening, g.passed_op) << g.name;
  EXPECT_EQ(t.passed_endgame, g.passed_eg) << g.name;
  EXPECT_EQ(t.pattern_opening, g.pattern_op) << g.name;
  EXPECT_EQ(t.pattern_endgame, g.pattern_eg) << g.name;
}

// Makes a separate test of each row, so one failing position does not hide the others.
INSTANTIATE_TEST_SUITE_P(Positions, Golden, ::testing::ValuesIn(golden_cases));

TEST(Eval, DeadDrawsReturnZeroBeforeAnyPositionalTerm) {
  const char* fens[] = {
      "8/8/8/2k5/8/8/4q3/1K2Q3 w - - 0 1",
      "8/8/8/2k5/8/8/4r3/1K2R3 b - - 0 1",
      "8/8/8/2k5/8/8/4n3/1K2B3 w - - 0 1",
      "8/8/2b5/2k5/8/8/8/1K2N3 w - - 0 1",
  };
  for (const char* fen : fens) {
    auto board = board_after(fen);
    eval_terms_t t;
    EXPECT_EQ(eval_position_terms(test_eval(), board.get(), &t), 0) << fen;
    EXPECT_TRUE(t.dead_draw) << fen;
  }
}

TEST(KingShelter, PenaltyByFile) {
  struct shelter_case_t {
    const char* fen;
    int square;
    int colour;
    int penalty;
  };
  const shelter_case_t cases[] = {
      // A perfect wall is still charged 11.
      {"4k3/8/8/8/8/8/5PPP/6K1 w - - 0 1", G1, WHITE, 11},
      {"4k3/8/8/8/8/8/PP6/K7 w - - 0 1", A1, WHITE, 11},
      {"4k3/8/8/8/8/6P1/5P1P/6K1 w - - 0 1", G1, WHITE, 22},
      // Pawns behind the king do not shelter it.
      {"4k3/8/8/8/8/6K1/5PPP/8 w - - 0 1", G3, WHITE, 144},
      // Storm: an enemy pawn on its 7th rank is harmless, on its 6th it costs 60.
      {"4k3/8/8/8/8/8/5PPp/6K1 w - - 0 1", G1, WHITE, 36},
      {"4k3/8/8/8/8/7p/5PP1/6K1 w - - 0 1", G1, WHITE, 96},
      {"4k3/8/8/8/7p/8/5PP1/6K1 w - - 0 1", G1, WHITE, 66},
      {"4k3/8/8/7p/8/8/5PP1/6K1 w - - 0 1", G1, WHITE, 46},
      {"4k3/8/7p/8/8/8/5PP1/6K1 w - - 0 1", G1, WHITE, 36},
      // The same for Black, ranks counted from Black's side.
      {"6k1/5pp1/7P/8/8/8/8/4K3 b - - 0 1", G8, BLACK, 96},
      {"6k1/5ppp/8/8/8/8/8/4K3 b - - 0 1", G8, BLACK, 11},
      // Castling squares are judged as if the king stood there.
      {"4k3/8/8/8/8/8/PPP5/4K3 w - - 0 1", B1, WHITE, 11},
  };
  for (const shelter_case_t& c : cases) {
    auto board = board_after(c.fen);
    EXPECT_EQ(pawn_shelter(board.get(), c.square, c.colour), c.penalty) << c.fen;
  }
}

TEST(Eval, PatternsApplyOncePerRow) {
  struct pattern_case_t {
    const char* fen;
    int opening, endgame;
  };
  const pattern_case_t cases[] = {
      // Both alternatives of one trapped-bishop row: charged 100 once.
      {"1B2k3/B1p5/1p6/8/8/8/8/4K3 w - - 0 1", -100, -100},
      {"4k3/B6B/1p4p1/8/8/8/8/4K3 w - - 0 1", -200, -200},
      {"4k3/8/8/8/6P1/7b/8/4K3 w - - 0 1", 50, 50},
      {"4k3/8/8/8/8/8/2P5/1b2K3 w - - 0 1", 100, 100},
      // Blocked centre pawn behind its bishop, and rooks shut in by the king.
      {"4k3/8/8/8/8/3N4/3P4/2B1K3 w - - 0 1", -50, 0},
      {"rn2kbnr/4p3/4p3/8/8/8/8/4K3 w - - 0 1", 50, 0},
      {"4k3/8/8/8/8/8/8/5K1R w - - 0 1", -50, 0},
      {"2kr4/r7/8/8/8/8/8/4K3 w - - 0 1", 50, 0},
  };
  for (const pattern_case_t& c : cases) {
    auto board = board_after(c.fen);
    eval_terms_t t;
    eval_position_terms(test_eval(), board.get(), &t);
    EXPECT_EQ(t.pattern_opening, c.opening) << c.fen;
    EXPECT_EQ(t.pattern_endgame, c.endgame) << c.fen;
  }
}

// Every alternative of every pattern row on its own: a square left out of a
// row's test, or of the quick test that skips its group, shows here. The men
// are written as "Ba7 pb6"; kings not named stand on c4 and e5, away from
// every pattern square, and a pawn each on a4 and h5 keeps the material out
// of the recognised endings.
TEST(Eval, EachPatternAlternativeScoresItsRow) {
  struct alternative_t {
    const char* men;
    int opening, endgame;
  };
  const alternative_t alternatives[] = {
      {"Ba7 pb6", -100, -100},
      {"Bb8 pc7", -100, -100},
      {"Bh7 pg6", -100, -100},
      {"Bg8 pf7", -100, -100},
      {"Ba6 pb5", -50, -50},
      {"Bh6 pg5", -50, -50},
      {"ba2 Pb3", 100, 100},
      {"bb1 Pc2", 100, 100},
      {"bh2 Pg3", 100, 100},
      {"bg1 Pf2", 100, 100},
      {"ba3 Pb4", 50, 50},
      {"bh3 Pg4", 50, 50},
      {"Bc1 Pd2 Pd3", -50, 0},
      {"Bf1 Pe2 Pe3", -50, 0},
      {"bc8 pd7 pd6", 50, 0},
      {"bf8 pe7 pe6", 50, 0},
      {"Kc1 Ra1", -50, 0},
      {"Kc1 Ra2", -50, 0},
      {"Kc1 Rb1", -50, 0},
      {"Kb1 Ra1", -50, 0},
      {"Kb1 Ra2", -50, 0},
      {"Kf1 Rh1", -50, 0},
      {"Kf1 Rh2", -50, 0},
      {"Kf1 Rg1", -50, 0},
      {"Kg1 Rh1", -50, 0},
      {"Kg1 Rh2", -50, 0},
      {"kc8 ra8", 50, 0},
      {"kc8 ra7", 50, 0},
      {"kc8 rb8", 50, 0},
      {"kb8 ra8", 50, 0},
      {"kb8 ra7", 50, 0},
      {"kf8 rh8", 50, 0},
      {"kf8 rh7", 50, 0},
      {"kf8 rg8", 50, 0},
      {"kg8 rh8", 50, 0},
      {"kg8 rh7", 50, 0},
      // The same men one square off each row: nothing.
      {"Bb7 pb6", 0, 0},
      {"bb2 Pb3", 0, 0},
      {"Bc1 Pd2", 0, 0},
      {"Kd1 Ra1", 0, 0},
      {"kg8 rg7", 0, 0},
  };
  for (const alternative_t& a : alternatives) {
    char grid[8][8] = {};
    std::istringstream in(std::string(a.men) + " Pa4 ph5");
    std::string man;
    bool white_king = false;
    bool black_king = false;
    while (in >> man) {
      grid[man[2] - '1'][man[1] - 'a'] = man[0];
      white_king |= man[0] == 'K';
      black_king |= man[0] == 'k';
    }
    if (!white_king) grid[3][2] = 'K';
    if (!black_king) grid[4][4] = 'k';
    std::string fen;
    for (int rank = 7; rank >= 0; rank--) {
      int empty = 0;
      for (int file = 0; file < 8; file++) {
        if (grid[rank][file] == 0) {
          empty++;
          continue;
        }
        if (empty != 0) fen += (char)('0' + empty);
        empty = 0;
        fen += grid[rank][file];
      }
      if (empty != 0) fen += (char)('0' + empty);
      fen += rank == 0 ? " w - - 0 1" : "/";
    }
    auto board = board_after(fen.c_str());
    eval_terms_t t;
    eval_position_terms(test_eval(), board.get(), &t);
    ASSERT_FALSE(t.dead_draw) << fen;
    EXPECT_EQ(t.pattern_opening, a.opening) << a.men << ": " << fen;
    EXPECT_EQ(t.pattern_endgame, a.endgame) << a.men << ": " << fen;
  }
}

TEST(Eval, RookOnOwnPawnFileKeepsItsSeventhRankBonus) {
  // Rook a7 sees 12 squares; -10 for its own a2 pawn, +20/+40 on the 7th.
  auto board = board_after("4k3/R7/8/8/8/8/P7/4K3 w - - 0 1");
  eval_terms_t t;
  eval_position_terms(test_eval(), board.get(), &t);
  EXPECT_EQ(t.activity_opening, 2 * 5 - 10 + 20);
  EXPECT_EQ(t.activity_endgame, 4 * 5 - 10 + 40);
}

TEST(Eval, BlockedPassedPawnStillGetsTheFixedEndgameAmount) {
  // d5 blocked by the king on d6: f = 120, u = 120 - 5 * 5 = 95.
  auto board = board_after("8/8/3k4/3P4/8/8/8/K7 w - - 0 1");
  eval_terms_t t;
  eval_position_terms(test_eval(), board.get(), &t);
  EXPECT_EQ(t.passed_opening, rank_bonus(10, 70, RANK_5));
  EXPECT_EQ(t.passed_endgame, 20 + rank_bonus(0, 95, RANK_5));
}

// The free value f of a passed pawn on f6 or h6 (White's only man besides
// its king), in the endgame amount 20 + rank_bonus(0, u, 6th rank) with
// u = f - 5 * own king's distance to the front square + 20 * enemy king's.
// Against a bare king the pawn is worth 920 when the king cannot catch it or
// when its own king escorts it in; otherwise what its step is worth.
TEST(Eval, PassedPawnFreeValue) {
  const struct {
    const char* name;
    const char* fen;
    int u;
  } cases[] = {
      {"outside the square", "8/8/5P2/8/8/8/8/k6K w - - 0 1", 920 - 5 * 6 + 20 * 6},
      {"escorted: king next to pawn and promotion square", "8/3k2K1/5P2/8/8/8/8/8 w - - 0 1",
       920 - 5 * 1 + 20 * 2},
      {"rook pawn escorted from the next file", "8/4k1K1/7P/8/8/8/8/8 b - - 0 1", 920 - 5 * 1 + 20 * 3},
      {"rook pawn with its king in front: no escort", "8/4k2K/7P/8/8/8/8/8 b - - 0 1", 120 - 5 * 0 + 20 * 3},
      {"no escort while the enemy keeps a piece", "8/3k2K1/5P2/8/8/8/8/n7 w - - 0 1", 180 - 5 * 1 + 20 * 2},
      // The exchange of the step: a rook behind the pawn takes on f7 once
      // f6 is empty; a knight takes; a knight taking a defended pawn loses.
      {"rook behind the pawn", "8/8/5P2/8/8/8/7K/k4r2 w - - 0 1", 120 - 5 * 5 + 20 * 6},
      {"knight takes the step", "7n/8/5P2/8/8/8/7K/k7 w - - 0 1", 120 - 5 * 5 + 20 * 6},
      {"knight against a defended step", "4K2n/8/5P2/8/8/8/8/k7 w - - 0 1", 180 - 5 * 1 + 20 * 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto board = board_after(c.fen);
    eval_terms_t t;
    eval_position_terms(test_eval(), board.get(), &t);
    EXPECT_EQ(t.passed_endgame, 20 + rank_bonus(0, c.u, RANK_6));
  }
}

TEST_F(EvalWeights, ScoreIsClampedBelowMateValues) {
  option_set("Material", "400");
  test_eval_rebuild();
  // Seven queens and a rook, times four: 30000 before anything else.
  auto board = board_after("7k/8/8/8/8/QRK5/QQQ5/QQQ5 w - - 0 1");
  EXPECT_EQ(eval_position(test_eval(), board.get()), VALUE_MATE_THRESHOLD);
  board = board_after("7k/8/8/8/8/QRK5/QQQ5/QQQ5 b - - 0 1");
  EXPECT_EQ(eval_position(test_eval(), board.get()), -VALUE_MATE_THRESHOLD);
}

TEST_F(EvalWeights, EachWeightScalesItsTerms) {
  option_set("Material", "50");
  option_set("Piece Activity", "200");
  option_set("King Safety", "50");
  option_set("Pawn Structure", "200");
  option_set("Passed Pawns", "50");
  test_eval_rebuild();
  eval_terms_t t;

  auto board = board_after("6k1/pp3ppp/8/3P4/8/8/PP3PPP/6K1 w - - 0 1");
  eval_position_terms(test_eval(), board.get(), &t);
  EXPECT_EQ(t.material_opening, 40);
  EXPECT_EQ(t.material_endgame, 45);
  EXPECT_EQ(t.pawn_opening, -40);
  EXPECT_EQ(t.pawn_endgame, -40);
  EXPECT_EQ(t.passed_opening, 14);
  EXPECT_EQ(t.passed_endgame, 42);
  EXPECT_EQ(t.psq_opening, pst_opening_sum(board.get()));

  board = board_after("rnbqkb1r/1p2pppp/p2p1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R w KQkq - 0 6");
  eval_position_terms(test_eval(), board.get(), &t);
  EXPECT_EQ(t.activity_opening, 86);
  EXPECT_EQ(t.activity_endgame, 90);
  // -27 at half weight truncates toward zero.
  EXPECT_EQ(t.king_safety_opening, -13);
}

// Nine queens up at 400 % is a balance of 10865 x 4: past 16 bits, yet its
// sign and value must survive the material cache, for either colour.
TEST_F(EvalWeights, LargeMaterialWeightKeepsTheBalanceExact) {
  option_set("Material", "400");
  test_eval_rebuild();
  struct wrap_case_t {
    const char* fen;
    int material_op, material_eg;
    int score;  // side to move
  };
  const wrap_case_t cases[] = {
      {"6nk/6pp/8/8/8/QQQQQ3/QQQQ4/RRBBNNK1 w - - 0 1", 43460, 43380, VALUE_MATE_THRESHOLD},
      {"rrbbnnk1/qqqq4/qqqqq3/8/8/8/6PP/6NK b - - 0 1", -43460, -43380, VALUE_MATE_THRESHOLD},
  };
  for (const wrap_case_t& c : cases) {
    auto board = board_after(c.fen);
    // The breakdown fills the entry, the search's evaluation then hits it.
    eval_terms_t t;
    EXPECT_EQ(eval_position_terms(test_eval(), board.get(), &t), c.score) << c.fen;
    EXPECT_EQ(t.material_opening, c.material_op) << c.fen;
    EXPECT_EQ(t.material_endgame, c.material_eg) << c.fen;
    EXPECT_EQ(eval_position(test_eval(), board.get()), c.score) << c.fen;
  }
}

// Tripled and doubled isolated pawns, -160 and -260 at 100 %: at the largest
// weight used exactly (12800 %, times 128) both leave 16 bits.
TEST_F(EvalWeights, LargePawnStructureWeightKeepsTheScoreExact) {
  option_set("Pawn Structure", "12800");
  test_eval_rebuild();
  auto board = board_after("4k3/8/8/8/P1P5/P1P1P3/P1P1P3/4K3 w - - 0 1");
  for (int pass = 0; pass < 2; pass++) {
    eval_terms_t t;
    eval_position_terms(test_eval(), board.get(), &t);
    EXPECT_EQ(t.pawn_opening, -160 * 128) << "pass " << pass;
    EXPECT_EQ(t.pawn_endgame, -260 * 128) << "pass " << pass;
  }
}

TEST(Eval, WeightsAreReadOnlyByInitialisation) {
  option_set("Pawn Structure", "0");
  option_set("Passed Pawns", "0");
  auto board = board_after("6k1/pp3ppp/8/3P4/8/8/PP3PPP/6K1 w - - 0 1");
  pawn_entry_t e;
  pawn_analyse(&e, board.get());
  EXPECT_EQ(pawn_opening(&e, test_eval()->weights.pawn_structure), -20);
  EXPECT_EQ(eval_position(test_eval(), board.get()), 155);
  option_set("Pawn Structure", "100");
  option_set("Passed Pawns", "100");
}

namespace {

// Totals over the whole run. scores_compared counts the positions where the king attack deductions
// agreed, so that the final score could be compared as well as the terms.
struct mirror_stats_t {
  int positions;
  int scores_compared;
};

// Leaves board as it was and overwrites mirror, whose earlier content does not matter. A failed
// ASSERT returns from this function only, so the caller has to look at HasFatalFailure.
void eval_expect_mirrored(board_t* board, board_t* mirror, mirror_stats_t* stats) {
  // Equal queens with a piece behind one of them make the exchange on a
  // pawn's step depend on the piece-list order, which mirroring changes.
  for (int q : {WHITE_QUEEN_12, BLACK_QUEEN_12}) {
    // Leaves before stats is touched, so a skipped position does not count toward the minimum
    // checked at the end.
    if (board->kind_count[q] >= 2) return;
  }
  std::string fen = mirror_fen(board_fen(board));
  board_from_fen(mirror, fen.c_str());
  eval_terms_t a;
  eval_terms_t m;
  int score = eval_position_terms(test_eval(), board, &a);
  int mirrored = eval_position_terms(test_eval(), mirror, &m);
  ASSERT_EQ(eval_position(test_eval(), board), score);
  stats->positions++;

  SCOPED_TRACE(fen);
  ASSERT_EQ(a.dead_draw, m.dead_draw);
  // Terms in White's view change sign when the colours are swapped, the phase stays the same, and
  // values held per colour change places.
  ASSERT_EQ(a.material_opening, -m.material_opening);
  ASSERT_EQ(a.material_endgame, -m.material_endgame);
  ASSERT_EQ(a.psq_opening, -m.psq_opening);
  ASSERT_EQ(a.psq_endgame, -m.psq_endgame);
  ASSERT_EQ(a.pawn_opening, -m.pawn_opening);
  ASSERT_EQ(a.pawn_endgame, -m.pawn_endgame);
  ASSERT_EQ(a.phase, m.phase);
  ASSERT_EQ(a.scale[WHITE], m.scale[BLACK]);
  ASSERT_EQ(a.scale[BLACK], m.scale[WHITE]);
  if (a.dead_draw) return;
  ASSERT_EQ(a.activity_opening, -m.activity_opening);
  ASSERT_EQ(a.activity_endgame, -m.activity_endgame);
  ASSERT_EQ(a.king_shelter[WHITE], m.king_shelter[BLACK]);
  ASSERT_EQ(a.king_shelter[BLACK], m.king_shelter[WHITE]);
  ASSERT_EQ(a.passed_opening, -m.passed_opening);
  ASSERT_EQ(a.passed_endgame, -m.passed_endgame);
  ASSERT_EQ(a.pattern_opening, -m.pattern_opening);
  ASSERT_EQ(a.pattern_endgame, -m.pattern_endgame);
  // The king-zone tables try two displacements per difference and are not
  // symmetric, so the whole score is compared only where the attack
  // deductions happen to agree.
  if (a.king_attack[WHITE] == m.king_attack[BLACK] && a.king_attack[BLACK] == m.king_attack[WHITE]) {
    ASSERT_EQ(a.king_safety_opening, -m.king_safety_opening);
    // There is no minus sign here, because the score is in the view of the side to move and
    // mirroring passes the move to the other colour too.
    ASSERT_EQ(score, mirrored);
    stats->scores_compared++;
  }
}

// Checks a position before its successors, so depth 2 covers the root, its moves and the replies.
// One mirror board serves the whole recursion, since it is set up anew wherever it is used.
void eval_walk_mirrored(board_t* board, board_t* mirror, int depth, mirror_stats_t* stats) {
  eval_expect_mirrored(board, mirror, stats);
  // A failure deeper down does not throw; this test and the one in the loop are what unwind the
  // recursion.
  if (depth == 0 || ::testing::Test::HasFatalFailure()) return;
  move_list_t list;
  gen_all_legal_moves(&list, board);
  for (int i = 0; i < list.size && !::testing::Test::HasFatalFailure(); i++) {
    undo_record_t undo;
    board_make_move(board, list.move[i], &undo);
    eval_walk_mirrored(board, mirror, depth - 1, stats);
    // Runs even after a failure below. It needs the same move and record as the make, and brings
    // the board back before the next move is tried.
    board_unmake_move(board, list.move[i], &undo);
  }
}

// The same position reached by two move orders holds the black rooks in
// opposite list order, which changes the exchange of the passed pawn's step
// (the x-ray behind d7 joins earlier or later). The cached evaluation must
// still give each board its own score.
TEST(EvalCache, ScoreThatNeedsTheExchangeIsNotReusedAcrossListOrders) {
  const char* fen = "3R4/k2r3r/8/3P4/1Q6/8/8/6K1 b - - 0 1";
  const char* paths[2] = {"h7h6", "d7d6 g1h1 h7d7 h1g1 d6h6"};
  uint64_t keys[2];
  int computed[2];
  for (int p = 0; p < 2; p++) {
    auto board = board_after(fen, paths[p]);
    keys[p] = board->hash_key;
    computed[p] = eval_compute(test_eval(), board.get());
    EXPECT_EQ(eval_position(test_eval(), board.get()), computed[p]) << "path " << p;
  }
  ASSERT_EQ(keys[0], keys[1]);
  EXPECT_NE(computed[0], computed[1]);
}

}  // namespace

TEST(Eval, ColourMirrorGivesTheSameTerms) {
  struct walk_t {
    const char* fen;
    int depth;
  };
  const walk_t walks[] = {
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2},
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 2},
      {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 2},
      {"r1bq1rk1/pp1nbppp/2p1pn2/3p4/2PP4/2NBPN2/PPQ2PPP/R1B1K2R w KQ - 2 8", 2},
      {"r3k2r/Bppq1ppp/2n5/8/8/1P6/P1P2PPP/R2QK2R b KQkq - 0 1", 2},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 3},
      {"8/8/4kpp1/3p1b2/p6P/2B5/6P1/6K1 b - - 2 48", 3},
      {"1K1k4/1P6/8/8/8/8/r7/2R5 w - - 0 1", 3},
      {"6k1/pp3ppp/8/3P4/8/8/PP3PPP/6K1 w - - 0 1", 2},
      {"8/8/8/2k5/8/8/2p5/1K3Q2 w - - 0 1", 3},
      {"8/1k6/8/8/2b5/8/2P5/2K5 w - - 0 1", 3},
      {"4k3/8/8/8/3N4/8/3P4/4K3 w - - 0 1", 3},
  };
  auto board = std::make_unique<board_t>();
  auto mirror = std::make_unique<board_t>();
  mirror_stats_t stats = {0, 0};
  for (const walk_t& w : walks) {
    board_from_fen(board.get(), w.fen);
    eval_walk_mirrored(board.get(), mirror.get(), w.depth, &stats);
    // An ASSERT that fails inside the walk cannot leave this function, so the loop stops here and
    // names the root position.
    ASSERT_FALSE(HasFatalFailure()) << w.fen;
  }
  // Guards against passing on too little: skipped positions lower the first count and unequal king
  // attacks the second. More than 1000 positions must be checked, and more than a quarter of them
  // by final score too.
  EXPECT_GT(stats.positions, 1000);
  EXPECT_GT(stats.scores_compared, stats.positions / 4);
}
