// bench: fixed positions searched to a fixed depth; the node total is the
// engine's behaviour signature.
#include <cstdio>
#include <cstring>

#include "base/clock.h"
#include "base/util.h"
#include "position/fen.h"
#include "position/move_text.h"
#include "search/hash.h"
#include "search/search.h"
#include "shell/startup.h"
#include "tools/tool.h"

namespace {

// With no DEPTH argument the total is for this depth. Node totals can be compared between runs
// made at the same depth.
constexpr int BENCH_DEFAULT_DEPTH = 7;

// The printed total is the sum over these entries, so adding, removing or editing one changes it
// even when the search is untouched. Each position is searched from a cleared table.
const char* const bench_positions[] = {
    // Openings.
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3",
    "rnbqkb1r/1p2pppp/p2p1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R w KQkq - 0 6",
    "rnbqk2r/ppp1bppp/4pn2/3p2B1/2PP4/2N5/PP2PPPP/R2QKBNR w KQkq - 4 5",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQK2R w KQkq - 1 5",
    "rnbqkbnr/pp1ppppp/8/2p5/4P3/8/PPPP1PPP/RNBQKBNR w KQkq c6 0 2",
    // Middlegames.
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r1bq1rk1/pp1nbppp/2p1pn2/3p4/2PP4/2NBPN2/PPQ2PPP/R1B1K2R w KQ - 2 8",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "2kr3r/ppp2ppp/2n5/2b1p3/4P1b1/2NP1N2/PPP2PPP/R1B1KB1R w KQ - 0 9",
    "r3k2r/Bppq1ppp/2n5/8/8/1P6/P1P2PPP/R2QK2R b KQkq - 0 1",
    "r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1",
    "2r2rk1/1bqnbppp/p2ppn2/1p6/3NP3/1BN1BP2/PPPQ2PP/2KR3R w - - 0 13",
    "r2qr1k1/pb3ppp/1pn1pn2/2bp4/2P5/P1NBPN2/1PQ2PPP/R1B2RK1 w - - 0 12",
    // Endgames.
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1",
    "1K1k4/1P6/8/8/8/8/r7/2R5 w - - 0 1",
    "8/8/4kpp1/3p1b2/p6P/2B5/6P1/6K1 b - - 2 48",
    "6k1/pp3ppp/8/3P4/8/8/PP3PPP/6K1 w - - 0 1",
    "8/8/8/2k5/8/8/2p5/1K3Q2 w - - 0 1",
    "4k3/8/8/8/3N4/8/3P4/4K3 w - - 0 1",
    "8/5k2/8/3b4/8/3B4/4P3/4K3 w - - 0 1",
    "8/8/1p1r1k2/p1pPN1p1/P3KnP1/1P6/8/3R4 b - - 0 1",
    "8/3k4/8/8/3PK3/8/8/8 w - - 0 1",
    // Mates and traps.
    "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "7k/5Q2/6K1/8/8/8/8/8 w - - 0 1",
    "k7/8/1QK5/8/8/8/8/8 b - - 0 1",
};

}  // namespace

// argv[0] is the command's own name, so one optional argument means argc is at most 2.
int tool_bench(int argc, char** argv) {
  int depth = BENCH_DEFAULT_DEPTH;
  if (argc > 2 || (argc == 2 && !tool_parse_depth(argv[1], DEPTH_MAX, &depth))) {
    return tool_usage("usage: zorvek-tool bench [DEPTH]");
  }
  // A search of its own, reading no input (the companion has none to give)
  // and reporting nothing: its lines are not the bench's output.
  hash_table_t table;
  hash_init(&table);
  // This is raw memory with no constructor run on it, so search_context_init has to come before
  // any use of the context.
  search_context_t* ctx = (search_context_t*)util_malloc(sizeof(search_context_t));
  search_context_init(ctx, &table);
  startup_option_tables(&table, &ctx->eval);
  long long total = 0;
  // The clock starts after the tables are set up, but it also covers the printing in the loop and
  // the frees below.
  double start = clock_wall_seconds();
  int count = (int)(sizeof(bench_positions) / sizeof(bench_positions[0]));
  tool_progress_t progress;
  tool_progress_begin(&progress);
  for (int i = 0; i < count; i++) {
    tool_progress_show(&progress, "bench: position %d/%d", i + 1, count);
    // Each position as a new game: an empty table, the given depth.
    hash_clear(ctx->table);
    // The board goes in before search_reset and the depth limit after it, so the reset must leave
    // request.board alone, while it is free to clear the limits.
    board_from_fen(&ctx->request.board, bench_positions[i]);
    search_reset(ctx);
    ctx->request.has_depth_limit = true;
    ctx->request.depth_limit = depth;
    search_run(ctx);
    // The count is read from ctx->stats both for the line and for the total, so the refresh has to
    // come first.
    search_refresh_stats(ctx);
    // Move 0 means there is none, and the text then stays "0000", the null move of UCI. The last
    // position needs this: Black is stalemated there.
    char move_text[8] = "0000";
    if (ctx->best.move != 0) move_to_text(ctx->best.move, move_text, sizeof(move_text));
    tool_progress_clear(&progress);
    printf("position %2d: nodes %lld bestmove %s\n", i + 1, (long long)ctx->stats.node_count, move_text);
    total += ctx->stats.node_count;
  }
  // The evaluation state lies inside the context, so it is freed before the context. The table
  // goes last because the context was given its address.
  eval_state_free(&ctx->eval);
  util_free(ctx);
  hash_free(&table);
  double elapsed = clock_wall_seconds() - start;
  double ms = elapsed * 1000.0;
  // Time is in milliseconds: 1000000 nodes in 0.5 s print as time 500 and nps 2000000. A clock
  // that shows no progress gives nps 0 instead of a division by zero.
  printf("bench: nodes %lld time %.0f nps %.0f\n", total, ms, elapsed > 0 ? (double)total / elapsed : 0.0);
  return 0;
}
