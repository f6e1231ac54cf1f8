#include "search/picker.h"
#include "position/move_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "position/evasion.h"
#include "position/fen.h"
#include "position/gen.h"
#include "position/legal.h"
#include "position/make.h"
#include "support/moves.h"

namespace {

// The killers and history these tests set and read: a context of their own.
search_context_t picker_ctx;

// ---------------------------------------------------------------------------
// Helpers and a reference model of the ordering: the scorers' values (their
// figures are pinned down by the score tests below) put in order by a plain
// stable sort, phase by phase.

std::vector<int> moves_of(const move_list_t& list) {
  return std::vector<int>(list.move, list.move + list.size);
}

std::vector<int> legal_moves(const board_t* board) {
  move_list_t list;
  gen_all_legal_moves(&list, board);
  return moves_of(list);
}

bool contains(const std::vector<int>& v, int m) { return std::find(v.begin(), v.end(), m) != v.end(); }

// One move's score; the scorers leave lists of fewer than two moves alone,
// so the move is scored twice over.
int score_of(int m, const board_t* b, bool mixed, int height = 0, int table = move_none) {
  move_list_t list;
  list.size = 0;
  move_list_add(&list, m);
  move_list_add(&list, m);
  if (mixed) {
    picker_score_all(&picker_ctx, &list, b, height, table);
  } else {
    picker_score_captures(&list, b);
  }
  return list.value[0];
}

int capture_score(int m, const board_t* b) { return score_of(m, b, false); }
// Good captures carry the good-tactical offset in the mixed score, bad ones
// the (negative) bad-tactical one.
bool capture_is_good(int m, const board_t* b) { return score_of(m, b, true) > 0; }
int history_of(int m, const board_t* b) { return picker_ctx.history[history_index(m, b)]; }

// Stable, highest key first: ties keep the order they came in.
template <class Key>
std::vector<int> stable_by(std::vector<int> moves, Key key) {
  std::stable_sort(moves.begin(), moves.end(), [&](int a, int b) { return key(a) > key(b); });
  return moves;
}

std::vector<int> gen_into_vector(void (*gen)(move_list_t*, const board_t*), const board_t* b) {
  move_list_t list;
  gen(&list, b);
  return moves_of(list);
}

// The order a full-width node must produce, side to move not in check.
std::vector<int> model_full_width(const board_t* b, int table, int k1, int k2) {
  std::vector<int> legal = legal_moves(b);
  std::vector<int> out, bad;
  if (contains(legal, table)) out.push_back(table);
  std::vector<int> tactical = gen_into_vector(gen_tactical, b);
  for (int m : stable_by(tactical, [&](int x) { return capture_score(x, b); })) {
    if (m == table) continue;
    if (!capture_is_good(m, b)) {
      bad.push_back(m);
    } else if (contains(legal, m)) {
      out.push_back(m);
    }
  }
  for (int k : {k1, k2}) {
    if (k != move_none && k != table && contains(legal, k) && !move_is_tactical(k, b)) out.push_back(k);
  }
  std::vector<int> quiet = gen_into_vector(gen_quiet, b);
  for (int m : stable_by(quiet, [&](int x) { return history_of(x, b); })) {
    if (m != table && m != k1 && m != k2 && contains(legal, m)) out.push_back(m);
  }
  for (int m : bad) {
    if (contains(legal, m)) out.push_back(m);
  }
  return out;
}

// In check: every legal evasion by its mixed score, which reads the killers
// the picker reads.
std::vector<int> model_evasions(const board_t* b, const check_info_t* ci, int height, int table) {
  move_list_t list;
  gen_escapes_legal(&list, b, ci);
  std::vector<int> moves = moves_of(list);
  if (moves.size() < 2) return moves;
  return stable_by(moves, [&](int x) { return score_of(x, b, true, height, table); });
}

std::vector<int> model_quiescence(const board_t* b, const check_info_t* ci) {
  std::vector<int> legal = legal_moves(b);
  std::vector<int> out;
  if (ci->checker_count != 0) {
    move_list_t list;
    gen_escapes_pseudo(&list, b, ci);
    std::vector<int> moves = moves_of(list);
    if (moves.size() >= 2) {
      moves = stable_by(moves, [&](int x) { return move_is_tactical(x, b) ? capture_score(x, b) : -24000; });
    }
    for (int m : moves) {
      if (contains(legal, m)) out.push_back(m);
    }
    return out;
  }
  std::vector<int> tactical = gen_into_vector(gen_tactical, b);
  for (int m : stable_by(tactical, [&](int x) { return capture_score(x, b); })) {
    if (capture_is_good(m, b) && contains(legal, m)) out.push_back(m);
  }
  return out;
}

std::vector<int> pick_full_width(board_t* b, int height, int table) {
  check_info_t ci;
  attack_check_info(b, &ci);
  move_picker_t p;
  picker_init(&picker_ctx, &p, b, &ci, height, table);
  // A peeked move gets its key computed, so it must be a move of this
  // position, never a stored table move or killer.
  move_list_t generated;
  gen_pseudo_moves(&generated, b);
  std::vector<int> out;
  for (int m = picker_next(&p); m != move_none; m = picker_next(&p)) {
    out.push_back(m);
    int peek = picker_peek(&p);
    EXPECT_TRUE(peek == move_none || move_list_contains(&generated, peek)) << "peeked " << move_text(peek);
  }
  EXPECT_EQ(picker_next(&p), move_none) << "an exhausted picker must stay exhausted";
  return out;
}

std::vector<int> pick_quiescence(board_t* b) {
  check_info_t ci;
  attack_check_info(b, &ci);
  move_picker_t p;
  picker_init_qs(&p, b, &ci);
  std::vector<int> out;
  for (int m = picker_next_qs(&p); m != move_none; m = picker_next_qs(&p)) out.push_back(m);
  EXPECT_EQ(picker_next_qs(&p), move_none);
  return out;
}

int move_of(const char* text, const board_t* b) {
  int m = move_from_text(text, b);
  EXPECT_NE(m, move_none) << text;
  return m;
}

class PickerTest : public ::testing::Test {
 protected:
  void SetUp() override { ordering_init(&picker_ctx); }
  void TearDown() override { ordering_init(&picker_ctx); }
  board_t board;
};

// ---------------------------------------------------------------------------
// Whole perft trees: every node, several table-move and killer settings.

struct walk_case_t {
  const char* name;
  const char* fen;
  int depth;
};

const walk_case_t walk_cases[] = {
    {"Start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 3},
    {"Kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3},
    {"RookEndgame", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 3},
    {"Promotions", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3},
    {"ChecksAndCastling", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 2},
    {"UnderPromotions", "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 3},
    {"EnPassantEvasion", "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1", 3},
};

void PrintTo(const walk_case_t& c, std::ostream* os) { *os << c.fen; }

class PickerWalk : public ::testing::TestWithParam<walk_case_t> {
 protected:
  void SetUp() override {
    ordering_init(&picker_ctx);
    // Few distinct values, so both ordering by history and its ties matter.
    for (int i = 0; i < HISTORY_COUNTERS; i++) picker_ctx.history[i] = (uint16_t)((i * 7919) % 4);
  }
  void TearDown() override { ordering_init(&picker_ctx); }

  void check_node(board_t* b, int height) {
    std::vector<int> legal = legal_moves(b);
    check_info_t ci;
    attack_check_info(b, &ci);
    bool in_check = ci.checker_count != 0;

    std::vector<int> quiet, tactical;
    for (int m : legal) (move_is_tactical(m, b) ? tactical : quiet).push_back(m);
    unsigned r = (unsigned)(b->hash_key >> 40);
    auto pick = [&](const std::vector<int>& v, unsigned k) { return v.empty() ? 0 : v[k % v.size()]; };
    int any = pick(legal, r);
    int q1 = pick(quiet, r), q2 = pick(quiet, r + 1), t1 = pick(tactical, r);
    // Garbage: a legal move forced to the en-passant kind, a random word
    // shaped like a stored move, and the null move; each is playable only by
    // coincidence, and the model then expects it like any legal move.
    int garbage = (any | 0xC000) & 0xFFFF;
    int noise = (int)((b->hash_key >> 7) & 0xFFFF);
    // Stored moves are real moves of some position: only promotions carry
    // promotion bits.
    if (move_kind(noise) != MOVE_PROMOTION) noise &= 0xCFFF;

    struct variant_t {
      int table, k1, k2;
    };
    const variant_t variants[] = {
        {0, 0, 0},    {any, q1, t1},       {garbage, noise, q1}, {q1, q1, q2},
        {t1, q2, q1}, {move_null, t1, q2}, {noise, 0, q1},
    };

    board_t before;
    memcpy(&before, b, sizeof(board_t));
    for (variant_t v : variants) {
      // The killer update never leaves two equal killers behind.
      if (v.k2 == v.k1) v.k2 = move_none;
      SCOPED_TRACE("after '" + path + "' table " + move_text(v.table) + " killers " +
                   move_text({v.k1, v.k2}));
      picker_ctx.killers[height][0] = (uint16_t)v.k1;
      picker_ctx.killers[height][1] = (uint16_t)v.k2;
      std::vector<int> got = pick_full_width(b, height, v.table);

      std::vector<int> sorted_got = got, sorted_legal = legal;
      std::sort(sorted_got.begin(), sorted_got.end());
      std::sort(sorted_legal.begin(), sorted_legal.end());
      ASSERT_EQ(sorted_got, sorted_legal) << "not every legal move exactly once";
      if (contains(legal, v.table)) {
        ASSERT_EQ(got.front(), v.table);
      }

      std::vector<int> want =
          in_check ? model_evasions(b, &ci, height, v.table) : model_full_width(b, v.table, v.k1, v.k2);
      ASSERT_EQ(move_text(got), move_text(want));
    }
    ASSERT_EQ(move_text(pick_quiescence(b)), move_text(model_quiescence(b, &ci))) << "after '" << path << "'";
    ASSERT_EQ(memcmp(&before, b, sizeof(board_t)), 0) << "the picker must leave the board as it found it";
  }

  std::string path;  // moves from the root, for failure messages

  void walk(board_t* b, int depth, int height) {
    check_node(b, height);
    if (HasFatalFailure() || depth <= 1) return;
    move_list_t list;
    gen_all_legal_moves(&list, b);
    undo_record_t undo;
    size_t path_size = path.size();
    for (int i = 0; i < list.size && !HasFatalFailure(); i++) {
      path += (path.empty() ? "" : " ") + move_text(list.move[i]);
      board_make_move(b, list.move[i], &undo);
      walk(b, depth - 1, height + 1);
      board_unmake_move(b, list.move[i], &undo);
      path.resize(path_size);
    }
  }
};

TEST_P(PickerWalk, EveryNodeMatchesTheOrderingRules) {
  board_t b;
  board_from_fen(&b, GetParam().fen);
  walk(&b, GetParam().depth, 1);
}

INSTANTIATE_TEST_SUITE_P(Positions, PickerWalk, ::testing::ValuesIn(walk_cases),
                         [](const ::testing::TestParamInfo<walk_case_t>& p) { return p.param.name; });

// Perft through the picker alone, with killers and table moves learnt from
// sibling nodes as the search would, must reach the published counts.
uint64_t picker_perft(board_t* b, int depth, int height) {
  int table = picker_ctx.killers[height][1];
  std::vector<int> moves = pick_full_width(b, height, table);
  if (!moves.empty()) history_best_move(&picker_ctx, moves.back(), b, depth, height);
  if (depth <= 1) return moves.size();
  uint64_t total = 0;
  undo_record_t undo;
  for (int m : moves) {
    board_make_move(b, m, &undo);
    total += picker_perft(b, depth - 1, height + 1);
    board_unmake_move(b, m, &undo);
  }
  return total;
}

struct perft_case_t {
  const char* fen;
  int depth;
  uint64_t nodes;
};

TEST_F(PickerTest, PerftThroughThePickerReachesPublishedCounts) {
  const perft_case_t cases[] = {
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3, 97862},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4, 43238},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467},
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379},
  };
  for (const perft_case_t& c : cases) {
    ordering_init(&picker_ctx);
    board_from_fen(&board, c.fen);
    EXPECT_EQ(picker_perft(&board, c.depth, 1), c.nodes) << c.fen;
  }
}

// ---------------------------------------------------------------------------
// One small position, every phase visible.
//
// White Ka1, Nc3, Pb7; Black Kh5, Rh8, Pd5. Nxd5 is a good capture (the pawn
// is undefended); b8=Q loses the queen to the rook; the under-promotions are
// bad by rule.

constexpr const char* PHASES_FEN = "7r/1P6/8/3p3k/8/2N5/8/K7 w - - 0 1";

TEST_F(PickerTest, FullWidthPhasesInOrder) {
  board_from_fen(&board, PHASES_FEN);
  picker_ctx.killers[3][0] = (uint16_t)move_of("c3b5", &board);
  picker_ctx.killers[3][1] = (uint16_t)move_of("c3d5", &board);  // a capture here: not a killer
  picker_ctx.history[history_index(move_of("c3e4", &board), &board)] = 100;

  EXPECT_EQ(move_text(pick_full_width(&board, 3, move_of("a1b2", &board))),
            "a1b2 c3d5 c3b5 c3e4 a1b1 a1a2 c3b1 c3d1 c3a2 c3e2 c3a4 b7b8q b7b8r b7b8b b7b8n");
  // Without table move or killers the quiet moves keep generation order
  // behind the one with history.
  memset(picker_ctx.killers, 0, sizeof(picker_ctx.killers));
  EXPECT_EQ(move_text(pick_full_width(&board, 3, move_none)),
            "c3d5 c3e4 a1b1 a1a2 a1b2 c3b1 c3d1 c3a2 c3e2 c3a4 c3b5 b7b8q b7b8r b7b8b b7b8n");
  // A killer equal to the table move comes once, as the table move.
  picker_ctx.killers[3][0] = (uint16_t)move_of("c3a4", &board);
  EXPECT_EQ(move_text(pick_full_width(&board, 3, move_of("c3a4", &board))),
            "c3a4 c3d5 c3e4 a1b1 a1a2 a1b2 c3b1 c3d1 c3a2 c3e2 c3b5 b7b8q b7b8r b7b8b b7b8n");
  // A bad capture as table move is tried first and not again among the bad ones.
  EXPECT_EQ(move_text(pick_full_width(&board, 3, move_of("b7b8r", &board))),
            "b7b8r c3d5 c3a4 c3e4 a1b1 a1a2 a1b2 c3b1 c3d1 c3a2 c3e2 c3b5 b7b8q b7b8b b7b8n");
}

TEST_F(PickerTest, QuiescenceTriesOnlyGoodCapturesAndQueenPromotions) {
  struct qs_case_t {
    const char* fen;
    const char* moves;
  };
  const qs_case_t cases[] = {
      {PHASES_FEN, "c3d5"},                                 // b8=Q loses, under-promotions never
      {"8/1P6/8/3p3k/8/2N5/8/K7 w - - 0 1", "c3d5 b7b8q"},  // b8 now safe
      {"4k3/2p5/3p4/8/8/8/8/3QK3 w - - 0 1", ""},           // QxP into a pawn's defence
      {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8q"},        // capturing under-promotions dropped
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6"},        // en passant
  };
  for (const qs_case_t& c : cases) {
    board_from_fen(&board, c.fen);
    EXPECT_EQ(move_text(pick_quiescence(&board)), c.moves) << c.fen;
  }
}

TEST_F(PickerTest, QuiescenceInCheckPutsTacticalEvasionsBeforeQuietOnes) {
  struct qs_case_t {
    const char* fen;
    const char* moves;
  };
  const qs_case_t cases[] = {
      // Rook e2 checks: both captures first, the attacker's value deciding.
      {"4k3/8/8/8/8/8/4r3/3QK3 w - - 0 1", "d1e2 e1e2 e1f1"},
      // Blocking by promotion, every kind, before the earlier-generated king
      // moves: a quiet evasion ranks below even a knight promotion.
      {"r6K/2P5/8/8/8/8/8/k7 w - - 0 1", "c7c8q c7c8r c7c8b c7c8n h8g7 h8h7"},
  };
  for (const qs_case_t& c : cases) {
    board_from_fen(&board, c.fen);
    EXPECT_EQ(move_text(pick_quiescence(&board)), c.moves) << c.fen;
  }
}

// ---------------------------------------------------------------------------
// Scores.

struct score_case_t {
  const char* fen;
  const char* move;
  int capture;  // INT_MIN for a quiet move
  int mixed;    // no table move, no killers, empty history
};

const score_case_t score_cases[] = {
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", 5, 4005},      // en passant
    {"4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", "e4d5", 29, 4029},     // PxQ
    {"4k3/2p5/3p4/8/8/8/8/3QK3 w - - 0 1", "d1d6", 1, -27999},   // QxP, defended
    {"4k3/8/3p4/8/8/8/8/3QK3 w - - 0 1", "d1d6", 1, 4001},       // QxP, free
    {"4k3/8/2p5/3b4/8/4N3/8/4K3 w - - 0 1", "e3d5", 16, 4016},   // NxB, defended
    {"4k3/8/2p5/3b4/8/8/8/3RK3 w - - 0 1", "d1d5", 14, -27986},  // RxB, defended
    {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8q", 23, 4023},     // capturing promotion
    {"r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8n", 23, -27977},   // capturing under-promotion
    {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", -1, 3999},       // safe promotion
    {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8r", -2, -28002},
    {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8b", -3, -28003},
    {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8n", -4, -28004},
    {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8q", -1, -28001},  // promotion square held
    {"1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7b8q", 23, 4023},
    {"4k3/8/8/8/8/8/3pK3/8 w - - 0 1", "e2d2", 0, 4000},          // KxP, free
    {"4k3/8/8/8/8/2p5/3pK3/8 w - - 0 1", "e2d2", 0, -28000},      // KxP into a defence
    {"4k3/8/8/8/8/8/3pK3/8 w - - 0 1", "e2e3", INT_MIN, -24000},  // quiet
};

TEST_F(PickerTest, CaptureAndMixedScores) {
  for (const score_case_t& c : score_cases) {
    SCOPED_TRACE(std::string(c.fen) + " " + c.move);
    board_from_fen(&board, c.fen);
    int m = move_of(c.move, &board);
    move_list_t list;
    if (c.capture != INT_MIN) {
      gen_tactical(&list, &board);
      // A second copy keeps every list above the two-move threshold.
      move_list_add(&list, m);
      picker_score_captures(&list, &board);
      auto it = std::find(list.move, list.move + list.size, m);
      ASSERT_NE(it, list.move + list.size);
      EXPECT_EQ(list.value[it - list.move], c.capture);
    }
    gen_pseudo_moves(&list, &board);
    move_list_add(&list, m);
    picker_score_all(&picker_ctx, &list, &board, 5, move_none);
    auto it = std::find(list.move, list.move + list.size, m);
    ASSERT_NE(it, list.move + list.size);
    EXPECT_EQ(list.value[it - list.move], c.mixed);
  }
}

TEST_F(PickerTest, MixedScoresForTableMoveKillersAndHistory) {
  board_from_fen(&board, PHASES_FEN);
  picker_ctx.killers[2][0] = (uint16_t)move_of("c3b5", &board);
  picker_ctx.killers[2][1] = (uint16_t)move_of("c3d5", &board);  // a capture keeps its capture score
  picker_ctx.history[history_index(move_of("c3e4", &board), &board)] = 100;
  move_list_t list;
  gen_all_legal_moves(&list, &board);
  picker_score_all(&picker_ctx, &list, &board, 2, move_of("b7b8n", &board));

  struct want_t {
    const char* move;
    int value;
  };
  const want_t wants[] = {{"b7b8n", 32766}, {"c3d5", 4004},    {"c3b5", 4},      {"c3e4", -23900},
                          {"a1b1", -24000}, {"b7b8q", -28001}, {"b7b8r", -28002}};
  for (const want_t& w : wants) {
    int m = move_of(w.move, &board);
    auto it = std::find(list.move, list.move + list.size, m);
    ASSERT_NE(it, list.move + list.size);
    EXPECT_EQ(list.value[it - list.move], w.value) << w.move;
  }
  // The second killer scores 3 when it is quiet.
  picker_ctx.killers[2][1] = (uint16_t)move_of("c3e2", &board);
  picker_score_all(&picker_ctx, &list, &board, 2, move_none);
  EXPECT_EQ(list.value[std::find(list.move, list.move + list.size, move_of("c3e2", &board)) - list.move], 3);
}

TEST_F(PickerTest, ScoringLeavesShortListsUntouched) {
  board_from_fen(&board, PHASES_FEN);
  move_list_t list;
  list.size = 1;
  list.move[0] = (uint16_t)move_of("c3d5", &board);
  list.value[0] = 1234;
  picker_score_captures(&list, &board);
  picker_score_all(&picker_ctx, &list, &board, 0, move_none);
  EXPECT_EQ(list.value[0], 1234);
}

// ---------------------------------------------------------------------------
// Killers and history.

TEST_F(PickerTest, KillersShiftOnlyForANewFirstKiller) {
  board_from_fen(&board, PHASES_FEN);
  int a = move_of("c3e4", &board), b = move_of("c3b5", &board), c = move_of("a1b2", &board);
  struct step_t {
    int move;
    int k1, k2;
  };
  const step_t steps[] = {
      {a, a, 0},
      {a, a, 0},
      {b, b, a},
      {a, a, b},
      {c, c, a},
      {a, a, c},
      {move_of("c3d5", &board), a, c},  // tactical: nothing changes
  };
  for (const step_t& s : steps) {
    history_best_move(&picker_ctx, s.move, &board, 1, 9);
    EXPECT_EQ(picker_ctx.killers[9][0], s.k1);
    EXPECT_EQ(picker_ctx.killers[9][1], s.k2);
  }
  EXPECT_EQ(picker_ctx.killers[8][0], 0);
  EXPECT_EQ(picker_ctx.killers[10][0], 0);
}

TEST_F(PickerTest, HistoryGrowsByDepthSquaredAndHalvesRoundingUp) {
  board_from_fen(&board, PHASES_FEN);
  int m = move_of("c3e4", &board);
  const int index = WHITE_KNIGHT_12 * 64 + 28;  // knight onto e4
  ASSERT_EQ(history_index(m, &board), index);

  struct history_case_t {
    int start, depth, after, other_after;
  };
  const history_case_t cases[] = {
      {0, 3, 9, 5},          // plain growth
      {16379, 2, 16383, 5},  // at the limit, not beyond it: no halving
      {16380, 2, 8192, 3},   // beyond it: everything halves, rounding up
  };
  for (const history_case_t& c : cases) {
    memset(picker_ctx.history, 0, sizeof(picker_ctx.history));
    picker_ctx.history[index] = (uint16_t)c.start;
    picker_ctx.history[0] = 5;
    picker_ctx.history[1] = 1;
    history_best_move(&picker_ctx, m, &board, c.depth, 0);
    EXPECT_EQ(picker_ctx.history[index], c.after) << c.start;
    EXPECT_EQ(picker_ctx.history[0], c.other_after) << c.start;
    EXPECT_EQ(picker_ctx.history[1], 1) << "a raised counter never falls back to zero";
    EXPECT_EQ(picker_ctx.history[2], 0);
  }
  // A capture leaves the table alone.
  memset(picker_ctx.history, 0, sizeof(picker_ctx.history));
  history_best_move(&picker_ctx, move_of("c3d5", &board), &board, 5, 0);
  EXPECT_EQ(std::count(picker_ctx.history, picker_ctx.history + HISTORY_COUNTERS, 0), HISTORY_COUNTERS);
}

TEST_F(PickerTest, OrderingInitClearsKillersAndHistory) {
  picker_ctx.killers[4][1] = 123;
  picker_ctx.history[700] = 9;
  ordering_init(&picker_ctx);
  EXPECT_EQ(picker_ctx.killers[4][1], 0);
  EXPECT_EQ(picker_ctx.history[700], 0);
  EXPECT_EQ(phase_table[phase_start_main], PHASE_TABLE_MOVE);
}

}  // namespace
