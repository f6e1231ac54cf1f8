#include "position/board_check.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "position/key.h"
#include "position/move_text.h"
#include "position/occupancy.h"
#include "position/pst_table.h"

namespace {

// The occupancy sets against the squares: every man's bit in the set of all
// men, of its colour and of its kind, and no other bit anywhere.
std::string board_sets_fault(const board_t* b) {
  uint64_t occupied = 0;
  uint64_t colours[2] = {0, 0};
  uint64_t kinds[12] = {0};
  for (int i = 0; i < 64; i++) {
    const int p = b->squares[square_from_64[i]];
    if (p == EMPTY || piece_to_12[p] < 0) continue;
    occupied |= 1ull << i;
    colours[piece_colour(p)] |= 1ull << i;
    kinds[piece_to_12[p]] |= 1ull << i;
  }
  if (b->occupied != occupied) return "occupied";
  for (int c = WHITE; c <= BLACK; c++) {
    if (b->colour_set[c] != colours[c]) return "colour_set[" + std::to_string(c) + "]";
  }
  for (int i = 0; i < 12; i++) {
    if (b->kind_set[i] != kinds[i]) return "kind_set[" + std::to_string(i) + "]";
  }
  return "";
}

}  // namespace

std::string board_fault(const board_t* b) {
  using std::to_string;
  // Squares in ascending order, per colour: [0] pieces, [1] pawns.
  int fresh[2][2][16];
  int fresh_count[2][2] = {{0, 0}, {0, 0}};
  int kinds[12] = {0};
  int total = 0;
  int file_bits[2][16] = {{0}};
  int opening = 0, endgame = 0;
  uint64_t hash = 0, pawn_hash = 0, material_hash = 0;

  for (int s = 0; s < 256; s++) {
    const int p = b->squares[s];
    if (!square_is_on_board(s)) {
      if (p != EDGE) return "frame square " + to_string(s) + " holds " + to_string(p);
      if (b->list_index[s] != -1) return "list_index of frame square " + to_string(s);
      continue;
    }
    if (p == EMPTY) {
      if (b->list_index[s] != -1) return "list_index of empty square " + to_string(s);
      continue;
    }
    const int i = piece_to_12[p];
    if (i < 0) return "square " + to_string(s) + " holds code " + to_string(p);
    const int c = piece_colour(p);
    const int s64 = square_to_64[s];
    const int kind = piece_is_pawn(p) ? 1 : 0;
    if (fresh_count[c][kind] == 16) return "too many men of colour " + to_string(c);
    fresh[c][kind][fresh_count[c][kind]++] = s;
    kinds[i]++;
    total++;
    opening += pst[i][s64][PST_OPENING];
    endgame += pst[i][s64][PST_ENDGAME];
    const uint64_t k = key_random[64 * (i ^ 1) + s64];
    hash ^= k;
    if (piece_is_pawn(p)) {
      pawn_hash ^= k;
      file_bits[c][square_file(s)] |= 1 << (square_relative_rank(s, c) - RANK_1);
    }
  }
  for (int i = 0; i < 12; i++) {
    for (int n = 0; n < kinds[i]; n++) material_hash ^= key_random[16 * i + n];
  }
  for (int r = 0; r < 4; r++) {
    if ((b->castling >> r) & 1) hash ^= key_random[768 + r];
  }
  if (b->en_passant != 0) hash ^= key_random[772 + square_file(b->en_passant) - FILE_A];
  if (b->side_to_move == WHITE) hash ^= key_random[780];

  for (int c = WHITE; c <= BLACK; c++) {
    // Names are put together only for a failure: the fuzz targets run this
    // after every move.
    auto colour = [c] { return "[" + to_string(c) + "]"; };
    const char* names[2] = {"piece_list", "pawn_list"};
    const int* lists[2] = {b->piece_list[c], b->pawn_list[c]};
    const int counts[2] = {b->piece_count[c], b->pawn_count[c]};
    for (int kind = 0; kind < 2; kind++) {
      auto name = [&] { return names[kind] + colour(); };
      const int* list = lists[kind];
      const int count = counts[kind];
      if (count != fresh_count[c][kind]) {
        return name() + " count " + to_string(count) + ", squares hold " + to_string(fresh_count[c][kind]);
      }
      if (list[count] != 0) return name() + " not ended by 0";
      // Compared as sets: the order is listing and insertion order.
      int sorted_listed[16];
      std::copy(list, list + count, sorted_listed);
      std::sort(sorted_listed, sorted_listed + count);
      if (!std::equal(sorted_listed, sorted_listed + count, fresh[c][kind])) {
        return name() + " holds other squares than the board";
      }
      for (int n = 0; n < count; n++) {
        if (b->list_index[list[n]] != n) {
          return name() + "[" + to_string(n) + "] = " + to_string(list[n]) + " but list_index says " +
                 to_string(b->list_index[list[n]]);
        }
      }
    }
    if (b->squares[b->piece_list[c][0]] != (KING_FLAG | colour_flag(c)))
      return "piece_list" + colour() + "[0] is not the king";
    for (int n = 1; n < b->piece_count[c]; n++) {
      if (piece_type[b->squares[b->piece_list[c][n]]] > piece_type[b->squares[b->piece_list[c][n - 1]]]) {
        return "piece_list" + colour() + " not in descending type at " + to_string(n);
      }
    }
    for (int f = 0; f < 16; f++) {
      if (b->pawn_file_bits[c][f] != file_bits[c][f]) {
        return "pawn_file_bits" + colour() + "[" + to_string(f) +
               "] = " + to_string(b->pawn_file_bits[c][f]) + ", fresh " + to_string(file_bits[c][f]);
      }
    }
  }
  const std::string sets = board_sets_fault(b);
  if (!sets.empty()) return sets;
  if (b->total_count != total)
    return "total_count " + to_string(b->total_count) + ", fresh " + to_string(total);
  for (int i = 0; i < 12; i++) {
    if (b->kind_count[i] != kinds[i]) return "kind_count[" + to_string(i) + "]";
  }
  if (b->psq_opening != opening || pst_opening_sum(b) != opening) {
    return "psq_opening " + to_string(b->psq_opening) + ", fresh " + to_string(opening);
  }
  if (b->psq_endgame != endgame || pst_endgame_sum(b) != endgame) {
    return "psq_endgame " + to_string(b->psq_endgame) + ", fresh " + to_string(endgame);
  }
  if (b->hash_key != hash || key_position(b) != hash) return "hash_key";
  if (b->pawn_hash_key != pawn_hash || key_pawns(b) != pawn_hash) return "pawn_hash_key";
  if (b->material_hash_key != material_hash || key_material(b) != material_hash) return "material_hash_key";
  if (b->en_passant != 0) {
    const int w = b->side_to_move;
    const int pawn_square = b->en_passant - pawn_step[w];
    const int own = pawn_of_colour[w];
    if (b->squares[b->en_passant] != EMPTY || b->squares[pawn_square] != pawn_of_colour[w ^ 1] ||
        (b->squares[pawn_square - 1] != own && b->squares[pawn_square + 1] != own)) {
      return "en_passant " + to_string(b->en_passant) + " without a pawn beside";
    }
  }
  return "";
}

void board_check_after(const board_t* board, int move, const char* what) {
  std::string fault = board_fault(board);
  if (fault.empty()) return;
  char text[8];
  move_to_text(move, text, sizeof(text));
  fprintf(stderr, "board check: %s after %s %s\n", fault.c_str(), what, text);
  abort();
}
