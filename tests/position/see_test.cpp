#include "position/see.h"
#include "position/move_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "position/fen.h"
#include "position/gen.h"
#include "position/make.h"
#include "position/move.h"
#include "support/moves.h"

namespace {

struct see_case_t {
  const char* name;
  const char* fen;
  const char* move;
  int value;
};

void PrintTo(const see_case_t& c, std::ostream* os) { *os << c.fen << ' ' << c.move; }

const see_case_t see_cases[] = {
    {"PawnTakesDefendedPawn", "4k3/8/2p5/3p4/4P3/8/8/4K3 w - - 0 1", "e4d5", 0},
    {"QueenTakesPawnDefendedByPawn", "4k3/8/2p5/3p4/8/8/3Q4/4K3 w - - 0 1", "d2d5", -900},
    {"QuietMoveToAnUnattackedSquare", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a5", 0},
    {"QuietMoveToAnAttackedSquare", "4k3/8/8/1p6/8/8/8/R3K3 w - - 0 1", "a1a4", -500},
    {"CaptureOfAnUndefendedPiece", "4k3/8/8/r7/8/1N6/8/4K3 w - - 0 1", "b3a5", 500},
    // The king may not recapture into the rook's attack.
    {"KingCannotRecaptureIntoAttack", "4k3/Q3n3/8/8/8/8/8/4R1K1 w - - 0 1", "a7e7", 325},
    {"KingRecapturesWhenSafe", "4k3/Q3n3/8/8/8/8/8/6K1 w - - 0 1", "a7e7", -675},
    // The queen behind the rook joins once the rook has gone.
    {"XrayBehindTheMover", "3r3k/3r4/8/8/3R4/8/8/3Q3K w - - 0 1", "d4d7", 500},
    {"NoXrayWithoutTheQueen", "3r3k/3r4/8/8/3R4/8/8/7K w - - 0 1", "d4d7", 0},
    // The rook behind the defending rook joins once that one has recaptured.
    {"XrayBehindADefender", "3r3k/3r4/8/3n4/8/2N5/8/3R3K w - - 0 1", "d1d5", 0},
    {"NoXrayBehindTheDefender", "7k/3r4/8/3n4/8/2N5/8/3R3K w - - 0 1", "d1d5", 325},
    // Nothing of ours attacks after the rook, but the defender's capture
    // uncovers our queen.
    {"OurXrayBehindTheDefender", "3Q4/3r4/7k/R2p4/8/8/8/7K w - - 0 1", "a5d5", 100},
    {"NothingAnswersTheDefender", "8/3r4/7k/R2p4/8/8/8/7K w - - 0 1", "a5d5", -400},
    // A pawn that recaptures on the last rank counts as a queen.
    {"PawnRecapturesWithPromotion", "2B4k/1P6/8/8/8/7q/8/K7 b - - 0 1", "h3c8", 325 - 1900},
    // Our pawn's answer promotes: the first recapture alone does not settle it.
    {"QueenTakesKnightPawnRecapturePromotes", "2n4k/1b1P4/8/8/8/8/2Q5/K7 w - - 0 1", "c2c8", 325},
    {"PromotionGainsTheNewPiece", "7k/1P6/8/8/8/8/8/K7 w - - 0 1", "b7b8q", 900},
    {"PromotionOnADefendedSquare", "r6k/1P6/8/8/8/8/8/K7 w - - 0 1", "b7b8q", -100},
    {"UnderPromotionCapturing", "rn5k/1P6/8/8/8/8/8/K7 w - - 0 1", "b7a8n", 500 + 225},
    // En passant: the pawn, then the rook behind the taken pawn joins in.
    {"EnPassantUndefended", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 100},
    {"EnPassantDefended", "4k3/4p3/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 0},
    {"EnPassantWithRookBehind", "4k3/4p3/8/3pP3/8/8/8/3RK3 w - d6 0 1", "e5d6", 100},
    {"BlackEnPassantWithRookBehind", "3rk3/8/8/8/3Pp3/8/4P3/4K3 b - d3 0 1", "e4d3", 100},
};

class See : public ::testing::TestWithParam<see_case_t> {};

TEST_P(See, ExchangeValue) {
  const see_case_t& c = GetParam();
  board_t board;
  board_from_fen(&board, c.fen);
  const int m = move_from_text(c.move, &board);
  ASSERT_NE(m, move_none);
  board_t copy;
  board_copy(&copy, &board);
  EXPECT_EQ(see_capture(m, &board), c.value) << c.fen << ' ' << c.move;
  EXPECT_EQ(see_capture_is_losing(m, &board), c.value < 0) << c.fen << ' ' << c.move;
  EXPECT_EQ(memcmp(board.squares, copy.squares, sizeof(board.squares)), 0) << "the board is read only";
}

INSTANTIATE_TEST_SUITE_P(Cases, See, ::testing::ValuesIn(see_cases),
                         [](const ::testing::TestParamInfo<see_case_t>& p) {
                           return std::string(p.param.name);
                         });

// The quick losing test gives see_capture's sign for every move of every
// node of a few small trees.
void expect_sign_agrees(board_t* board, int depth, int* compared) {
  move_list_t list;
  gen_pseudo_moves(&list, board);
  for (int i = 0; i < list.size; i++) {
    int m = list.move[i];
    ASSERT_EQ(see_capture_is_losing(m, board), see_capture(m, board) < 0)
        << board_to_fen(board, 1) << " " << move_text(m);
    ++*compared;
  }
  if (depth <= 1) return;
  gen_all_legal_moves(&list, board);
  undo_record_t undo;
  for (int i = 0; i < list.size; i++) {
    int m = list.move[i];
    board_make_move(board, m, &undo);
    expect_sign_agrees(board, depth - 1, compared);
    board_unmake_move(board, m, &undo);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(SeeLosing, AgreesWithTheExchangeValue) {
  const char* fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "2n4k/1b1P4/8/8/8/8/2Q5/K7 w - - 0 1",
  };
  for (const char* fen : fens) {
    board_t board;
    board_from_fen(&board, fen);
    int compared = 0;
    expect_sign_agrees(&board, 3, &compared);
    EXPECT_GT(compared, 0);
  }
}

// Attackers come out least valuable first: pawns, then knights before
// bishops, rooks, queens and the king; pieces of one code keep list order.
TEST(SeeAttackers, OrderedByCodeGreatestFirst) {
  board_t board;
  board_from_fen(&board, "6B1/8/1N6/Q7/2P1K3/2N4k/8/3R4 w - - 0 1");
  attacker_list_t list;
  list.count = 0;
  see_collect_attackers(&list, &board, D5, WHITE);
  ASSERT_EQ(list.count, 7);
  const int expected[7] = {E4, A5, D1, G8, C3, B6, C4};
  for (int i = 0; i < 7; i++) EXPECT_EQ(list.squares[i], expected[i]) << i;
  list.count = 0;
  see_collect_attackers(&list, &board, D5, BLACK);
  EXPECT_EQ(list.count, 0);
}

// A moved piece keeps its place in the list, so equal attackers need not
// come out in square order.
TEST(SeeAttackers, EqualPiecesKeepListOrderAfterAMove) {
  board_t board;
  board_from_fen(&board, "4k3/8/8/8/8/2N5/N7/4K3 w - - 0 1");
  undo_record_t undo;
  board_make_move(&board, move_from_text("a2b4", &board), &undo);
  attacker_list_t list;
  list.count = 0;
  see_collect_attackers(&list, &board, D5, WHITE);
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(list.squares[0], B4);
  EXPECT_EQ(list.squares[1], C3);
}

}  // namespace
