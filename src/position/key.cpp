/*
 * Builds the position, pawn and material keys from scratch by XOR, so the order of the men in the
 * lists does not matter.
 */
#include "position/key.h"

uint64_t key_castling(int rights) { return key_castling_table[rights]; }

uint64_t key_position(const board_t* board) {
  uint64_t k = 0;
  for (int c = WHITE; c <= BLACK; c++) {
    for (const int* p = board->piece_list[c]; *p != 0; p++) k ^= key_piece_square(board->squares[*p], *p);
    for (const int* p = board->pawn_list[c]; *p != 0; p++) k ^= key_piece_square(board->squares[*p], *p);
  }
  k ^= key_castling(board->castling);
  if (board->en_passant != 0) k ^= key_en_passant(board->en_passant);
  if (board->side_to_move == WHITE) k ^= key_random[KEY_TURN];
  return k;
}

uint64_t key_pawns(const board_t* board) {
  uint64_t k = 0;
  for (int c = WHITE; c <= BLACK; c++) {
    for (const int* p = board->pawn_list[c]; *p != 0; p++) k ^= key_piece_square(board->squares[*p], *p);
  }
  return k;
}

uint64_t key_material(const board_t* board) {
  uint64_t k = 0;
  for (int i = 0; i < 12; i++) {
    // One term per man of a kind: three men of kind 2 use entries 32, 33 and 34, so adding or
    // removing one changes just the last term.
    for (int n = 0; n < board->kind_count[i]; n++) k ^= key_material_term(i, n);
  }
  return k;
}
