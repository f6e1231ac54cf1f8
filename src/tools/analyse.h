// Batch analysis: the games of PGN or EPD files searched position by
// position, one game per worker, the results written in input order.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/analyse_engine.h"
#include "tools/pgn.h"

// Exit statuses of analyse and merge (README, "Batch analysis").
constexpr int ANALYSE_OK = 0;
constexpr int ANALYSE_FAILED = 1;  // unreadable input, unwritable output, refused resume
constexpr int ANALYSE_USAGE = 2;
constexpr int ANALYSE_SKIPPED = 3;   // done, but some games were skipped
constexpr int MERGE_INCOMPLETE = 4;  // merge: games or plies missing or doubled

// A mate as a White-view number: beyond any centipawn score, nearer mates
// larger.
constexpr int WHITE_CP_MATE = 100000;

struct analyse_budget_t {
  int depth;      // 0 when not the budget
  int64_t nodes;  // 0 when not the budget
  int movetime;   // milliseconds; 0 when not the budget
};

struct analyse_config_t {
  analyse_budget_t budget;
  int hash;  // megabytes
  std::vector<std::pair<std::string, std::string>> options;
  int from_ply;
  int to_ply;  // -1: to the end
  std::string player;
  int64_t first_game;
  int64_t last_game;  // -1: to the end
  int shard;
  int shards;
  int jobs;
  bool pgn;
  int progress;  // -1 quiet, 0 when standard error is a terminal, 1 forced
  std::string output;
  std::vector<std::string> files;
};

// A game checked against the rules, ready for a worker.
struct analyse_position_t {
  int ply;
  std::string fen;
  int played;  // move_none at the end of the game
  std::string played_san;
  bool selected;  // within the ply range and the player filter
};

struct analyse_game_t {
  int64_t index;
  pgn_game_t source;
  std::string start;  // "startpos" or "fen ..."
  std::vector<int> moves;
  std::vector<analyse_position_t> positions;
  std::string skipped;                    // "FILE:LINE: reason" when the game cannot be analysed
  std::vector<analyse_result_t> results;  // one per selected position
};

// The `go` line of a budget.
std::string analyse_go_line(const analyse_budget_t& budget);
// The budget as a record field value and as words ("depth 8").
std::string analyse_budget_json(const analyse_budget_t& budget);
std::string analyse_budget_text(const analyse_budget_t& budget);

// Checks the game's FEN and moves and lists its positions; sets skipped on
// the first fault.
void analyse_prepare(analyse_game_t* game, const analyse_config_t& config);
// Runs the selected positions of a prepared game on a fresh engine record.
void analyse_run_game(analyse_game_t* game, const analyse_budget_t& budget);

// The records of a game: its position records and its closing record (or
// its skipped record), each line ended by a newline.
std::string analyse_game_jsonl(const analyse_game_t& game);
// The game as PGN with the evaluations, marks and better moves.
std::string analyse_game_pgn(const analyse_game_t& game, const std::string& engine_id,
                             const analyse_budget_t& budget);
// White's view of a score: centipawns, or a mate as +-(WHITE_CP_MATE - n).
long long analyse_white_cp(uci_score_t score, bool white_to_move);

int tool_analyse(int argc, char** argv);
int tool_merge(int argc, char** argv);
