/*
 * Converts squares and men to and from text. The piece letters stand in 12-index order, so a
 * letter's position is its man's index.
 */
#include "position/square.h"

namespace {
const char piece_letters[] = "PpNnBbRrQqKk";
}

bool square_to_text(int s, char* buf, int size) {
  if (size < 3) return false;
  buf[0] = file_to_char(square_file(s));
  buf[1] = rank_to_char(square_rank(s));
  buf[2] = '\0';
  return true;
}

int square_from_text(const char* text) {
  if (text[0] < 'a' || text[0] > 'h') return 0;
  // Reached only when the first character is a file letter, so short text is not read past its
  // terminator.
  if (text[1] < '1' || text[1] > '8') return 0;
  if (text[2] != '\0') return 0;
  return square_make(file_from_char(text[0]), rank_from_char(text[1]));
}

char piece_to_char(int p) { return piece_letters[piece_to_12[p]]; }

int piece_from_char(int c) {
  if (c == '\0') return 0;
  for (int i = 0; i < 12; i++) {
    if (piece_letters[i] == c) return piece_from_12[i];
  }
  return 0;
}
