// state: the legal moves and the game state after a game's moves, for a
// match driver that ends games the way a GUI adjudicates them: checkmate,
// stalemate, the fifty-move rule at clock 100, and threefold repetition
// counted over the whole game (the engine's own draw rule stops at the first
// repetition, which is right for a search but not for ending a game).
#include <cstdint>
#include <cstdio>

#include "base/util.h"
#include "position/attack.h"
#include "position/fen.h"
#include "position/gen.h"
#include "position/make.h"
#include "position/move.h"
#include "position/move_text.h"
#include "shell/startup.h"
#include "tools/tool.h"

namespace {

const char state_usage[] = "usage: zorvek-tool state FEN [MOVE...]";

board_t state_board;

const char* state_name(const board_t* board, const move_list_t* legal, const uint64_t* keys, int plies) {
  if (legal->size == 0) {
    int w = board->side_to_move;
    return attack_is_square_attacked(board, board_king_square(board, w), w ^ 1) ? "checkmate" : "stalemate";
  }
  if (board->halfmove_clock >= 100) return "fifty";
  // Only positions since the last capture or pawn move can repeat.
  int first = plies - board->halfmove_clock;
  if (first < 0) first = 0;
  int seen = 0;
  for (int i = first; i <= plies; i++) seen += keys[i] == keys[plies];
  return seen >= 3 ? "repetition" : "ongoing";
}

}  // namespace

int tool_state(int argc, char** argv) {
  if (argc < 2) return tool_usage(state_usage);
  // Set-up keeps the piece-square sums; nothing else of the late tables is
  // needed, and a driver calls this once per ply.
  startup_option_tables(nullptr, nullptr);
  board_from_fen(&state_board, argv[1]);
  int plies = argc - 2;
  uint64_t* keys = (uint64_t*)util_malloc(sizeof(uint64_t) * (size_t)(plies + 1));
  keys[0] = state_board.hash_key;
  move_list_t legal;
  undo_record_t undo;
  for (int i = 0; i < plies; i++) {
    const char* text = argv[i + 2];
    int m = move_from_text_legal(text, &state_board);
    if (m == move_none) {
      fprintf(stderr, "zorvek-tool state: illegal move \"%s\"\n", text);
      util_free(keys);
      return 2;
    }
    board_make_move(&state_board, m, &undo);
    keys[i + 1] = state_board.hash_key;
  }

  gen_all_legal_moves(&legal, &state_board);
  move_list_canonical_values(&legal);
  move_list_sort(&legal);
  fputs("legal", stdout);
  for (int i = 0; i < legal.size; i++) {
    char text[8];
    move_to_text(legal.move[i], text, sizeof(text));
    printf(" %s", text);
  }
  printf("\nstate %s\n", state_name(&state_board, &legal, keys, plies));
  util_free(keys);
  return 0;
}
