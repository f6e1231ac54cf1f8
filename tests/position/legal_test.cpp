#include "position/legal.h"
#include "position/evasion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "position/fen.h"
#include "position/gen.h"
#include "position/make.h"
#include "position/move.h"
#include "position/move_text.h"
#include "support/fen_text.h"
#include "support/moves.h"

namespace {

using texts_t = std::vector<std::string>;

std::string mirror_move(const std::string& text) {
  std::string m = text;
  m[1] = (char)('9' - (m[1] - '0'));
  m[3] = (char)('9' - (m[3] - '0'));
  return m;
}

texts_t in_order(texts_t moves, bool as_set) {
  if (as_set) std::sort(moves.begin(), moves.end());
  return moves;
}

texts_t mirror_moves(const texts_t& moves) {
  texts_t out;
  for (const std::string& m : moves) out.push_back(mirror_move(m));
  return out;
}

// Legal moves by brute force: every pseudo-legal move that does not leave
// the own king attacked; castling out of check never counts.
std::vector<int> reference_legal(board_t* b) {
  move_list_t pseudo;
  gen_pseudo_moves(&pseudo, b);
  const bool in_check = board_in_check(b);
  std::vector<int> out;
  for (int i = 0; i < pseudo.size; i++) {
    const int m = pseudo.move[i];
    if (in_check && move_is_castle(m)) continue;
    undo_record_t u;
    board_make_move(b, m, &u);
    const bool ok = board_is_legal(b);
    board_unmake_move(b, m, &u);
    if (ok) out.push_back(m);
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool legal_by_making(board_t* b, int m) {
  undo_record_t u;
  board_make_move(b, m, &u);
  const bool ok = board_is_legal(b);
  board_unmake_move(b, m, &u);
  return ok;
}

class Evasions : public ::testing::Test {
 protected:
  board_t board;
  check_info_t info;
  move_list_t list;
  void set(const std::string& fen) {
    board_from_fen(&board, fen.c_str());
    attack_check_info(&board, &info);
  }
  texts_t pseudo() {
    gen_escapes_pseudo(&list, &board, &info);
    return move_texts(list);
  }
  texts_t legal() {
    gen_escapes_legal(&list, &board, &info);
    return move_texts(list);
  }
  texts_t all_legal() {
    gen_all_legal_moves(&list, &board);
    return move_texts(list);
  }
};

struct evasion_case_t {
  const char* fen;
  texts_t pseudo;
  texts_t legal;
};

// Each case is also run with colours exchanged; turning the board over
// reverses the order of the king's steps, so that run compares sets.
const evasion_case_t evasion_cases[] = {
    // King on e4, rook on e8: e3 is never offered, e5 only without the attack test.
    {"k3r3/8/8/8/4K3/8/8/8 w - - 0 1",
     {"e4d3", "e4f3", "e4d4", "e4f4", "e4d5", "e4e5", "e4f5"},
     {"e4d3", "e4f3", "e4d4", "e4f4", "e4d5", "e4f5"}},
    // Double check: king moves only, none of them safe.
    {"k3r3/8/8/8/8/3n4/2PP4/3QKB2 w - - 0 1", {"e1e2", "e1f2"}, {}},
    // Rook and bishop: neither step straight away from a slider is offered
    // (e3 from the rook, f3 from the bishop), though the king hides both.
    {"k3r3/1b6/8/8/4K3/8/8/8 w - - 0 1",
     {"e4d3", "e4d4", "e4f4", "e4d5", "e4e5", "e4f5"},
     {"e4d3", "e4d4", "e4f4", "e4f5"}},
    // Bishop check: interpositions nearest the king first, the pawn block
    // (a push, or a double push onto the fourth rank) before the pieces.
    {"k7/8/8/b7/8/8/1PP5/1N2K3 w - - 0 1",
     {"e1d1", "e1f1", "e1d2", "e1e2", "e1f2", "b1d2", "c2c3", "b1c3", "b2b4"},
     {"e1d1", "e1f1", "e1e2", "e1f2", "b1d2", "c2c3", "b1c3", "b2b4"}},
    // Rook check along the first rank: f1 is never offered, the knight takes
    // the rook before it blocks on c1.
    {"k7/8/8/8/8/1N6/8/r3K3 w - - 0 1",
     {"e1d1", "e1d2", "e1e2", "e1f2", "b3a1", "b3c1"},
     {"e1d2", "e1e2", "e1f2", "b3a1", "b3c1"}},
    // The knight on e2 is pinned by the rook: its block on c3 is pseudo-legal only.
    {"k3r3/8/8/8/1b6/8/4N3/4K3 w - - 0 1",
     {"e1d1", "e1f1", "e1d2", "e1f2", "e2c3"},
     {"e1d1", "e1f1", "e1f2"}},
    // Pawn check: king moves, the pawn capture, then en passant.
    {"8/8/8/2p1k3/3Pp3/8/8/4K3 b - d3 0 1",
     {"e5d4", "e5f4", "e5d5", "e5f5", "e5d6", "e5e6", "e5f6", "c5d4", "e4d3"},
     {"e5d4", "e5f4", "e5d5", "e5f5", "e5d6", "e5e6", "e5f6", "c5d4", "e4d3"}},
    // Two pawns take the checking knight: the one on the higher file first.
    {"k7/8/8/8/3n4/2P1P3/4K3/8 w - - 0 1",
     {"e2d1", "e2e1", "e2f1", "e2d2", "e2f2", "e2d3", "e2f3", "e3d4", "c3d4"},
     {"e2d1", "e2e1", "e2f1", "e2d2", "e2f2", "e2d3", "e3d4", "c3d4"}},
    // En passant answers only a check by the pawn that just advanced.
    {"k7/8/8/3pP3/8/3n4/8/4K3 w - d6 0 1",
     {"e1d1", "e1f1", "e1d2", "e1e2", "e1f2"},
     {"e1d1", "e1f1", "e1d2", "e1e2"}},
    // A pawn takes a checking piece on the last rank with promotion.
    {"3r2k1/4P3/8/8/8/8/8/3K4 w - - 0 1",
     {"d1c1", "d1e1", "d1c2", "d1d2", "d1e2", "e7d8q", "e7d8n", "e7d8r", "e7d8b"},
     {"d1c1", "d1e1", "d1c2", "d1e2", "e7d8q", "e7d8n", "e7d8r", "e7d8b"}},
};

TEST_F(Evasions, OrderAndModes) {
  for (const evasion_case_t& c : evasion_cases) {
    for (int mirrored = 0; mirrored <= 1; mirrored++) {
      const std::string fen = mirrored ? mirror_fen(c.fen) : c.fen;
      SCOPED_TRACE(fen);
      set(fen);
      ASSERT_GE(info.checker_count, 1);
      const texts_t expected_pseudo = mirrored ? mirror_moves(c.pseudo) : c.pseudo;
      const texts_t expected_legal = mirrored ? mirror_moves(c.legal) : c.legal;
      EXPECT_EQ(in_order(pseudo(), mirrored), in_order(expected_pseudo, mirrored));
      for (int i = 0; i < list.size; i++) {
        const std::string t = move_text(list.move[i]);
        const bool is_legal =
            std::find(expected_legal.begin(), expected_legal.end(), t) != expected_legal.end();
        EXPECT_EQ(move_is_legal(list.move[i], &board), is_legal) << t;
      }
      EXPECT_EQ(in_order(legal(), mirrored), in_order(expected_legal, mirrored));
      EXPECT_EQ(in_order(all_legal(), mirrored), in_order(expected_legal, mirrored));
      EXPECT_EQ(gen_escape_exists(&board, &info), !expected_legal.empty());
    }
  }
}

TEST_F(Evasions, EnPassantEvasionHasItsKind) {
  for (const std::string& fen :
       {std::string("8/8/8/4k3/3Pp3/8/8/4K3 b - d3 0 1"), mirror_fen("8/8/8/4k3/3Pp3/8/8/4K3 b - d3 0 1")}) {
    SCOPED_TRACE(fen);
    set(fen);
    const int expected = board.side_to_move == BLACK ? move_make_flags(E4, D3, MOVE_EN_PASSANT_FLAG)
                                                     : move_make_flags(E5, D6, MOVE_EN_PASSANT_FLAG);
    gen_escapes_legal(&list, &board, &info);
    EXPECT_TRUE(move_list_contains(&list, expected));
    EXPECT_FALSE(move_list_contains(&list, expected & 0x0FFF));
    gen_all_legal_moves(&list, &board);
    EXPECT_TRUE(move_list_contains(&list, expected));
  }
}

// Taking en passant removes the checking pawn from the bishop's diagonal:
// the capture uncovers a check although the capturing pawn is not pinned.
TEST_F(Evasions, EnPassantThatUncoversACheckIsNoEvasion) {
  for (const std::string& fen : {std::string("8/5b2/8/3pP3/2K5/8/8/k7 w - d6 0 1"),
                                 mirror_fen("8/5b2/8/3pP3/2K5/8/8/k7 w - d6 0 1")}) {
    SCOPED_TRACE(fen);
    set(fen);
    const bool white = board.side_to_move == WHITE;
    ASSERT_EQ(board.en_passant, white ? D6 : D3);
    ASSERT_EQ(info.checker_count, 1);
    const int ep =
        white ? move_make_flags(E5, D6, MOVE_EN_PASSANT_FLAG) : move_make_flags(E4, D3, MOVE_EN_PASSANT_FLAG);
    gen_escapes_pseudo(&list, &board, &info);
    EXPECT_TRUE(move_list_contains(&list, ep));
    EXPECT_FALSE(move_is_legal(ep, &board));
    gen_escapes_legal(&list, &board, &info);
    EXPECT_FALSE(move_list_contains(&list, ep));
    EXPECT_GT(list.size, 0);
    gen_all_legal_moves(&list, &board);
    EXPECT_FALSE(move_list_contains(&list, ep));
    EXPECT_EQ(sorted_moves(list), reference_legal(&board));
  }
}

// The same uncovering en passant as the only candidate evasion: it is mate,
// so no escape exists and the hundredth ply is not a draw.
TEST_F(Evasions, UncoveringEnPassantIsNotCountedAsAnEscape) {
  for (const std::string& fen : {std::string("7k/3b4/8/ppP5/K1n5/7r/8/8 w - b6 100 80"),
                                 mirror_fen("7k/3b4/8/ppP5/K1n5/7r/8/8 w - b6 100 80")}) {
    SCOPED_TRACE(fen);
    set(fen);
    ASSERT_NE(board.en_passant, 0);
    gen_escapes_pseudo(&list, &board, &info);
    ASSERT_GT(list.size, 0);
    bool has_ep = false;
    for (int i = 0; i < list.size; i++) has_ep = has_ep || move_is_en_passant(list.move[i]);
    EXPECT_TRUE(has_ep);
    EXPECT_FALSE(gen_escape_exists(&board, &info));
    EXPECT_EQ(legal(), texts_t{});
    EXPECT_EQ(all_legal(), texts_t{});
    EXPECT_TRUE(reference_legal(&board).empty());
    EXPECT_FALSE(board_draw_by_rule(&board));
  }
}

// The en-passant verdict against the occupancy the capture leaves, read
// without writing a byte of the board: a rank or diagonal uncovered through
// the two pawns, a pin the capture keeps or leaves, a file the capturer shuts again.
TEST(EnPassantLegality, VerdictsLeaveTheBoardUntouched) {
  const struct {
    const char* fen;
    const char* move;
    bool legal;
  } cases[] = {
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", true},
      {"8/8/8/K2pP2r/8/8/8/7k w - d6 0 1", "e5d6", false},    // both pawns leave the king's rank
      {"8/8/8/8/k2pP2R/8/8/4K3 b - e3 0 1", "d4e3", false},   // the same for Black
      {"8/8/8/r2pP2K/8/8/8/k7 w - d6 0 1", "e5d6", false},    // the rook on the other side
      {"8/5b2/8/3pP3/2K5/8/8/k7 w - d6 0 1", "e5d6", false},  // the victim leaves a diagonal
      {"k6b/8/8/3pP3/8/8/8/K7 w - d6 0 1", "e5d6", false},    // a pinned pawn leaves its line
      {"1b6/8/8/3pP3/8/8/7K/k7 w - d6 0 1", "e5d6", true},    // a pinned pawn stays on its line
      {"3r3k/8/8/3pP3/8/8/3K4/8 w - d6 0 1", "e5d6", true},   // the capturer shuts the file it opens
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " " + c.move);
    std::unique_ptr<board_t> b(new board_t);
    board_from_fen(b.get(), c.fen);
    const int m = move_from_text(c.move, b.get());
    std::unique_ptr<board_t> bytes(new board_t);
    memcpy(bytes.get(), b.get(), sizeof(board_t));
    EXPECT_EQ(move_is_legal(m, b.get()), c.legal);
    EXPECT_EQ(memcmp(bytes.get(), b.get(), sizeof(board_t)), 0);
    EXPECT_EQ(legal_by_making(b.get(), m), c.legal);
  }
}

// Over whole trees: legality verdicts agree with making the move, the legal
// evasion list is the pseudo-legal one filtered in order, and the full legal
// list is the brute-force one.
class LegalTree {
 public:
  int in_check_nodes = 0;
  int nodes = 0;

  void walk(board_t* b, int depth) {
    nodes++;
    check_info_t info;
    attack_check_info(b, &info);
    move_list_t pseudo, legal;
    if (info.checker_count > 0) {
      in_check_nodes++;
      gen_escapes_pseudo(&pseudo, b, &info);
      gen_escapes_legal(&legal, b, &info);
      move_list_t filtered;
      move_list_copy(&filtered, &pseudo);
      move_list_filter(&filtered, b, move_is_legal, true);
      ASSERT_EQ(move_texts(filtered), move_texts(legal)) << where();
      ASSERT_EQ(gen_escape_exists(b, &info), legal.size > 0) << where();
    } else {
      gen_pseudo_moves(&pseudo, b);
    }
    for (int i = 0; i < pseudo.size; i++) {
      ASSERT_EQ(move_is_legal(pseudo.move[i], b), legal_by_making(b, pseudo.move[i]))
          << where() << ' ' << move_text(pseudo.move[i]);
    }
    move_list_t all;
    gen_all_legal_moves(&all, b);
    ASSERT_EQ(sorted_moves(all), reference_legal(b)) << where();
    if (depth <= 1) return;
    for (int i = 0; i < all.size; i++) {
      undo_record_t u;
      path.push_back(all.move[i]);
      board_make_move(b, all.move[i], &u);
      walk(b, depth - 1);
      board_unmake_move(b, all.move[i], &u);
      path.pop_back();
      if (::testing::Test::HasFatalFailure()) return;
    }
  }

 private:
  std::vector<int> path;
  std::string where() const { return move_text(path); }
};

TEST(LegalTreeWalk, VerdictsAgreeWithMakingTheMove) {
  const struct {
    const char* fen;
    int depth;
  } cases[] = {
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4},
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3},
      {"8/5b2/8/3pP3/2K5/8/8/k7 w - d6 0 1", 5},
      {"8/8/8/8/k2pP2R/8/8/4K3 b - e3 0 1", 5},
  };
  int in_check = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    board_t b;
    board_from_fen(&b, c.fen);
    LegalTree walker;
    walker.walk(&b, c.depth);
    if (HasFatalFailure()) return;
    in_check += walker.in_check_nodes;
  }
  EXPECT_GT(in_check, 2000);
}

TEST(DrawRule, FiftyMoves) {
  const struct {
    const char* fen;
    bool draw;
  } cases[] = {
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 100 80", false},  // mate on the hundredth ply
      {"R5k1/5pp1/8/8/8/8/8/6K1 b - - 100 80", true},   // in check, h7 is free
      {"6k1/5ppp/8/8/8/8/8/R5K1 b - - 100 80", true},   // not in check
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 101 80", true},
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 99 80", false},
      {"6k1/5ppp/8/8/8/8/8/R5K1 b - - 99 80", false},
      {"k3r3/8/8/8/8/3n4/2PP4/3QKB2 w - - 100 80", false},  // double-check mate
  };
  for (const auto& c : cases) {
    board_t b;
    board_from_fen(&b, c.fen);
    EXPECT_EQ(board_draw_by_rule(&b), c.draw) << c.fen;
  }
}

TEST(DrawRule, RepetitionAfterFourPlies) {
  board_t b;
  board_from_fen(&b, START_FEN);
  const char* moves[] = {"g1f3", "g8f6", "f3g1", "f6g8", "b1c3", "b8c6", "c3b1", "c6b8"};
  const bool draw_after[] = {false, false, false, true, false, false, false, true};
  for (int i = 0; i < 8; i++) {
    undo_record_t u;
    board_make_move(&b, move_from_text(moves[i], &b), &u);
    EXPECT_EQ(board_draw_by_rule(&b), draw_after[i]) << "after " << moves[i];
  }
  // A pawn move closes the span: what came before is never looked at.
  undo_record_t u;
  board_make_move(&b, move_from_text("e2e4", &b), &u);
  EXPECT_FALSE(board_draw_by_rule(&b));
  for (const char* m : {"g8f6", "g1f3", "f6g8"}) {
    board_make_move(&b, move_from_text(m, &b), &u);
    EXPECT_FALSE(board_draw_by_rule(&b)) << "after " << m;
  }
  board_make_move(&b, move_from_text("f3g1", &b), &u);
  EXPECT_TRUE(board_draw_by_rule(&b));
}

// Only even distances from 4 up to the clock are compared.
TEST(DrawRule, RepetitionWindow) {
  const struct {
    int clock;
    int distance;
    bool draw;
  } cases[] = {
      {4, 4, true},  {5, 4, true},  {5, 5, false}, {5, 6, false},  {6, 6, true},
      {7, 7, false}, {3, 2, false}, {3, 3, false}, {99, 98, true}, {99, 100, false},
  };
  for (const auto& c : cases) {
    board_t b;
    board_from_fen(&b, "4k1n1/8/8/8/8/8/8/4K1N1 w - - 120 1");
    b.halfmove_clock = c.clock;
    b.history[b.history_size - c.distance] = b.hash_key;
    EXPECT_EQ(board_draw_by_rule(&b), c.draw) << "clock " << c.clock << " distance " << c.distance;
  }
}

}  // namespace
