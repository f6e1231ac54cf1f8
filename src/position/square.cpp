#include "position/square.h"

int square_to_64[256];
uint8_t square_on_back_rank_table[256];
int piece_to_12[256];
int piece_type[256];
const int* piece_increments[256];
int piece_value[256];
int square_distance_table[239];

const int knight_increments[9] = {-33, -31, -18, -14, 14, 18, 31, 33, 0};
const int bishop_increments[5] = {-17, -15, 15, 17, 0};
const int rook_increments[5] = {-16, -1, 1, 16, 0};
const int queen_increments[9] = {-17, -16, -15, -1, 1, 15, 16, 17, 0};
const int king_increments[9] = {-17, -16, -15, -1, 1, 15, 16, 17, 0};

namespace {
const char piece_letters[] = "PpNnBbRrQqKk";
}

void square_init() {
  for (int s = 0; s < 256; s++) square_to_64[s] = -1;
  for (int i = 0; i < 64; i++) square_to_64[square_from_64[i]] = i;
  for (int s = 0; s < 256; s++) {
    square_on_back_rank_table[s] =
        (square_is_on_board(s) && (square_rank(s) == RANK_1 || square_rank(s) == RANK_8)) ? 1 : 0;
  }
}

void piece_init() {
  for (int p = 0; p < 256; p++) {
    piece_to_12[p] = -1;
    piece_type[p] = -1;
    piece_increments[p] = nullptr;
  }
  for (int i = 0; i < 12; i++) {
    int p = piece_from_12[i];
    piece_to_12[p] = i;
    piece_type[p] = i / 2;
  }
  piece_increments[WHITE_KNIGHT] = piece_increments[BLACK_KNIGHT] = knight_increments;
  piece_increments[WHITE_BISHOP] = piece_increments[BLACK_BISHOP] = bishop_increments;
  piece_increments[WHITE_ROOK] = piece_increments[BLACK_ROOK] = rook_increments;
  piece_increments[WHITE_QUEEN] = piece_increments[BLACK_QUEEN] = queen_increments;
  piece_increments[WHITE_KING] = piece_increments[BLACK_KING] = king_increments;
}

void value_init() {
  for (int p = 0; p < 256; p++) piece_value[p] = -1;
  piece_value[EMPTY] = 0;
  piece_value[EDGE] = 0;
  piece_value[WHITE_PAWN] = piece_value[BLACK_PAWN] = 100;
  piece_value[WHITE_KNIGHT] = piece_value[BLACK_KNIGHT] = 325;
  piece_value[WHITE_BISHOP] = piece_value[BLACK_BISHOP] = 325;
  piece_value[WHITE_ROOK] = piece_value[BLACK_ROOK] = 500;
  piece_value[WHITE_QUEEN] = piece_value[BLACK_QUEEN] = 1000;
  piece_value[WHITE_KING] = piece_value[BLACK_KING] = 10000;
}

void distance_init() {
  for (int i = 0; i < 239; i++) square_distance_table[i] = -1;
  for (int dr = -7; dr <= 7; dr++) {
    for (int df = -7; df <= 7; df++) {
      int adr = dr < 0 ? -dr : dr;
      int adf = df < 0 ? -df : df;
      square_distance_table[16 * dr + df + 119] = adr > adf ? adr : adf;
    }
  }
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
