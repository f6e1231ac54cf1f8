#include "position/gen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "position/attack.h"
#include "position/fen.h"
#include "position/legal.h"
#include "position/make.h"
#include "position/move.h"
#include "position/move_text.h"
#include "support/moves.h"

namespace {

class Gen : public ::testing::Test {
 protected:
  board_t board;
  move_list_t list;
  void set(const char* fen) { board_from_fen(&board, fen); }
  std::vector<std::string> pseudo() {
    gen_pseudo_moves(&list, &board);
    return move_texts(list);
  }
  std::vector<std::string> tactical() {
    gen_tactical(&list, &board);
    return move_texts(list);
  }
  std::vector<std::string> quiet() {
    gen_quiet(&list, &board);
    return move_texts(list);
  }
  std::vector<std::string> legal() {
    gen_all_legal_moves(&list, &board);
    return move_texts(list);
  }
};

using texts_t = std::vector<std::string>;

TEST_F(Gen, StartPositionOrder) {
  set(START_FEN);
  const texts_t expected = {"b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4",
                            "d2d3", "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4"};
  EXPECT_EQ(pseudo(), expected);
  EXPECT_EQ(legal(), expected);
  EXPECT_EQ(quiet(), expected);
  EXPECT_EQ(tactical(), texts_t{});
}

// Piece order, direction order and nearest-first along each ray.
TEST_F(Gen, PieceAndRayOrder) {
  set("7k/8/8/8/8/1p6/8/RN2K3 w - - 0 1");
  EXPECT_EQ(pseudo(), (texts_t{"e1d1", "e1f1", "e1d2", "e1e2", "e1f2", "a1a2", "a1a3", "a1a4", "a1a5", "a1a6",
                               "a1a7", "a1a8", "b1d2", "b1a3", "b1c3"}));
  EXPECT_EQ(tactical(), (texts_t{}));
  // A ray ends with its capture, after the free squares.
  set("7k/p7/8/8/8/8/8/R3K3 w - - 0 1");
  EXPECT_EQ(pseudo(), (texts_t{"e1d1", "e1f1", "e1d2", "e1e2", "e1f2", "a1b1", "a1c1", "a1d1", "a1a2", "a1a3",
                               "a1a4", "a1a5", "a1a6", "a1a7"}));
  EXPECT_EQ(tactical(), (texts_t{"a1a7"}));
}

TEST_F(Gen, PawnOnTheSeventhRank) {
  set("k2r1n2/4P3/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(tactical(), (texts_t{"e7d8q", "e7d8n", "e7d8r", "e7d8b", "e7f8q", "e7f8n", "e7f8r", "e7f8b",
                                 "e7e8q", "e7e8n", "e7e8r", "e7e8b"}));
  EXPECT_EQ(quiet(), (texts_t{"e1d1", "e1f1", "e1d2", "e1e2", "e1f2"}));
  EXPECT_EQ(pseudo(), (texts_t{"e1d1", "e1f1", "e1d2", "e1e2", "e1f2", "e7d8q", "e7d8n", "e7d8r", "e7d8b",
                               "e7f8q", "e7f8n", "e7f8r", "e7f8b", "e7e8q", "e7e8n", "e7e8r", "e7e8b"}));
  // Black: the capture toward the lower file comes first as well.
  set("4k3/8/8/8/8/8/4p3/K2R1N2 b - - 0 1");
  EXPECT_EQ(tactical(), (texts_t{"e2d1q", "e2d1n", "e2d1r", "e2d1b", "e2f1q", "e2f1n", "e2f1r", "e2f1b",
                                 "e2e1q", "e2e1n", "e2e1r", "e2e1b"}));
  // A blocked pawn on the seventh only captures.
  set("k2rr3/4P3/8/8/8/8/8/4K3 w - - 0 1");
  EXPECT_EQ(tactical(), (texts_t{"e7d8q", "e7d8n", "e7d8r", "e7d8b"}));
}

TEST_F(Gen, PawnPushesAndEnPassant) {
  set("4k3/8/8/2PpP3/8/p7/P3P3/4K3 w - d6 0 1");
  // a2 is blocked; e2 pushes one and two; c5 and e5 take en passant, the
  // pawn right of the target square first.
  EXPECT_EQ(pseudo(),
            (texts_t{"e1d1", "e1f1", "e1d2", "e1f2", "e2e3", "e2e4", "c5c6", "e5e6", "e5d6", "c5d6"}));
  EXPECT_TRUE(move_is_en_passant(list.move[list.size - 1]));
  EXPECT_TRUE(move_is_en_passant(list.move[list.size - 2]));
  EXPECT_EQ(tactical(), (texts_t{"e5d6", "c5d6"}));
  set("4k3/p7/P7/8/8/8/8/4K3 b - - 0 1");
  EXPECT_EQ(tactical(), (texts_t{}));
  EXPECT_EQ(quiet(), (texts_t{"e8d7", "e8e7", "e8f7", "e8d8", "e8f8"}));
}

struct castle_case_t {
  const char* fen;
  const char* move;
  bool pseudo;
  bool legal;
};

TEST_F(Gen, CastlingTestsTheCrossingSquare) {
  const castle_case_t cases[] = {
      {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", true, true},
      {"4k3/8/b7/8/8/8/8/4K2R w K - 0 1", "e1g1", false, false},  // f1 attacked
      {"4k3/8/1b6/8/8/8/8/4K2R w K - 0 1", "e1g1", true, false},  // g1 attacked
      {"4k3/8/8/8/8/8/8/4KN1R w K - 0 1", "e1g1", false, false},
      {"4k3/8/8/8/8/8/8/4K1NR w K - 0 1", "e1g1", false, false},
      {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", true, true},
      {"4k3/8/8/8/8/8/8/RN2K3 w Q - 0 1", "e1c1", false, false},
      {"4k3/8/8/8/8/5b2/8/R3K3 w Q - 0 1", "e1c1", false, false},  // d1 attacked
      {"4k3/8/8/8/8/4b3/8/R3K3 w Q - 0 1", "e1c1", true, false},   // c1 attacked
      {"4k3/8/8/8/8/8/b7/R3K3 w Q - 0 1", "e1c1", true, true},     // only b1 attacked
      {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8g8", true, true},
      {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8c8", true, true},
      {"r3k2r/8/8/8/8/4K3/8/5R2 b kq - 0 1", "e8g8", false, false},
      {"r3k2r/8/8/8/8/4K3/8/6R1 b kq - 0 1", "e8g8", true, false},
      {"r3k2r/8/8/8/8/4K3/8/3R4 b kq - 0 1", "e8c8", false, false},
      {"r3k2r/8/8/8/8/4K3/8/1R6 b kq - 0 1", "e8c8", true, true},
  };
  for (const castle_case_t& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " " + c.move);
    set(c.fen);
    const int m = move_from_text(c.move, &board);
    ASSERT_TRUE(move_is_castle(m));
    gen_pseudo_moves(&list, &board);
    EXPECT_EQ(move_list_contains(&list, m), c.pseudo);
    gen_quiet(&list, &board);
    EXPECT_EQ(move_list_contains(&list, m), c.pseudo);
    if (c.pseudo) {
      EXPECT_EQ(move_is_legal(m, &board), c.legal);
    }
    gen_all_legal_moves(&list, &board);
    EXPECT_EQ(move_list_contains(&list, m), c.legal);
  }
}

TEST_F(Gen, StalemateHasNoMoves) {
  set("k7/8/1Q6/8/8/8/8/7K b - - 0 1");
  EXPECT_EQ(legal(), texts_t{});
  set("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
  EXPECT_EQ(legal(), texts_t{});
}

// Over many positions: tactical and quiet split the pseudo-legal moves
// without overlap, each keeps the pseudo-legal relative order within its
// kind, and nothing is generated twice.
TEST_F(Gen, TacticalAndQuietPartitionThePseudoMoves) {
  const char* fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
      "r3k2r/1P4P1/8/3pP3/8/8/1p4p1/R3K2R w KQkq d6 0 1",
      "r3k2r/1P4P1/8/8/3Pp3/8/1p4p1/R3K2R b KQkq d3 0 1",
  };
  for (const char* fen : fens) {
    board_t root;
    board_from_fen(&root, fen);
    move_list_t first;
    gen_all_legal_moves(&first, &root);
    for (int i = -1; i < first.size; i++) {
      board_copy(&board, &root);
      undo_record_t undo;
      if (i >= 0) board_make_move(&board, first.move[i], &undo);
      if (board_in_check(&board)) continue;
      SCOPED_TRACE(std::string(fen) + (i >= 0 ? " after " + move_text(first.move[i]) : ""));
      move_list_t all, tact, calm;
      gen_pseudo_moves(&all, &board);
      gen_tactical(&tact, &board);
      gen_quiet(&calm, &board);
      std::vector<int> a = sorted_moves(all);
      ASSERT_EQ(std::adjacent_find(a.begin(), a.end()), a.end()) << "duplicate move";
      std::vector<int> both = sorted_moves(tact);
      std::vector<int> q = sorted_moves(calm);
      both.insert(both.end(), q.begin(), q.end());
      std::sort(both.begin(), both.end());
      ASSERT_EQ(both, a);
      for (int k = 0; k < tact.size; k++) {
        ASSERT_TRUE(move_is_tactical(tact.move[k], &board)) << move_text(tact.move[k]);
      }
      for (int k = 0; k < calm.size; k++) {
        ASSERT_FALSE(move_is_tactical(calm.move[k], &board)) << move_text(calm.move[k]);
      }
      // The capture generator reads the sets, the full one walks the rays:
      // the order within each kind must still be the same.
      std::vector<int> all_tactical, all_quiet, tact_order, calm_order;
      for (int k = 0; k < all.size; k++) {
        (move_is_tactical(all.move[k], &board) ? all_tactical : all_quiet).push_back(all.move[k]);
      }
      for (int k = 0; k < tact.size; k++) tact_order.push_back(tact.move[k]);
      for (int k = 0; k < calm.size; k++) calm_order.push_back(calm.move[k]);
      ASSERT_EQ(tact_order, all_tactical);
      ASSERT_EQ(calm_order, all_quiet);
    }
  }
}

// A text is taken only when it names one of the legal moves, kind included.
TEST(LegalMoveText, TakesOnlyLegalMoves) {
  const struct {
    const char* fen;
    const char* text;
    int move;
  } cases[] = {
      {START_FEN, "g1f3", move_make(G1, F3)},
      {START_FEN, "e2e5", move_none},  // no such move
      {START_FEN, "e7e5", move_none},  // the opponent's pawn
      {START_FEN, "e2", move_none},
      {"4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3", move_none},  // a pinned knight
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", move_make_flags(E5, D6, MOVE_EN_PASSANT_FLAG)},
      {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", move_make_flags(E1, G1, MOVE_CASTLE_FLAG)},
      {"4kr2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", move_none},   // across an attacked square
      {"3nk3/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8", move_none},  // a promotion needs its letter
      {"3nk3/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7d8n", move_make(E7, D8) | MOVE_PROMOTE_KNIGHT},
  };
  for (const auto& c : cases) {
    board_t b;
    board_from_fen(&b, c.fen);
    EXPECT_EQ(move_from_text_legal(c.text, &b), c.move) << c.fen << ' ' << c.text;
  }
}

// For every 16-bit word, the fast tests must agree with membership in the
// generated lists.
TEST(PseudoLegal, AgreesWithTheGenerators) {
  const char* fens[] = {
      START_FEN,
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/Pp2P3/2N2Q1p/1PPBBPPP/R3K2R b KQkq a3 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "r3k2r/1P4P1/8/3pP3/8/8/1p4p1/R3K2R w KQkq d6 0 1",
      "r3k2r/1P4P1/8/8/3Pp3/8/1p4p1/R3K2R b KQkq d3 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
  };
  for (const char* fen : fens) {
    SCOPED_TRACE(fen);
    board_t b;
    board_from_fen(&b, fen);
    ASSERT_FALSE(board_in_check(&b));
    move_list_t pseudo, quiet;
    gen_pseudo_moves(&pseudo, &b);
    gen_quiet(&quiet, &b);
    for (int m = 0; m < 65536; m++) {
      ASSERT_EQ(move_is_pseudo_legal(m, &b), move_list_contains(&pseudo, m))
          << move_text(m) << " kind " << move_kind(m);
      ASSERT_EQ(quiet_move_is_pseudo_legal(m, &b), move_list_contains(&quiet, m))
          << move_text(m) << " kind " << move_kind(m);
    }
  }
}

TEST(PseudoLegal, StoredMovesThatNoLongerFit) {
  const struct {
    const char* fen;
    int move;
    bool pseudo;
  } cases[] = {
      {START_FEN, move_make(E7, E5), false},  // an opponent piece on the from square
      {START_FEN, move_make(E3, E4), false},  // nothing there
      {START_FEN, move_make(G1, E2), false},  // onto an own piece
      {START_FEN, move_make(A1, A3), false},  // through a blocker
      {START_FEN, move_make(E2, D3), false},  // a pawn's diagonal onto an empty square
      {START_FEN, move_make(E2, E4), true},
      {START_FEN, move_make(G1, F3), true},
      {"4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", move_make(E2, E4), false},  // double step over a piece
      {"4k3/8/8/8/4n3/8/4P3/4K3 w - - 0 1", move_make(E2, E4), false},  // double step onto a piece
      {"4k3/8/8/8/8/8/P3P3/4K3 w - - 0 1", move_make(A2, A4), true},
      {"4k3/8/8/8/8/P7/8/4K3 w - - 0 1", move_make(A3, A5), false},     // double step off the second rank
      {"4k3/8/8/8/8/4p3/4P3/4K3 w - - 0 1", move_make(E2, E3), false},  // a pawn push onto a piece
      {"3nk3/4P3/8/8/8/8/8/4K3 w - - 0 1", move_make(E7, E8), false},   // onto the last rank, no promotion
      {"3nk3/4P3/8/8/8/8/8/4K3 w - - 0 1", move_make(E7, D8), false},
      {"3nk3/4P3/8/8/8/8/8/4K3 w - - 0 1", move_make(E7, D8) | MOVE_PROMOTE_QUEEN, true},
      {"4k3/8/8/8/8/8/8/4K2R w - - 0 1", move_make_flags(E1, G1, MOVE_CASTLE_FLAG), false},  // no right
      {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", move_make_flags(E1, G1, MOVE_CASTLE_FLAG), true},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", move_make_flags(E5, D6, MOVE_EN_PASSANT_FLAG), false},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", move_make_flags(E5, D6, MOVE_EN_PASSANT_FLAG), true},
      {START_FEN, move_none, false},
      {START_FEN, move_null, false},
  };
  for (const auto& c : cases) {
    board_t b;
    board_from_fen(&b, c.fen);
    EXPECT_EQ(move_is_pseudo_legal(c.move, &b), c.pseudo) << c.fen << ' ' << move_text(c.move);
  }
}

}  // namespace
