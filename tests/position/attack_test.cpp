#include "position/attack.h"

#include <gtest/gtest.h>

#include <memory>

#include "position/fen.h"
#include "position/gen.h"
#include "position/legal.h"
#include "support/tree_walk.h"

namespace {

class Attacks : public ::testing::Test {
 protected:
  board_t board;
  void set(const char* fen) { board_from_fen(&board, fen); }
  check_info_t checks() {
    check_info_t info;
    attack_check_info(&board, &info);
    return info;
  }
};

TEST(AttackTables, DeltaEntries) {
  EXPECT_EQ(attack_delta_mask(-17), KING_FLAG | BISHOP_FLAG | BLACK_PAWN_FLAG);
  EXPECT_EQ(attack_delta_mask(17), KING_FLAG | BISHOP_FLAG | WHITE_PAWN_FLAG);
  EXPECT_EQ(attack_delta_mask(16), KING_FLAG | ROOK_FLAG);
  EXPECT_EQ(attack_delta_mask(32), ROOK_FLAG);
  EXPECT_EQ(attack_delta_mask(33), KNIGHT_FLAG);
  EXPECT_EQ(attack_delta_mask(7 * 15), BISHOP_FLAG);
  EXPECT_EQ(attack_delta_mask(-7 * 17), BISHOP_FLAG);
  EXPECT_EQ(attack_delta_mask(7 * 16), ROOK_FLAG);
  EXPECT_EQ(attack_delta_mask(19), 0);

  EXPECT_EQ(attack_delta_line_step(7 * 17), 17);
  EXPECT_EQ(attack_delta_line_step(-3 * 16), -16);
  EXPECT_EQ(attack_delta_line_step(6), 1);
  EXPECT_EQ(attack_delta_line_step(33), 0);
  EXPECT_EQ(attack_delta_step(33), 33);
  EXPECT_EQ(attack_delta_step(-14), -14);
  EXPECT_EQ(attack_delta_step(-45), -15);

  EXPECT_EQ(attack_step_mask(15), BISHOP_FLAG);
  EXPECT_EQ(attack_step_mask(-17), BISHOP_FLAG);
  EXPECT_EQ(attack_step_mask(-1), ROOK_FLAG);
  EXPECT_EQ(attack_step_mask(16), ROOK_FLAG);
  EXPECT_EQ(attack_step_mask(14), 0);
}

TEST_F(Attacks, PawnAttacksDiagonallyForward) {
  set("4k3/8/8/8/4P3/8/8/4K3 w - - 0 1");
  EXPECT_TRUE(attack_is_square_attacked(&board, D5, WHITE));
  EXPECT_TRUE(attack_is_square_attacked(&board, F5, WHITE));
  EXPECT_FALSE(attack_is_square_attacked(&board, E5, WHITE));
  EXPECT_FALSE(attack_is_square_attacked(&board, D3, WHITE));
  set("4k3/8/8/8/4p3/8/8/4K3 b - - 0 1");
  EXPECT_TRUE(attack_is_square_attacked(&board, D3, BLACK));
  EXPECT_TRUE(attack_is_square_attacked(&board, F3, BLACK));
  EXPECT_FALSE(attack_is_square_attacked(&board, D5, BLACK));
  // A pawn on the a-file does not wrap to the h-file.
  set("4k3/8/8/8/P7/8/8/4K3 w - - 0 1");
  EXPECT_TRUE(attack_is_square_attacked(&board, B5, WHITE));
  EXPECT_FALSE(attack_is_square_attacked(&board, H4, WHITE));
  EXPECT_FALSE(attack_is_square_attacked(&board, H5, WHITE));
}

TEST_F(Attacks, SlidersStopAtTheFirstBlocker) {
  set("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  EXPECT_FALSE(attack_is_square_attacked(&board, H1, WHITE));  // the own king blocks
  set("4k3/8/8/8/8/8/4K3/R7 w - - 0 1");
  EXPECT_TRUE(attack_is_square_attacked(&board, H1, WHITE));
  EXPECT_TRUE(attack_is_square_attacked(&board, A8, WHITE));
  const char* blocked[] = {
      "4k3/8/8/8/8/8/4K3/RN6 w - - 0 1",
      "4k3/8/8/8/8/8/4K3/R1n5 w - - 0 1",
      "4k3/8/8/8/8/8/4K3/R2B4 w - - 0 1",
      "4k3/8/8/8/8/8/4K3/R5b1 w - - 0 1",
  };
  for (const char* fen : blocked) {
    set(fen);
    EXPECT_FALSE(attack_is_square_attacked(&board, H1, WHITE)) << fen;
  }
  // A bishop in a corner attacks along one diagonal only and never through the frame.
  set("4k3/8/8/8/8/8/4K3/B7 w - - 0 1");
  EXPECT_TRUE(attack_is_square_attacked(&board, H8, WHITE));
  EXPECT_FALSE(attack_is_square_attacked(&board, H2, WHITE));
}

TEST_F(Attacks, LineIsEmpty) {
  set("4k3/8/8/8/8/8/4K3/R2B4 w - - 0 1");
  EXPECT_TRUE(attack_line_is_empty(&board, A1, C1));
  EXPECT_FALSE(attack_line_is_empty(&board, A1, H1));
  EXPECT_TRUE(attack_line_is_empty(&board, A1, A8));
  EXPECT_TRUE(attack_line_is_empty(&board, B1, C3));  // a knight jump has nothing between
  EXPECT_TRUE(attack_line_is_empty(&board, D1, E2));
}

TEST_F(Attacks, PinNeedsASliderOfTheRightKind) {
  set("4r1k1/8/8/8/8/8/4N3/4K3 w - - 0 1");
  EXPECT_TRUE(attack_is_pinned(&board, E2, WHITE));
  set("4b1k1/8/8/8/8/8/4N3/4K3 w - - 0 1");
  EXPECT_FALSE(attack_is_pinned(&board, E2, WHITE));
  set("6k1/8/8/8/1q6/8/3N4/4K3 w - - 0 1");
  EXPECT_TRUE(attack_is_pinned(&board, D2, WHITE));
  set("4r1k1/8/8/8/4P3/8/4N3/4K3 w - - 0 1");  // two men between: no pin
  EXPECT_FALSE(attack_is_pinned(&board, E2, WHITE));
  set("4R3/8/8/k7/8/8/4N3/4K3 w - - 0 1");  // an own rook behind is no pinner
  EXPECT_FALSE(attack_is_pinned(&board, E2, WHITE));
  set("6k1/8/8/8/8/8/8/rN2K3 w - - 0 1");
  EXPECT_TRUE(attack_is_pinned(&board, B1, WHITE));
  set("6k1/8/8/8/8/8/8/rN1BK3 w - - 0 1");  // the bishop on d1 stands between
  EXPECT_FALSE(attack_is_pinned(&board, B1, WHITE));
  set("6k1/8/8/8/8/8/5N2/4K3 w - - 0 1");  // nothing behind but the frame
  EXPECT_FALSE(attack_is_pinned(&board, F2, WHITE));
}

TEST_F(Attacks, CheckersInOrderPawnsFirstThenPieceList) {
  // Rook on e8 and knight on d2: the rook comes first in the piece list
  // although its square is higher.
  set("k3r3/8/8/8/4K3/8/3n4/8 w - - 0 1");
  check_info_t info = checks();
  ASSERT_EQ(info.checker_count, 2);
  EXPECT_EQ(info.checker_square[0], E8);
  EXPECT_EQ(info.checker_step[0], 16);
  EXPECT_EQ(info.checker_square[1], D2);
  EXPECT_EQ(info.checker_step[1], 0);
  EXPECT_EQ(info.checker_square[2], 0);
  EXPECT_EQ(info.checker_step[2], 0);

  set("k7/8/5n2/3p4/4K3/8/8/8 w - - 0 1");
  info = checks();
  ASSERT_EQ(info.checker_count, 2);
  EXPECT_EQ(info.checker_square[0], D5);
  EXPECT_EQ(info.checker_square[1], F6);
}

TEST_F(Attacks, CheckerStepPointsFromTheKing) {
  struct step_case_t {
    const char* fen;
    int square;
    int step;
  };
  const step_case_t cases[] = {
      {"k7/8/6q1/8/4K3/8/8/8 w - - 0 1", G6, 17},
      {"k7/8/8/8/4K3/8/2b5/8 w - - 0 1", C2, -17},
      {"k7/8/8/8/r3K3/8/8/8 w - - 0 1", A4, -1},
      {"k7/8/8/8/4K3/8/8/4r3 w - - 0 1", E1, -16},
      {"k7/8/8/8/4K3/3p4/8/8 w - - 0 1", 0, 0},  // a pawn behind the king gives no check
      {"k7/8/8/5p2/4K3/8/8/8 w - - 0 1", F5, 0},
      {"4K3/8/8/8/4k3/3P4/8/8 b - - 0 1", D3, 0},
      {"4K3/8/8/8/4k3/8/8/4Q3 b - - 0 1", E1, -16},
      {"k7/8/8/8/4K3/8/8/N7 w - - 0 1", 0, 0},  // own pieces never check
  };
  for (const step_case_t& c : cases) {
    set(c.fen);
    const check_info_t info = checks();
    SCOPED_TRACE(c.fen);
    EXPECT_EQ(info.checker_count, c.square != 0 ? 1 : 0);
    EXPECT_EQ(info.checker_square[0], c.square);
    EXPECT_EQ(info.checker_step[0], c.step);
    EXPECT_EQ(board_in_check(&board), c.square != 0);
  }
}

TEST_F(Attacks, LegalityOfTheLastMove) {
  set("k7/8/8/8/4K3/8/8/8 w - - 0 1");
  EXPECT_TRUE(board_is_legal(&board));
  EXPECT_FALSE(board_in_check(&board));
  // Pretend White just moved: with White to move the black king on a8 is safe,
  // with Black to move the white king on e4 is attacked by the rook.
  set("k7/8/8/8/r3K3/8/8/8 w - - 0 1");
  EXPECT_TRUE(board_in_check(&board));
  board.side_to_move = BLACK;
  EXPECT_FALSE(board_is_legal(&board));
  EXPECT_FALSE(board_in_check(&board));
}

}  // namespace

namespace {

// The pinned set (alone and in the check information) and the legality
// verdicts that use it, against the square-by-square tests, on every
// position two plies into sharp openings.
TEST(AttackSets, PinnedSetAndVerdictsMatchTheSingleTests) {
  auto board = std::make_unique<board_t>();
  const char* fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "rnbqkbnr/ppp2ppp/8/1B1pp3/4P3/8/PPPP1PPP/RNBQK1NR b KQkq - 1 3",
      "4k3/8/8/8/1b2r3/8/3P4/4K3 w - - 0 1",
  };
  int pinned_seen = 0;
  for (const char* fen : fens) {
    walk_two_plies(board.get(), fen, [&](board_t* b) {
      const int w = b->side_to_move;
      const uint64_t pinned = attack_pinned_set(b, w);
      check_info_t info;
      attack_check_info(b, &info);
      ASSERT_EQ(info.pinned, pinned) << "the check information's pins";
      for (int i = 0; i < 64; i++) {
        const int s = square_from_64[i];
        if (b->squares[s] == EMPTY || piece_colour(b->squares[s]) != w || s == b->piece_list[w][0]) continue;
        ASSERT_EQ((pinned >> i) & 1, attack_is_pinned(b, s, w) ? 1u : 0u) << "square " << s;
        pinned_seen += attack_is_pinned(b, s, w);
      }
      move_list_t pseudo;
      gen_pseudo_moves(&pseudo, b);
      for (int i = 0; i < pseudo.size; i++) {
        ASSERT_EQ(move_is_legal_with_pins(pseudo.move[i], b, pinned), move_is_legal(pseudo.move[i], b));
      }
    });
  }
  EXPECT_GT(pinned_seen, 50);
}

}  // namespace
