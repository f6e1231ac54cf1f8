// perft, keys and see: the position subsystem seen from the command line.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "base/clock.h"
#include "position/count.h"
#include "position/fen.h"
#include "position/gen.h"
#include "position/make.h"
#include "position/move.h"
#include "position/move_text.h"
#include "position/occupancy.h"
#include "position/see.h"
#include "shell/startup.h"
#include "tools/tool.h"

namespace {

// All three commands work on this one board, and each sets it from its FEN argument before use, so
// nothing carries over between them.
board_t tool_board;

// Bounds the recursion: at depth 20 perft_count nests 19 deep, each level with its own move list
// and undo record on the stack.
constexpr int PERFT_DEPTH_MAX = 20;

uint64_t perft_count(board_t* board, int depth) {
  if (depth <= 1) return (uint64_t)count_legal_moves(board);
  move_list_t list;
  gen_all_legal_moves(&list, board);
  uint64_t total = 0;
  undo_record_t undo;
  for (int i = 0; i < list.size; i++) {
    board_make_move(board, list.move[i], &undo);
    total += perft_count(board, depth - 1);
    board_unmake_move(board, list.move[i], &undo);
  }
  return total;
}

}  // namespace

int tool_perft(int argc, char** argv) {
  int depth = 0;
  if (argc != 3 || !tool_parse_depth(argv[1], PERFT_DEPTH_MAX, &depth))
    return tool_usage("usage: zorvek-tool perft DEPTH FEN");
  startup_option_tables(nullptr, nullptr);
#if defined(ZORVEK_EXTRACTION)
  // The counter of the last ply reads the extraction tables where they fill.
  occupancy_extraction_init();
#endif
  board_from_fen(&tool_board, argv[2]);
  move_list_t list;
  gen_all_legal_moves(&list, &tool_board);
  move_list_canonical_values(&list);
  move_list_sort(&list);
  double start = clock_wall_seconds();
  tool_progress_t progress;
  tool_progress_begin(&progress);
  uint64_t total = 0;
  undo_record_t undo;
  for (int i = 0; i < list.size; i++) {
    uint64_t n = 1;
    if (depth > 1) {
      board_make_move(&tool_board, list.move[i], &undo);
      n = perft_count(&tool_board, depth - 1);
      board_unmake_move(&tool_board, list.move[i], &undo);
    }
    char text[8];
    move_to_text(list.move[i], text, sizeof(text));
    tool_progress_clear(&progress);
    printf("%s: %" PRIu64 "\n", text, n);
    total += n;
    tool_progress_show(&progress, "perft: %d/%d root moves", i + 1, list.size);
  }
  tool_progress_clear(&progress);
  double elapsed = clock_wall_seconds() - start;
  printf("nodes %" PRIu64 "\n", total);
  fprintf(stderr, "time %.0f ms, %.1f M leaf nodes/s\n", elapsed * 1000.0,
          elapsed > 0 ? (double)total / elapsed / 1e6 : 0.0);
  return 0;
}

int tool_keys(int argc, char** argv) {
  if (argc < 2) return tool_usage("usage: zorvek-tool keys FEN [MOVE...]");
  startup_option_tables(nullptr, nullptr);
  board_from_fen(&tool_board, argv[1]);
  // Check every move before playing any of them.
  board_t probe;
  board_copy(&probe, &tool_board);
  // One undo record serves both loops, since no move is taken back.
  undo_record_t undo;
  for (int i = 2; i < argc; i++) {
    int m = move_from_text_legal(argv[i], &probe);
    if (m == move_none) {
      fprintf(stderr, "zorvek-tool keys: illegal move \"%s\"\n", argv[i]);
      return 2;
    }
    board_make_move(&probe, m, &undo);
  }
  for (int i = 2; i < argc; i++) {
    // The plain reader is enough here: the first loop found this same text legal in this same
    // position.
    int m = move_from_text(argv[i], &tool_board);
    board_make_move(&tool_board, m, &undo);
  }
  printf("hash 0x%016" PRIX64 "\n", tool_board.hash_key);
  printf("pawn 0x%016" PRIX64 "\n", tool_board.pawn_hash_key);
  printf("material 0x%016" PRIX64 "\n", tool_board.material_hash_key);
  return 0;
}

int tool_see(int argc, char** argv) {
  if (argc != 3) return tool_usage("usage: zorvek-tool see FEN MOVE");
  startup_option_tables(nullptr, nullptr);
  board_from_fen(&tool_board, argv[1]);
  int m = move_from_text(argv[2], &tool_board);
  move_list_t list;
  gen_pseudo_moves(&list, &tool_board);
  // Every legal move is among the pseudo-legal ones.
  if (m == move_none || !move_list_contains(&list, m)) {
    fprintf(stderr, "zorvek-tool see: not a move of this position \"%s\"\n", argv[2]);
    return 2;
  }
  printf("see %d\n", see_capture(m, &tool_board));
  return 0;
}
