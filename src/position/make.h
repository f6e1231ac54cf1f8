// Making and unmaking moves with incremental keys, sums and lists.
#pragma once

#include <cstdint>

#include "position/board.h"

struct undo_record_t {
  // The board's state as the move found it, in the board's own order.
  int side_to_move;
  int castling;
  int en_passant;
  int halfmove_clock;
  int psq_opening;
  int psq_endgame;
  uint64_t hash_key;
  uint64_t pawn_hash_key;
  uint64_t material_hash_key;
  bool captured;
  int capture_square;
  int capture_piece;
  int capture_pos;
  int pawn_pos;
};

void board_remove_piece(board_t* board, int square, int piece, bool update);
void board_put_piece(board_t* board, int square, int piece, int index, bool update);
void board_shift_piece(board_t* board, int from, int to, int piece, bool update);
// The position key the move leaves, known before it is made: a caller that
// wants the child's table entries early computes it and passes it on.
uint64_t board_move_key(const board_t* board, int move);
void board_make_move(board_t* board, int move, undo_record_t* undo);
void board_make_move(board_t* board, int move, undo_record_t* undo, uint64_t key);
void board_unmake_move(board_t* board, int move, const undo_record_t* undo);
