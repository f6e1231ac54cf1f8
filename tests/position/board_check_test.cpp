#include "position/board_check.h"

#include <gtest/gtest.h>

#include "position/fen.h"
#include "position/make.h"
#include "position/move_text.h"

namespace {

// A board one field out of step with its squares: the check stops the
// program and says which field and after which move.
TEST(BoardCheckDeathTest, StopsNamingTheFieldAndTheMove) {
  board_t board;
  board_from_fen(&board, START_FEN);
  const int m = move_from_text("e2e4", &board);
  undo_record_t undo;
  board_make_move(&board, m, &undo);
  board_check_after(&board, m, "make");
  board.kind_set[WHITE_KNIGHT_12] ^= 1;
  EXPECT_DEATH(board_check_after(&board, m, "make"), "board check: kind_set\\[.*\\] after make e2e4");
}

#ifdef ZORVEK_BOARD_CHECK
// Built with the check, make and unmake run it themselves.
TEST(BoardCheckDeathTest, MakeAndUnmakeRunIt) {
  board_t board;
  board_from_fen(&board, START_FEN);
  const int m = move_from_text("g1f3", &board);
  undo_record_t undo;
  board.psq_opening += 1;
  EXPECT_DEATH(board_make_move(&board, m, &undo), "board check: psq_opening .* after make g1f3");
  board.psq_opening -= 1;
  board_make_move(&board, m, &undo);
  board.pawn_file_bits[WHITE][FILE_A] ^= 4;
  EXPECT_DEATH(board_unmake_move(&board, m, &undo), "board check: pawn_file_bits.* after unmake g1f3");
}
#endif

}  // namespace
