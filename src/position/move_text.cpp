/*
 * Converts moves to coordinate text and back. The text carries only squares and a promotion
 * letter, so reading rebuilds the castling and en passant flags from the board. The legal variant
 * then looks the result up among the generated moves.
 */
#include "position/move_text.h"

#include <cstring>

#include "position/board.h"
#include "position/gen.h"

bool move_to_text(int m, char* buf, int size) {
  // Two squares, a promotion letter and the terminator take six bytes.
  if (size < 6) return false;
  if (m == move_null) {
    strcpy(buf, "null");
    return true;
  }
  square_to_text(move_from(m), buf, 3);
  // Overwrites the terminator that the first square left at buf[2].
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
  // On the grid a king's two-file step differs by 2: e1 to g1 is 72 to 74.
  if ((piece & KING_FLAG) != 0 && (to - from == 2 || to - from == -2)) m |= MOVE_CASTLE_FLAG;
  return m;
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
    // need includes the separator and terminator, so a later e2e4 takes 6 bytes. A line that does
    // not fit ends after a whole move and still returns true.
    if (pos + need > size) break;
    if (pos > 0) buf[pos++] = ' ';
    memcpy(buf + pos, text, (size_t)len);
    pos += len;
    buf[pos] = '\0';
  }
  return true;
}

int move_from_text_legal(const char* text, const board_t* board) {
  int m = move_from_text(text, board);
  if (m == move_none) return move_none;
  move_list_t legal;
  gen_all_legal_moves(&legal, board);
  // The comparison covers the kind and promotion bits too, so the flags set above must match the
  // generated move's.
  return move_list_contains(&legal, m) ? m : move_none;
}
