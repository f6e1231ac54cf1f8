/*
 * Classifies moves against the board they are about to be played on, and edits move lists and
 * principal variations. Moves and values sit in parallel arrays, so sorting and filtering shift
 * both together. Sorting puts the greatest value first and leaves ties in their earlier order.
 */
#include "position/move.h"

#include <cstring>

#include "position/board.h"

bool move_is_capture(int m, const board_t* board) {
  return move_is_en_passant(m) || board->squares[move_to(m)] != EMPTY;
}

bool move_is_tactical(int m, const board_t* board) {
  // Bit 15 is set for promotions and en passant but clear for castling, so one test covers both.
  return (m & 0x8000) != 0 || board->squares[move_to(m)] != EMPTY;
}

int move_captured_piece(int m, const board_t* board) {
  // The en passant target is empty, so the pawn's colour comes from the mover, which must still
  // stand on its origin.
  if (move_is_en_passant(m)) return pawn_of_opponent(board->squares[move_from(m)]);
  return board->squares[move_to(m)];
}

void move_list_copy(move_list_t* dst, const move_list_t* src) {
  dst->size = src->size;
  memcpy(dst->move, src->move, sizeof(src->move[0]) * (size_t)src->size);
  memcpy(dst->value, src->value, sizeof(src->value[0]) * (size_t)src->size);
}

bool move_list_contains(const move_list_t* list, int m) {
  for (int i = 0; i < list->size; i++) {
    if (list->move[i] == m) return true;
  }
  return false;
}

void move_list_sort(move_list_t* list) {
  // Insertion sort from the end with a sentinel: stable, so equal values
  // keep the generation order that breaks every tie in the search.
  list->value[list->size] = -32768;
  for (int i = list->size - 2; i >= 0; i--) {
    uint16_t m = list->move[i];
    int16_t v = list->value[i];
    int j = i;
    while (list->value[j + 1] > v) {
      list->move[j] = list->move[j + 1];
      list->value[j] = list->value[j + 1];
      j++;
    }
    list->move[j] = m;
    list->value[j] = v;
  }
}

void move_list_canonical_values(move_list_t* list) {
  // Keys reach at most 0x3FFF, so the negation fits int16_t, and a sort then yields ascending
  // keys.
  for (int i = 0; i < list->size; i++) list->value[i] = (int16_t)-move_order_key(list->move[i]);
}

void move_list_filter(move_list_t* list, const board_t* board, bool (*test)(int m, const board_t* board),
                      bool keep) {
  int n = 0;
  for (int i = 0; i < list->size; i++) {
    if (test(list->move[i], board) == keep) {
      // n never passes i, so no unread entry is overwritten.
      list->move[n] = list->move[i];
      list->value[n] = list->value[i];
      n++;
    }
  }
  list->size = n;
}

void move_list_add_promotions(move_list_t* list, int m) {
  move_list_add(list, m | MOVE_PROMOTE_QUEEN);
  move_list_add(list, m | MOVE_PROMOTE_KNIGHT);
  move_list_add(list, m | MOVE_PROMOTE_ROOK);
  move_list_add(list, m | MOVE_PROMOTE_BISHOP);
}

void pv_copy(uint16_t* dst, const uint16_t* src) {
  int i = 0;
  while ((dst[i] = src[i]) != move_none) i++;
}

// dst must not overlap src, whose first move would be lost before it is copied.
void pv_prepend(uint16_t* dst, int m, const uint16_t* src) {
  dst[0] = (uint16_t)m;
  pv_copy(dst + 1, src);
}
