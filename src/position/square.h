// Squares, colours, pieces and values: the integer vocabulary of the engine.
#pragma once

#include <array>
#include <cstdint>

constexpr int WHITE = 0;
constexpr int BLACK = 1;

inline int colour_flag(int c) { return c + 1; }

// Piece flag bits; a queen is bishop plus rook.
constexpr int WHITE_FLAG = 1;
constexpr int BLACK_FLAG = 2;
constexpr int WHITE_PAWN_FLAG = 4;
constexpr int BLACK_PAWN_FLAG = 8;
constexpr int KNIGHT_FLAG = 16;
constexpr int BISHOP_FLAG = 32;
constexpr int ROOK_FLAG = 64;
constexpr int KING_FLAG = 128;
constexpr int QUEEN_FLAGS = BISHOP_FLAG | ROOK_FLAG;
constexpr int SLIDER_FLAGS = BISHOP_FLAG | ROOK_FLAG;
constexpr int PAWN_FLAGS = WHITE_PAWN_FLAG | BLACK_PAWN_FLAG;

constexpr int EMPTY = 0;
constexpr int EDGE = 16;

constexpr int WHITE_PAWN = 5;
constexpr int BLACK_PAWN = 10;
constexpr int WHITE_KNIGHT = 17;
constexpr int BLACK_KNIGHT = 18;
constexpr int WHITE_BISHOP = 33;
constexpr int BLACK_BISHOP = 34;
constexpr int WHITE_ROOK = 65;
constexpr int BLACK_ROOK = 66;
constexpr int WHITE_QUEEN = 97;
constexpr int BLACK_QUEEN = 98;
constexpr int WHITE_KING = 129;
constexpr int BLACK_KING = 130;

// 12-indices, in the order "PpNnBbRrQqKk".
constexpr int WHITE_PAWN_12 = 0;
constexpr int BLACK_PAWN_12 = 1;
constexpr int WHITE_KNIGHT_12 = 2;
constexpr int BLACK_KNIGHT_12 = 3;
constexpr int WHITE_BISHOP_12 = 4;
constexpr int BLACK_BISHOP_12 = 5;
constexpr int WHITE_ROOK_12 = 6;
constexpr int BLACK_ROOK_12 = 7;
constexpr int WHITE_QUEEN_12 = 8;
constexpr int BLACK_QUEEN_12 = 9;
constexpr int WHITE_KING_12 = 10;
constexpr int BLACK_KING_12 = 11;

// Type indices, the same for both colours.
constexpr int PAWN_TYPE = 0;
constexpr int KNIGHT_TYPE = 1;
constexpr int BISHOP_TYPE = 2;
constexpr int ROOK_TYPE = 3;
constexpr int QUEEN_TYPE = 4;
constexpr int KING_TYPE = 5;

// Squares of the 16 x 16 grid (a1 = 68, h8 = 187); 0 is "no square".
constexpr int SQUARE_NONE = 0;
constexpr int A1 = 68, B1 = 69, C1 = 70, D1 = 71, E1 = 72, F1 = 73, G1 = 74, H1 = 75;
constexpr int A2 = 84, B2 = 85, C2 = 86, D2 = 87, E2 = 88, F2 = 89, G2 = 90, H2 = 91;
constexpr int A3 = 100, B3 = 101, C3 = 102, D3 = 103, E3 = 104, F3 = 105, G3 = 106, H3 = 107;
constexpr int A4 = 116, B4 = 117, C4 = 118, D4 = 119, E4 = 120, F4 = 121, G4 = 122, H4 = 123;
constexpr int A5 = 132, B5 = 133, C5 = 134, D5 = 135, E5 = 136, F5 = 137, G5 = 138, H5 = 139;
constexpr int A6 = 148, B6 = 149, C6 = 150, D6 = 151, E6 = 152, F6 = 153, G6 = 154, H6 = 155;
constexpr int A7 = 164, B7 = 165, C7 = 166, D7 = 167, E7 = 168, F7 = 169, G7 = 170, H7 = 171;
constexpr int A8 = 180, B8 = 181, C8 = 182, D8 = 183, E8 = 184, F8 = 185, G8 = 186, H8 = 187;

constexpr int FILE_A = 4, FILE_H = 11;
constexpr int RANK_1 = 4, RANK_2 = 5, RANK_3 = 6, RANK_4 = 7, RANK_5 = 8, RANK_6 = 9, RANK_7 = 10,
              RANK_8 = 11;

constexpr int square_from_64[64] = {68,  69,  70,  71,  72,  73,  74,  75,  84,  85,  86,  87,  88,
                                    89,  90,  91,  100, 101, 102, 103, 104, 105, 106, 107, 116, 117,
                                    118, 119, 120, 121, 122, 123, 132, 133, 134, 135, 136, 137, 138,
                                    139, 148, 149, 150, 151, 152, 153, 154, 155, 164, 165, 166, 167,
                                    168, 169, 170, 171, 180, 181, 182, 183, 184, 185, 186, 187};
constexpr int piece_from_12[12] = {5, 10, 17, 18, 33, 34, 65, 66, 97, 98, 129, 130};
constexpr int pawn_step[2] = {16, -16};
constexpr int pawn_of_colour[2] = {WHITE_PAWN, BLACK_PAWN};
constexpr int promote_kind[4] = {16, 32, 64, 96};
constexpr int rank_flip[2] = {0, 15};

constexpr bool square_is_on_board(int s) { return ((s - 68) & ~0x77) == 0; }
constexpr int square_file(int s) { return s & 15; }
constexpr int square_rank(int s) { return s >> 4; }

// Increment lists end in 0; the king's are the queen's, one step long.
inline constexpr int knight_increments[9] = {-33, -31, -18, -14, 14, 18, 31, 33, 0};
inline constexpr int bishop_increments[5] = {-17, -15, 15, 17, 0};
inline constexpr int rook_increments[5] = {-16, -1, 1, 16, 0};
inline constexpr int queen_increments[9] = {-17, -16, -15, -1, 1, 15, 16, 17, 0};
inline constexpr int king_increments[9] = {-17, -16, -15, -1, 1, 15, 16, 17, 0};

// -1 off the board.
inline constexpr std::array<int, 256> square_to_64 = [] {
  std::array<int, 256> t{};
  for (int s = 0; s < 256; s++) t[s] = -1;
  for (int i = 0; i < 64; i++) t[square_from_64[i]] = i;
  return t;
}();

inline constexpr std::array<uint8_t, 256> square_on_back_rank_table = [] {
  std::array<uint8_t, 256> t{};
  for (int s = 0; s < 256; s++) {
    t[s] = (square_is_on_board(s) && (square_rank(s) == RANK_1 || square_rank(s) == RANK_8)) ? 1 : 0;
  }
  return t;
}();

// -1 for every code that is not a man.
inline constexpr std::array<int, 256> piece_to_12 = [] {
  std::array<int, 256> t{};
  for (int p = 0; p < 256; p++) t[p] = -1;
  for (int i = 0; i < 12; i++) t[piece_from_12[i]] = i;
  return t;
}();

// The 12-index without its colour; -1 likewise.
inline constexpr std::array<int, 256> piece_type = [] {
  std::array<int, 256> t{};
  for (int p = 0; p < 256; p++) t[p] = piece_to_12[p] < 0 ? -1 : piece_to_12[p] / 2;
  return t;
}();

// Null for pawns and every code that is not a man.
inline constexpr std::array<const int*, 256> piece_increments = [] {
  std::array<const int*, 256> t{};
  t[WHITE_KNIGHT] = t[BLACK_KNIGHT] = knight_increments;
  t[WHITE_BISHOP] = t[BLACK_BISHOP] = bishop_increments;
  t[WHITE_ROOK] = t[BLACK_ROOK] = rook_increments;
  t[WHITE_QUEEN] = t[BLACK_QUEEN] = queen_increments;
  t[WHITE_KING] = t[BLACK_KING] = king_increments;
  return t;
}();

// 0 for an empty or edge square, -1 for a code that is not a man.
inline constexpr std::array<int, 256> piece_value = [] {
  std::array<int, 256> t{};
  for (int p = 0; p < 256; p++) t[p] = -1;
  t[EMPTY] = 0;
  t[EDGE] = 0;
  t[WHITE_PAWN] = t[BLACK_PAWN] = 100;
  t[WHITE_KNIGHT] = t[BLACK_KNIGHT] = 325;
  t[WHITE_BISHOP] = t[BLACK_BISHOP] = 325;
  t[WHITE_ROOK] = t[BLACK_ROOK] = 500;
  t[WHITE_QUEEN] = t[BLACK_QUEEN] = 1000;
  t[WHITE_KING] = t[BLACK_KING] = 10000;
  return t;
}();

// King distance by square difference + 119; -1 where no two squares differ so.
inline constexpr std::array<int, 239> square_distance_table = [] {
  std::array<int, 239> t{};
  for (int i = 0; i < 239; i++) t[i] = -1;
  for (int dr = -7; dr <= 7; dr++) {
    for (int df = -7; df <= 7; df++) {
      int adr = dr < 0 ? -dr : dr;
      int adf = df < 0 ? -df : df;
      t[16 * dr + df + 119] = adr > adf ? adr : adf;
    }
  }
  return t;
}();

inline bool square_is_back_rank(int s) { return square_on_back_rank_table[s] != 0; }
inline int square_relative_rank(int s, int c) { return (s >> 4) ^ rank_flip[c]; }
inline int square_make(int file, int rank) { return rank * 16 + file; }
// On the 16 x 16 grid an index i and 15 - i trade places by XOR, so these
// mirror files a <-> h and ranks 1 <-> 8.
inline int square_mirror_file(int s) { return s ^ 0x0F; }
inline int square_mirror_rank(int s) { return s ^ 0xF0; }
inline int file_from_char(int c) { return c - 93; }
inline int rank_from_char(int c) { return c - 45; }
inline char file_to_char(int f) { return (char)(f + 93); }
inline char rank_to_char(int r) { return (char)(r + 45); }
inline int square_distance(int s1, int s2) { return square_distance_table[s2 - s1 + 119]; }
// Square colour as the parity of file plus rank (a1 dark = 0).
inline int square_colour(int s) { return (square_file(s) + square_rank(s)) & 1; }

bool square_to_text(int s, char* buf, int size);
int square_from_text(const char* text);

inline bool piece_is_pawn(int p) { return (p & PAWN_FLAGS) != 0; }
// The two pawn codes (5 and 10) differ in every one of their four low bits.
inline int pawn_of_opponent(int pawn) { return pawn ^ (WHITE_PAWN ^ BLACK_PAWN); }
inline bool piece_is_slider(int p) { return (p & SLIDER_FLAGS) != 0; }
inline int piece_colour(int p) { return (p & 3) - 1; }
char piece_to_char(int p);
int piece_from_char(int c);
