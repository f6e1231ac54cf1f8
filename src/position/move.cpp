#include "position/move.h"

#include <cstring>

#include "position/board.h"

bool move_is_capture(int m, const board_t* board) {
  return move_is_en_passant(m) || board->squares[move_to(m)] != EMPTY;
}

bool move_is_tactical(int m, const board_t* board) {
  return (m & 0x8000) != 0 || board->squares[move_to(m)] != EMPTY;
}

int move_captured_piece(int m, const board_t* board) {
  if (move_is_en_passant(m)) return pawn_of_opponent(board->squares[move_from(m)]);
  return board->squares[move_to(m)];
}

bool move_to_text(int m, char* buf, int size) {
  if (size < 6) return false;
  if (m == move_null) {
    strcpy(buf, "null");
    return true;
  }
  square_to_text(move_from(m), buf, 3);
  square_to_text(move_to(m), buf + 2, 3);
  if (move_is_promotion(m)) {
    static const char letters[4] = {'n', 'b', 'r', 'q'};
    buf[4] = letters[(m >> 12) & 3];
    buf[5] = '\0';
  }
  return true;
}

int move_from_text(const char* text, const board_t* board) {
  char part[3];
  if (text[0] == '\0' || text[1] == '\0') return move_none;
  part[0] = text[0];
  part[1] = text[1];
  part[2] = '\0';
  int from = square_from_text(part);
  if (from == 0) return move_none;
  if (text[2] == '\0' || text[3] == '\0') return move_none;
  part[0] = text[2];
  part[1] = text[3];
  int to = square_from_text(part);
  if (to == 0) return move_none;

  int m = move_make(from, to);
  switch (text[4]) {
    case '\0':
      break;
    case 'n':
      m |= MOVE_PROMOTE_KNIGHT;
      break;
    case 'b':
      m |= MOVE_PROMOTE_BISHOP;
      break;
    case 'r':
      m |= MOVE_PROMOTE_ROOK;
      break;
    case 'q':
      m |= MOVE_PROMOTE_QUEEN;
      break;
    default:
      return move_none;
  }
  int piece = board->squares[from];
  if (piece_is_pawn(piece) && to == board->en_passant) m |= MOVE_EN_PASSANT_FLAG;
  if ((piece & KING_FLAG) != 0 && (to - from == 2 || to - from == -2)) m |= MOVE_CASTLE_FLAG;
  return m;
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
  for (int i = 0; i < list->size; i++) list->value[i] = (int16_t)-move_order_key(list->move[i]);
}

void move_list_filter(move_list_t* list, const board_t* board, bool (*test)(int m, const board_t* board),
                      bool keep) {
  int n = 0;
  for (int i = 0; i < list->size; i++) {
    if (test(list->move[i], board) == keep) {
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

void pv_prepend(uint16_t* dst, int m, const uint16_t* src) {
  dst[0] = (uint16_t)m;
  pv_copy(dst + 1, src);
}

bool pv_to_text(const uint16_t* pv, char* buf, int size) {
  if (size < 512) return false;
  int pos = 0;
  buf[0] = '\0';
  for (int i = 0; pv[i] != move_none; i++) {
    char text[8];
    move_to_text(pv[i], text, sizeof(text));
    int len = (int)strlen(text);
    int need = len + (pos > 0 ? 1 : 0) + 1;
    if (pos + need > size) break;
    if (pos > 0) buf[pos++] = ' ';
    memcpy(buf + pos, text, (size_t)len);
    pos += len;
    buf[pos] = '\0';
  }
  return true;
}
