// The make tests' and the fuzz targets' board oracle: the consistency check
// of position/board_check.h, and a field-by-field comparison of two boards.
// It needs no test framework (the fuzz drivers have none); each check returns
// an empty string when the boards agree and otherwise names the first field
// that differs.
#pragma once

#include <cstring>
#include <string>

#include "position/board.h"
#include "position/board_check.h"

// Field by field: lists in order up to their terminators, the history up to
// its size (slots past those carry no meaning).
inline std::string board_difference(const board_t* a, const board_t* b) {
  using std::to_string;
  if (memcmp(a->squares, b->squares, sizeof(a->squares)) != 0) return "squares";
  if (memcmp(a->list_index, b->list_index, sizeof(a->list_index)) != 0) return "list_index";
  for (int c = WHITE; c <= BLACK; c++) {
    auto colour = [c] { return "[" + to_string(c) + "]"; };
    if (a->piece_count[c] != b->piece_count[c]) return "piece_count" + colour();
    if (a->pawn_count[c] != b->pawn_count[c]) return "pawn_count" + colour();
    for (int n = 0; n <= a->piece_count[c]; n++) {
      if (a->piece_list[c][n] != b->piece_list[c][n]) {
        return "piece_list" + colour() + "[" + to_string(n) + "] " + to_string(a->piece_list[c][n]) + " vs " +
               to_string(b->piece_list[c][n]);
      }
    }
    for (int n = 0; n <= a->pawn_count[c]; n++) {
      if (a->pawn_list[c][n] != b->pawn_list[c][n]) {
        return "pawn_list" + colour() + "[" + to_string(n) + "] " + to_string(a->pawn_list[c][n]) + " vs " +
               to_string(b->pawn_list[c][n]);
      }
    }
  }
  if (a->total_count != b->total_count) return "total_count";
  if (memcmp(a->kind_count, b->kind_count, sizeof(a->kind_count)) != 0) return "kind_count";
  if (memcmp(a->pawn_file_bits, b->pawn_file_bits, sizeof(a->pawn_file_bits)) != 0) return "pawn_file_bits";
  if (a->occupied != b->occupied) return "occupied";
  if (memcmp(a->colour_set, b->colour_set, sizeof(a->colour_set)) != 0) return "colour_set";
  if (memcmp(a->kind_set, b->kind_set, sizeof(a->kind_set)) != 0) return "kind_set";
  if (a->side_to_move != b->side_to_move) return "side_to_move";
  if (a->castling != b->castling) return "castling";
  if (a->en_passant != b->en_passant) return "en_passant";
  if (a->halfmove_clock != b->halfmove_clock) return "halfmove_clock";
  if (a->psq_opening != b->psq_opening || a->psq_endgame != b->psq_endgame) return "psq sums";
  if (a->hash_key != b->hash_key) return "hash_key";
  if (a->pawn_hash_key != b->pawn_hash_key) return "pawn_hash_key";
  if (a->material_hash_key != b->material_hash_key) return "material_hash_key";
  if (a->history_size != b->history_size) {
    return "history_size " + to_string(a->history_size) + " vs " + to_string(b->history_size);
  }
  for (int i = 0; i < a->history_size; i++) {
    if (a->history[i] != b->history[i]) return "history[" + to_string(i) + "]";
  }
  return "";
}
