// The position record and its redundant views.
#pragma once

#include <cstdint>

#include "position/square.h"

constexpr int HISTORY_SIZE = 4096;
// When the key history fills up, only this many recent keys are kept: the
// draw rule never looks further back than 100 plies.
constexpr int HISTORY_KEEP = 256;

constexpr int CASTLE_WHITE_KING = 1;
constexpr int CASTLE_WHITE_QUEEN = 2;
constexpr int CASTLE_BLACK_KING = 4;
constexpr int CASTLE_BLACK_QUEEN = 8;
constexpr int CASTLE_WHITE = CASTLE_WHITE_KING | CASTLE_WHITE_QUEEN;
constexpr int CASTLE_BLACK = CASTLE_BLACK_KING | CASTLE_BLACK_QUEEN;
constexpr int CASTLE_ALL = CASTLE_WHITE | CASTLE_BLACK;

struct board_t {
  int squares[256];
  int list_index[256];
  int piece_list[2][32];
  int piece_count[2];
  int pawn_list[2][16];
  int pawn_count[2];
  int total_count;
  int kind_count[12];
  int pawn_file_bits[2][16];
  // The same men as 64-square sets (bits by square_to_64): all of them, each
  // colour's and each kind's by 12-index.
  uint64_t occupied;
  uint64_t colour_set[2];
  uint64_t kind_set[12];
  // side_to_move to material_hash_key: the state a move's record keeps and
  // unmake copies back whole, so they stay together in this order.
  int side_to_move;
  int castling;
  int en_passant;
  int halfmove_clock;
  int psq_opening;
  int psq_endgame;
  uint64_t hash_key;
  uint64_t pawn_hash_key;
  uint64_t material_hash_key;
  int history_size;
  uint64_t history[HISTORY_SIZE];
};

void board_clear(board_t* board);
void board_copy(board_t* dst, const board_t* src);

inline int board_king_square(const board_t* board, int c) { return board->piece_list[c][0]; }
