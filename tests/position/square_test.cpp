/*
 * Pins down the square and piece tables that move code indexes directly: conversions between the
 * 16 x 16 grid and the 0 to 63 numbering, square text, piece codes, step lists and distances. Most
 * tests run over a whole index range, so the entries for cells off the board and for codes that
 * are no piece are checked too. The rest are fixed examples at the edges of the valid input.
 */
#include "position/square.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

TEST(SquareTables, RealSquaresAreExactlyThe64Squares) {
  int real = 0;
  int back_rank = 0;
  // Covers every cell of the grid, with the border around the board. Inside, the two tables must
  // undo each other; outside, the 0 to 63 number is -1.
  for (int s = 0; s < 256; s++) {
    const bool on_board = square_is_on_board(s);
    real += on_board;
    back_rank += square_is_back_rank(s);
    if (on_board) {
      EXPECT_EQ(square_from_64[square_to_64[s]], s) << s;
      EXPECT_EQ(square_is_back_rank(s), square_rank(s) == RANK_1 || square_rank(s) == RANK_8) << s;
    } else {
      EXPECT_EQ(square_to_64[s], -1) << s;
      EXPECT_FALSE(square_is_back_rank(s)) << s;
    }
  }
  EXPECT_EQ(real, 64);
  // Two ranks of eight squares.
  EXPECT_EQ(back_rank, 16);
  EXPECT_EQ(square_to_64[A1], 0);
  EXPECT_EQ(square_to_64[H1], 7);
  EXPECT_EQ(square_to_64[A2], 8);
  EXPECT_EQ(square_to_64[H8], 63);
}

TEST(SquareTables, RelativeRankCountsFromEachSide) {
  // Grid ranks run from 4 to 11, so Black's view is 15 less White's: e2 gives 5 for White and 10
  // for Black.
  EXPECT_EQ(square_relative_rank(E2, WHITE), 5);
  EXPECT_EQ(square_relative_rank(E2, BLACK), 10);
  EXPECT_EQ(square_relative_rank(E7, BLACK), 5);
  EXPECT_EQ(square_relative_rank(A8, BLACK), 4);
  EXPECT_EQ(square_relative_rank(A8, WHITE), 11);
}

struct square_text_case_t {
  const char* text;
  // 0 means refused text. It cannot be mistaken for a square, because grid cell 0 lies in the
  // border.
  int square;
};

// The characters just outside the valid ranges are here, i and the backquote around a to h, 0 and
// 9 around 1 to 8, to catch a bound that is off by one.
constexpr square_text_case_t square_text_cases[] = {
    {"a1", A1}, {"h8", H8}, {"e4", E4}, {"i1", 0}, {"a9", 0}, {"a0", 0},
    {"e44", 0}, {"e", 0},   {"", 0},    {"A1", 0}, {"`1", 0}, {"h", 0},
};

TEST(SquareText, ParsesExactlyTwoCharacterSquares) {
  for (const square_text_case_t& c : square_text_cases) {
    EXPECT_EQ(square_from_text(c.text), c.square) << '"' << c.text << '"';
  }
}

TEST(SquareText, WritesEverySquareAndRoundTrips) {
  for (int i = 0; i < 64; i++) {
    // Two characters and the NUL, the smallest buffer that is accepted.
    char buf[3];
    ASSERT_TRUE(square_to_text(square_from_64[i], buf, 3));
    EXPECT_EQ(square_from_text(buf), square_from_64[i]) << buf;
  }
  char buf[3];
  ASSERT_TRUE(square_to_text(E4, buf, 3));
  EXPECT_STREQ(buf, "e4");
}

TEST(SquareText, TooSmallBufferIsLeftAlone) {
  char buf[3] = {'x', 'y', 'z'};
  EXPECT_FALSE(square_to_text(E4, buf, 2));
  // memcmp, since the array holds no NUL. A refusal must come before the first character is
  // written.
  EXPECT_EQ(memcmp(buf, "xyz", 3), 0);
}

TEST(SquareText, CharacterHelpers) {
  EXPECT_EQ(file_from_char('a'), FILE_A);
  EXPECT_EQ(file_from_char('h'), FILE_H);
  EXPECT_EQ(rank_from_char('1'), RANK_1);
  EXPECT_EQ(rank_from_char('8'), RANK_8);
  EXPECT_EQ(file_to_char(FILE_A), 'a');
  EXPECT_EQ(rank_to_char(RANK_8), '8');
}

struct piece_row_t {
  int code;
  int index12;
  int type;
  char letter;
  int value;
  // Compared as a pointer, so the table has to refer to the shared step list itself and not to an
  // equal copy. Pawns have none.
  const int* increments;
};

TEST(PieceTables, TwelvePiecesInOrder) {
  const piece_row_t rows[] = {
      {WHITE_PAWN, 0, PAWN_TYPE, 'P', 100, nullptr},
      {BLACK_PAWN, 1, PAWN_TYPE, 'p', 100, nullptr},
      {WHITE_KNIGHT, 2, KNIGHT_TYPE, 'N', 325, knight_increments},
      {BLACK_KNIGHT, 3, KNIGHT_TYPE, 'n', 325, knight_increments},
      {WHITE_BISHOP, 4, BISHOP_TYPE, 'B', 325, bishop_increments},
      {BLACK_BISHOP, 5, BISHOP_TYPE, 'b', 325, bishop_increments},
      {WHITE_ROOK, 6, ROOK_TYPE, 'R', 500, rook_increments},
      {BLACK_ROOK, 7, ROOK_TYPE, 'r', 500, rook_increments},
      {WHITE_QUEEN, 8, QUEEN_TYPE, 'Q', 1000, queen_increments},
      {BLACK_QUEEN, 9, QUEEN_TYPE, 'q', 1000, queen_increments},
      {WHITE_KING, 10, KING_TYPE, 'K', 10000, king_increments},
      {BLACK_KING, 11, KING_TYPE, 'k', 10000, king_increments},
  };
  for (const piece_row_t& r : rows) {
    SCOPED_TRACE(r.letter);
    EXPECT_EQ(piece_to_12[r.code], r.index12);
    EXPECT_EQ(piece_from_12[r.index12], r.code);
    EXPECT_EQ(piece_type[r.code], r.type);
    EXPECT_EQ(piece_to_char(r.code), r.letter);
    EXPECT_EQ(piece_from_char(r.letter), r.code);
    EXPECT_EQ(piece_value[r.code], r.value);
    EXPECT_EQ(piece_increments[r.code], r.increments);
    // White and black alternate in the index of twelve, so its lowest bit is the colour: the black
    // rook is 7 and 7 % 2 = 1.
    EXPECT_EQ(piece_colour(r.code), r.index12 % 2);
  }
}

TEST(PieceTables, NonPieceCodes) {
  int pieces = 0;
  for (int p = 0; p < 256; p++) {
    // A negative index marks a code that is no piece; the other tables must agree on it. EMPTY and
    // EDGE differ from the rest by having the value 0 instead of -1.
    if (piece_to_12[p] >= 0) {
      pieces++;
      continue;
    }
    EXPECT_EQ(piece_type[p], -1) << p;
    EXPECT_EQ(piece_increments[p], nullptr) << p;
    if (p != EMPTY && p != EDGE) {
      EXPECT_EQ(piece_value[p], -1) << p;
    }
  }
  EXPECT_EQ(pieces, 12);
  EXPECT_EQ(piece_value[EMPTY], 0);
  EXPECT_EQ(piece_value[EDGE], 0);
  // 0 is the answer for any of these characters, the terminating NUL included.
  EXPECT_EQ(piece_from_char('x'), 0);
  EXPECT_EQ(piece_from_char('1'), 0);
  EXPECT_EQ(piece_from_char('\0'), 0);
}

TEST(PieceTables, IncrementOrder) {
  // A rank is 16 apart and a file 1, so 33 is two ranks up and one file right. Each list rises and
  // ends with 0, and sizeof makes the comparison include that 0, on which the walking loops
  // depend. The king shares the queen's order.
  const int knight[] = {-33, -31, -18, -14, 14, 18, 31, 33, 0};
  const int bishop[] = {-17, -15, 15, 17, 0};
  const int rook[] = {-16, -1, 1, 16, 0};
  const int queen[] = {-17, -16, -15, -1, 1, 15, 16, 17, 0};
  EXPECT_EQ(memcmp(knight_increments, knight, sizeof(knight)), 0);
  EXPECT_EQ(memcmp(bishop_increments, bishop, sizeof(bishop)), 0);
  EXPECT_EQ(memcmp(rook_increments, rook, sizeof(rook)), 0);
  EXPECT_EQ(memcmp(queen_increments, queen, sizeof(queen)), 0);
  EXPECT_EQ(memcmp(king_increments, queen, sizeof(queen)), 0);
}

TEST(Distance, KingDistance) {
  EXPECT_EQ(square_distance(A1, H8), 7);
  EXPECT_EQ(square_distance(H8, A1), 7);
  EXPECT_EQ(square_distance(E4, E4), 0);
  EXPECT_EQ(square_distance(A1, B3), 2);
  EXPECT_EQ(square_distance(H1, A2), 7);
  for (int i = 0; i < 64; i++) {
    for (int j = 0; j < 64; j++) {
      // The distance is the larger of the file and rank differences: a1 to b3 differs by 1 and 2,
      // giving 2.
      const int df = abs(i % 8 - j % 8);
      const int dr = abs(i / 8 - j / 8);
      ASSERT_EQ(square_distance(square_from_64[i], square_from_64[j]), df > dr ? df : dr);
    }
  }
  // The cell no pair of real squares reaches stays unfilled.
  EXPECT_EQ(square_distance_table[8 + 119], -1);
  // The index is the difference of two squares plus 119, the difference from a1 to h8 (7 * 16 +
  // 7), so it never goes below 0. A difference of 8 would need files eight apart.
  EXPECT_EQ(square_distance_table[-8 + 119], -1);
}

}  // namespace
