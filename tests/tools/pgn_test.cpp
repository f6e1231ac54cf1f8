// The game reader, the FEN check and SAN in both directions.
#include "tools/pgn.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "position/fen.h"
#include "position/gen.h"
#include "position/make.h"
#include "shell/startup.h"
#include "tools/san.h"

namespace {

// fmemopen reads the text where it lies, so the string must live until the file is closed; the
// games returned are used after that. The cast only drops const: the stream is opened for reading.
std::vector<pgn_game_t> read_all(const std::string& text) {
  FILE* f = fmemopen((void*)text.data(), text.size(), "rb");
  // fmemopen may refuse a size of zero, so an empty text is read from /dev/null.
  if (text.empty()) f = fopen("/dev/null", "rb");
  pgn_reader_t reader(f, "in.pgn");
  std::vector<pgn_game_t> games;
  pgn_game_t g;
  while (reader.next(&g)) games.push_back(g);
  fclose(f);
  return games;
}

std::string moves_of(const pgn_game_t& g) {
  std::string s;
  for (const pgn_move_t& m : g.moves) s += (s.empty() ? "" : " ") + m.text;
  return s;
}

struct reader_case_t {
  const char* name;
  std::string text;
  // Per game: its moves joined by blanks, or "!LINE: reason" for an error.
  std::vector<std::string> games;
};

class PgnReader : public ::testing::TestWithParam<reader_case_t> {};

TEST_P(PgnReader, ReadsTheMainLineAndReportsFaultsWithTheirLine) {
  const reader_case_t& c = GetParam();
  std::vector<pgn_game_t> games = read_all(c.text);
  // A different count ends the test here, since the loop uses one index for both lists.
  ASSERT_EQ(games.size(), c.games.size()) << c.name;
  for (size_t i = 0; i < games.size(); i++) {
    std::string got = games[i].error.empty()
                          ? moves_of(games[i])
                          : "!" + std::to_string(games[i].error_line) + ": " + games[i].error;
    EXPECT_EQ(got, c.games[i]) << c.name << " game " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PgnReader,
    ::testing::Values(
        reader_case_t{"empty", "", {}}, reader_case_t{"blank lines only", "\n\n  \n", {}},
        reader_case_t{
            "comments, variations, NAGs and escapes skipped",
            "% an escape line\n[Event \"x\"]\n\n1. e4 {a {comment} e5 (1... c5 (1... e6) 2. Nf3) 2. Nf3 $1 "
            "; rest\nNc6!? 3.Bb5 a6 1-0\n",
            {"e4 e5 Nf3 Nc6 Bb5 a6"}},
        reader_case_t{"CR LF line ends", "[Event \"x\"]\r\n\r\n1. d4 d5\r\n2. c4 *\r\n", {"d4 d5 c4"}},
        reader_case_t{"comment over lines", "1. e4 {a\nlong\ncomment} e5 *\n", {"e4 e5"}},
        reader_case_t{"games without results split at the next tags",
                      "[Event \"a\"]\n\n1. e4 e5\n[Event \"b\"]\n\n1. d4\n",
                      {"e4 e5", "d4"}},
        reader_case_t{"only tags", "[Event \"a\"]\n[Site \"b\"]\n\n[Event \"c\"]\n", {"", ""}},
        reader_case_t{"unterminated comment stops at the next game",
                      "[Event \"a\"]\n\n1. e4 {open\n2. Nf3\n[Event \"b\"]\n\n1. d4 *\n",
                      {"!3: comment not closed", "d4"}},
        reader_case_t{
            "broken tag", "[Event \"a]\n\n1. e4 *\n[Event \"b\"]\n\n1. c4 *\n", {"!1: malformed tag", "c4"}},
        reader_case_t{"unbalanced variation",
                      "1. e4 ) e5 *\n1. d4 (1. c4 *\n",
                      {"!1: ')' without a variation to close", "!2: variation not closed"}},
        reader_case_t{"bytes that are not UTF-8 pass through",
                      "[White \"M\xfcller\"]\n\n1. e4 {\xff\xfe} e5 *\n",
                      {"e4 e5"}},
        reader_case_t{
            "SetUp without FEN", "[SetUp \"1\"]\n\n1. e4 *\n", {"!1: SetUp \"1\" without a FEN tag"}},
        reader_case_t{"EPD lines, one position each",
                      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm e4; id \"start\";\n\n"
                      "8/8/8/8/8/8/8/K6k w - - 0 1\nnonsense here\n",
                      {"", "", "!4: not a FEN or EPD line"}}));

TEST(PgnReader, KeepsTagsTheFenTagAndTheResult) {
  std::vector<pgn_game_t> games = read_all(
      "[White \"A \\\"B\\\" C\"] [Black \"D\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n\n1. e3 Kd7 "
      "1/2-1/2\n");
  ASSERT_EQ(games.size(), 1u);
  ASSERT_NE(pgn_tag(games[0], "White"), nullptr);
  // The backslashes that protect quotes inside a tag are taken out of the value. Two tags on one
  // line are read as two.
  EXPECT_EQ(*pgn_tag(games[0], "White"), "A \"B\" C");
  EXPECT_EQ(*pgn_tag(games[0], "Black"), "D");
  EXPECT_EQ(games[0].fen, "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  EXPECT_EQ(games[0].result, "1/2-1/2");
  EXPECT_EQ(games[0].moves[1].line, 4);
}

TEST(PgnReader, ReadsAGameOfSixHundredPliesAndRefusesOverlongLines) {
  // All 600 plies stand on one line of 2 + 150 x 16 + 2 = 2404 characters, which the reader must
  // still accept.
  std::string text = "1.";
  for (int i = 0; i < 150; i++) text += " Nf3 Nf6 Ng1 Ng8";
  std::vector<pgn_game_t> games = read_all(text + " *\n");
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].moves.size(), 600u);
  // The comment alone is ten characters over the limit. The game it belongs to gets the error, and
  // the next one must still be found and read.
  std::string huge = "1. e4 {" + std::string(PGN_LINE_MAX + 10, 'x') + "} e5 *\n[Event \"b\"]\n\n1. d4 *\n";
  games = read_all(huge);
  ASSERT_EQ(games.size(), 2u);
  EXPECT_NE(games[0].error.find("longer than"), std::string::npos);
  EXPECT_EQ(moves_of(games[1]), "d4");
}

class San : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. The null arguments mean that no hash table or
  // evaluation state is set up: these tests only deal with positions and moves.
  static void SetUpTestSuite() {
    startup_tables();
    startup_option_tables(nullptr, nullptr);
  }
};

TEST_F(San, FenCheckRefusesWhatTheEngineWouldExitOn) {
  struct fen_case_t {
    const char* fen;
    bool ok;
  };
  // Among the refused FENs are a rank of nine squares (4K4 is 4 + 1 + 4), a board of seven ranks
  // and one with two white kings. The accepted ones show what is tolerated: counters left out and
  // repeated blanks.
  const fen_case_t cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", true},
      {"4k3/8/8/8/8/8/8/4K3 b - -", true},
      {"4k3/8/8/8/8/8/8/4K3  w  -  -  3  40", true},
      {"4k3/8/8/8/8/8/8/4K3 w - e3 0 1", false},  // en passant on the mover's side
      {"4k3/8/8/8/8/8/8/4K4 w - - 0 1", false},
      {"4k3/8/8/8/8/8/8 w - - 0 1", false},
      {"4k3/8/8/8/8/8/8/4KK2 w - - 0 1", false},
      {"8/8/8/8/8/8/8/4K3 w - - 0 1", false},
      {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", false},
      {"4k3/8/8/8/8/8/8/4K3 w kK - 0 1", false},
      {"4k3/8/8/8/8/8/8/4K3 w - - zero 1", false},
      {"4k2P/8/8/8/8/8/8/4K3 w - - 0 1", false},         // pawn on the last rank
      {"4k3/4Q3/8/8/8/8/8/4K3 w - - 0 1", false},        // side not to move in check
      {"4k3/8/8/8/1b6/5n2/8/4K3 w - - 0 1", true},       // double check is possible
      {"4k3/8/8/8/1b6/5n2/8/r3K3 w - - 0 1", false},     // triple check is not
      {"4k3/pppppppp/p7/8/8/8/8/4K3 w - - 0 1", false},  // nine pawns
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1 extra", false},
  };
  for (const fen_case_t& c : cases) {
    std::string normal, reason;
    EXPECT_EQ(fen_check(c.fen, &normal, &reason), c.ok) << c.fen << ": " << reason;
  }
  // The normal form has single blanks between the fields and the missing counters filled in as 0
  // 1.
  std::string normal, reason;
  ASSERT_TRUE(fen_check("4k3/8/8/8/8/8/8/4K3  b  -  -", &normal, &reason));
  EXPECT_EQ(normal, "4k3/8/8/8/8/8/8/4K3 b - - 0 1");
}

TEST_F(San, ReadsAndWritesMovesAsPgnWritesThem) {
  struct san_case_t {
    const char* fen;
    const char* text;
    const char* uci;  // "" for an error
    const char* san;  // the move written back, or the error
  };
  // In the castling position Rd1 and Rf1 need no file letter, because the king on e1 blocks the
  // other rook. Rooks on a1 and a3 share a file, so the rank decides: R3a2. With queens on a1, a3
  // and c3 the file fits two and the rank fits two, so the whole square is written: Qa3b2. What is
  // written back may differ from what was read: zeros become letters, and a missing mate sign is
  // added.
  const san_case_t cases[] = {
      {START_FEN, "e4", "e2e4", "e4"},
      {START_FEN, "Nf3", "g1f3", "Nf3"},
      {START_FEN, "g1f3", "g1f3", "Nf3"},
      {START_FEN, "Ng1-f3", "g1f3", "Nf3"},
      {START_FEN, "e5", "", "illegal"},
      {START_FEN, "Zz9", "", "not a move"},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "O-O", "e1g1", "O-O"},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "0-0-0", "e1c1", "O-O-O"},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "Rd1", "a1d1", "Rd1"},
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "Rf1", "h1f1", "Rf1"},
      {"4k3/8/8/8/8/8/8/R4R1K w - - 0 1", "Rd1", "", "ambiguous (Rad1 Rfd1)"},
      {"4k3/8/8/8/8/8/8/R4R1K w - - 0 1", "Rad1", "a1d1", "Rad1"},
      {"4k3/8/8/8/8/R7/8/R5K1 w - - 0 1", "R3a2", "a3a2", "R3a2"},
      {"4k3/8/8/8/8/Q1Q5/8/Q5K1 w - - 0 1", "Qa3b2", "a3b2", "Qa3b2"},
      {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b8=Q+", "b7b8q", "b8=Q+"},
      {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b8N", "b7b8n", "b8=N"},
      {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b8", "", "illegal"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "exd6", "e5d6", "exd6"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "exd6e.p.", "e5d6", "exd6"},
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "Rd8", "d1d8", "Rd8#"},
      {"4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", "Kxd2", "e1d2", "Kxd2"},
  };
  for (const san_case_t& c : cases) {
    board_t board;
    board_from_fen(&board, c.fen);
    std::string reason;
    int m = san_to_move(&board, c.text, &reason);
    // An empty uci marks a text that must be refused. The san field then holds the expected
    // reason, and there is no move to write back.
    if (*c.uci == '\0') {
      EXPECT_EQ(m, move_none) << c.text;
      EXPECT_EQ(reason, c.san) << c.text;
      continue;
    }
    // Fatal, because the two checks below need a real move to write.
    ASSERT_NE(m, move_none) << c.fen << " " << c.text << ": " << reason;
    EXPECT_EQ(move_to_uci(m), c.uci) << c.text;
    EXPECT_EQ(move_to_san(&board, m), c.san) << c.text;
  }
}

// Every legal move of a few busy positions, written and read back.
TEST_F(San, EveryLegalMoveSurvivesTheRoundTrip) {
  // Between them the positions have castling on both wings and a pawn on d7 that can promote by
  // taking on c8, so one pair of squares stands for several moves that only the promotion piece
  // tells apart.
  const char* fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
  };
  for (const char* fen : fens) {
    board_t board;
    board_from_fen(&board, fen);
    move_list_t legal;
    gen_all_legal_moves(&legal, &board);
    // The list belongs to the position set up above, so writing and reading a move must both leave
    // the board as they found it. The text is compared through the move it leads back to, not by
    // its spelling.
    for (int i = 0; i < legal.size; i++) {
      std::string san = move_to_san(&board, legal.move[i]);
      std::string reason;
      EXPECT_EQ(san_to_move(&board, san, &reason), legal.move[i]) << fen << " " << san << " " << reason;
    }
  }
}

TEST_F(San, FenOutIsTheFenIn) {
  for (const char* fen : {START_FEN, "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
                          "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 23"}) {
    board_t board;
    board_from_fen(&board, fen);
    std::string text = fen;
    // board_to_fen is given the move number as an argument. It is taken from the text after the
    // last blank, such as 23 in the third FEN; atoi skips the blank itself.
    EXPECT_EQ(board_to_fen(&board, atoi(text.substr(text.rfind(' ')).c_str())), fen);
  }
}

}  // namespace

namespace {

// Every FEN the check lets through must set up without the engine's fatal
// exit (which would end a whole batch): thousands of mutations of real FENs,
// each accepted one handed to the engine's reader. A fault ends this test's
// process with the reader's message.
TEST_F(San, EveryFenTheCheckPassesTheEngineSetsUp) {
  const char* seeds[] = {
      START_FEN,
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "4k3/8/8/8/1b6/5n2/8/4K3 w - - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq e3 0 1",
      "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
  };
  const char alphabet[] = "pnbrqkPNBRQK12345678/ wb-KQkqabcdefgh0369";
  // A fixed seed makes the same 60000 texts in every run, so a failure can be repeated.
  uint32_t seed = 12345;
  auto next = [&]() {
    // A linear congruential generator that relies on unsigned arithmetic wrapping at 32 bits. Its
    // lowest bits repeat after short periods, so eight are shifted away and the next 24 are used.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xFFFFFF;
  };
  int accepted = 0;
  for (int i = 0; i < 60000; i++) {
    std::string fen = seeds[next() % (sizeof(seeds) / sizeof(seeds[0]))];
    // One to three edits for each text: a character replaced, inserted or removed. The seeds are
    // far longer than three characters, so the text never becomes empty and the remainder below is
    // never taken by zero.
    for (int k = 1 + (int)(next() % 3); k > 0; k--) {
      size_t at = next() % fen.size();
      // The size less one keeps the string's closing zero byte out of the choice.
      char c = alphabet[next() % (sizeof(alphabet) - 1)];
      switch (next() % 3) {
        case 0:
          fen[at] = c;
          break;
        case 1:
          fen.insert(fen.begin() + (long)at, c);
          break;
        default:
          fen.erase(at, 1);
          break;
      }
    }
    std::string normal, reason;
    if (!fen_check(fen, &normal, &reason)) continue;
    board_t board;
    // The reader gets the normal form and not the mutated text. It ends the process on a FEN it
    // can't use, so getting past this call is the test.
    board_from_fen(&board, normal.c_str());
    accepted++;
  }
  // A check that refused everything would never reach the reader and would pass without this.
  EXPECT_GT(accepted, 1000) << "the mutations should leave many FENs valid";
}

// Garbage in, games or errors out: no crash, no endless loop, every byte read.
TEST(PgnReader, SurvivesArbitraryBytes) {
  uint32_t seed = 99;
  // Pieces of PGN syntax rather than random bytes, so that comments, variations, tags and line
  // ends open and close in every odd order.
  const std::string pieces[] = {"[Event \"x\"]\n",
                                "{",
                                "}",
                                "(",
                                ")",
                                ";",
                                "\n",
                                "1.",
                                "e4 ",
                                "Nf3 ",
                                "1-0",
                                "*",
                                "$3",
                                "%",
                                "\r\n",
                                "[",
                                "\"",
                                "O-O",
                                "\xff",
                                " "};
  // 300 texts of 200 pieces each. read_all returns only when the reader reports no further game,
  // so a reader that stopped advancing would hang here.
  for (int round = 0; round < 300; round++) {
    std::string text;
    for (int k = 0; k < 200; k++) {
      seed = seed * 1103515245u + 12345u;
      text += pieces[(seed >> 8) % (sizeof(pieces) / sizeof(pieces[0]))];
    }
    std::vector<pgn_game_t> games = read_all(text);
    for (const pgn_game_t& g : games) {
      // A game that carries an error must also say on which line, counted from 1.
      EXPECT_TRUE(g.error.empty() || g.error_line >= 1) << text;
    }
  }
}

}  // namespace
