#include "eval/pawn.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/util.h"
#include "position/fen.h"
#include "position/gen.h"
#include "position/make.h"
#include "support/test_eval.h"
#include "support/tree_walk.h"

namespace {

struct pawn_case_t {
  const char* fen;
  int opening, endgame;
  int flags_white, flags_black;
  int passed_white, passed_black;
  int lone_white, lone_black;
};

const pawn_case_t pawn_cases[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, 0, 1, 1, 0, 0, 0, 0},
    // A lone a2 pawn: isolated, open and passed.
    {"4k3/8/8/8/8/8/P7/4K3 w - - 0 1", -20, -20, 1, 0, 0x01, 0, A2, 0},
    // Black's lone pawn is reported in Black's own frame: h7 becomes h2.
    {"4k3/7p/8/8/8/8/8/4K3 w - - 0 1", 20, 20, 0, 1, 0, 0x80, 0, H2},
    // a2 and b4: the 2nd-rank pawn can still catch up, so it is not backward.
    {"4k3/8/8/8/1P6/8/P7/4K3 w - - 0 1", 0, 0, 1, 0, 0x03, 0, 0, 0},
    // With an enemy pawn on a3 in its way, a2 is backward (and a3 isolated).
    {"4k3/8/8/8/1P6/p7/P7/4K3 w - - 0 1", 2, 10, 1, 0, 0x02, 0, 0, A6},
    // e4 + d3 against f6: candidate e4 (+10, +20), passed d3, isolated f6.
    {"4k3/8/5p2/8/4P3/3P4/8/4K3 w - - 0 1", 30, 40, 0, 0, 0x08, 0, 0, 0},
    // c2 + c3: the front pawn is doubled, isolated, open and passed.
    {"4k3/8/8/8/8/2P5/2P5/4K3 w - - 0 1", -40, -60, 1, 0, 0x04, 0, C3, 0},
    // An enemy pawn beside the file above the rear pawn cancels the lone square.
    {"4k3/8/8/3p4/8/2P5/2P5/4K3 w - - 0 1", -20, -40, 1, 0, 0, 0, 0, 0},
    {"4k3/8/8/8/8/3p4/2P5/4K3 w - - 0 1", 0, 0, 1, 0, 0, 0, 0, 0},
};

class PawnCases : public ::testing::TestWithParam<pawn_case_t> {};

}  // namespace

TEST_P(PawnCases, Structure) {
  const pawn_case_t& c = GetParam();
  auto board = std::make_unique<board_t>();
  board_from_fen(board.get(), c.fen);
  pawn_entry_t e;
  pawn_analyse(&e, board.get());
  EXPECT_EQ(e.unweighted_opening, c.opening);
  EXPECT_EQ(e.unweighted_endgame, c.endgame);
  EXPECT_EQ(e.flags[WHITE], c.flags_white);
  EXPECT_EQ(e.flags[BLACK], c.flags_black);
  EXPECT_EQ(e.passed_files[WHITE], c.passed_white);
  EXPECT_EQ(e.passed_files[BLACK], c.passed_black);
  EXPECT_EQ(e.lone_file_square[WHITE], c.lone_white);
  EXPECT_EQ(e.lone_file_square[BLACK], c.lone_black);
}

INSTANTIATE_TEST_SUITE_P(Worked, PawnCases, ::testing::ValuesIn(pawn_cases));

TEST(PawnTables, BitTablesUseRelativeRankIndices) {
  EXPECT_EQ(rank_bit[RANK_1], 1);
  EXPECT_EQ(rank_bit[RANK_8], 128);
  EXPECT_EQ(rank_bit[3], 0);
  EXPECT_EQ(rank_bit[12], 0);
  EXPECT_EQ(ranks_below[RANK_3], 0x03);
  EXPECT_EQ(ranks_at_or_below[RANK_3], 0x07);
  EXPECT_EQ(ranks_above[RANK_6], 0xC0);
  EXPECT_EQ(ranks_at_or_above[RANK_6], 0xE0);
  EXPECT_EQ(ranks_next_1[RANK_8], 0);
  EXPECT_EQ(ranks_next_2[RANK_7], 0x80);
  EXPECT_EQ(ranks_next_3[RANK_2], 0x1C);
  EXPECT_EQ(lowest_rank[0], RANK_8);
  EXPECT_EQ(highest_rank[0], RANK_1);
  EXPECT_EQ(lowest_rank[0x24], RANK_3);
  EXPECT_EQ(highest_rank[0x24], RANK_6);
  EXPECT_EQ(rank_count[0xA5], 4);
  EXPECT_EQ(rank_mirror[0x01], 0x80);
  EXPECT_EQ(rank_mirror[0x06], 0x60);
}

TEST(PawnTables, RankBonus) {
  EXPECT_EQ(rank_bonus(10, 70, RANK_3), 10);
  EXPECT_EQ(rank_bonus(10, 70, RANK_4), 16);
  EXPECT_EQ(rank_bonus(10, 70, RANK_5), 28);
  EXPECT_EQ(rank_bonus(10, 70, RANK_6), 46);
  EXPECT_EQ(rank_bonus(10, 70, RANK_7), 70);
  EXPECT_EQ(rank_bonus(10, 70, RANK_8), 10);
  EXPECT_EQ(rank_bonus(5, 55, RANK_4), 10);
  EXPECT_EQ(rank_bonus(10, 110, RANK_4), 20);
}

TEST(PawnTable, ProbeReturnsAFreshAnalysis) {
  auto board = std::make_unique<board_t>();
  const char* fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1",
  };
  int checked = 0;
  for (const char* fen : fens) {
    walk_two_plies(board.get(), fen, [&](board_t* b) {
      for (int pass = 0; pass < 2; pass++) {
        pawn_entry_t probed;
        pawn_entry_t fresh;
        probed = *pawn_find(&test_eval()->pawn, b);
        pawn_analyse(&fresh, b);
        ASSERT_EQ(probed.lock, (uint32_t)(b->pawn_hash_key >> 32));
        ASSERT_EQ(probed.unweighted_opening, fresh.unweighted_opening);
        ASSERT_EQ(probed.unweighted_endgame, fresh.unweighted_endgame);
        for (int c = 0; c < 2; c++) {
          ASSERT_EQ(probed.flags[c], fresh.flags[c]);
          ASSERT_EQ(probed.passed_files[c], fresh.passed_files[c]);
          ASSERT_EQ(probed.lone_file_square[c], fresh.lone_file_square[c]);
          for (int side = 0; side < 2; side++)
            ASSERT_EQ(probed.castle_shelter[c][side], fresh.castle_shelter[c][side]);
        }
        checked++;
      }
    });
  }
  EXPECT_GT(checked, 500);
}

TEST(PawnTable, CastleSheltersAreThoseOfTheCastlingTargets) {
  auto board = std::make_unique<board_t>();
  board_from_fen(board.get(), "r3k2r/pp3p1p/6p1/8/8/7P/PPP2PP1/R3K2R w KQkq - 0 1");
  pawn_entry_t e;
  pawn_analyse(&e, board.get());
  // White: h3 alone is off the second rank (11) on the king side, an intact
  // wall (charged 11) on the queen side. Black: g6 in front of g8 counts
  // twice (22); no c-pawn leaves a hole (36) beside b8.
  EXPECT_EQ(e.castle_shelter[WHITE][0], 11);
  EXPECT_EQ(e.castle_shelter[WHITE][1], 11);
  EXPECT_EQ(e.castle_shelter[BLACK][0], 22);
  EXPECT_EQ(e.castle_shelter[BLACK][1], 36);
  EXPECT_EQ(e.castle_shelter[WHITE][0], pawn_shelter(board.get(), G1, WHITE));
  EXPECT_EQ(e.castle_shelter[BLACK][1], pawn_shelter(board.get(), B8, BLACK));
  EXPECT_NE(e.castle_shelter[WHITE][0], e.castle_shelter[BLACK][0]);
}

// Every pawnless position has pawn key 0, whose slot and lock a fresh, zeroed
// table already holds: the slot must still count as empty.
TEST(PawnTable, PawnlessKeyZeroIsAnalysedOnAFreshTable) {
  auto board = std::make_unique<board_t>();
  board_from_fen(board.get(), "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  ASSERT_EQ(board->pawn_hash_key, 0u);
  // A table of its own, zeroed as allocated.
  pawn_table_t table;
  entry_cache_reset(&table);
  entry_cache_alloc(&table, PAWN_TABLE_ENTRIES);
  pawn_entry_t probed;
  probed = *pawn_find(&table, board.get());
  // No pawn shelters the bare castling squares: the full penalty, 144.
  EXPECT_EQ(probed.castle_shelter[WHITE][0], 144);
  EXPECT_EQ(probed.castle_shelter[BLACK][1], 144);
  entry_cache_free(&table);
}

// The king's shelter kept in the slot is pawn_shelter where the king stands:
// asked again after the king moves it is computed again, and a slot that
// takes another structure forgets it (a one-slot table shares it between
// all structures).
TEST(PawnTable, KingShelterFollowsTheKingAndTheStructure) {
  pawn_table_t table;
  entry_cache_reset(&table);
  entry_cache_alloc(&table, 1);
  EXPECT_EQ((uintptr_t)table.table % 64, 0u) << "the table starts on a cache line";
  // One structure with the white king on g1, then e1, then g1 again; then
  // the f-pawn gone, the king still on g1.
  const char* const fens[] = {
      "4k3/pp3ppp/8/8/8/8/PPP2PPP/6K1 w - - 0 1",
      "4k3/pp3ppp/8/8/8/8/PPP2PPP/4K3 w - - 0 1",
      "4k3/pp3ppp/8/8/8/8/PPP2PPP/6K1 w - - 0 1",
      "4k3/pp3ppp/8/8/8/8/PPP3PP/6K1 w - - 0 1",
  };
  auto board = std::make_unique<board_t>();
  int previous = -1;
  for (const char* fen : fens) {
    board_from_fen(board.get(), fen);
    pawn_entry_t* slot = pawn_find(&table, board.get());
    for (int c = WHITE; c <= BLACK; c++) {
      EXPECT_EQ(pawn_king_shelter(slot, board.get(), c),
                pawn_shelter(board.get(), board_king_square(board.get(), c), c))
          << fen << " colour " << c;
    }
    // Each step changes the white king's shelter, so a stale one shows.
    int white = pawn_shelter(board.get(), board_king_square(board.get(), WHITE), WHITE);
    EXPECT_NE(white, previous) << fen;
    previous = white;
  }
  entry_cache_free(&table);
}
