// zorvek-tool analyse and merge run as a script runs them: results equal to
// the engine's own over UCI, the same records whatever the jobs or shards,
// resumption after a cut, and bad input that loses nothing else.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/engine_process.h"
#include "support/tool_run.h"
#include "tools/record.h"

namespace {

using std::string;
using std::vector;

const string DATA = ZORVEK_TEST_DATA;

// A folder of its own for each test, removed after it.
class Analyse : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's real name over the X's, so this has to be a writable array and
    // not a pointer to a literal.
    char name[] = "/tmp/zorvek-analyse-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    dir_ = name;
  }
  void TearDown() override {
    string command = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }
  string path(const string& name) const { return dir_ + "/" + name; }
  string write(const string& name, const string& text) const {
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // text is in the file before a tool is started on the path.
    std::ofstream(path(name), std::ios::binary) << text;
    return path(name);
  }
  string dir_;
};

// A file that does not exist reads as an empty string, not as a failure. The kill test relies on
// this while it polls for output that may not have been created yet.
string read_file(const string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The records without their one field that is not a result: the time.
string without_ms(const vector<string>& lines) {
  string out;
  for (string l : lines) {
    size_t at = l.find(",\"ms\":");
    // Erases from the comma up to the closing brace but not the brace itself, so a record ending
    // in ,"ms":12} ends in } afterwards. Lines without the field pass unchanged.
    if (at != string::npos) l.erase(at, l.find('}', at) - at);
    out += l + "\n";
  }
  return out;
}

// The newlines are dropped, and a last line without one still counts as a line. Code that turns
// line lengths back into file offsets has to add one byte for each newline.
vector<string> lines_of(const string& text) {
  vector<string> out;
  std::stringstream in(text);
  string l;
  while (std::getline(in, l)) out.push_back(l);
  return out;
}

const char GAMES[] =
    "[Event \"one\"]\n[White \"Ann\"]\n[Black \"Bea\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 "
    "1/2-1/2\n\n"
    "[Event \"two\"]\n[White \"Bea\"]\n[Black \"Ann\"]\n[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 "
    "1\"]\n\n"
    "1. e4 Kd7 2. Kd2 Kd6 3. Kd3 Ke5 *\n\n"
    "[Event \"three\"]\n\n1. d4 d5 2. c4 e6 3. Nc3 Nf6 4. Bg5 Be7 *\n\n"
    "[Event \"four\"]\n\n1. c4 e5 2. g3 Nf6 *\n\n"
    "[Event \"five\"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n";

// One setting written twice: as arguments for the tool and as the setoption lines that give the
// engine the same state. The two halves must be changed together, or the comparison is between
// different searches.
struct uci_case_t {
  vector<string> tool_args;
  vector<string> setoptions;
};

// Analyse is already a ::testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class AnalyseOverUci : public Analyse, public ::testing::WithParamInterface<uci_case_t> {};

// The tool's options reach each worker's record as setoption reaches the
// engine: the table size and a weight change the searches, and still agree.
INSTANTIATE_TEST_SUITE_P(Options, AnalyseOverUci,
                         ::testing::Values(uci_case_t{{}, {}},
                                           uci_case_t{{"--hash", "4", "--option", "King Safety=150"},
                                                      {"setoption name Hash value 4",
                                                       "setoption name King Safety value 150"}}));

// Replays every analysed position through a real engine and compares score, best move, node count
// and variation. The record's fields come back as raw JSON text, so strings still have their
// quotes and the variation its brackets; the substr calls below take them off.
TEST_P(AnalyseOverUci, EqualsTheEngineDrivenOverUci) {
  string games = write("g.pgn", GAMES);
  vector<string> args = {"analyse", "--depth", "5", "--quiet"};
  for (const string& a : GetParam().tool_args) args.push_back(a);
  args.push_back(games);
  tool_run_t r = run_tool(args);
  ASSERT_EQ(r.status, 0) << r.err;
  engine_process_t engine;
  for (const string& line : GetParam().setoptions) engine.send(line);
  vector<string> lines;
  std::vector<std::pair<string, string>> f;
  int checked = 0;
  string previous_game, position, moves;
  for (const string& record : r.out) {
    ASSERT_TRUE(json_fields(record, &f)) << record;
    // Lines about the run or a whole game carry no ply and have nothing to replay.
    if (json_field(f, "ply") == nullptr) continue;
    // What a GUI sends: ucinewgame at each game's start, then the position
    // with the game's moves and go.
    string game = *json_field(f, "game");
    if (game != previous_game) {
      engine.send("ucinewgame");
      position = "position fen " + json_field(f, "fen")->substr(1, json_field(f, "fen")->size() - 2);
      moves = "";
    }
    previous_game = game;
    // Sent before the record's own move is added, because that move is played from this position.
    // The text grows from nothing to " moves e2e4" and then " moves e2e4 e7e5"; a record without a
    // played move leaves it as it is.
    engine.send(position + moves);
    const string* played = json_field(f, "played");
    if (played != nullptr) moves += (moves.empty() ? " moves " : " ") + played->substr(1, played->size() - 2);
    engine.send("go depth 5");
    lines.clear();
    ASSERT_TRUE(engine.read_until("bestmove", &lines));
    string score, info_nodes, pv;
    for (const string& l : lines) {
      // Later lines overwrite earlier ones, so the last reported score and variation are kept. The
      // 7 characters of " score " are skipped and the text ends at " time ", which leaves for
      // example "cp 31".
      size_t at = l.find(" score ");
      if (at != string::npos) {
        score = l.substr(at + 7, l.find(" time ") - at - 7);
        pv = l.substr(l.find(" pv ") + 4);
      }
      // The total is read from the lines that begin this way, again keeping the last one. From "
      // nodes 1234 nps" the 7 characters of " nodes " are skipped and 1234 remains.
      if (l.rfind("info time ", 0) == 0)
        info_nodes = l.substr(l.find(" nodes ") + 7, l.find(" nps") - l.find(" nodes ") - 7);
    }
    // "bestmove " is 9 characters long, so "bestmove e2e4 ponder e7e5" gives e2e4. With no second
    // blank the search finds nothing and the rest of the line is taken.
    string best = lines.back().substr(9, lines.back().find(' ', 9) - 9);
    const string* s = json_field(f, "score");
    // Turns {"cp":31} into the engine's form "cp 31": the name lies between the quotes, the number
    // between the colon and the brace. A null score becomes an empty string, which matches an
    // engine that reported no score for the position.
    string tool_score = *s == "null" ? ""
                                     : s->substr(2, s->find('"', 2) - 2) + " " +
                                           s->substr(s->find(':') + 1, s->size() - s->find(':') - 2);
    EXPECT_EQ(tool_score, score) << record;
    // 0000 is the UCI null move, the answer when there is no move to play, as after the mate that
    // ends the fifth game; the record says null there.
    EXPECT_EQ(*json_field(f, "best"), best == "0000" ? "null" : "\"" + best + "\"") << record;
    EXPECT_EQ(*json_field(f, "nodes"), info_nodes) << record;
    // Rewrites ["e2e4","e7e5"] as e2e4 e7e5, the way the engine prints a variation.
    string tool_pv;
    for (char c : *json_field(f, "pv")) {
      if (c == ',')
        tool_pv += ' ';
      else if (c != '"' && c != '[' && c != ']')
        tool_pv += c;
    }
    // Without a score line no variation was read from the engine either, so there is nothing to
    // compare with.
    if (!score.empty()) {
      EXPECT_EQ(tool_pv, pv) << record;
    }
    checked++;
  }
  // The games have 8, 6, 8, 4 and 4 plies, and each gives one position more than its plies: 35 in
  // all. Without this count, records that were missing or passed over would not fail the test.
  EXPECT_EQ(checked, 9 + 7 + 9 + 5 + 5);
}

TEST_F(Analyse, SameRecordsForAnyJobsAndAThreeShardMerge) {
  string games = write("g.pgn", GAMES);
  tool_run_t one = run_tool({"analyse", "--depth", "4", "--jobs", "1", games});
  ASSERT_EQ(one.status, 0) << one.err;
  tool_run_t many = run_tool({"analyse", "--depth", "4", "--jobs", "3", games});
  ASSERT_EQ(many.status, 0) << many.err;
  EXPECT_EQ(without_ms(one.out), without_ms(many.out));
  vector<string> shard_files;
  // Every shard reads the same file and writes only its share. The messages checked below show the
  // split: game 1 is in the first shard and game 2 in the second.
  for (int k = 1; k <= 3; k++) {
    string out = path("shard" + std::to_string(k) + ".jsonl");
    tool_run_t s =
        run_tool({"analyse", "--depth", "4", "--shard", std::to_string(k) + "/3", "--output", out, games});
    ASSERT_EQ(s.status, 0) << s.err;
    shard_files.push_back(out);
  }
  // In any order of the files.
  tool_run_t merged = run_tool({"merge", shard_files[2], shard_files[0], shard_files[1]});
  ASSERT_EQ(merged.status, 0) << merged.err;
  EXPECT_EQ(without_ms(merged.out), without_ms(one.out));

  // Status 4 stands for shards that belong together but do not make up the whole, either because
  // games are missing or because some come twice. The message names the shard and the game.
  tool_run_t partial = run_tool({"merge", shard_files[0], shard_files[2]});
  EXPECT_EQ(partial.status, 4);
  EXPECT_NE(partial.err.find("shard 2/3 missing"), string::npos) << partial.err;
  EXPECT_NE(partial.err.find("game 2 missing"), string::npos) << partial.err;
  tool_run_t doubled = run_tool({"merge", shard_files[0], shard_files[1], shard_files[2], shard_files[0]});
  EXPECT_EQ(doubled.status, 4);
  EXPECT_NE(doubled.err.find("game 1 doubled"), string::npos) << doubled.err;
  // The right shard of the right games, but searched to depth 2 instead of 4. Merging it would mix
  // two budgets in one result, so it is refused with status 1 rather than reported as a gap.
  string other = path("other.jsonl");
  ASSERT_EQ(run_tool({"analyse", "--depth", "2", "--shard", "2/3", "--output", other, games}).status, 0);
  tool_run_t unrelated = run_tool({"merge", shard_files[0], other, shard_files[2]});
  EXPECT_EQ(unrelated.status, 1);
  EXPECT_NE(unrelated.err.find("different analyses"), string::npos) << unrelated.err;
}

TEST_F(Analyse, ResumesAfterACutWithoutADuplicate) {
  string games = write("g.pgn", GAMES);
  string out = path("run.jsonl");
  vector<string> args = {"analyse", "--depth", "4", "--output", out, games};
  ASSERT_EQ(run_tool(args).status, 0);
  const string whole = read_file(out);
  vector<string> lines = lines_of(whole);
  // Cut in the middle of a line of the third game, as a power cut leaves it.
  size_t cut = 0;
  // at is the byte offset of line i: each line passed adds its length and one for the newline that
  // lines_of dropped. The step adds the length before i moves on, since it needs the line just
  // passed. The cut falls half-way through the chosen record.
  for (size_t i = 0, at = 0; i < lines.size(); at += lines[i].size() + 1, i++) {
    if (lines[i].rfind("{\"game\":3,\"ply\":4,", 0) == 0) cut = at + lines[i].size() / 2;
  }
  // Zero means the record was not found. Truncating there would empty the file, and the run below
  // would start afresh instead of resuming.
  ASSERT_GT(cut, 0u);
  ASSERT_EQ(truncate(out.c_str(), (off_t)cut), 0);
  tool_run_t again = run_tool(args);
  ASSERT_EQ(again.status, 0) << again.err;
  // The order of the lines is compared too, so the resumed records must follow the kept ones as in
  // a run without a cut.
  EXPECT_EQ(without_ms(lines_of(read_file(out))), without_ms(lines));
  // A finished run run again changes nothing.
  ASSERT_EQ(run_tool(args).status, 0);
  EXPECT_EQ(without_ms(lines_of(read_file(out))), without_ms(lines));
  // Another budget, other options or other input: refused, the file kept.
  const string kept = read_file(out);
  for (const vector<string>& other :
       {vector<string>{"analyse", "--depth", "5", "--output", out, games},
        vector<string>{"analyse", "--depth", "4", "--option", "Material=120", "--output", out, games},
        vector<string>{"analyse", "--depth", "4", "--output", out,
                       write("h.pgn", string(GAMES) + "\n1. e4 *\n")}}) {
    tool_run_t refused = run_tool(other);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("not resumed"), string::npos) << refused.err;
  }
  // Compared byte for byte, times included: a refused run may not even rewrite the file with equal
  // results.
  EXPECT_EQ(read_file(out), kept);
}

// An option's name is matched as setoption matches it: the header keeps the
// table's spelling, so a resume does not depend on how the name was typed.
TEST_F(Analyse, OptionNamesKeepTheTablesSpelling) {
  string games = write("g.pgn", GAMES);
  string out = path("named.jsonl");
  ASSERT_EQ(run_tool({"analyse", "--depth", "2", "--option", "material=120", "--output", out, games}).status,
            0);
  EXPECT_NE(read_file(out).find("\"options\":{\"Material\":\"120\"}"), string::npos) << read_file(out);
  // A third spelling must match the header written from the first.
  tool_run_t again =
      run_tool({"analyse", "--depth", "2", "--option", "MATERIAL=120", "--output", out, games});
  EXPECT_EQ(again.status, 0) << again.err;
}

// A run killed while its workers are busy, then run again: the records of
// the killed run's complete games stay, nothing is written twice.
TEST_F(Analyse, ResumesAfterAKill) {
  const string games = DATA + "/selfplay.pgn";
  const string out = path("killed.jsonl");
  vector<string> args = {"analyse", "--depth", "3", "--games", "1-10", "--jobs", "2", "--output", out, games};
  string bin = engine_binary_path("zorvek-tool");
  vector<char*> argv = {const_cast<char*>(bin.c_str())};
  // argv holds pointers into bin and args, so neither may be changed or destroyed before the
  // spawn. The null pointer below ends the list.
  for (string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, bin.c_str(), nullptr, nullptr, argv.data(), environ), 0);
  // Until two games are written, then at once.
  auto start = std::chrono::steady_clock::now();
  while (ms_since(start) < 60000) {
    string text = read_file(out);
    // Counts the places where "positions": stands in the output so far, taken as the mark of a
    // finished game. With two there is something for the resumed run to keep, while most of the
    // ten games are still to come.
    size_t closed = 0;
    for (size_t at = text.find("\"positions\":"); at != string::npos;
         at = text.find("\"positions\":", at + 1))
      closed++;
    if (closed >= 2) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // SIGKILL can't be caught, so the tool has no chance to finish a line or tidy its file. Until
  // waitpid collects it the child keeps its pid, so the signal can't reach another process even if
  // the run has just ended.
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it was killed: make it longer";
  tool_run_t again = run_tool(args);
  ASSERT_EQ(again.status, 0) << again.err;
  // The reference is one uninterrupted run to standard output, with no jobs option given; only the
  // times may differ from the resumed file.
  tool_run_t whole = run_tool({"analyse", "--depth", "3", "--games", "1-10", games});
  ASSERT_EQ(whole.status, 0);
  EXPECT_EQ(without_ms(lines_of(read_file(out))), without_ms(whole.out));
}

TEST_F(Analyse, ProgressBarOnRequestOnly) {
  string games = write("g.pgn", GAMES);
  tool_run_t shown = run_tool({"analyse", "--depth", "2", "--progress", games});
  EXPECT_EQ(shown.status, 0);
  // 35 is the number of positions in GAMES, the same total the comparison over UCI counts.
  EXPECT_NE(shown.err.find("/35 positions"), string::npos) << shown.err;
  EXPECT_NE(shown.err.find("left 0:00:00"), string::npos) << shown.err;
  tool_run_t quiet = run_tool({"analyse", "--depth", "2", "--quiet", games});
  EXPECT_EQ(quiet.err, "");
  // The bar goes to standard error alone, so asking for it must leave the records as they are.
  EXPECT_EQ(without_ms(shown.out), without_ms(quiet.out));
  // Not a terminal: no bar unless asked.
  EXPECT_EQ(run_tool({"analyse", "--depth", "2", games}).err, "");
}

TEST_F(Analyse, BadGamesAreSkippedWithTheirPlaceAndTheRestAnalysed) {
  string games = write("bad.pgn",
                       "[Event \"ok\"]\n\n1. e4 e5 *\n\n"
                       "[Event \"illegal\"]\n\n1. e4 e5\n2. Ke3 *\n\n"
                       "[Event \"ambiguous\"]\n[FEN \"4k3/8/8/8/8/8/8/R4R1K w - - 0 1\"]\n\n1. Rd1 *\n\n"
                       "[Event \"bad fen\"]\n[FEN \"4k3/8/8/8/8/8/8/4K3 w - e3 0 1\"]\n\n1. Kd2 *\n\n"
                       "[Event \"broken tag]\n\n1. e4 *\n\n"
                       "[Event \"open comment\"]\n\n1. e4 { never closed\n\n"
                       "[Event \"last\"]\r\n\r\n1. d4 *\r\n");
  tool_run_t r = run_tool({"analyse", "--depth", "2", games});
  // Status 3 tells a script that the run went through but some games were left out.
  EXPECT_EQ(r.status, 3);
  for (const char* message :
       {"bad.pgn:8: game 2: illegal move 2. Ke3", "bad.pgn:13: game 3: ambiguous move 1. Rd1 (Rad1 Rfd1)",
        "bad.pgn:16: game 4: bad FEN: a FEN en-passant square that cannot be one",
        "bad.pgn:20: game 5: malformed tag", "bad.pgn:26: game 6: comment not closed"}) {
    EXPECT_NE(r.err.find(message), string::npos) << message << "\n" << r.err;
  }
  ASSERT_FALSE(r.out.empty());
  // Game 1 has two plies and so three positions, game 7 has one ply and two positions: five
  // together. The five faulty games add none.
  EXPECT_EQ(r.out.back(), "{\"summary\":{\"games\":7,\"analysed\":2,\"skipped\":5,\"positions\":5}}");
  EXPECT_TRUE(tool_has_line_starting(r, "{\"game\":7,\"ply\":1,"));
  EXPECT_TRUE(tool_has_line_starting(r, "{\"game\":2,\"skipped\":\""));
}

TEST_F(Analyse, FiltersAndOddInputs) {
  string games = write("g.pgn", GAMES);
  // Ann is to move in game 1 at the even plies, in game 2 at the odd ones.
  tool_run_t r = run_tool({"analyse", "--depth", "1", "--player", "ann", "--games", "1-2", "--from-ply", "2",
                           "--to-ply", "5", games});
  ASSERT_EQ(r.status, 0) << r.err;
  vector<string> plies;
  for (const string& l : r.out) {
    // Cut before the FEN, so that only the game and ply are compared. The player was given in
    // lower case and must still match the tag; plies 2 to 5 leave two positions in each of the two
    // games.
    if (l.find("\"ply\":") != string::npos) plies.push_back(l.substr(0, l.find(",\"fen\"")));
  }
  EXPECT_EQ(plies, (vector<string>{"{\"game\":1,\"ply\":2", "{\"game\":1,\"ply\":4", "{\"game\":2,\"ply\":3",
                                   "{\"game\":2,\"ply\":5"}));
  // An empty file and one of tags alone.
  r = run_tool({"analyse", "--depth", "1", write("empty.pgn", "")});
  // An input without games is not an error: the summary is still written, with zeros.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.back(), "{\"summary\":{\"games\":0,\"analysed\":0,\"skipped\":0,\"positions\":0}}");
  r = run_tool({"analyse", "--depth", "1", write("tags.pgn", "[Event \"x\"]\n[Site \"y\"]\n")});
  EXPECT_EQ(r.status, 0);
  // Tags without moves still make a game, with the starting position as its one record at ply 0.
  EXPECT_TRUE(tool_has_line_starting(r, "{\"game\":1,\"ply\":0,\"fen\":\"rnbqkbnr/"));
  // A game of 600 plies (knights out and back), every position of it.
  string long_game = "[Event \"long\"]\n\n";
  // Each round is four plies and brings the knights home again: 150 x 4 = 600 plies.
  for (int i = 0; i < 150; i++)
    long_game += std::to_string(2 * i + 1) + ". Nf3 Nf6 " + std::to_string(2 * i + 2) + ". Ng1 Ng8\n";
  r = run_tool({"analyse", "--depth", "1", write("long.pgn", long_game + "1/2-1/2\n")});
  EXPECT_EQ(r.status, 0) << r.err;
  // No pawn moves and nothing is captured, so the half-move clock reaches 600 as well, and the
  // move number is 600 / 2 + 1 = 301. The starting position makes 601 positions.
  EXPECT_TRUE(tool_has_line_starting(
      r, "{\"game\":1,\"ply\":600,\"fen\":\"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 600 301\""));
  EXPECT_EQ(r.out.back(), "{\"summary\":{\"games\":1,\"analysed\":1,\"skipped\":0,\"positions\":601}}");
  // EPD lines, and a FIFO read as a stream.
  string fifo = path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening a FIFO for writing waits until someone opens it for reading. The writer therefore runs
  // in the background; otherwise system would not return and the tool would never be started.
  string command = "printf '4k3/8/8/8/8/8/4P3/4K3 w - - bm e3;\\n' > '" + fifo + "' &";
  ASSERT_EQ(system(command.c_str()), 0);
  r = run_tool({"analyse", "--depth", "3", fifo});
  EXPECT_EQ(r.status, 0) << r.err;
  // The EPD line has no move counters; the record's FEN fills them in as 0 1.
  EXPECT_TRUE(tool_has_line_starting(
      r, "{\"game\":1,\"ply\":0,\"fen\":\"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\",\"best\""));
  EXPECT_TRUE(tool_has_line_starting(r, "{\"analyse\":1,"));
  // A directory and a missing file fail before anything is analysed.
  r = run_tool({"analyse", "--depth", "1", dir_});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("is a directory"), string::npos);
  r = run_tool({"analyse", "--depth", "1", path("missing.pgn")});
  EXPECT_EQ(r.status, 1);
  // Not even the header line is written when the input can't be opened.
  EXPECT_TRUE(r.out.empty());
}

TEST_F(Analyse, BadArgumentsGetTheUsageAndStatusTwo) {
  string games = write("g.pgn", GAMES);
  for (const vector<string>& args :
       {vector<string>{"analyse"}, vector<string>{"analyse", "--depth", "0", games},
        vector<string>{"analyse", "--depth", "-3", games}, vector<string>{"analyse", "--nodes", "0", games},
        vector<string>{"analyse", "--movetime", "0", games},
        vector<string>{"analyse", "--depth", "3", "--nodes", "9", games},
        vector<string>{"analyse", "--hash", "2", games},
        vector<string>{"analyse", "--option", "NoSuch=1", games},
        vector<string>{"analyse", "--shard", "4/3", games}, vector<string>{"analyse", "--jobs", "0", games},
        vector<string>{"analyse", "--format", "csv", games}, vector<string>{"analyse", "--bogus", games},
        vector<string>{"analyse", "--games", "5-2", games}, vector<string>{"merge"},
        vector<string>{"merge", "--bogus"}}) {
    tool_run_t r = run_tool(args);
    EXPECT_EQ(r.status, 2) << args[1];
    // The usage shown is that of the subcommand given, taken from the first argument.
    EXPECT_NE(r.err.find("usage: zorvek-tool " + args[0]), string::npos) << r.err;
    // Nothing may reach standard output, where a script would take it for records.
    EXPECT_TRUE(r.out.empty());
  }
  // Help that was asked for is no error: status 0, and standard error stays empty.
  tool_run_t help = run_tool({"analyse", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
}

// The file the page's import test reads: written by this tool from a game
// in which Black hangs the queen.
TEST_F(Analyse, TheSharedAnnotatedGameIsWhatTheToolWrites) {
  tool_run_t r = run_tool({"analyse", "--depth", "6", "--format", "pgn", DATA + "/hanging_piece.pgn"});
  ASSERT_EQ(r.status, 0) << r.err;
  string text;
  // read_line hands the lines over without their newlines; they go back in so that the text can
  // match the file byte for byte.
  for (const string& l : r.out) text += l + "\n";
  EXPECT_EQ(text, read_file(DATA + "/analysed.pgn"))
      << "regenerate with: build/zorvek-tool analyse --depth 6 --format pgn tests/data/hanging_piece.pgn "
         "> tests/data/analysed.pgn";
  // Checked besides the file comparison, because a file regenerated from wrong output would agree
  // with that output but not with these.
  EXPECT_NE(text.find("Qh4??"), string::npos);
  EXPECT_NE(text.find("[%eval "), string::npos);
  EXPECT_NE(text.find("[Annotator \"Zorvek 2.1 Trellow\"]"), string::npos);
  EXPECT_NE(text.find("[AnalysisBudget \"depth 6\"]"), string::npos);
}

}  // namespace
