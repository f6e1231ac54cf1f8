// Visits every position two plies below a FEN, making and unmaking the
// moves on one board; the walk stops at the first fatal test failure.
#pragma once

#include <gtest/gtest.h>

#include "position/board.h"
#include "position/fen.h"
#include "position/gen.h"
#include "position/make.h"

template <typename Visit>
void walk_two_plies(board_t* board, const char* fen, Visit visit) {
  board_from_fen(board, fen);
  move_list_t list;
  gen_all_legal_moves(&list, board);
  for (int i = 0; i < list.size; i++) {
    undo_record_t undo;
    board_make_move(board, list.move[i], &undo);
    move_list_t replies;
    gen_all_legal_moves(&replies, board);
    for (int j = 0; j < replies.size && !::testing::Test::HasFatalFailure(); j++) {
      undo_record_t reply_undo;
      board_make_move(board, replies.move[j], &reply_undo);
      visit(board);
      board_unmake_move(board, replies.move[j], &reply_undo);
    }
    board_unmake_move(board, list.move[i], &undo);
    if (::testing::Test::HasFatalFailure()) return;
  }
}
