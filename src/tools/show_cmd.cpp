// show: one position as the engine sees it after set-up, for checking a FEN
// by eye: diagram, state, keys and the legal moves.
#include <cinttypes>
#include <cstdio>

#include "position/board.h"
#include "position/fen.h"
#include "position/gen.h"
#include "position/move.h"
#include "position/move_text.h"
#include "position/square.h"
#include "shell/startup.h"
#include "tools/tool.h"

namespace {

const char show_usage[] = "usage: zorvek-tool show FEN";

// Static and set anew by tool_show, which only reads it afterwards through b.
board_t show_board;

// buf needs room for five characters, KQkq and the terminator. No rights at all give "-", as in a
// FEN.
void show_castling_text(int castling, char* buf) {
  int n = 0;
  if (castling & CASTLE_WHITE_KING) buf[n++] = 'K';
  if (castling & CASTLE_WHITE_QUEEN) buf[n++] = 'Q';
  if (castling & CASTLE_BLACK_KING) buf[n++] = 'k';
  if (castling & CASTLE_BLACK_QUEEN) buf[n++] = 'q';
  if (n == 0) buf[n++] = '-';
  buf[n] = '\0';
}

}  // namespace

int tool_show(int argc, char** argv) {
  if (argc < 2) return tool_usage(show_usage);
  char fen[512];
  // The FEN may come as several arguments, since its blanks split it when it is not quoted; if
  // joining into the buffer fails, the usage is shown.
  if (!tool_join_fen(1, argc, argv, fen, sizeof(fen))) return tool_usage(show_usage);
  // Needed before board_from_fen, whose piece-square sums come from these tables.
  startup_option_tables(nullptr, nullptr);
  board_from_fen(&show_board, fen);
  const board_t* b = &show_board;

  printf("  +-----------------+\n");
  // Ranks run from the 8th down, so white is at the bottom and the file letters under the diagram
  // line up with the columns.
  for (int rank = RANK_8; rank >= RANK_1; rank--) {
    printf("%c |", rank_to_char(rank));
    for (int file = FILE_A; file <= FILE_H; file++) {
      int p = b->squares[square_make(file, rank)];
      printf(" %c", p == EMPTY ? '.' : piece_to_char(p));
    }
    printf(" |\n");
  }
  printf("  +-----------------+\n");
  printf("    a b c d e f g h\n");

  char castling[8];
  show_castling_text(b->castling, castling);
  // Stays "-" without an en-passant square; otherwise holds two characters such as e3 and the
  // terminator.
  char ep[4] = "-";
  if (b->en_passant != SQUARE_NONE) square_to_text(b->en_passant, ep, sizeof(ep));
  printf("side to move %s\n", b->side_to_move == WHITE ? "white" : "black");
  printf("castling %s\n", castling);
  printf("en passant %s\n", ep);
  printf("halfmove clock %d\n", b->halfmove_clock);
  printf("hash 0x%016" PRIX64 "\n", b->hash_key);
  printf("pawn 0x%016" PRIX64 "\n", b->pawn_hash_key);
  printf("material 0x%016" PRIX64 "\n", b->material_hash_key);

  move_list_t list;
  gen_all_legal_moves(&list, b);
  // The values are set before the sort, so the list prints in sorted order and not as generated,
  // as in perft.
  move_list_canonical_values(&list);
  move_list_sort(&list);
  printf("legal moves %d:", list.size);
  for (int i = 0; i < list.size; i++) {
    char text[8];
    move_to_text(list.move[i], text, sizeof(text));
    printf(" %s", text);
  }
  printf("\n");
  return 0;
}
