#include "position/make.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "eval/pst_fill.h"
#include "position/attack.h"
#include "position/fen.h"
#include "position/gen.h"
#include "position/key.h"
#include "position/legal.h"
#include "position/move.h"
#include "position/move_text.h"
#include "support/board_oracle.h"
#include "support/moves.h"

namespace {

// Holds one board with a single saved copy and a single undo record. Each play overwrites both, so
// only the latest move can be taken back; tests that play several moves in a row unmake just the
// last one.
class Make : public ::testing::Test {
 protected:
  board_t board;
  board_t before;
  undo_record_t undo;

  void set(const char* fen) {
    board_from_fen(&board, fen);
    // A failed ASSERT leaves only this helper, not the test that called it, so the test still runs
    // on after a bad FEN.
    ASSERT_EQ(board_fault(&board), "") << fen;
  }
  // Plays a legal move given as text and checks the derived fields.
  int play(const char* text) {
    // The text is resolved against the current board before the move is made. The move is returned
    // so that callers can ask for its kind and hand it to take_back.
    const int m = move_from_text(text, &board);
    move_list_t list;
    gen_all_legal_moves(&list, &board);
    EXPECT_TRUE(move_list_contains(&list, m)) << text << " is not legal";
    // Copied after generation and just before the make, so take_back compares with exactly the
    // position the move started from.
    board_copy(&before, &board);
    board_make_move(&board, m, &undo);
    EXPECT_EQ(board_fault(&board), "") << "after " << text;
    return m;
  }
  void take_back(int m) {
    board_unmake_move(&board, m, &undo);
    EXPECT_EQ(board_difference(&board, &before), "") << "after unmaking " << move_text(m);
  }
  std::vector<int> piece_list(int c) {
    // Only the first piece_count entries belong to the list; slots behind them may hold leftovers
    // and are not compared.
    return std::vector<int>(board.piece_list[c], board.piece_list[c] + board.piece_count[c]);
  }
  std::vector<int> pawn_list(int c) {
    return std::vector<int>(board.pawn_list[c], board.pawn_list[c] + board.pawn_count[c]);
  }
};

// Walks a whole legal tree: after every make all derived fields must equal a
// fresh computation, after every unmake the board must equal its copy.
class TreeWalk {
 public:
  // Counts the moves made, so the root position is not included.
  uint64_t nodes = 0;
  // The moves from the root to the current node. An entry is popped only after its unmake has been
  // checked, so every failure message can print the full line.
  std::vector<int> path;

  void walk(board_t* b, int depth) {
    board_t snapshot;
    board_copy(&snapshot, b);
    move_list_t list;
    gen_all_legal_moves(&list, b);
    ASSERT_EQ(board_difference(b, &snapshot), "") << "generation changed the board at " << where();
    probe_en_passant(b);
    if (::testing::Test::HasFatalFailure()) return;
    for (int i = 0; i < list.size; i++) {
      const int m = list.move[i];
      path.push_back(m);
      undo_record_t u;
      // The key a move will give, computed before it is made, and the make
      // that is handed it, are written apart from the plain make: every
      // other move goes through each.
      const uint64_t key = board_move_key(b, m);
      if (i % 2 == 0) {
        board_make_move(b, m, &u);
      } else {
        board_make_move(b, m, &u, key);
      }
      nodes++;
      ASSERT_EQ(board_fault(b), "") << "after " << where();
      ASSERT_EQ(b->hash_key, key) << "the move's key ahead of it, at " << where();
      ASSERT_EQ(b->history_size, snapshot.history_size + 1) << where();
      ASSERT_EQ(b->history[b->history_size - 1], snapshot.hash_key) << where();
      const bool resets = piece_is_pawn(snapshot.squares[move_from(m)]) || move_is_en_passant(m) ||
                          snapshot.squares[move_to(m)] != EMPTY;
      ASSERT_EQ(b->halfmove_clock, resets ? 0 : snapshot.halfmove_clock + 1) << where();
      ASSERT_EQ(b->side_to_move, snapshot.side_to_move ^ 1) << where();
      if (depth > 1) {
        walk(b, depth - 1);
        if (::testing::Test::HasFatalFailure()) return;
      }
      board_unmake_move(b, m, &u);
      ASSERT_EQ(board_difference(b, &snapshot), "") << "after unmaking " << where();
      path.pop_back();
    }
  }

  std::string where() const { return move_text(path); }

 private:
  // The en-passant legality test reads the board it is given and nothing
  // else: every byte, history and list slots past the ends included, stays.
  void probe_en_passant(const board_t* b) {
    // A raw byte copy is needed because a field-by-field comparison such as board_difference need
    // not look at unused slots.
    std::unique_ptr<board_t> bytes(new board_t);
    memcpy(bytes.get(), b, sizeof(board_t));
    move_list_t pseudo;
    gen_pseudo_moves(&pseudo, b);
    for (int i = 0; i < pseudo.size; i++) {
      if (!move_is_en_passant(pseudo.move[i])) continue;
      // The verdict is dropped on purpose: only side effects matter here.
      move_is_legal(pseudo.move[i], b);
      ASSERT_EQ(memcmp(bytes.get(), b, sizeof(board_t)), 0)
          << "testing " << move_text(pseudo.move[i]) << " changed the board at " << where();
    }
  }
};

struct walk_case_t {
  const char* fen;
  int depth;
};

constexpr walk_case_t walk_cases[] = {
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3},
    {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 3},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3},
    // Promotions that capture rooks on their home squares, castling both ways, en passant.
    {"r3k2r/1P4P1/8/3pP3/8/8/1p4p1/R3K2R w KQkq d6 0 1", 3},
    {"r3k2r/1P4P1/8/8/3Pp3/8/1p4p1/R3K2R b KQkq d3 0 1", 3},
};

// Runs every root position on its own walker, so the node count is judged for each position
// separately.
TEST(MakeTree, DerivedFieldsStayExactAndUnmakeRestores) {
  for (const walk_case_t& c : walk_cases) {
    SCOPED_TRACE(c.fen);
    std::unique_ptr<board_t> b(new board_t);
    board_from_fen(b.get(), c.fen);
    ASSERT_EQ(board_fault(b.get()), "");
    TreeWalk walker;
    walker.walk(b.get(), c.depth);
    if (HasFatalFailure()) return;
    // Guards against an empty success: if generation returned no moves, the walk would make no
    // checks at all and still pass.
    EXPECT_GT(walker.nodes, 1000u);
  }
}

TEST_F(Make, DoubleStepWithoutNeighbourSetsNoEnPassant) {
  set(START_FEN);
  const uint64_t key = board.hash_key;
  const uint64_t pawn_key = board.pawn_hash_key;
  const uint64_t material_key = board.material_hash_key;
  const int m = play("e2e4");
  EXPECT_EQ(board.en_passant, 0);
  EXPECT_EQ(board.halfmove_clock, 0);
  EXPECT_EQ(board.castling, 15);
  EXPECT_EQ(board.side_to_move, BLACK);
  // Moving a piece toggles its key on the old and on the new square. The same difference must
  // appear in the full key and in the pawn key, while the full key also changes by entry 780,
  // which is toggled whichever side moves.
  const uint64_t pawn_move = key_piece_square(WHITE_PAWN, E2) ^ key_piece_square(WHITE_PAWN, E4);
  EXPECT_EQ(board.hash_key, key ^ pawn_move ^ key_random[780]);
  EXPECT_EQ(board.pawn_hash_key, pawn_key ^ pawn_move);
  // Nothing was captured or promoted, so the material key stays.
  EXPECT_EQ(board.material_hash_key, material_key);
  EXPECT_EQ(board.list_index[E4], 4);  // a pawn keeps its index while it moves
  EXPECT_EQ(board.history_size, 1);
  EXPECT_EQ(board.history[0], key);
  take_back(m);
}

TEST_F(Make, EnPassantRemovesThePawnBesideAndUnmakeRestoresItsIndex) {
  set(START_FEN);
  for (const char* m : {"e2e4", "d7d5", "e4e5"}) play(m);
  // Black's double step lands beside the pawn on e5, so unlike e2e4 in the previous test it does
  // set the en-passant square.
  play("f7f5");
  EXPECT_EQ(board.en_passant, F6);
  // Read before the capture, since f5 is empty afterwards. The pawns are listed from a to h at the
  // start, which gives the f-pawn index 5, and its move to f5 kept it.
  const int black_f5_index = board.list_index[F5];
  EXPECT_EQ(black_f5_index, 5);
  const std::vector<int> black_pawns = pawn_list(BLACK);

  const int m = play("e5f6");
  ASSERT_TRUE(move_is_en_passant(m));
  EXPECT_EQ(board.squares[F5], EMPTY);
  EXPECT_EQ(board.squares[F6], WHITE_PAWN);
  EXPECT_EQ(board.squares[E5], EMPTY);
  EXPECT_EQ(board.pawn_count[BLACK], 7);
  EXPECT_EQ(board.kind_count[BLACK_PAWN_12], 7);
  EXPECT_EQ(board.total_count, 31);
  EXPECT_EQ(board.halfmove_clock, 0);
  EXPECT_EQ(board.en_passant, 0);
  // The pawns behind the taken one move down by one.
  EXPECT_EQ(pawn_list(BLACK), (std::vector<int>{A7, B7, C7, D5, E7, G7, H7}));

  take_back(m);
  // The pawn has to return to slot 5, pushing g7 and h7 back to 6 and 7; appending it at the end
  // would restore the squares but not the order.
  EXPECT_EQ(board.list_index[F5], black_f5_index);
  EXPECT_EQ(pawn_list(BLACK), black_pawns);
}

TEST_F(Make, CastlingRightsFollowTheSquaresTouched) {
  struct rights_case_t {
    const char* fen;
    const char* move;
    int castling;
    uint64_t rights_key;  // castling keys toggled by the move
  };
  const char* both = "r3k2r/8/6N1/8/8/8/8/R3K2R w KQkq - 7 30";
  const char* black_to_move = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 7 30";
  // Of the full value 15, touching h1 clears 1, a1 clears 2, h8 clears 4 and a8 clears 8; a king
  // move clears both bits of its side. For a1a8 the rook leaves one corner and captures on
  // another, so 15 - 2 - 8 = 5 and two keys are toggled.
  const rights_case_t cases[] = {
      {both, "g6h8", 11, key_random[770]},
      {both, "a1a8", 5, key_random[769] ^ key_random[771]},
      {both, "e1f1", 12, key_random[768] ^ key_random[769]},
      {both, "h1h5", 14, key_random[768]},
      {both, "e1g1", 12, key_random[768] ^ key_random[769]},
      {both, "e1c1", 12, key_random[768] ^ key_random[769]},
      {both, "g6e5", 15, 0},
      {black_to_move, "h8h1", 10, key_random[768] ^ key_random[770]},
      {black_to_move, "e8c8", 3, key_random[770] ^ key_random[771]},
  };
  for (const rights_case_t& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " " + c.move);
    set(c.fen);
    // Both squares are read before play, which overwrites them.
    const int captured = board.squares[move_to(move_from_text(c.move, &board))];
    const int moving = board.squares[move_from(move_from_text(c.move, &board))];
    const int m = play(c.move);
    EXPECT_EQ(board.castling, c.castling);
    // No position here has pawns, so only a capture resets the clock; other moves take it from 7
    // to 8.
    EXPECT_EQ(board.halfmove_clock, captured != EMPTY ? 0 : 8);
    // Castling also moves the rook, which this sum of key changes leaves out; for those moves the
    // key is left to board_fault in play.
    if (!move_is_castle(m)) {
      uint64_t expected = before.hash_key ^ key_random[780] ^ c.rights_key ^
                          key_piece_square(moving, move_from(m)) ^ key_piece_square(moving, move_to(m));
      if (captured != EMPTY) expected ^= key_piece_square(captured, move_to(m));
      EXPECT_EQ(board.hash_key, expected);
    }
    take_back(m);
  }
}

TEST_F(Make, CastlingMovesKingAndRook) {
  set("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 5 20");
  int m = play("e1g1");
  ASSERT_TRUE(move_is_castle(m));
  EXPECT_EQ(board.squares[G1], WHITE_KING);
  EXPECT_EQ(board.squares[F1], WHITE_ROOK);
  EXPECT_EQ(board.squares[E1], EMPTY);
  EXPECT_EQ(board.squares[H1], EMPTY);
  EXPECT_EQ(board.castling, 12);
  EXPECT_EQ(board.halfmove_clock, 6);
  // The king keeps the first slot of the list, and only the square stored there changes.
  EXPECT_EQ(board.piece_list[WHITE][0], G1);
  take_back(m);

  board.side_to_move = BLACK;  // same squares, Black castles long
  // The turn was written directly instead of through a make, so the board is set up again before
  // play checks its derived fields.
  board_init_list(&board);
  m = play("e8c8");
  ASSERT_TRUE(move_is_castle(m));
  EXPECT_EQ(board.squares[C8], BLACK_KING);
  EXPECT_EQ(board.squares[D8], BLACK_ROOK);
  EXPECT_EQ(board.squares[A8], EMPTY);
  EXPECT_EQ(board.squares[E8], EMPTY);
  EXPECT_EQ(board.castling, 3);
  take_back(m);
}

// A promoted piece goes behind every piece of its own type or stronger;
// unmaking puts the pawn back at its old index.
TEST_F(Make, PromotionInsertsThePieceByType) {
  struct promotion_case_t {
    const char* move;
    std::vector<int> pieces;
  };
  // The original order is king, queen, rooks, bishops, knights. A new bishop therefore goes behind
  // f1 and ahead of b1, while a new knight ends up last.
  const promotion_case_t cases[] = {
      {"b7b8n", {E1, D1, A1, H1, C1, F1, B1, G1, B8}},
      {"b7b8b", {E1, D1, A1, H1, C1, F1, B8, B1, G1}},
      {"b7b8r", {E1, D1, A1, H1, B8, C1, F1, B1, G1}},
      {"b7b8q", {E1, D1, B8, A1, H1, C1, F1, B1, G1}},
  };
  for (const promotion_case_t& c : cases) {
    SCOPED_TRACE(c.move);
    set("4k3/1P4P1/8/8/8/8/P7/RNBQKBNR w - - 0 1");
    // The promoting pawn sits in the middle of the list, so both closing the gap and reopening it
    // on unmake are exercised.
    ASSERT_EQ(pawn_list(WHITE), (std::vector<int>{A2, B7, G7}));
    const int m = play(c.move);
    ASSERT_TRUE(move_is_promotion(m));
    EXPECT_EQ(piece_list(WHITE), c.pieces);
    EXPECT_EQ(pawn_list(WHITE), (std::vector<int>{A2, G7}));
    EXPECT_EQ(board.material_hash_key, key_material(&board));
    EXPECT_EQ(board.halfmove_clock, 0);
    take_back(m);
    EXPECT_EQ(pawn_list(WHITE), (std::vector<int>{A2, B7, G7}));
  }
}

TEST_F(Make, CapturingPromotionOnARookCorner) {
  set("r3k2r/1P6/8/8/8/8/8/4K3 w kq - 0 1");
  const int m = play("b7a8q");
  EXPECT_EQ(board.squares[A8], WHITE_QUEEN);
  // Capturing on a8 removes Black's long castling right although no black piece moved; the short
  // one remains.
  EXPECT_EQ(board.castling, CASTLE_BLACK_KING);
  EXPECT_EQ(board.piece_count[BLACK], 2);
  EXPECT_EQ(board.kind_count[BLACK_ROOK_12], 1);
  take_back(m);
}

TEST_F(Make, CopyIsIndependent) {
  set("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  std::unique_ptr<board_t> copy(new board_t);
  board_copy(copy.get(), &board);
  EXPECT_EQ(board_difference(copy.get(), &board), "");
  undo_record_t u;
  // The move and its undo record belong to the copy. Any storage shared between the boards would
  // show up below as a missing f7 pawn or a grown history in the original.
  const int m = move_from_text("e5f7", copy.get());
  board_make_move(copy.get(), m, &u);
  EXPECT_EQ(board_fault(copy.get()), "");
  EXPECT_EQ(board.squares[F7], BLACK_PAWN);
  EXPECT_EQ(board.history_size, 0);
  EXPECT_EQ(board_fault(&board), "");
  board_unmake_move(copy.get(), m, &u);
  EXPECT_EQ(board_difference(copy.get(), &board), "");
}

// The draw rule as written, over the full list of keys of a game that
// started from a FEN with clock 0.
bool reference_draw(const std::vector<uint64_t>& keys, const board_t* b) {
  const int n = b->halfmove_clock;
  // Past 100 even a mate counts as a draw. At exactly 100 mate takes precedence: in check without
  // a legal move gives false, stalemate gives true.
  if (n > 100) return true;
  if (n == 100) {
    move_list_t list;
    gen_all_legal_moves(&list, b);
    return !board_in_check(b) || list.size > 0;
  }
  // Only even distances have the same side to move, and nothing older than the last clock reset
  // can recur. The index stays in range because the game began with clock 0, so at least n + 1
  // keys exist.
  for (int d = 4; d <= n; d += 2) {
    if (keys[keys.size() - 1 - d] == b->hash_key) return true;
  }
  return false;
}

// The guard lies directly behind the board, so a write running past the board's end changes it.
struct guarded_board_t {
  board_t board;
  uint64_t guard[1024];
};

constexpr uint64_t GUARD = 0xA5A5A5A55A5A5A5AULL;

class HistoryBound : public ::testing::Test {
 protected:
  // Must be declared before b, whose initializer reads it.
  std::unique_ptr<guarded_board_t> g{new guarded_board_t};
  board_t* b = &g->board;
  void SetUp() override {
    for (uint64_t& x : g->guard) x = GUARD;
  }
  bool guard_intact() const {
    return std::all_of(std::begin(g->guard), std::end(g->guard), [](uint64_t x) { return x == GUARD; });
  }
  // Each knight runs the cycle g1-f3-g5-h3 (g8-f6-g4-h6), so positions
  // repeat only every eight plies.
  int knight_move(int ply_of_side) {
    static const int white[4] = {G1, F3, G5, H3};
    static const int black[4] = {G8, F6, G4, H6};
    const int* cycle = b->side_to_move == WHITE ? white : black;
    // The argument counts this side's own knight moves. After four of them the knight is back
    // home, which takes both sides together eight plies.
    const int step = ply_of_side % 4;
    return move_make(cycle[step], cycle[(step + 1) % 4]);
  }
  int pawn_move() {
    const int w = b->side_to_move;
    const int file_square = w == WHITE ? A2 : B7;
    // Searches the file from the pawn's home square in its direction of travel and advances it by
    // one step. The square ahead is not examined; the few pushes in these tests keep it free.
    for (int s = file_square; square_is_on_board(s); s += pawn_step[w]) {
      if (b->squares[s] == pawn_of_colour[w]) return move_make(s, s + pawn_step[w]);
    }
    return move_none;
  }
};

constexpr const char* KNIGHTS = "4k1n1/1p6/8/8/8/8/P7/4K1N1 w - - 0 1";

// Long games must not write past the key history, and the draw rule must
// keep giving the right verdicts across the point where it fills up.
TEST_F(HistoryBound, LongGameKeepsVerdicts) {
  board_from_fen(b, KNIGHTS);
  std::vector<uint64_t> keys{b->hash_key};
  int side_plies[2] = {0, 0};
  // Odd plies are White's and even ones Black's. Each push resets the clock and so opens a new
  // stretch without repetition; 4093 and 4096 do so only three plies apart.
  const int pawn_plies[] = {2001, 4093, 4096, 4150, 8001, 8190};
  int draws = 0, non_draws = 0;
  for (int ply = 1; ply <= 8400; ply++) {
    const bool pawn = std::find(std::begin(pawn_plies), std::end(pawn_plies), ply) != std::end(pawn_plies);
    const int w = b->side_to_move;
    // The counter advances only when a knight moves, so after a pawn ply that side's knight
    // resumes its cycle where it stopped.
    const int m = pawn ? pawn_move() : knight_move(side_plies[w]++);
    move_list_t list;
    gen_all_legal_moves(&list, b);
    ASSERT_TRUE(move_list_contains(&list, m)) << "ply " << ply << ' ' << move_text(m);
    if (b->history_size == HISTORY_SIZE) {
      // A make and unmake at the bound leaves the verdict alone.
      board_t probe;
      // A separate board is used so that the trial cannot disturb the game being played.
      board_copy(&probe, b);
      const bool verdict = board_draw_by_rule(&probe);
      undo_record_t u;
      board_make_move(&probe, m, &u);
      board_unmake_move(&probe, m, &u);
      EXPECT_EQ(probe.hash_key, b->hash_key);
      EXPECT_EQ(board_draw_by_rule(&probe), verdict) << "ply " << ply;
    }
    undo_record_t undo;
    board_make_move(b, m, &undo);
    keys.push_back(b->hash_key);
    ASSERT_LE(b->history_size, HISTORY_SIZE) << "ply " << ply;
    // From clock 101 on the verdict needs no keys, so the last 100 suffice for any repetition.
    // Keeping fewer could lose a position the rule still has to compare.
    ASSERT_GE(b->history_size, std::min(ply, 100)) << "ply " << ply;
    ASSERT_EQ(b->history[b->history_size - 1], keys[keys.size() - 2]) << "ply " << ply;
    const bool expected = reference_draw(keys, b);
    ASSERT_EQ(board_draw_by_rule(b), expected) << "ply " << ply << " clock " << b->halfmove_clock;
    (expected ? draws : non_draws)++;
  }
  EXPECT_TRUE(guard_intact());
  // The first repetition comes at clock 8, so there are seven drawless plies at the start and up
  // to eight from each pawn push on. Both bounds make sure that neither verdict is tested only by
  // chance.
  EXPECT_GT(non_draws, 20);
  EXPECT_GT(draws, 20);
}

TEST_F(HistoryBound, HugeFenClock) {
  for (const char* fen :
       {"4k1n1/1p6/8/8/8/8/P7/4K1N1 w - - 99999 1", "4k1n1/1p6/8/8/8/8/P7/4K1N1 w - - 4096 1",
        "4k1n1/1p6/8/8/8/8/P7/4K1N1 w - - 4095 1"}) {
    SCOPED_TRACE(fen);
    board_from_fen(b, fen);
    // Checked before any move, because the clock alone may already determine how much history the
    // reader sets up.
    EXPECT_LE(b->history_size, HISTORY_SIZE);
    EXPECT_TRUE(guard_intact());
    EXPECT_TRUE(board_draw_by_rule(b));
    int side_plies[2] = {0, 0};
    for (int ply = 1; ply <= 4500; ply++) {
      const int w = b->side_to_move;
      undo_record_t undo;
      board_make_move(b, knight_move(side_plies[w]++), &undo);
      ASSERT_LE(b->history_size, HISTORY_SIZE);
      // The clock starts far above 100 and knight moves only raise it, so every position is a draw
      // whatever the history holds.
      ASSERT_TRUE(board_draw_by_rule(b)) << "ply " << ply;
    }
    EXPECT_TRUE(guard_intact());
    EXPECT_EQ(board_fault(b), "");
    // A pawn move starts a fresh span.
    undo_record_t undo;
    // After 4500 plies, an even number, White is to move again and pushes a2 to a3.
    board_make_move(b, pawn_move(), &undo);
    EXPECT_EQ(b->halfmove_clock, 0);
    EXPECT_FALSE(board_draw_by_rule(b));
  }
}

}  // namespace
