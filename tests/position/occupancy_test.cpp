#include "position/occupancy.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The reach of a slider walked square by square on the 16 x 16 grid, the
// way the set lookups must answer it.
uint64_t walked_reach(uint64_t occupied, int from, const int* steps) {
  uint64_t reach = 0;
  // A step of 0 ends the list. The starting square is neither added nor tested, so a bit set there
  // must not change a lookup.
  for (const int* d = steps; *d != 0; d++) {
    for (int t = from + *d; square_is_on_board(t); t += *d) {
      // Added before the test for a blocker, so the first occupied square belongs to the reach.
      reach |= square_bit(t);
      if ((occupied & square_bit(t)) != 0) break;
    }
  }
  return reach;
}

// Occupancies from sparse to crowded, the same on every run.
uint64_t next_occupancy(uint64_t* state, int round) {
  uint64_t x = 0;
  // One, two or three draws are combined with AND, leaving about 1/2, 1/4 or 1/8 of the bits; the
  // last is inverted to about 7/8.
  for (int i = 0; i <= round % 3; i++) {
    *state = *state * 6364136223846793005ull + 1442695040888963407ull;
    x = i == 0 ? *state : (x & *state);
  }
  return round % 3 == 2 ? ~x : x;
}

TEST(Occupancy, LookupsAgreeWithWalksOnTheSquares) {
  uint64_t state = 1;
  for (int round = 0; round < 600; round++) {
    const uint64_t occupied = next_occupancy(&state, round);
    for (int i = 0; i < 64; i++) {
      const int from = square_from_64[i];
      SCOPED_TRACE(testing::Message() << "square " << i << " occupancy " << std::hex << occupied);
      ASSERT_EQ(bishop_attacks(occupied, i), walked_reach(occupied, from, bishop_increments));
      ASSERT_EQ(rook_attacks(occupied, i), walked_reach(occupied, from, rook_increments));
      for (int dir = 0; dir < 8; dir++) {
        // On an open ray t ends on the first square off the board, and ray_blocker must return
        // that same square rather than a special value.
        int t = from + queen_increments[dir];
        while (square_is_on_board(t) && (occupied & square_bit(t)) == 0) t += queen_increments[dir];
        ASSERT_EQ(ray_blocker(occupied, from, dir), t) << "direction " << dir;
      }
    }
  }
}

#if defined(ZORVEK_EXTRACTION)
// The same walks answered by bit extraction, where the processor has it.
TEST(Occupancy, ExtractionAgreesWithWalks) {
  // The init call has to come before the readiness check and the extracted lookups.
  occupancy_extraction_init();
  if (!occupancy_extraction_ready()) GTEST_SKIP() << "no BMI2 on this processor";
  uint64_t state = 7;
  for (int round = 0; round < 600; round++) {
    const uint64_t occupied = next_occupancy(&state, round);
    for (int i = 0; i < 64; i++) {
      const int from = square_from_64[i];
      SCOPED_TRACE(testing::Message() << "square " << i << " occupancy " << std::hex << occupied);
      ASSERT_EQ(bishop_attacks_extracted(occupied, i), walked_reach(occupied, from, bishop_increments));
      ASSERT_EQ(rook_attacks_extracted(occupied, i), walked_reach(occupied, from, rook_increments));
    }
  }
}
#endif

// Every set of men on each square's inner rays, with men outside them that
// must not matter, answered by multiplication (which the builds without
// extraction use for every reach).
TEST(Occupancy, MultiplicationAgreesWithWalksForEveryInnerSet) {
  occupancy_multiply_init();
  uint64_t state = 11;
  for (int kind = 0; kind < 2; kind++) {
    const multiply_square_t* squares = kind == 0 ? multiply_bishop : multiply_rook;
    const int* steps = kind == 0 ? bishop_increments : rook_increments;
    for (int i = 0; i < 64; i++) {
      const multiply_square_t& s = squares[i];
      uint64_t men = 0;
      do {
        const uint64_t occupied = men | (next_occupancy(&state, (int)(men & 3)) & ~s.inner);
        ASSERT_EQ(multiply_attacks(s, occupied), walked_reach(occupied, square_from_64[i], steps))
            << (kind == 0 ? "bishop" : "rook") << " square " << i << " occupancy " << std::hex << occupied;
        men = (men - s.inner) & s.inner;
      } while (men != 0);
    }
  }
}

TEST(Occupancy, BetweenHoldsTheSquaresStrictlyInsideALine) {
  EXPECT_EQ(between_mask[square_to_64[A1]][square_to_64[D4]], square_bit(B2) | square_bit(C3));
  EXPECT_EQ(between_mask[square_to_64[H8]][square_to_64[H5]], square_bit(H7) | square_bit(H6));
  // Neighbours and squares without a common line both give 0, so an empty mask does not prove that
  // two squares are aligned.
  EXPECT_EQ(between_mask[square_to_64[E1]][square_to_64[E2]], 0u);
  EXPECT_EQ(between_mask[square_to_64[B1]][square_to_64[C3]], 0u);  // no line
  EXPECT_EQ(between_mask[square_to_64[A2]][square_to_64[H1]], 0u);  // no line
  EXPECT_EQ(set_count(between_mask[square_to_64[A1]][square_to_64[H8]]), 6);
}

TEST(Occupancy, LeaperMasksStayOnTheBoard) {
  // Jumps that would leave the board are dropped, not wrapped to the other edge: a knight on a1
  // keeps two of its eight.
  EXPECT_EQ(knight_mask[square_to_64[A1]], square_bit(B3) | square_bit(C2));
  EXPECT_EQ(king_mask[square_to_64[H8]], square_bit(G8) | square_bit(G7) | square_bit(H7));
  EXPECT_EQ(pawn_attack_mask[WHITE][square_to_64[A2]], square_bit(B3));
  EXPECT_EQ(pawn_attack_mask[BLACK][square_to_64[E7]], square_bit(D6) | square_bit(F6));
  EXPECT_EQ(set_count(~0ull), 64);
  EXPECT_EQ(set_count(0x8000000000000001ull), 2);
}

}  // namespace
