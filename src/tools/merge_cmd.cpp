// merge: the JSON-lines outputs of the shards of one analysis joined into
// input order, as one run on one machine writes it. Each shard's file is in
// input order already, so the files are read side by side, one game at a
// time, in bounded memory.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tools/analyse.h"
#include "tools/record.h"
#include "tools/tool.h"

namespace {

const char merge_usage[] = "usage: zorvek-tool merge FILE...";

// One input file and the single game block read ahead from it. open_shard fills in the header
// fields and the first block, next_game replaces the block, and tool_merge closes the file after
// the last one.
struct shard_file_t {
  std::string name;
  FILE* f = nullptr;
  int line_no = 0;
  int shard = 0, shards = 0;
  std::string header_rest;  // the header without its shard
  bool has_summary = false;
  long long games_seen = -1;
  // The game at hand: its records, ended by its closing or skipped record.
  long long game = 0;  // 0: none left
  std::vector<std::string> block;
  bool skipped = false;
  long long positions = 0;
  std::string fault;  // a message for a game that is not whole
};

bool read_line(shard_file_t* s, std::string* line) {
  line->clear();
  int c;
  while ((c = getc(s->f)) != EOF && c != '\n') *line += (char)c;
  if (c == EOF) return false;  // a line cut short counts as none
  // Standard output on Windows ends its lines in CR LF.
  if (!line->empty() && line->back() == '\r') line->pop_back();
  s->line_no++;
  return true;
}

// Reads the next game's block of a shard file.
void next_game(shard_file_t* s) {
  s->game = 0;
  s->block.clear();
  s->fault.clear();
  s->skipped = false;
  s->positions = 0;
  std::string line;
  std::vector<std::pair<std::string, std::string>> fields;
  long long last_ply = -1;
  while (read_line(s, &line)) {
    // A broken line does not stop the block: the fault is kept for tool_merge to report, and the
    // readable records around it still go out.
    if (!json_fields(line, &fields)) {
      s->fault = "line " + std::to_string(s->line_no) + " is not a record";
      continue;
    }
    // The summary ends the file's part in the merge. After a closed game no record has set s->game
    // again, so it is still 0, which tells tool_merge that nothing is left.
    const std::string* summary = json_field(fields, "summary");
    if (summary != nullptr) {
      std::vector<std::pair<std::string, std::string>> totals;
      json_fields(*summary, &totals);
      s->has_summary = true;
      s->games_seen = json_int(json_field(totals, "games"));
      return;
    }
    long long game = json_int(json_field(fields, "game"));
    if (game < 1) continue;
    if (s->game != 0 && game != s->game) {
      // A game whose closing record is missing: the run stopped in it.
      s->fault = "game " + std::to_string(s->game) + " has no closing record";
    }
    s->game = game;
    s->block.push_back(line);
    long long ply = json_int(json_field(fields, "ply"));
    // A record with a ply is a position; one without is the closing or skipped record that ends
    // the block. This relies on json_int giving a negative number for a missing field.
    if (ply >= 0) {
      if (ply <= last_ply)
        s->fault = "game " + std::to_string(game) + " has ply " + std::to_string(ply) + " twice";
      last_ply = ply;
      s->positions++;
      continue;
    }
    if (json_field(fields, "skipped") != nullptr) {
      s->skipped = true;
      return;
    }
    // Gaps between plies pass the check above and show up here: plies 0, 1 and 3 under a closing
    // record with "positions" 4 give "has 3 of its 4 positions".
    long long count = json_int(json_field(fields, "positions"));
    if (count != s->positions) {
      s->fault = "game " + std::to_string(game) + " has " + std::to_string(s->positions) + " of its " +
                 std::to_string(count) + " positions";
    }
    return;
  }
  // The file ended inside a game. An earlier fault is kept, as it is the more specific one.
  if (s->game != 0 && s->fault.empty())
    s->fault = "game " + std::to_string(s->game) + " has no closing record";
}

// Checks the header and reads the first game, so that tool_merge can compare the files at once. On
// false the message has already been printed.
bool open_shard(const std::string& name, shard_file_t* s) {
  s->name = name;
  s->f = fopen(name.c_str(), "rb");
  if (s->f == nullptr) {
    fprintf(stderr, "zorvek-tool merge: %s: %s\n", name.c_str(), strerror(errno));
    return false;
  }
  std::string line;
  std::vector<std::pair<std::string, std::string>> fields;
  if (!read_line(s, &line) || !json_fields(line, &fields) || json_field(fields, "analyse") == nullptr) {
    fprintf(stderr, "zorvek-tool merge: %s: not the output of zorvek-tool analyse (no header)\n",
            name.c_str());
    return false;
  }
  const std::string* shard = json_field(fields, "shard");
  // The field is raw JSON with its quotes, hence the quotes in the format: "2/4" gives shard 2 of
  // 4.
  if (shard == nullptr || sscanf(shard->c_str(), "\"%d/%d\"", &s->shard, &s->shards) != 2 || s->shards < 1) {
    fprintf(stderr, "zorvek-tool merge: %s: a header without its shard\n", name.c_str());
    return false;
  }
  // The text before the shard field must be equal in all files and is reused for the merged
  // header. It has lost its closing brace, and anything after the shard would be lost too, so the
  // shard has to stay the last field.
  size_t at = line.find(",\"shard\":");
  s->header_rest = line.substr(0, at);
  next_game(s);
  return true;
}

}  // namespace

int tool_merge(int argc, char** argv) {
  if (argc < 2) return tool_usage(merge_usage);
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
      printf("%s\n", merge_usage);
      return ANALYSE_OK;
    }
    // A lone "-" is not an option and is taken as a file name.
    if (argv[i][0] == '-' && argv[i][1] != '\0') {
      fprintf(stderr, "zorvek-tool merge: unknown option %s\n", argv[i]);
      return tool_usage(merge_usage);
    }
  }
  std::vector<std::unique_ptr<shard_file_t>> files;
  for (int i = 1; i < argc; i++) {
    files.push_back(std::make_unique<shard_file_t>());
    if (!open_shard(argv[i], files.back().get())) return ANALYSE_FAILED;
  }
  const shard_file_t& first = *files[0];
  // Checked before anything is printed, so files of different analyses produce no output at all.
  for (const auto& s : files) {
    if (s->header_rest != first.header_rest || s->shards != first.shards) {
      fprintf(stderr, "zorvek-tool merge: %s and %s come from different analyses (their headers differ)\n",
              first.name.c_str(), s->name.c_str());
      return ANALYSE_FAILED;
    }
  }
  bool complete = true;
  // Reports and carries on: the merged records still go to standard output, and the exit code
  // tells that they are incomplete.
  auto problem = [&](const std::string& text) {
    fprintf(stderr, "zorvek-tool merge: %s\n", text.c_str());
    complete = false;
  };
  std::vector<int> shard_seen((size_t)first.shards + 1, 0);
  for (const auto& s : files) shard_seen[(size_t)s->shard]++;
  for (int k = 1; k <= first.shards; k++) {
    if (shard_seen[(size_t)k] == 0)
      problem("shard " + std::to_string(k) + "/" + std::to_string(first.shards) + " missing");
    if (shard_seen[(size_t)k] > 1)
      problem("shard " + std::to_string(k) + "/" + std::to_string(first.shards) + " given twice");
  }
  // The game range of the analysis, from the header.
  long long first_game = 1, last_game = -1;
  {
    // The brace makes the cut header valid JSON again. A range "10-20" sets both ends; "10-" sets
    // just the first, and last_game stays -1, meaning no upper end.
    std::vector<std::pair<std::string, std::string>> fields;
    json_fields(first.header_rest + "}", &fields);
    const std::string* range = json_field(fields, "games");
    if (range != nullptr && sscanf(range->c_str(), "\"%lld-%lld\"", &first_game, &last_game) < 1)
      first_game = 1;
  }
  printf("%s,\"shard\":\"1/1\"}\n", first.header_rest.c_str());
  long long analysed = 0, skipped = 0, positions = 0, expected = first_game;
  for (;;) {
    // Picks the file with the lowest game number. On a tie the file named first wins; the other
    // copy then comes up below expected and is reported as doubled without being printed.
    shard_file_t* next = nullptr;
    for (const auto& s : files) {
      if (s->game != 0 && (next == nullptr || s->game < next->game)) next = s.get();
    }
    if (next == nullptr) break;
    long long game = next->game;
    // With expected at 4 and game 6 next, games 4 and 5 are reported missing.
    for (long long g = expected; g < game; g++) problem("game " + std::to_string(g) + " missing");
    if (game < expected) {
      problem("game " + std::to_string(game) + " doubled (" + next->name + ")");
    } else {
      // A game with a fault is reported but still printed and counted.
      if (!next->fault.empty()) problem(next->name + ": " + next->fault);
      for (const std::string& l : next->block) printf("%s\n", l.c_str());
      (next->skipped ? skipped : analysed)++;
      positions += next->positions;
      expected = game + 1;
    }
    // Only the file just used moves on. This must happen for a doubled game too, or the same block
    // would be picked forever.
    next_game(next);
  }
  long long seen = -1;
  // The shards' summaries must agree on the number of games read; the first one found is the
  // measure for the rest.
  for (const auto& s : files) {
    if (!s->has_summary) {
      problem(s->name + ": no summary: the run did not finish");
    } else if (seen >= 0 && s->games_seen != seen) {
      problem(s->name + ": read " + std::to_string(s->games_seen) + " games, another shard " +
              std::to_string(seen));
    } else {
      seen = s->games_seen;
    }
    fclose(s->f);
  }
  // The last game to expect is the lower of the range's end and the games read: range 10-20 over
  // 15 games ends at 15. Without any summary seen is -1 and the loop does not run.
  long long end = last_game >= 0 && last_game < seen ? last_game : seen;
  for (long long g = expected; g <= end; g++) problem("game " + std::to_string(g) + " missing");
  printf("{\"summary\":{\"games\":%lld,\"analysed\":%lld,\"skipped\":%lld,\"positions\":%lld}}\n",
         seen < 0 ? 0 : seen, analysed, skipped, positions);
  return complete ? ANALYSE_OK : MERGE_INCOMPLETE;
}
