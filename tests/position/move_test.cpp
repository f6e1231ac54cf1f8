/*
 * Checks the 16-bit move code and what is built on it: text in both directions, field and capture
 * predicates, move lists with their sorting and filtering, and zero-terminated variations. Many
 * expected values are raw sums of kind bits and from * 64 + to, which tests the encoding
 * independently of move_make. Text tests first put a FEN on the fixture's board, because the
 * parser takes castling and en passant from the position. List tests fill a list directly and then
 * compare its moves, and often the values that must travel with them.
 */
#include "position/move.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "position/board.h"
#include "position/fen.h"
#include "position/gen.h"
#include "position/move_text.h"

namespace {

// Squares inside a move count from a1 = 0 along the ranks, so e7 is 6 * 8 + 4 = 52 and e8 is 60.
// The sum is 3388: to fills bits 0 to 5, from bits 6 to 11, and the kind is added above them.
constexpr int E7E8 = 52 * 64 + 60;

class MoveText : public ::testing::Test {
 protected:
  board_t board;
  void set(const char* fen) { board_from_fen(&board, fen); }
  // The size is what the writer is told, so a caller can claim less room than there is; it must
  // not exceed the 8 bytes of buf.
  std::string text(int m, int size = 8) {
    char buf[8];
    EXPECT_TRUE(move_to_text(m, buf, size));
    return buf;
  }
};

struct parse_case_t {
  const char* fen;
  const char* text;
  // 0 stands for refused text; as a code it would be a1a1, which no piece can play.
  int move;
};

constexpr const char* PAWN_ON_E7 = "k7/4P3/8/8/8/8/8/4K3 w - - 0 1";
// Black pawns stand on both sides of e5, but the en passant square is f6, so e5f6 and e5d6 must
// get different kinds.
constexpr const char* EN_PASSANT_F6 = "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3";
constexpr const char* CASTLES = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";

// The kind comes from the board: e1g1 is castling for a king and a plain move for a rook. Neither
// legality nor the side to move is tested, as e5d6 onto an empty square and e8g8 with White to
// move show. A fifth character must be a lower-case promotion letter, a sixth is ignored, and
// without a letter e7e8 stays a plain move.
const parse_case_t parse_cases[] = {
    {PAWN_ON_E7, "e7e8q", 0xB000 + E7E8},
    {PAWN_ON_E7, "e7e8r", 0xA000 + E7E8},
    {PAWN_ON_E7, "e7e8b", 0x9000 + E7E8},
    {PAWN_ON_E7, "e7e8n", 0x8000 + E7E8},
    {PAWN_ON_E7, "e7e8", E7E8},
    {PAWN_ON_E7, "e7e8qq", 0xB000 + E7E8},
    {PAWN_ON_E7, "e7e8x", 0},
    {PAWN_ON_E7, "e7e8Q", 0},
    {PAWN_ON_E7, "e7e", 0},
    {PAWN_ON_E7, "e7", 0},
    {PAWN_ON_E7, "", 0},
    {PAWN_ON_E7, "i7e8", 0},
    {PAWN_ON_E7, "e7e9", 0},
    {CASTLES, "e1g1", 0x4000 + 4 * 64 + 6},
    {CASTLES, "e1c1", 0x4000 + 4 * 64 + 2},
    {CASTLES, "e8g8", 0x4000 + 60 * 64 + 62},
    {CASTLES, "e8c8", 0x4000 + 60 * 64 + 58},
    {CASTLES, "e1f1", 4 * 64 + 5},
    {"k7/8/8/8/8/8/8/4R2K w - - 0 1", "e1g1", 4 * 64 + 6},
    {EN_PASSANT_F6, "e5f6", 0xC000 + 36 * 64 + 45},
    {EN_PASSANT_F6, "e5d6", 36 * 64 + 43},
    {EN_PASSANT_F6, "g1f3", 6 * 64 + 21},
};

TEST_F(MoveText, Parses) {
  for (const parse_case_t& c : parse_cases) {
    set(c.fen);
    EXPECT_EQ(move_from_text(c.text, &board), c.move) << c.fen << " \"" << c.text << '"';
  }
}

// Castling and en passant are written as bare squares, so their kind is lost in the text and
// reading it back needs the board.
TEST_F(MoveText, Writes) {
  EXPECT_EQ(text(move_null), "null");
  EXPECT_EQ(text(move_none), "a1a1");
  EXPECT_EQ(text(0xB000 + E7E8), "e7e8q");
  EXPECT_EQ(text(0x8000 + E7E8), "e7e8n");
  EXPECT_EQ(text(0x4000 + 4 * 64 + 6), "e1g1");
  EXPECT_EQ(text(0xC000 + 36 * 64 + 45), "e5f6");
  EXPECT_EQ(text(0xB000 + E7E8, 6), "e7e8q");
  char buf[8] = "xxxxxxx";
  // e7e8 and its NUL would fit in 5 bytes, yet the size is refused: the least accepted is 6,
  // enough for a promotion. A refusal must leave the buffer untouched.
  EXPECT_FALSE(move_to_text(E7E8, buf, 5));
  EXPECT_STREQ(buf, "xxxxxxx");
}

// Every legal move survives the trip through its text, kinds included.
TEST_F(MoveText, LegalMovesRoundTrip) {
  // The first position offers White both castles and the last one e5f6 en passant, so moves with
  // kind bits are among those compared.
  const char* fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/Pp2P3/2N2Q1p/1PPBBPPP/R3K2R b KQkq a3 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
      EN_PASSANT_F6,
  };
  for (const char* fen : fens) {
    set(fen);
    move_list_t list;
    gen_all_legal_moves(&list, &board);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_GT(list.size, 0) << fen;
    for (int i = 0; i < list.size; i++) {
      const int m = list.move[i];
      EXPECT_EQ(move_from_text(text(m).c_str(), &board), m) << fen << ' ' << text(m);
    }
  }
}

TEST(MoveFields, Decoding) {
  const int e7e8q = 0xB000 + E7E8;
  // The 0 to 63 fields come back as squares of the 16 x 16 grid. move_make goes the other way: E2
  // and E4 become 12 and 28, giving 12 * 64 + 28 = 796.
  EXPECT_EQ(move_from(e7e8q), E7);
  EXPECT_EQ(move_to(e7e8q), E8);
  EXPECT_EQ(move_kind(e7e8q), MOVE_PROMOTION);
  EXPECT_TRUE(move_is_promotion(e7e8q));
  EXPECT_FALSE(move_is_castle(e7e8q));
  EXPECT_FALSE(move_is_en_passant(e7e8q));
  EXPECT_TRUE(move_is_castle(0x4000 + 4 * 64 + 6));
  EXPECT_TRUE(move_is_en_passant(0xC000 + 36 * 64 + 45));
  EXPECT_FALSE(move_is_valid(move_none));
  EXPECT_FALSE(move_is_valid(move_null));
  EXPECT_TRUE(move_is_valid(E7E8));
  EXPECT_EQ(move_make(E2, E4), 12 * 64 + 28);

  // The promotion rank alone decides the colour of the new piece.
  EXPECT_EQ(move_promote_piece(e7e8q), WHITE_QUEEN);
  EXPECT_EQ(move_promote_piece(0x8000 + E7E8), WHITE_KNIGHT);
  EXPECT_EQ(move_promote_piece(0x8000 + 12 * 64 + 4), BLACK_KNIGHT);   // e2e1n
  EXPECT_EQ(move_promote_piece(0xA000 + 11 * 64 + 2), BLACK_ROOK);     // d2c1r
  EXPECT_EQ(move_promote_piece(0x9000 + 49 * 64 + 56), WHITE_BISHOP);  // b7a8b

  // An under-promotion is a promotion to anything but a queen. 0xF000 is the en passant kind
  // 0xC000 plus both piece bits, and must not count either.
  EXPECT_FALSE(move_is_under_promotion(e7e8q));
  EXPECT_TRUE(move_is_under_promotion(0x8000 + E7E8));
  EXPECT_TRUE(move_is_under_promotion(0x9000 + E7E8));
  EXPECT_TRUE(move_is_under_promotion(0xA000 + E7E8));
  EXPECT_FALSE(move_is_under_promotion(E7E8));
  EXPECT_FALSE(move_is_under_promotion(0xF000 + E7E8));  // en passant with stray bits

  // The key orders by from, to and then promotion piece: here 3389 * 4 + 2 = 13558, with 2 for the
  // rook. The castling flag adds nothing, so e1g1 gives 262 * 4 = 1048.
  const int m = 0xA000 + 52 * 64 + 61;
  EXPECT_EQ(move_order_key(m), (52 * 64 + 61) * 4 + 2);
  EXPECT_EQ(move_order_key(0x4000 + 4 * 64 + 6), (4 * 64 + 6) * 4);
}

TEST_F(MoveText, CapturePredicates) {
  set("r6k/3P4/8/3pPp2/8/8/8/R3K3 w - f6 0 1");
  const int ep = move_from_text("e5f6", &board);
  const int push_promotion = move_from_text("d7d8q", &board);
  const int capture = move_from_text("a1a8", &board);
  const int quiet = move_from_text("a1a4", &board);
  ASSERT_TRUE(move_is_en_passant(ep));
  EXPECT_TRUE(move_is_capture(ep, &board));
  EXPECT_TRUE(move_is_tactical(ep, &board));
  // The target square f6 is empty, so the taken pawn has to be deduced from the en passant kind.
  EXPECT_EQ(move_captured_piece(ep, &board), BLACK_PAWN);
  EXPECT_FALSE(move_is_capture(push_promotion, &board));
  // Tactical means a capture or a promotion, so this push counts although it takes nothing.
  EXPECT_TRUE(move_is_tactical(push_promotion, &board));
  EXPECT_EQ(move_captured_piece(push_promotion, &board), EMPTY);
  EXPECT_TRUE(move_is_capture(capture, &board));
  EXPECT_TRUE(move_is_tactical(capture, &board));
  EXPECT_EQ(move_captured_piece(capture, &board), BLACK_ROOK);
  EXPECT_FALSE(move_is_capture(quiet, &board));
  EXPECT_FALSE(move_is_tactical(quiet, &board));
  EXPECT_EQ(move_captured_piece(quiet, &board), EMPTY);

  set("4k3/8/8/8/3pP3/8/8/R3K3 b - e3 0 1");
  const int black_ep = move_from_text("d4e3", &board);
  ASSERT_TRUE(move_is_en_passant(black_ep));
  // Again the target e3 is empty, and the colour of the taken pawn must follow the side that
  // captures.
  EXPECT_EQ(move_captured_piece(black_ep, &board), WHITE_PAWN);
}

// Needs a value for each move. Entries past size stay unset, so nothing may read them.
move_list_t list_of(const std::vector<int>& moves, const std::vector<int>& values) {
  move_list_t list;
  list.size = (int)moves.size();
  for (size_t i = 0; i < moves.size(); i++) {
    list.move[i] = (uint16_t)moves[i];
    list.value[i] = (int16_t)values[i];
  }
  return list;
}

// Widens the moves to int so that they compare directly with raw codes; entries past size are left
// out.
std::vector<int> moves_of(const move_list_t& list) {
  return std::vector<int>(list.move, list.move + list.size);
}

TEST(MoveList, SortIsStableHighestFirst) {
  move_list_t list = list_of({1, 2, 3, 4}, {5, 7, 5, 7});
  move_list_sort(&list);
  // Moves 2 and 4 share the value 7 and come first, then 1 and 3 with 5; inside each pair the
  // insertion order stays.
  EXPECT_EQ(moves_of(list), (std::vector<int>{2, 4, 1, 3}));
  EXPECT_EQ(list.value[0], 7);
  EXPECT_EQ(list.value[3], 5);
}

TEST(MoveList, SortMatchesStableSortOnRandomLists) {
  // The standard fixes the output of mt19937 for a given seed, and plain % is used on it, so the
  // same lists arise on every platform.
  std::mt19937 rng(12345);
  for (int round = 0; round < 200; round++) {
    const int size = (int)(rng() % 256);
    std::vector<int> moves, values;
    for (int i = 0; i < size; i++) {
      // Distinct moves make a swapped tie visible, which equal values alone would hide.
      moves.push_back(i + 1);
      // Few distinct values so that ties are common; the extremes included.
      const int pick = (int)(rng() % 7);
      const int table[7] = {-32767, -100, -1, 0, 1, 100, 32767};
      values.push_back(table[pick]);
    }
    move_list_t list = list_of(moves, values);
    // The reference sorts indices rather than the data: the comparator looks values up by index,
    // so values must stay where they are.
    std::vector<int> order(size);
    for (int i = 0; i < size; i++) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return values[a] > values[b]; });
    move_list_sort(&list);
    ASSERT_EQ(list.size, size);
    for (int i = 0; i < size; i++) {
      ASSERT_EQ(list.move[i], moves[order[i]]) << "round " << round << " index " << i;
      ASSERT_EQ(list.value[i], values[order[i]]);
    }
  }
}

TEST(MoveList, CanonicalOrderIsFromToPromotion) {
  move_list_t list;
  list.size = 0;
  move_list_add_promotions(&list, E7E8);
  move_list_add(&list, move_make(B1, C3));
  move_list_add(&list, move_make(A2, A3));
  move_list_add(&list, move_make_flags(E1, G1, MOVE_CASTLE_FLAG));
  move_list_add(&list, move_make(B1, A3));
  // The sort puts the highest value first, so these values must fall as from, to and promotion
  // piece rise. From squares 1, 1, 4, 8 and 52 then come out ascending, with e7e8 as knight,
  // bishop, rook, queen.
  move_list_canonical_values(&list);
  move_list_sort(&list);
  EXPECT_EQ(moves_of(list), (std::vector<int>{move_make(B1, A3), move_make(B1, C3),
                                              move_make_flags(E1, G1, MOVE_CASTLE_FLAG), move_make(A2, A3),
                                              0x8000 + E7E8, 0x9000 + E7E8, 0xA000 + E7E8, 0xB000 + E7E8}));
}

TEST(MoveList, AddPawnMove) {
  move_list_t list;
  list.size = 0;
  // A target on either back rank expands into four promotions, in the order queen, knight, rook,
  // bishop, which is not the canonical order. Other targets add one plain move.
  move_list_add_pawn_move(&list, E7, E8);
  move_list_add_pawn_move(&list, E2, E1);
  move_list_add_pawn_move(&list, E2, E3);
  const int e2e1 = move_make(E2, E1);
  EXPECT_EQ(moves_of(list),
            (std::vector<int>{0xB000 + E7E8, 0x8000 + E7E8, 0xA000 + E7E8, 0x9000 + E7E8, 0xB000 + e2e1,
                              0x8000 + e2e1, 0xA000 + e2e1, 0x9000 + e2e1, move_make(E2, E3)}));
}

TEST(MoveList, FilterCopyContains) {
  move_list_t list = list_of({10, 30, 40, 50}, {1, 3, 4, 5});
  // 50 stays in its slot but is no longer part of the list.
  list.size = 3;
  EXPECT_TRUE(move_list_contains(&list, 30));
  EXPECT_FALSE(move_list_contains(&list, 20));
  EXPECT_FALSE(move_list_contains(&list, 50));  // beyond size

  move_list_t copy;
  move_list_copy(&copy, &list);
  EXPECT_EQ(moves_of(copy), moves_of(list));
  EXPECT_EQ(copy.value[2], 4);

  board_t board;
  board_from_fen(&board, START_FEN);
  move_list_t filtered =
      list_of({move_make(E2, E4), move_make(E2, E5), move_make(G1, F3), move_make(A1, A3)}, {7, 8, 9, 10});
  // Keep the moves whose origin holds a pawn, then drop them instead.
  auto from_pawn = [](int m, const board_t* b) { return piece_is_pawn(b->squares[move_from(m)]); };
  // Filtering works in place, so the first run gets its own copy and the second starts again from
  // all four moves.
  move_list_t kept = filtered;
  // The last argument is the predicate result to keep. e2e5 is kept too, since the filter knows
  // nothing of legality.
  move_list_filter(&kept, &board, from_pawn, true);
  EXPECT_EQ(moves_of(kept), (std::vector<int>{move_make(E2, E4), move_make(E2, E5)}));
  EXPECT_EQ(kept.value[1], 8);
  move_list_filter(&filtered, &board, from_pawn, false);
  EXPECT_EQ(moves_of(filtered), (std::vector<int>{move_make(G1, F3), move_make(A1, A3)}));
  EXPECT_EQ(filtered.value[0], 9);
}

TEST(Pv, CopyAndPrepend) {
  // The 99 lies behind the terminating 0 and must never be copied.
  const uint16_t src[] = {(uint16_t)move_make(E2, E4), (uint16_t)move_make(E7, E5), 0, 99};
  uint16_t dst[PV_SIZE];
  memset(dst, 0xFF, sizeof(dst));
  pv_copy(dst, src);
  EXPECT_EQ(dst[0], src[0]);
  EXPECT_EQ(dst[1], src[1]);
  EXPECT_EQ(dst[2], 0);
  EXPECT_EQ(dst[3], 0xFFFF);  // nothing after the terminator
  // The new move shifts the line by one, so the terminator now lands on the slot that pv_copy had
  // left alone.
  pv_prepend(dst, move_make(G1, F3), src);
  EXPECT_EQ(dst[0], move_make(G1, F3));
  EXPECT_EQ(dst[1], src[0]);
  EXPECT_EQ(dst[2], src[1]);
  EXPECT_EQ(dst[3], 0);
}

TEST(Pv, ToText) {
  char buf[1024];
  uint16_t pv[PV_SIZE] = {0};
  // The size must be at least 512 even for an empty line, which needs a single byte.
  EXPECT_FALSE(pv_to_text(pv, buf, 511));
  strcpy(buf, "junk");
  EXPECT_TRUE(pv_to_text(pv, buf, 512));
  EXPECT_STREQ(buf, "");

  pv[0] = (uint16_t)move_make(E2, E4);
  // move_null inside a line is written out as a word; a 0 is what ends the line.
  pv[1] = (uint16_t)move_null;
  pv[2] = (uint16_t)(0xB000 + E7E8);
  pv[3] = 0;
  EXPECT_TRUE(pv_to_text(pv, buf, 512));
  EXPECT_STREQ(buf, "e2e4 null e7e8q");
}

// 255 moves do not fit in 512 characters: the text stops before the first
// move that would not fit with its separator and the final NUL.
TEST(Pv, ToTextStopsAtTheLastWholeMove) {
  struct fill_case_t {
    int move;
    int expected_moves;
  };
  const fill_case_t cases[] = {
      {move_make(A2, A3), 102},  // 4 + 101 * 5 + 1 = 510 <= 512; one more needs 515
      {0xB000 + E7E8, 85},       // 5 + 84 * 6 + 1 = 510
  };
  for (const fill_case_t& c : cases) {
    uint16_t pv[PV_SIZE];
    for (int i = 0; i < 255; i++) pv[i] = (uint16_t)c.move;
    pv[255] = 0;
    char buf[600];
    // The buffer is larger than the 512 bytes announced, so a text that runs too far shows up as a
    // length above 511.
    memset(buf, 'x', sizeof(buf));
    ASSERT_TRUE(pv_to_text(pv, buf, 512));
    const std::string text = buf;
    const int length = (int)text.size();
    // Counts separators, which equals the moves less one as long as they are single spaces.
    const int words = (int)std::count(text.begin(), text.end(), ' ') + 1;
    EXPECT_EQ(words, c.expected_moves);
    EXPECT_LE(length, 511);
    EXPECT_NE(text.back(), ' ');
  }

  // Two promotions and 100 plain moves make exactly 511 characters: with
  // the NUL they fill the 512 bytes, and nothing more fits.
  uint16_t pv[PV_SIZE];
  // The first move takes 5 characters, the second 6 with its space, and 100 plain moves 5 each: 5
  // + 6 + 500 = 511.
  for (int i = 0; i < 255; i++) pv[i] = (uint16_t)(i < 2 ? 0xB000 + E7E8 : move_make(A2, A3));
  pv[255] = 0;
  char buf[600];
  ASSERT_TRUE(pv_to_text(pv, buf, 512));
  EXPECT_EQ(strlen(buf), 511u);
  EXPECT_EQ(std::string(buf, 11), "e7e8q e7e8q");
}

}  // namespace
