/*
 * Checks the three keys a board carries: the full position key, the pawn key and the material key.
 * The table entries and small key functions are pinned first, since the other expectations are
 * built from them by XOR. Full keys are then compared with published values, both after
 * board_from_fen() and after playing moves, so set-up and board_make_move() must agree. The
 * remaining tests set up two related boards and XOR their keys, which cancels the shared terms and
 * leaves the one in question.
 */
#include "position/key.h"

#include <gtest/gtest.h>

#include <string>

#include "position/fen.h"
#include "position/gen.h"
#include "position/make.h"
#include "position/move.h"
#include "position/move_text.h"

namespace {

struct key_vector_t {
  const char* fen;
  uint64_t key;
};

// Published keys of the 16-byte-record book format.
constexpr key_vector_t key_vectors[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0x463B96181691FC9CULL},
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x823C9B50FD114196ULL},
    {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0x0756B94461C50FB0ULL},
    {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", 0x662FAFB965DB29D4ULL},
    {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 0x22A48B5A8E47FF78ULL},
    {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR b kq - 0 3", 0x652A607CA3F242C1ULL},
    {"rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 0 4", 0x00FDD303C946BDD9ULL},
    {"rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3", 0x3C8123EA7B067637ULL},
    {"rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq - 0 4", 0x5C3F9B829B279560ULL},
};

class Keys : public ::testing::Test {
 protected:
  board_t board;
  board_t other;
  void set(const char* fen) { board_from_fen(&board, fen); }
  // The move must be in the generated legal list before it is made, and the undo record is dropped
  // because these games never step back. A failed ASSERT leaves this helper but not the calling
  // test, which carries on with an unchanged board.
  void play(const char* text) {
    const int m = move_from_text(text, &board);
    move_list_t list;
    gen_all_legal_moves(&list, &board);
    ASSERT_TRUE(move_list_contains(&list, m)) << text;
    undo_record_t undo;
    board_make_move(&board, m, &undo);
  }
};

// The entries sit around the borders between sections: 12 * 64 = 768 piece-square numbers, four
// for castling from 768, eight for en-passant files from 772, and the turn at 780.
TEST(KeyTable, TellingEntries) {
  EXPECT_EQ(key_random[0], 0x9D39247E33776D41ULL);
  EXPECT_EQ(key_random[1], 0x2AF7398005AAA5C7ULL);
  EXPECT_EQ(key_random[64], 0x5355F900C2A82DC7ULL);
  EXPECT_EQ(key_random[767], 0xD20D8C88C8FFE65FULL);
  EXPECT_EQ(key_random[768], 0x31D71DCE64B2C310ULL);
  EXPECT_EQ(key_random[769], 0xF165B587DF898190ULL);
  EXPECT_EQ(key_random[770], 0xA57E6339DD2CF3A0ULL);
  EXPECT_EQ(key_random[771], 0x1EF6E6DBB1961EC9ULL);
  EXPECT_EQ(key_random[772], 0x70CC73D90BC26E24ULL);
  EXPECT_EQ(key_random[779], 0x67A34DAC4356550BULL);
  EXPECT_EQ(key_random[780], 0xF8D626AAAF278509ULL);
}

TEST(KeyTable, SmallKeyFunctions) {
  EXPECT_EQ(key_castling_table[0], 0u);
  // Each of the 16 combinations must be the XOR of its single rights: 9 is bits 0 and 3, so
  // entries 768 and 771.
  for (int f = 0; f < 16; f++) {
    uint64_t k = 0;
    for (int i = 0; i < 4; i++) {
      if ((f >> i) & 1) k ^= key_random[768 + i];
    }
    EXPECT_EQ(key_castling_table[f], k) << f;
    EXPECT_EQ(key_castling(f), k) << f;
  }
  // The index is 64 times the kind plus the square counted from a1 = 0 to h8 = 63. Black comes
  // before White here: black pawn 0, white pawn 1, black king 10, white king 11, so H8 gives 640 +
  // 63 = 703 and 704 + 63 = 767.
  EXPECT_EQ(key_piece_square(BLACK_PAWN, A1), key_random[0]);
  EXPECT_EQ(key_piece_square(WHITE_PAWN, A1), key_random[64]);
  EXPECT_EQ(key_piece_square(WHITE_KING, H8), key_random[767]);
  EXPECT_EQ(key_piece_square(BLACK_KING, H8), key_random[703]);
  // Only the file matters: e is file 4, and 772 + 4 = 776 for e3 and e6 alike.
  EXPECT_EQ(key_en_passant(E3), key_random[776]);
  EXPECT_EQ(key_en_passant(E6), key_random[776]);
  EXPECT_EQ(key_en_passant(A6), key_random[772]);
  // White to move adds the turn number; Black to move adds nothing.
  EXPECT_EQ(key_turn(WHITE), key_random[780]);
  EXPECT_EQ(key_turn(BLACK), 0u);
}

TEST_F(Keys, PublishedVectorsFromFen) {
  for (const key_vector_t& v : key_vectors) {
    set(v.fen);
    EXPECT_EQ(board.hash_key, v.key) << v.fen;
    // The key stored by the set-up must equal the one computed from scratch. Several vectors name
    // an en-passant square that no pawn can use, such as e3 after the first move, and match only
    // if the term is left out.
    EXPECT_EQ(key_position(&board), v.key) << v.fen;
  }
}

// The same keys, reached by making the moves one by one.
TEST_F(Keys, PublishedVectorsAlongTheirGames) {
  struct step_t {
    const char* move;
    // Index into key_vectors of the position reached after this move.
    int vector;
  };
  const step_t first[] = {{"e2e4", 1}, {"d7d5", 2}, {"e4e5", 3}, {"f7f5", 4}, {"e1e2", 5}, {"e8f7", 6}};
  set(START_FEN);
  for (const step_t& s : first) {
    play(s.move);
    EXPECT_EQ(board.hash_key, key_vectors[s.vector].key) << s.move;
  }
  set(START_FEN);
  for (const char* m : {"a2a4", "b7b5", "h2h4", "b5b4", "c2c4"}) play(m);
  EXPECT_EQ(board.hash_key, key_vectors[7].key);
  EXPECT_EQ(board.en_passant, C3);
  // This captures en passant, so the pawn on c4 must leave the key. The rook move that follows
  // gives up White's queenside right, which is why the last vector has "Kkq".
  play("b4c3");
  play("a1a3");
  EXPECT_EQ(board.hash_key, key_vectors[8].key);
}

TEST_F(Keys, SideToMoveChangesOnlyTheTurnTerm) {
  const char* pairs[][2] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
       "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1"},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 b - - 0 1"},
  };
  for (const auto& pair : pairs) {
    set(pair[0]);
    board_from_fen(&other, pair[1]);
    // Everything but the turn cancels, leaving entry 780 alone.
    EXPECT_EQ(board.hash_key ^ other.hash_key, key_random[780]) << pair[0];
    EXPECT_EQ(board.pawn_hash_key, other.pawn_hash_key) << pair[0];
    EXPECT_EQ(board.material_hash_key, other.material_hash_key) << pair[0];
  }
}

TEST_F(Keys, PawnKeyHoldsOnlyThePawns) {
  set(START_FEN);
  uint64_t expected = 0;
  for (int s = A2; s <= H2; s++) expected ^= key_piece_square(WHITE_PAWN, s);
  for (int s = A7; s <= H7; s++) expected ^= key_piece_square(BLACK_PAWN, s);
  EXPECT_EQ(board.pawn_hash_key, expected);
  // Same pawns, different pieces, rights and side: same pawn key.
  board_from_fen(&other, "4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 b - - 0 1");
  EXPECT_EQ(other.pawn_hash_key, expected);
  EXPECT_NE(other.hash_key, board.hash_key);
  set("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  // With no pawns the key is 0: rights, kings and rooks add nothing to it.
  EXPECT_EQ(board.pawn_hash_key, 0u);
}

TEST_F(Keys, MaterialKeyCountsPiecesOfEachKind) {
  // Material terms use 16 entries for each kind, and the n-th man of a kind, counted from 0, adds
  // entry 16 * kind + n. One king a side therefore gives the first entry of its kind.
  const uint64_t kings = key_random[16 * WHITE_KING_12] ^ key_random[16 * BLACK_KING_12];
  set("4k3/8/8/8/8/8/8/1N2K1N1 w - - 0 1");
  EXPECT_EQ(board.material_hash_key, kings ^ key_random[32] ^ key_random[33]);
  // Placement and side to move do not matter.
  board_from_fen(&other, "4k3/8/8/3N4/8/2N5/8/4K3 b - - 0 1");
  EXPECT_EQ(other.material_hash_key, board.material_hash_key);
  set("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(board.material_hash_key, kings);
  set("4k3/p7/8/8/8/8/PPP5/4K3 w - - 0 1");
  // Three white pawns add entries 0, 1 and 2, and the black pawn adds 16. White comes first in
  // this numbering, the reverse of the piece-square order.
  EXPECT_EQ(board.material_hash_key, kings ^ key_random[0] ^ key_random[1] ^ key_random[2] ^ key_random[16]);
}

// The en-passant term is present exactly when a pawn of the side to move
// stands beside the pawn that advanced, legal capture or not.
TEST_F(Keys, EnPassantTermNeedsAPawnBeside) {
  struct ep_case_t {
    const char* with_ep;
    const char* without_ep;
    int square;  // the en-passant square the board should keep, 0 for none
  };
  const ep_case_t cases[] = {
      {"4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "4k3/8/8/8/3pP3/8/8/4K3 b - - 0 1", E3},
      {"4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1", "4k3/8/8/8/4P3/8/8/4K3 b - - 0 1", 0},
      {"4k3/8/8/8/4Pp2/8/8/4K3 b - e3 0 1", "4k3/8/8/8/4Pp2/8/8/4K3 b - - 0 1", E3},
      // Taking would expose the black king along the fourth rank: the term stays.
      {"8/8/8/8/k2pP2R/8/8/4K3 b - e3 0 1", "8/8/8/8/k2pP2R/8/8/4K3 b - - 0 1", E3},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", D6},
      // A white pawn two files away is not beside the pawn.
      {"4k3/8/8/3p1P2/8/8/8/4K3 w - d6 0 1", "4k3/8/8/3p1P2/8/8/8/4K3 w - - 0 1", 0},
  };
  for (const ep_case_t& c : cases) {
    set(c.with_ep);
    board_from_fen(&other, c.without_ep);
    EXPECT_EQ(board.en_passant, c.square) << c.with_ep;
    // The boards differ only in the en-passant field of their text, so the XOR of their keys is
    // the term itself, or 0 if the square was dropped.
    const uint64_t term = c.square != 0 ? key_en_passant(c.square) : 0;
    EXPECT_EQ(board.hash_key ^ other.hash_key, term) << c.with_ep;
  }

  // The same by making the double step.
  set("4k3/8/8/8/5p2/8/4P3/4K3 w - - 0 1");
  play("e2e4");
  EXPECT_EQ(board.en_passant, E3);
  board_from_fen(&other, "4k3/8/8/8/4Pp2/8/8/4K3 b - - 0 1");
  // board_make_move() has to apply the same rule as the set-up: with a black pawn on f4 the e-file
  // term, 776, is present.
  EXPECT_EQ(board.hash_key, other.hash_key ^ key_random[776]);
  set("4k3/8/8/8/6p1/8/4P3/4K3 w - - 0 1");
  play("e2e4");
  // The pawn on g4 is two files from e4, so the double step leaves neither a square nor a term.
  EXPECT_EQ(board.en_passant, 0);
  board_from_fen(&other, "4k3/8/8/8/4P1p1/8/8/4K3 b - - 0 1");
  EXPECT_EQ(board.hash_key, other.hash_key);
}

}  // namespace
