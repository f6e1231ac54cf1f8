// zorvek-tool: the engine author's companion (perft, keys, static exchange,
// evaluation breakdown, position display, bench).
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/clock.h"
#include "base/version.h"
#include "shell/startup.h"
#include "tools/tool.h"

namespace {

const char usage_text[] =
    "usage: zorvek-tool perft DEPTH FEN | keys FEN [MOVE...] | see FEN MOVE | "
    "eval [--weights M,A,K,P,PP] FEN | show FEN | state FEN [MOVE...] | bench [DEPTH] | "
    "bench --eval [DEPTH] | --help | --version";

// One row serves two outputs: synopsis and summary form a line of the general list, synopsis and
// details the page for one command. The synopsis is also the usage line when extra words follow
// the help flag.
struct tool_help_t {
  const char* name;
  const char* synopsis;
  const char* summary;
  const char* details;
};

// Answered before any table is built, so help costs nothing and works even
// where a command would fail.
const tool_help_t tool_help[] = {
    {"perft", "perft DEPTH FEN", "count leaf paths DEPTH plies deep, per root move",
     "Counts the leaf paths DEPTH plies deep (1 to 20) from the position FEN:\n"
     "one line \"MOVE: COUNT\" per legal root move in a fixed order, then\n"
     "\"nodes N\". The time and leaf rate go to standard error.\n"},
    {"keys", "keys FEN [MOVE...]", "position, pawn and material keys after the moves",
     "Sets up FEN, plays the MOVEs (long algebraic, e.g. e2e4 e7e8q), each of\n"
     "which must be legal in turn, and prints the three keys as\n"
     "\"hash 0x...\", \"pawn 0x...\" and \"material 0x...\" (16 hex digits).\n"
     "An illegal move is refused with status 2.\n"},
    {"see", "see FEN MOVE", "static exchange value of a move",
     "Prints \"see N\": the value in centipawns, for the side to move, of the\n"
     "exchange that MOVE (long algebraic) starts on its destination square.\n"
     "A text that is not a move of the position is refused with status 2.\n"},
    {"eval", "eval [--weights M,A,K,P,PP] FEN", "the static evaluation term by term",
     "Prints the evaluation of FEN term by term (opening and endgame parts,\n"
     "from White's view), the game phase (0 all pieces .. 256 none), the\n"
     "scale factors in sixteenths, and last \"eval N\" from the side to move's\n"
     "view. --weights sets Material, Piece Activity, King Safety, Pawn\n"
     "Structure and Passed Pawns, percentages 0 to 400 (default 100 each).\n"
     "The FEN may be one argument or its six fields.\n"},
    {"show", "show FEN", "diagram, state, keys and legal moves of a position",
     "Prints FEN as the engine sets it up: an 8x8 diagram with coordinates\n"
     "(White in capitals, '.' empty), the side to move, castling rights,\n"
     "en-passant square, half-move clock, the three keys and the legal moves\n"
     "in long algebraic notation. The FEN may be one argument or its six\n"
     "fields.\n"},
    {"bench", "bench [DEPTH] | bench --eval [DEPTH]", "the behaviour signature; evaluation speed",
     "bench searches 30 fixed positions to DEPTH plies (default 7, at most 63)\n"
     "with a 16 MB table cleared between positions, one line per position,\n"
     "and last \"bench: nodes N time MS nps R\". N depends only on the\n"
     "engine's behaviour, so a build that changes nothing must give the same N.\n"
     "It reads no input.\n"
     "bench --eval times the evaluation alone over every position DEPTH plies\n"
     "(1 to 5, default 3) from four middlegames: \"evalbench: evals N time MS\n"
     "eps R\".\n"},
    {"state", "state FEN [MOVE...]", "legal moves and game state after the moves",
     "Sets up FEN and plays the MOVEs, each of which must be legal in turn\n"
     "(an illegal one is refused with status 2). Prints \"legal m1 m2 ...\" and\n"
     "\"state S\" with S one of ongoing, checkmate, stalemate, fifty (the\n"
     "half-move clock reached 100) or repetition (the position stood three\n"
     "times in the game). Used by the soak games to referee.\n"},
};

// Exact, case-sensitive match. Null means no such command; tool_help_request passes it on as if no
// help was asked, so an unknown command with --help ends in the usage error of tool_run.
const tool_help_t* tool_help_find(const char* name) {
  for (const tool_help_t& h : tool_help) {
    if (strcmp(h.name, name) == 0) return &h;
  }
  return nullptr;
}

bool tool_is_help_flag(const char* arg) { return strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0; }

int tool_print_help() {
  printf("usage: zorvek-tool COMMAND [ARGUMENTS]\n\n");
  printf("The Zorvek chess engine's own code run from the command line.\n\n");
  printf("commands:\n");
  for (const tool_help_t& h : tool_help) printf("  %-38s %s\n", h.synopsis, h.summary);
  printf("\noptions:\n");
  printf("  %-38s %s\n", "--help, -h", "this summary; COMMAND --help describes one command");
  printf("  %-38s %s\n", "--version", "print the version");
  printf(
      "\nExit status: 0 on success, 2 for bad arguments, 1 when the engine\n"
      "code rejects its input (a malformed FEN, an illegal position) or the\n"
      "output cannot be written, with a message on standard error.\n");
  return 0;
}

int tool_print_command_help(const tool_help_t* h) {
  printf("usage: zorvek-tool %s\n\n%s", h->synopsis, h->details);
  return 0;
}

}  // namespace

int tool_usage(const char* text) {
  fprintf(stderr, "%s\n", text);
  return 2;
}

// Must run before the other two progress functions, which read the fields set here. Width 0
// records that no note stands on the terminal line.
void tool_progress_begin(tool_progress_t* progress) {
  progress->start = clock_wall_seconds();
  progress->enabled = isatty(2) == 1;
  progress->width = 0;
}

void tool_progress_show(tool_progress_t* progress, const char* format, ...) {
  // Returning here leaves width untouched, so a quick run has nothing to wipe later.
  if (!progress->enabled || clock_wall_seconds() - progress->start < 1.0) return;
  char text[96];
  va_list ap;
  va_start(ap, format);
  int n = vsnprintf(text, sizeof(text), format, ap);
  va_end(ap);
  if (n < 0) return;
  // vsnprintf returns the length the whole text would have had. A note of 120 characters is cut to
  // 95 in the buffer, so n is brought down to match what is printed.
  if (n >= (int)sizeof(text)) n = (int)sizeof(text) - 1;
  // Pad over a longer earlier note so no stale characters remain.
  fprintf(stderr, "\r%-*s", progress->width > n ? progress->width : n, text);
  // Holds the longest note since the last clear, so that padding and wiping cover it: after 20
  // characters, a note of 12 gets 8 trailing blanks.
  if (n > progress->width) progress->width = n;
}

void tool_progress_clear(tool_progress_t* progress) {
  // Lets a command clear without asking whether a note was shown, and keeps control characters out
  // of logs.
  if (progress->width == 0) return;
  // Blanks cover the note and the second carriage return puts the next output in the first column.
  fprintf(stderr, "\r%*s\r", progress->width, "");
  progress->width = 0;
}

namespace {

// `COMMAND --help`, and `bench --eval --help` for the second form of bench.
// A word after the flag makes it a usage error; null when no help is asked.
const tool_help_t* tool_help_request(int argc, char** argv, bool* extra) {
  // Index of the word that may be the help flag: 2 for `perft --help` and `bench --help`, 3 for
  // `bench --eval --help`.
  int flag = argc >= 3 && strcmp(argv[1], "bench") == 0 && strcmp(argv[2], "--eval") == 0 ? 3 : 2;
  if (argc <= flag || !tool_is_help_flag(argv[flag])) return nullptr;
  *extra = argc > flag + 1;
  return tool_help_find(argv[1]);
}

// Help and version requests return before startup_tables runs. What remains is dispatched by name,
// and an unknown name falls through to the usage error at the end.
int tool_run(int argc, char** argv) {
  if (argc < 2) return tool_usage(usage_text);
  // The flag must be the sole argument: `--help perft` is a usage error, while `perft --help` is
  // handled further down.
  if (tool_is_help_flag(argv[1])) return argc == 2 ? tool_print_help() : tool_usage(usage_text);
  if (strcmp(argv[1], "--version") == 0) {
    if (argc != 2) return tool_usage(usage_text);
    printf("zorvek-tool %s\n", ZORVEK_VERSION);
    return 0;
  }
  bool extra = false;
  const tool_help_t* help = tool_help_request(argc, argv, &extra);
  if (help != nullptr) {
    if (!extra) return tool_print_command_help(help);
    fprintf(stderr, "usage: zorvek-tool %s\n", help->synopsis);
    return 2;
  }
  // Has to come before the dispatch, because the commands rely on the tables it builds.
  startup_tables();
  const char* cmd = argv[1];
  // The command receives its own name at index 0 and its arguments from index 1, so `perft 5 FEN`
  // arrives with a count of 3.
  int sub_argc = argc - 1;
  char** sub_argv = argv + 1;
  if (strcmp(cmd, "perft") == 0) return tool_perft(sub_argc, sub_argv);
  if (strcmp(cmd, "keys") == 0) return tool_keys(sub_argc, sub_argv);
  if (strcmp(cmd, "see") == 0) return tool_see(sub_argc, sub_argv);
  if (strcmp(cmd, "eval") == 0) return tool_eval(sub_argc, sub_argv);
  if (strcmp(cmd, "show") == 0) return tool_show(sub_argc, sub_argv);
  if (strcmp(cmd, "state") == 0) return tool_state(sub_argc, sub_argv);
  if (strcmp(cmd, "bench") == 0) {
    // Only --eval directly after the name selects the speed test, and the callee still finds that
    // word at index 1.
    if (sub_argc >= 2 && strcmp(sub_argv[1], "--eval") == 0) return tool_eval_speed(sub_argc, sub_argv);
    return tool_bench(sub_argc, sub_argv);
  }
  return tool_usage(usage_text);
}

// Output that did not arrive (a full disk, a closed file) must not pass for
// success: a script would take the missing lines for an answer.
bool tool_stdout_written() {
  // Read before fclose, since the stream may not be used afterwards. It remembers a write that
  // failed earlier, which fclose alone need not report.
  bool ok = ferror(stdout) == 0;
  // Cleared so that the message gives the reason for this fclose and not a value left by an
  // earlier call.
  errno = 0;
  // Closing flushes what is still buffered, so a full disk may show up only here. Nothing can be
  // printed to stdout after this, which is why main calls the function last.
  if (fclose(stdout) != 0) {
    fprintf(stderr, "zorvek-tool: cannot write standard output: %s\n", strerror(errno));
    return false;
  }
  if (!ok) fprintf(stderr, "zorvek-tool: cannot write standard output\n");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // Must precede the first output on the stream. Line buffering passes on a finished line at once,
  // even into a pipe, where full buffering is the usual default.
  setvbuf(stdout, nullptr, _IOLBF, 0);
  int status = tool_run(argc, argv);
  // A failed write overrides the command's own status, even the 2 of a usage error.
  if (!tool_stdout_written()) return 1;
  return status;
}
