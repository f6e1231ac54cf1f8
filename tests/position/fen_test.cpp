/*
 * Checks how board_from_fen() turns text into a board_t, from the finished fields to the refusals.
 * The accepted cases go through a fixture whose set() fills one board, after which the tests read
 * its lists, counts, rights, en-passant square and history. Refusals end the program with exit
 * code 1, so those run as death tests in a child process and compare the message. Broken text is
 * reported by board_from_fen() with a character position, while well-formed text that gives an
 * impossible position is reported by board_init_list(). A separate test pins down which fields
 * board_clear() writes.
 */
#include "position/fen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "position/board.h"

namespace {

class Fen : public ::testing::Test {
 protected:
  board_t board;
  void set(const char* fen) { board_from_fen(&board, fen); }
  // Copies one entry more than the count, so the comparison covers the 0 that ends the list as
  // well. A list with the right squares but no terminator fails.
  std::vector<int> piece_list(int c) {
    return std::vector<int>(board.piece_list[c], board.piece_list[c] + board.piece_count[c] + 1);
  }
  std::vector<int> pawn_list(int c) {
    return std::vector<int>(board.pawn_list[c], board.pawn_list[c] + board.pawn_count[c] + 1);
  }
};

TEST_F(Fen, StartPosition) {
  set(START_FEN);
  EXPECT_EQ(piece_list(WHITE), (std::vector<int>{E1, D1, A1, H1, C1, F1, B1, G1, 0}));
  EXPECT_EQ(piece_list(BLACK), (std::vector<int>{E8, D8, A8, H8, C8, F8, B8, G8, 0}));
  EXPECT_EQ(pawn_list(WHITE), (std::vector<int>{A2, B2, C2, D2, E2, F2, G2, H2, 0}));
  EXPECT_EQ(pawn_list(BLACK), (std::vector<int>{A7, B7, C7, D7, E7, F7, G7, H7, 0}));
  EXPECT_EQ(board.piece_count[WHITE], 8);
  EXPECT_EQ(board.pawn_count[BLACK], 8);
  EXPECT_EQ(board.total_count, 32);
  // Counts come in pairs, one for each colour: pawns 8 and 8, down to the single queens and kings
  // in the last four places.
  const int kinds[12] = {8, 8, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1};
  EXPECT_EQ(memcmp(board.kind_count, kinds, sizeof(kinds)), 0);
  for (int s = 0; s < 256; s++) {
    // A square without a man must hold -1, on the edge as well as on the board, so that no stale
    // index points into a list.
    if (board.squares[s] == EMPTY || board.squares[s] == EDGE) {
      EXPECT_EQ(board.list_index[s], -1) << s;
    }
  }
  // The index is the place in the man's own list. Pieces and pawns are numbered separately, which
  // is why E1 and A2 both have 0.
  EXPECT_EQ(board.list_index[E1], 0);
  EXPECT_EQ(board.list_index[G1], 7);
  EXPECT_EQ(board.list_index[G8], 7);
  EXPECT_EQ(board.list_index[A2], 0);
  EXPECT_EQ(board.list_index[H7], 7);
  for (int c = WHITE; c <= BLACK; c++) {
    // All 16 file slots are read, including those outside FILE_A to FILE_H, which must stay 0.
    for (int f = 0; f < 16; f++) {
      // Second rank of each side: bit 1.
      EXPECT_EQ(board.pawn_file_bits[c][f], f >= FILE_A && f <= FILE_H ? 2 : 0) << c << ' ' << f;
    }
  }
  EXPECT_EQ(board.side_to_move, WHITE);
  EXPECT_EQ(board.castling, 15);
  EXPECT_EQ(board.en_passant, 0);
  EXPECT_EQ(board.halfmove_clock, 0);
  EXPECT_EQ(board.history_size, 0);
  // The start position is a mirror image, so the white and black square values cancel out to 0.
  EXPECT_EQ(board.psq_opening, 0);
  EXPECT_EQ(board.psq_endgame, 0);
}

// The text names f5 before b1, yet B1 comes first in the list. Men are grouped as king, queens,
// rooks, bishops, knights, and within a group run from the first rank upwards. A list built in
// reading order would fail here.
TEST_F(Fen, PiecesOfOneTypeKeepSquareOrder) {
  set("4k3/8/8/1N3Q2/8/2B5/R5N1/1Q2K2R b - - 0 1");
  EXPECT_EQ(piece_list(WHITE), (std::vector<int>{E1, B1, F5, H1, A2, C3, G2, B5, 0}));
  EXPECT_EQ(piece_list(BLACK), (std::vector<int>{E8, 0}));
  EXPECT_EQ(board.list_index[F5], 2);
  EXPECT_EQ(board.list_index[B5], 7);
  EXPECT_EQ(pawn_list(BLACK), (std::vector<int>{0}));
}

// A letter is kept when both the king and the matching rook stand on their home squares, and is
// otherwise dropped without an error. With the white king on d1, "KQkq" loses both white rights
// and leaves 12.
TEST_F(Fen, CastlingLettersNeedTheirPieces) {
  const struct {
    const char* fen;
    // K counts 1, Q 2, k 4 and q 8, so "Kq" gives 1 + 8 = 9 and "Qk" gives 2 + 4 = 6.
    int castling;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 15},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 0 1", 9},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Qk - 0 1", 6},
      {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", 0},
      {"4k3/8/8/8/8/8/8/4K1R1 w K - 0 1", 0},  // the rook stands on g1
      {"r3k2r/8/8/8/8/8/8/R2K3R w KQkq - 0 1", 12},
      {"r3k2r/8/8/8/8/8/8/1R2K2R w KQkq - 0 1", 13},  // no rook on a1
      {"r3k3/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 11},    // no rook on h8
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQ - 0 1", 3},
      {"1r2k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", 7},
  };
  for (const auto& c : cases) {
    set(c.fen);
    EXPECT_EQ(board.castling, c.castling) << c.fen;
  }
}

// The square survives if it is empty, the pawn that advanced stands just past it, and an enemy
// pawn is beside that pawn. Otherwise the field becomes 0 and the position is still accepted. A
// "-" stays 0 even where a capture would fit, as the d5 and e5 pawns show. The a6, b6 and g6 cases
// try captures by or of pawns on the outer files.
TEST_F(Fen, EnPassantSquareOnlyWhenACaptureIsThere) {
  const struct {
    const char* fen;
    int en_passant;
  } cases[] = {
      {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", E3},  {"4k3/8/8/8/4Pp2/8/8/4K3 b - e3 0 1", E3},
      {"4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1", 0},     // no black pawn beside e4
      {"4k3/8/8/8/2p1P3/8/8/4K3 b - e3 0 1", 0},   // two files away
      {"4k3/8/8/8/3p4/8/8/4K3 b - e3 0 1", 0},     // no pawn on e4
      {"4k3/8/8/8/3pP3/4N3/8/4K3 b - e3 0 1", 0},  // e3 is occupied
      {"4k3/8/8/8/3pB3/8/8/4K3 b - e3 0 1", 0},    // a bishop on e4
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", D6},  {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", 0},
      {"4k3/8/8/Pp6/8/8/8/4K3 w - b6 0 1", B6},   {"4k3/8/8/pP6/8/8/8/4K3 w - a6 0 1", A6},
      {"4k3/8/8/6pP/8/8/8/4K3 w - g6 0 1", G6},
  };
  for (const auto& c : cases) {
    set(c.fen);
    EXPECT_EQ(board.en_passant, c.en_passant) << c.fen;
  }
}

// A missing or non-numeric clock reads as 0, and whatever follows the number is ignored.
TEST_F(Fen, HalfMoveClockIsOptional) {
  const struct {
    const char* fen;
    int clock;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 57 80", 57},  {"4k3/8/8/8/8/8/8/4K3 w - -", 0},
      {"4k3/8/8/8/8/8/8/4K3 w - - ", 0},        {"4k3/8/8/8/8/8/8/4K3 w - - x 12", 0},
      {"4k3/8/8/8/8/8/8/4K3 w - - 7", 7},       {"4k3/8/8/8/8/8/8/4K3 w - - 12 whatever follows", 12},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 3 2", 3},
  };
  for (const auto& c : cases) {
    set(c.fen);
    EXPECT_EQ(board.halfmove_clock, c.clock) << c.fen;
    EXPECT_EQ(board.history_size, c.clock) << c.fen;
    // The history is as long as the clock, with 0 in place of the keys of earlier positions that
    // the text can't supply. A clock of 57 gives 57 zero entries.
    for (int i = 0; i < board.history_size; i++) EXPECT_EQ(board.history[i], 0u) << c.fen << ' ' << i;
  }
}

TEST(Board, ClearSetsOnlyTheSquaresAndState) {
  std::unique_ptr<board_t> owner(new board_t);
  board_t* b = owner.get();
  // Fills the memory with a known byte, so any field that board_clear() leaves alone still reads
  // 0x5A repeated over its width.
  memset(b, 0x5A, sizeof(board_t));
  board_clear(b);
  for (int s = 0; s < 256; s++) EXPECT_EQ(b->squares[s], square_is_on_board(s) ? EMPTY : EDGE) << s;
  // -1 is neither colour: a cleared board isn't playable until a side, the lists, counts and keys
  // have been set.
  EXPECT_EQ(b->side_to_move, -1);
  EXPECT_EQ(b->castling, 0);
  EXPECT_EQ(b->en_passant, 0);
  EXPECT_EQ(b->halfmove_clock, 0);
  // Nothing else is touched.
  EXPECT_EQ(b->list_index[A1], 0x5A5A5A5A);
  EXPECT_EQ(b->piece_count[WHITE], 0x5A5A5A5A);
  EXPECT_EQ(b->history_size, 0x5A5A5A5A);
  EXPECT_EQ(b->psq_opening, 0x5A5A5A5A);
  EXPECT_EQ(b->hash_key, 0x5A5A5A5A5A5A5A5AULL);
  EXPECT_EQ(b->material_hash_key, 0x5A5A5A5A5A5A5A5AULL);
  EXPECT_EQ(b->history[0], 0x5A5A5A5A5A5A5A5AULL);
}

// pos is the zero-based offset of the first character refused. Text that stops too early reports
// its own length: "rnbqkbnr/pppppppp/8/8" has 21 characters and gives 21.
struct bad_fen_t {
  const char* fen;
  int pos;
};

// GoogleTest finds this by argument type and uses it to show the parameter; without it a failing
// case would be printed as raw bytes.
void PrintTo(const bad_fen_t& c, std::ostream* os) { *os << '"' << c.fen << '"'; }

// Castling letters must keep the order KQkq, so "QK" fails at the K. The en-passant rank must suit
// the side to move, 6 for White and 3 for Black: "w KQkq e3" passes the file at 51 and fails at
// the digit, 52.
constexpr bad_fen_t bad_fens[] = {
    {"9/8/8/8/8/8/8/8 w - - 0 1", 0},
    {"8p/8/8/8/8/8/8/8 w - - 0 1", 1},  // a ninth square where '/' belongs
    {"7/8/8/8/8/8/8/8 w - - 0 1", 1},   // '/' where the eighth square belongs
    {"rnbqkbnr/pppppppp/0/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 18},
    {"rnbqkbnr/ppppppp2/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 16},
    {"rnbqkbnr/pppppppp/8/8/3x4/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 23},
    {"rnbqkbnr pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 8},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/w KQkq - 0 1", 43},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1", 44},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR wKQkq - 0 1", 45},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w QK - 0 1", 47},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkqK - 0 1", 50},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1", 52},
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e6 0 1", 54},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq i6 0 1", 51},
    {"rnbqkbnr/pppppppp/8/8", 21},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w", 45},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq", 50},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq ", 51},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e", 52},
    {"", 0},
};

class FenDeathTest : public ::testing::TestWithParam<bad_fen_t> {
 protected:
  // The threadsafe style runs the test program afresh for the child instead of continuing from a
  // fork, so it must be set before EXPECT_EXIT is reached.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_P(FenDeathTest, NamesTheOffendingCharacter) {
  const bad_fen_t& c = GetParam();
  // The parentheses are escaped for the regular expression, and the anchors demand that the
  // message is the whole of the error output.
  const std::string expected = "^board_from_fen\\(\\): bad FEN \\(pos=" + std::to_string(c.pos) + "\\)\n$";
  board_t board;
  EXPECT_EXIT(board_from_fen(&board, c.fen), ::testing::ExitedWithCode(1), expected) << '"' << c.fen << '"';
}

INSTANTIATE_TEST_SUITE_P(BadText, FenDeathTest, ::testing::ValuesIn(bad_fens));

// The name becomes part of the test's name, so it has to be unique and free of spaces and
// punctuation.
struct illegal_position_t {
  const char* name;
  const char* fen;
};

void PrintTo(const illegal_position_t& c, std::ostream* os) { *os << c.fen; }

// The limits are separate: nine pawns and a king are just ten men but still refused, while the
// extra queen makes 8 + 8 + 1 = 17 men with a legal number of pawns.
constexpr illegal_position_t illegal_positions[] = {
    {"NoKings", "8/8/8/8/8/8/8/8 w - - 0 1"},
    {"NoBlackKing", "8/8/8/8/8/8/8/4K3 w - - 0 1"},
    {"TwoWhiteKings", "4k3/8/8/8/8/8/8/3KK3 w - - 0 1"},
    {"SideToMoveCanTakeTheKing", "4k3/8/8/8/8/8/8/4R1K1 w - - 0 1"},
    {"BlackToMoveCanTakeTheKing", "4k3/8/8/8/8/8/3p4/4K3 b - - 0 1"},
    {"WhitePawnOnTheLastRank", "P3k3/8/8/8/8/8/8/4K3 w - - 0 1"},
    {"BlackPawnOnTheFirstRank", "4k3/8/8/8/8/8/8/p3K3 w - - 0 1"},
    {"WhitePawnOnTheFirstRank", "4k3/8/8/8/8/8/8/P3K3 w - - 0 1"},
    {"NinthWhitePawn", "4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - - 0 1"},
    {"SeventeenMen", "rnbqkbnr/pppppppp/8/8/8/Q7/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
    // No move can give three checks at once; the set-up refuses them.
    {"TripleCheck", "k3r3/8/8/b7/8/3n4/8/4K3 w - - 0 1"},
    {"TwoPawnsAndARookCheck", "k3r3/8/8/3p1p2/4K3/8/8/8 w - - 0 1"},
};

class IllegalPositionDeathTest : public ::testing::TestWithParam<illegal_position_t> {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_P(IllegalPositionDeathTest, IsRefused) {
  board_t board;
  EXPECT_EXIT(board_from_fen(&board, GetParam().fen), ::testing::ExitedWithCode(1),
              "^board_init_list\\(\\): illegal position\n$");
}

INSTANTIATE_TEST_SUITE_P(Refused, IllegalPositionDeathTest, ::testing::ValuesIn(illegal_positions),
                         [](const ::testing::TestParamInfo<illegal_position_t>& p) {
                           return std::string(p.param.name);
                         });

// Positions the set-up must accept: double check, the most men allowed.
TEST_F(Fen, EdgesOfTheAcceptedPositions) {
  set("k3r3/8/8/8/8/3n4/8/4K3 w - - 0 1");
  // These two boards are the refused triple checks with one attacker taken away, the bishop here
  // and the rook in the next.
  EXPECT_EQ(board.total_count, 4);
  set("k7/8/8/3p1p2/4K3/8/8/8 w - - 0 1");
  EXPECT_EQ(board.total_count, 4);
  set("4k3/8/8/8/8/8/NNNNNNNN/NNNNKNNN w - - 0 1");
  // Fifteen knights and a king: the set-up limits the total to 16 men but doesn't ask whether
  // promotions could have produced them.
  EXPECT_EQ(board.piece_count[WHITE], 16);
  set("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(board.total_count, 2);
}

}  // namespace
