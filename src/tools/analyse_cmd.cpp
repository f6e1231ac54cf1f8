// analyse: every position of the games of PGN or EPD files, searched as a
// GUI asks the engine for it, written in input order as JSON lines or as
// annotated PGN; resumable, shardable, on every core.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif
#ifdef _WIN32
#include <io.h>
#endif

#include "base/clock.h"
#include "tools/analyse.h"
#include "tools/record.h"
#include "tools/tool.h"

namespace {

const char analyse_usage[] =
    "usage: zorvek-tool analyse [--depth D | --nodes N | --movetime MS] [--hash MB] [--option NAME=VALUE]... "
    "[--from-ply P] [--to-ply P] [--player NAME] [--games A-B] [--shard K/N] [--jobs N] "
    "[--format jsonl|pgn] [--output FILE] [--quiet | --progress] FILE...";

// The engine prunes nothing, so each ply costs several times the last: depth
// 8 takes about a second a middlegame position on one core.
constexpr int ANALYSE_DEFAULT_DEPTH = 8;

// A game's records on the disk before the next game's: a power cut then
// loses at most the game in flight.
void file_sync(FILE* f) {
#ifdef _WIN32
  _commit(_fileno(f));
#else
  // Reaches only what the kernel already has, so write_text flushes the stdio buffer first.
  fsync(fileno(f));
#endif
}

int usage_error(const std::string& what) {
  fprintf(stderr, "zorvek-tool analyse: %s\n", what.c_str());
  return tool_usage(analyse_usage);
}

// Takes 0 by itself, since plies count from 0 while the counts read by tool_parse_count elsewhere
// here start at 1.
bool parse_ply(const char* text, int* value) {
  long long v = 0;
  if (strcmp(text, "0") == 0) {
    *value = 0;
    return true;
  }
  if (!tool_parse_count(text, 100000, &v)) return false;
  *value = (int)v;
  return true;
}

// Takes the first source that gives a count: the scheduler's CPUs per task, the CPUs this process
// may run on, then the machine's. A process pinned to 2 of 16 cores thus starts 2 jobs. If nothing
// is known it is 1.
int default_jobs() {
  const char* slurm = getenv("SLURM_CPUS_PER_TASK");
  long long n = 0;
  if (slurm != nullptr && tool_parse_count(slurm, 4096, &n)) return (int)n;
#ifdef __linux__
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
#endif
  unsigned hw = std::thread::hardware_concurrency();
  return hw > 0 ? (int)hw : 1;
}

// Parses the command line into config; returns -1 to go on, else a status.
int parse_arguments(int argc, char** argv, analyse_config_t* c) {
  c->budget = {0, 0, 0};
  // Starts from the engine's own default, so the header can name the table size even without
  // --hash.
  c->hash = atoi(analyse_engine_option("Hash").c_str());
  c->from_ply = 0;
  c->to_ply = -1;
  c->first_game = 1;
  c->last_game = -1;
  c->shard = 1;
  c->shards = 1;
  c->jobs = 0;
  c->pgn = false;
  c->progress = 0;
  int budgets = 0;
  bool hash_given = false;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    // Moves i onto the option's value, so the loop does not read it as an argument of its own;
    // false when the option is the last word.
    auto value = [&](const char** out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    const char* v = nullptr;
    long long n = 0;
    if (a == "--help" || a == "-h") {
      // A status of its own, on which tool_analyse prints the usage to standard output and ends
      // with success.
      return -2;
    } else if (a == "--depth") {
      if (!value(&v) || !tool_parse_count(v, 63, &n))
        return usage_error("--depth takes a depth from 1 to 63");
      c->budget.depth = (int)n;
      budgets++;
    } else if (a == "--nodes") {
      if (!value(&v) || !tool_parse_count(v, 1000000000000000LL, &n))
        return usage_error("--nodes takes a node count of 1 or more");
      c->budget.nodes = n;
      budgets++;
    } else if (a == "--movetime") {
      if (!value(&v) || !tool_parse_count(v, 100000000, &n))
        return usage_error("--movetime takes milliseconds, 1 or more");
      c->budget.movetime = (int)n;
      budgets++;
    } else if (a == "--hash") {
      if (!value(&v) || !tool_parse_count(v, 1024, &n) || n < 4)
        return usage_error("--hash takes megabytes from 4 to 1024");
      c->hash = (int)n;
      hash_given = true;
    } else if (a == "--option") {
      const char* eq = value(&v) ? strchr(v, '=') : nullptr;
      if (eq == nullptr || eq == v) return usage_error("--option takes NAME=VALUE");
      std::string name(v, (size_t)(eq - v));
      if (name == "Hash") return usage_error("the table size is --hash");
      c->options.emplace_back(name, eq + 1);
    } else if (a == "--from-ply" || a == "--to-ply") {
      int p = 0;
      if (!value(&v) || !parse_ply(v, &p)) return usage_error(a + " takes a ply, 0 or more");
      (a == "--from-ply" ? c->from_ply : c->to_ply) = p;
    } else if (a == "--player") {
      if (!value(&v) || *v == '\0') return usage_error("--player takes a name");
      c->player = v;
    } else if (a == "--games") {
      if (!value(&v)) return usage_error("--games takes A-B, A- or A");
      std::string r = v;
      size_t dash = r.find('-');
      // last stays -1 for an open range: "5-" gives 5 and -1, "5-9" gives 5 and 9, and "5" alone
      // gives 5 and 5.
      long long first = 0, last = -1;
      if (!tool_parse_count(r.substr(0, dash).c_str(), 1000000000000LL, &first))
        return usage_error("--games takes A-B, A- or A (1-based)");
      if (dash == std::string::npos) {
        last = first;
      } else if (dash + 1 < r.size() &&
                 !tool_parse_count(r.substr(dash + 1).c_str(), 1000000000000LL, &last)) {
        return usage_error("--games takes A-B, A- or A (1-based)");
      }
      if (last >= 0 && last < first) return usage_error("--games: the range is empty");
      c->first_game = first;
      c->last_game = last;
    } else if (a == "--shard") {
      if (!value(&v)) return usage_error("--shard takes K/N");
      std::string s = v;
      size_t slash = s.find('/');
      long long k = 0, total = 0;
      if (slash == std::string::npos || !tool_parse_count(s.substr(0, slash).c_str(), 100000, &k) ||
          !tool_parse_count(s.substr(slash + 1).c_str(), 100000, &total) || k > total)
        return usage_error("--shard takes K/N with 1 <= K <= N");
      c->shard = (int)k;
      c->shards = (int)total;
    } else if (a == "--jobs" || a == "-j") {
      if (!value(&v) || !tool_parse_count(v, 4096, &n))
        return usage_error("--jobs takes a count of 1 or more");
      c->jobs = (int)n;
    } else if (a == "--format") {
      if (!value(&v) || (strcmp(v, "jsonl") != 0 && strcmp(v, "pgn") != 0))
        return usage_error("--format is jsonl or pgn");
      c->pgn = strcmp(v, "pgn") == 0;
    } else if (a == "--output" || a == "-o") {
      if (!value(&v) || *v == '\0') return usage_error("--output takes a file");
      c->output = v;
    } else if (a == "--quiet" || a == "-q") {
      c->progress = -1;
    } else if (a == "--progress") {
      c->progress = 1;
    } else if (a == "-" || a[0] != '-') {
      c->files.push_back(a);
    } else {
      return usage_error("unknown option " + a);
    }
  }
  // Counts the options as given, so --depth twice is refused too.
  if (budgets > 1) return usage_error("give one of --depth, --nodes and --movetime");
  if (budgets == 0) c->budget.depth = ANALYSE_DEFAULT_DEPTH;
  if (c->files.empty()) return usage_error("no input file (- reads standard input)");
  if (c->to_ply >= 0 && c->to_ply < c->from_ply) return usage_error("--to-ply is before --from-ply");
  for (auto& o : c->options) {
    if (!analyse_engine_set_option(o.first, o.second))
      return usage_error("no engine option named " + o.first);
    // Names match as setoption matches them, whatever their case: the header
    // keeps the table's own spelling, so a resume does not depend on it.
    o.first = analyse_engine_option_name(o.first);
  }
  if (hash_given) analyse_engine_set_option("Hash", std::to_string(c->hash));
  // Sorted for the header, so giving two different options in the other order still matches on a
  // resume.
  std::sort(c->options.begin(), c->options.end());
  analyse_engine_ready();
  if (c->jobs == 0) c->jobs = default_jobs();
  // Overrides even an explicit --jobs when the engine cannot run several records at once.
  if (!analyse_engine_parallel()) c->jobs = 1;
  return -1;
}

// An input kept open from the first check to the last game. Only a regular one is read twice, by
// prepass and then by the analysis; standard input never counts as regular.
struct input_t {
  std::string name;
  FILE* stream;
  bool regular;
};

// Opens every input before anything is analysed, so a mistyped name costs
// nothing.
bool open_inputs(const analyse_config_t& c, std::vector<input_t>* inputs) {
  for (const std::string& name : c.files) {
    input_t in{name, nullptr, false};
    if (name == "-") {
      in.stream = stdin;
    } else {
      struct stat st;
      if (stat(name.c_str(), &st) != 0) {
        fprintf(stderr, "zorvek-tool analyse: %s: %s\n", name.c_str(), strerror(errno));
        return false;
      }
      // Opening a directory for reading can succeed on Linux and fail only at the first read, so
      // it is caught here.
      if (S_ISDIR(st.st_mode)) {
        fprintf(stderr, "zorvek-tool analyse: %s: is a directory\n", name.c_str());
        return false;
      }
      in.regular = S_ISREG(st.st_mode);
      in.stream = fopen(name.c_str(), "rb");
      if (in.stream == nullptr) {
        fprintf(stderr, "zorvek-tool analyse: %s: %s\n", name.c_str(), strerror(errno));
        return false;
      }
    }
    inputs->push_back(in);
  }
  return true;
}

bool game_wanted(const analyse_config_t& c, int64_t index) {
  if (index < c.first_game || (c.last_game >= 0 && index > c.last_game)) return false;
  // Games are dealt out in turn by their 1-based number in the whole input: shard 2 of 3 takes
  // games 2, 5, 8 and so on. The number does not depend on --games, so shards with the same range
  // never overlap.
  return (index - 1) % c.shards == c.shard - 1;
}

// The positions a game will have analysed, counted from its text alone
// (for the progress total).
int64_t selected_positions(const analyse_config_t& c, const pgn_game_t& g) {
  // A game of 40 moves has 41 positions, plies 0 to 40; from ply 10 that leaves 31. With a player
  // filter about every other one counts, so half is taken, rounded up to 16: an estimate that is
  // good enough for a progress bar.
  int64_t last = (int64_t)g.moves.size();
  if (c.to_ply >= 0) last = std::min<int64_t>(last, c.to_ply);
  int64_t count = std::max<int64_t>(0, last - c.from_ply + 1);
  if (!c.player.empty()) count = (count + 1) / 2;
  return count;
}

struct prepass_t {
  bool known;  // false when an input is a stream (read once)
  uint64_t digest;
  int64_t positions;
};

// Reads the regular files once for their digest and the progress total.
prepass_t prepass(const analyse_config_t& c, const std::vector<input_t>& inputs) {
  prepass_t p{true, 1469598103934665603ULL, 0};
  for (const input_t& in : inputs) {
    // All inputs are looked at before one is read, because a stream consumed here could not be
    // read again for the analysis.
    if (!in.regular) {
      p.known = false;
      return p;
    }
  }
  // Runs on across the files, as `seen` does in tool_analyse; the two must number the games alike.
  int64_t index = 0;
  for (const input_t& in : inputs) {
    pgn_reader_t reader(in.stream, in.name);
    pgn_game_t g;
    while (reader.next(&g)) {
      index++;
      if (game_wanted(c, index)) p.positions += selected_positions(c, g);
    }
    // Each file's digest folded in turn, so moving bytes between files
    // changes the whole.
    p.digest = (p.digest ^ reader.digest()) * 1099511628211ULL;
    // The analysis reads the same stream again from its start.
    rewind(in.stream);
  }
  return p;
}

// The first line of a JSON output, and the key a resume is checked against byte by byte. Whatever
// changes the results has to be in it. The number of jobs and the file names are not, so a run may
// be resumed with another --jobs.
std::string header_record(const analyse_config_t& c, const prepass_t& pre) {
  std::string h = "{\"analyse\":1,\"engine\":" + json_quote(analyse_engine_id()) +
                  ",\"budget\":" + analyse_budget_json(c.budget) + ",\"hash\":" + std::to_string(c.hash) +
                  ",\"options\":{";
  for (size_t i = 0; i < c.options.size(); i++) {
    h += (i ? "," : "") + json_quote(c.options[i].first) + ":" + json_quote(c.options[i].second);
  }
  h += "},\"from_ply\":" + std::to_string(c.from_ply) +
       ",\"to_ply\":" + (c.to_ply < 0 ? std::string("null") : std::to_string(c.to_ply)) +
       ",\"player\":" + (c.player.empty() ? std::string("null") : json_quote(c.player)) + ",\"games\":" +
       json_quote(std::to_string(c.first_game) + "-" +
                  (c.last_game < 0 ? std::string() : std::to_string(c.last_game)));
  char digest[32];
  snprintf(digest, sizeof(digest), "%016llx", (unsigned long long)pre.digest);
  h += ",\"input\":" + (pre.known ? json_quote(digest) : std::string("null"));
  h += ",\"shard\":\"" + std::to_string(c.shard) + "/" + std::to_string(c.shards) + "\"}";
  return h;
}

// What an earlier run of the same command left in the output file.
struct resume_t {
  std::map<int64_t, bool> done;  // game -> skipped
  int64_t positions = 0;
};

// Keeps the complete games of an earlier run and cuts everything after the
// last of them (a game cut short, a line cut in half, the summary).
int resume_read(const analyse_config_t& c, const std::string& header, resume_t* resume) {
  FILE* f = fopen(c.output.c_str(), "rb");
  if (f == nullptr) return errno == ENOENT ? ANALYSE_OK : (perror(c.output.c_str()), ANALYSE_FAILED);
  std::string line;
  long keep = 0;  // bytes of complete games
  long at = 0;
  bool first = true;
  std::map<int64_t, int64_t> counted;
  int ch;
  bool failed = false;
  std::vector<std::pair<std::string, std::string>> fields;
  // `at` is the offset after the line just read, and `keep` the offset after the last complete
  // game. If a run stopped after two position records of game 7, `keep` still points to the end of
  // game 6, and the cut below removes both records so that game 7 is analysed again.
  while (!failed) {
    line.clear();
    while ((ch = getc(f)) != EOF && ch != '\n') line += (char)ch;
    if (ch == EOF) break;  // a last line without its newline was cut
    at += (long)line.size() + 1;
    if (first) {
      first = false;
      if (line != header) {
        std::vector<std::pair<std::string, std::string>> ours, theirs;
        json_fields(header, &ours);
        json_fields(line, &theirs);
        std::string differ;
        for (const auto& f2 : ours) {
          const std::string* t = json_field(theirs, f2.first.c_str());
          if (t == nullptr || *t != f2.second) differ += (differ.empty() ? "" : ", ") + f2.first;
        }
        // Each of our fields matches, yet the lines differ, for instance in field order or by an
        // extra field.
        if (differ.empty()) differ = "format";
        fprintf(stderr,
                "zorvek-tool analyse: %s was written by another analysis (%s differ); not resumed: "
                "remove it or name another --output\n",
                c.output.c_str(), differ.c_str());
        fclose(f);
        return ANALYSE_FAILED;
      }
      keep = at;
      continue;
    }
    if (!json_fields(line, &fields)) break;
    long long game = json_int(json_field(fields, "game"));
    if (game < 1) break;  // the summary, or something we did not write
    if (json_field(fields, "ply") != nullptr) {
      counted[game]++;
    } else if (json_field(fields, "skipped") != nullptr) {
      resume->done[game] = true;
      // A skipped game has this single record, so it is complete at once.
      keep = at;
    } else if (json_int(json_field(fields, "positions")) == counted[game]) {
      // The closing record counts only when it names as many positions as were read for the game;
      // otherwise reading stops and the game is done again.
      resume->done[game] = false;
      resume->positions += counted[game];
      keep = at;
    } else {
      break;
    }
  }
  fclose(f);
  if (first) return ANALYSE_OK;  // empty: a fresh start
  if (truncate(c.output.c_str(), keep) != 0) {
    perror(c.output.c_str());
    return ANALYSE_FAILED;
  }
  return ANALYSE_OK;
}

struct progress_bar_t {
  bool on;
  double start;
  double last;
  int64_t total;  // -1 unknown
  // The widest text shown so far; shorter ones are padded to it, so nothing of a longer one stays
  // on the line.
  int width;
};

void progress_show(progress_bar_t* bar, int64_t done, bool final) {
  if (!bar->on) return;
  double now = clock_wall_seconds();
  // Redraws at most four times a second, except for the last call.
  if (!final && now - bar->last < 0.25) return;
  bar->last = now;
  double rate = now > bar->start ? done / (now - bar->start) : 0.0;
  char text[160];
  int n;
  if (bar->total > 0) {
    int64_t left = std::max<int64_t>(0, bar->total - done);
    long eta = rate > 0 ? (long)(left / rate) : 0;
    // With 50 of 200 done this is 20 * 50 / 200 = 5 marks and 15 blanks. Capping done at the total
    // keeps it within 20, as the estimate may fall short.
    int filled = (int)(20 * std::min<int64_t>(done, bar->total) / bar->total);
    n = snprintf(text, sizeof(text), "analyse [%.*s%*s] %lld/%lld positions %.1f/s left %ld:%02ld:%02ld",
                 filled, "####################", 20 - filled, "", (long long)done, (long long)bar->total,
                 rate, eta / 3600, eta / 60 % 60, eta % 60);
  } else {
    n = snprintf(text, sizeof(text), "analyse %lld positions %.1f/s", (long long)done, rate);
  }
  fprintf(stderr, "\r%-*s", std::max(bar->width, n), text);
  bar->width = std::max(bar->width, n);
  if (final) fprintf(stderr, "\n");
  fflush(stderr);
}

// Games in flight: handed out in input order, written in input order.
struct batch_t {
  std::mutex lock;
  std::condition_variable wake;
  std::deque<std::shared_ptr<analyse_game_t>> waiting;  // not yet taken
  std::deque<std::shared_ptr<analyse_game_t>> order;    // every game not yet written
  // Plain pointers are enough, since `order` owns each game until drain has taken its pointer out
  // of here.
  std::set<analyse_game_t*> finished;
  bool closing = false;
};

// Takes games until `closing` is set and none is waiting, so games already queued are still
// analysed. The lock is not held during the search. Workers and the writer sleep on the same
// condition, hence notify_all: waking a single thread might wake the wrong one.
void worker_main(batch_t* batch, const analyse_budget_t* budget) {
  for (;;) {
    std::shared_ptr<analyse_game_t> game;
    {
      std::unique_lock<std::mutex> hold(batch->lock);
      batch->wake.wait(hold, [&] { return batch->closing || !batch->waiting.empty(); });
      if (batch->waiting.empty()) return;
      game = batch->waiting.front();
      batch->waiting.pop_front();
    }
    analyse_run_game(game.get(), *budget);
    std::lock_guard<std::mutex> hold(batch->lock);
    batch->finished.insert(game.get());
    batch->wake.notify_all();
  }
}

struct writer_t {
  FILE* out;
  bool sync;  // a file of ours: each game made durable before the next
  bool failed;
};

void write_text(writer_t* w, const std::string& text) {
  // After the first failure nothing more is written, so the output ends there and has no gap with
  // later games behind it.
  if (w->failed) return;
  if (fwrite(text.data(), 1, text.size(), w->out) != text.size() || fflush(w->out) != 0) {
    w->failed = true;
    return;
  }
  if (w->sync) file_sync(w->out);
}

}  // namespace

int tool_analyse(int argc, char** argv) {
  analyse_engine_startup();
  analyse_config_t config;
  int status = parse_arguments(argc, argv, &config);
  if (status == -2) {
    printf("%s\n", analyse_usage);
    return ANALYSE_OK;
  }
  if (status >= 0) return status;
  std::vector<input_t> inputs;
  if (!open_inputs(config, &inputs)) return ANALYSE_FAILED;
  // Comes before the output is looked at, because the header a resume compares contains the
  // digest.
  prepass_t pre = prepass(config, inputs);
  std::string header = header_record(config, pre);

  resume_t resume;
  writer_t writer{stdout, false, false};
  if (!config.output.empty()) {
    struct stat st;
    bool exists = stat(config.output.c_str(), &st) == 0 && st.st_size > 0;
    if (exists && config.pgn) {
      fprintf(stderr, "zorvek-tool analyse: %s exists; a PGN output is not resumed (JSON lines are)\n",
              config.output.c_str());
      return ANALYSE_FAILED;
    }
    if (exists && !pre.known) {
      fprintf(stderr,
              "zorvek-tool analyse: %s exists, and a stream cannot be checked against it; not resumed\n",
              config.output.c_str());
      return ANALYSE_FAILED;
    }
    if (exists) {
      int r = resume_read(config, header, &resume);
      if (r != ANALYSE_OK) return r;
    }
    bool empty = stat(config.output.c_str(), &st) != 0 || st.st_size == 0;
    // Appends, so new records follow the games resume_read kept.
    writer.out = fopen(config.output.c_str(), "ab");
    if (writer.out == nullptr) {
      fprintf(stderr, "zorvek-tool analyse: %s: %s\n", config.output.c_str(), strerror(errno));
      return ANALYSE_FAILED;
    }
    writer.sync = true;
    if (empty && !config.pgn) write_text(&writer, header + "\n");
  } else if (!config.pgn) {
    write_text(&writer, header + "\n");
  }

  // Progress covers this run alone, so positions from a resumed file come off the total. A total
  // of -1, when an input is a stream, shows a plain count without bar or time left.
  progress_bar_t bar{config.progress > 0 || (config.progress == 0 && isatty(2) == 1), clock_wall_seconds(),
                     0.0, pre.known ? pre.positions - resume.positions : -1, 0};
  int64_t seen = 0, analysed = 0, skipped = 0, positions = 0;
  for (const auto& d : resume.done) (d.second ? skipped : analysed)++;
  positions = resume.positions;

  batch_t batch;
  std::vector<std::thread> workers;
  const bool threaded = config.jobs > 1;
  for (int i = 0; threaded && i < config.jobs; i++) workers.emplace_back(worker_main, &batch, &config.budget);
  // Enough games ahead of the oldest unfinished one to keep every worker
  // busy while a long game holds up the writing.
  const size_t window = (size_t)config.jobs * 2 + 2;
  std::string engine_id = analyse_engine_id();

  auto finish = [&](analyse_game_t* g) {
    if (!g->skipped.empty()) {
      // Splits "FILE:LINE: reason" at its first colon and space, to put the game number between
      // the place and the reason.
      fprintf(stderr, "%s: game %lld: %s\n", g->skipped.substr(0, g->skipped.find(": ")).c_str(),
              (long long)g->index, g->skipped.substr(g->skipped.find(": ") + 2).c_str());
      skipped++;
      if (bar.total > 0) bar.total -= selected_positions(config, g->source);
    } else {
      analysed++;
      for (const analyse_position_t& p : g->positions) positions += p.selected;
    }
    // In PGN output a skipped game writes nothing and shows up only on standard error; in JSON
    // lines it has a record, so a resume knows it is done.
    write_text(&writer, config.pgn
                            ? (g->skipped.empty() ? analyse_game_pgn(*g, engine_id, config.budget) : "")
                            : analyse_game_jsonl(*g));
  };
  // Writes the finished games at the head of the order until at most
  // `room` games are left in flight.
  auto drain = [&](size_t room) {
    // Only the main thread adds to or takes from `order`, so its front stays put while this waits.
    // The lock is released around `finish`, so workers can fetch and hand in games during a slow
    // write.
    std::unique_lock<std::mutex> hold(batch.lock);
    for (;;) {
      while (!batch.order.empty() && batch.finished.count(batch.order.front().get())) {
        std::shared_ptr<analyse_game_t> g = batch.order.front();
        batch.order.pop_front();
        // Removed while g still holds the game: a later game could be allocated at the same
        // address and would pass for finished.
        batch.finished.erase(g.get());
        hold.unlock();
        finish(g.get());
        progress_show(&bar, positions - resume.positions, false);
        hold.lock();
      }
      if (batch.order.size() <= room) return;
      // Waits for the oldest game only, since later ones may not be written before it. `order` is
      // not empty here, being longer than `room`.
      batch.wake.wait(hold, [&] { return batch.finished.count(batch.order.front().get()) != 0; });
    }
  };

  bool read_failed = false;
  for (input_t& in : inputs) {
    pgn_reader_t reader(in.stream, in.name);
    // Once the output fails, nothing more can be kept.
    while (!writer.failed) {
      auto game = std::make_shared<analyse_game_t>();
      if (!reader.next(&game->source)) break;
      int64_t index = ++seen;
      // The game has been counted in `seen` by now, so numbers stay the same whatever is left out
      // or already done.
      if (!game_wanted(config, index) || resume.done.count(index)) continue;
      game->index = index;
      analyse_prepare(game.get(), config);
      // With one job there are no workers: each game is searched and written here, and the batch
      // stays unused.
      if (!threaded) {
        analyse_run_game(game.get(), config.budget);
        finish(game.get());
        progress_show(&bar, positions - resume.positions, false);
        continue;
      }
      {
        std::lock_guard<std::mutex> hold(batch.lock);
        batch.order.push_back(game);
        batch.waiting.push_back(game);
        batch.wake.notify_all();
      }
      drain(window);
    }
    if (!reader.read_error().empty()) {
      fprintf(stderr, "zorvek-tool analyse: %s: %s\n", in.name.c_str(), reader.read_error().c_str());
      read_failed = true;
    }
    if (in.stream != stdin) fclose(in.stream);
  }
  if (threaded) {
    {
      std::lock_guard<std::mutex> hold(batch.lock);
      // Set once all games are queued. Workers finish what is waiting and then return; drain(0)
      // writes the rest before the threads are joined.
      batch.closing = true;
      batch.wake.notify_all();
    }
    drain(0);
    for (std::thread& t : workers) t.join();
  }
  progress_show(&bar, positions - resume.positions, true);
  if (!config.pgn) {
    // Here "games" counts every game read, also those outside the range or shard. A resume cuts
    // this line off, as it comes after the last complete game.
    write_text(&writer, "{\"summary\":{\"games\":" + std::to_string(seen) + ",\"analysed\":" +
                            std::to_string(analysed) + ",\"skipped\":" + std::to_string(skipped) +
                            ",\"positions\":" + std::to_string(positions) + "}}\n");
  }
  // Closing can still report a failed write, so it counts as one.
  if (writer.out != stdout && fclose(writer.out) != 0) writer.failed = true;
  if (writer.failed) {
    fprintf(stderr, "zorvek-tool analyse: cannot write %s\n",
            config.output.empty() ? "standard output" : config.output.c_str());
    return ANALYSE_FAILED;
  }
  // Unreadable input outranks skipped games in the exit status, though the games read before it
  // have been written.
  if (read_failed) return ANALYSE_FAILED;
  return skipped > 0 ? ANALYSE_SKIPPED : ANALYSE_OK;
}
