#include "position/fen.h"

#include <string>

#include "base/console.h"
#include "position/attack.h"
#include "position/key.h"
#include "position/occupancy.h"
#include "position/pst_table.h"

namespace {

[[noreturn]] void fen_error(int pos) { console_fatal("board_from_fen(): bad FEN (pos=%d)\n", pos); }

[[noreturn]] void position_error() { console_fatal("board_init_list(): illegal position\n"); }

}  // namespace

void board_from_fen(board_t* board, const char* fen) {
  board_clear(board);
  int i = 0;

  for (int rank = RANK_8; rank >= RANK_1; rank--) {
    int file = FILE_A;
    while (file <= FILE_H) {
      char c = fen[i];
      if (c >= '1' && c <= '8') {
        int n = c - '0';
        if (file + n > FILE_H + 1) fen_error(i);
        file += n;
      } else {
        int p = piece_from_char(c);
        if (p == 0) fen_error(i);
        board->squares[square_make(file, rank)] = p;
        file++;
      }
      i++;
    }
    if (fen[i] != (rank > RANK_1 ? '/' : ' ')) fen_error(i);
    i++;
  }

  if (fen[i] == 'w') {
    board->side_to_move = WHITE;
  } else if (fen[i] == 'b') {
    board->side_to_move = BLACK;
  } else {
    fen_error(i);
  }
  i++;
  if (fen[i] != ' ') fen_error(i);
  i++;

  const int* sq = board->squares;
  if (fen[i] == '-') {
    i++;
  } else {
    // Each letter may appear once, in this order; a right counts only with
    // its king and rook at home.
    const struct {
      char letter;
      int king_square, king, rook_square, rook, right;
    } rights[4] = {
        {'K', E1, WHITE_KING, H1, WHITE_ROOK, CASTLE_WHITE_KING},
        {'Q', E1, WHITE_KING, A1, WHITE_ROOK, CASTLE_WHITE_QUEEN},
        {'k', E8, BLACK_KING, H8, BLACK_ROOK, CASTLE_BLACK_KING},
        {'q', E8, BLACK_KING, A8, BLACK_ROOK, CASTLE_BLACK_QUEEN},
    };
    for (const auto& r : rights) {
      if (fen[i] != r.letter) continue;
      if (sq[r.king_square] == r.king && sq[r.rook_square] == r.rook) board->castling |= r.right;
      i++;
    }
  }
  if (fen[i] != ' ') fen_error(i);
  i++;

  if (fen[i] == '-') {
    i++;
  } else {
    if (fen[i] < 'a' || fen[i] > 'h') fen_error(i);
    int file = file_from_char(fen[i]);
    i++;
    int w = board->side_to_move;
    if (fen[i] != (w == WHITE ? '6' : '3')) fen_error(i);
    int rank = rank_from_char(fen[i]);
    i++;
    int e = square_make(file, rank);
    int pawn_square = e - pawn_step[w];
    int own_pawn = pawn_of_colour[w];
    if (sq[e] == EMPTY && sq[pawn_square] == pawn_of_colour[w ^ 1] &&
        (sq[pawn_square - 1] == own_pawn || sq[pawn_square + 1] == own_pawn)) {
      board->en_passant = e;
    }
  }

  if (fen[i] == ' ' && fen[i + 1] >= '0' && fen[i + 1] <= '9') {
    i++;
    long long clock = 0;
    while (fen[i] >= '0' && fen[i] <= '9') {
      clock = clock * 10 + (fen[i] - '0');
      if (clock > 1000000000LL) clock = 1000000000LL;
      i++;
    }
    board->halfmove_clock = (int)clock;
  }

  board_init_list(board);
}

void board_init_list(board_t* board) {
  const int* sq = board->squares;
  for (int s = 0; s < 256; s++) board->list_index[s] = -1;
  board->total_count = 0;
  for (int i = 0; i < 12; i++) board->kind_count[i] = 0;
  board->occupied = 0;
  board->colour_set[WHITE] = board->colour_set[BLACK] = 0;
  for (int i = 0; i < 12; i++) board->kind_set[i] = 0;
  for (int s = 0; s < 256; s++) {
    int p = sq[s];
    if (p == EMPTY || p == EDGE || piece_to_12[p] < 0) continue;
    board->occupied |= square_bit(s);
    board->colour_set[piece_colour(p)] |= square_bit(s);
    board->kind_set[piece_to_12[p]] |= square_bit(s);
  }

  for (int c = WHITE; c <= BLACK; c++) {
    int* list = board->piece_list[c];
    int n = 0;
    for (int i = 0; i < 64; i++) {
      int s = square_from_64[i];
      int p = sq[s];
      if (p == EMPTY) continue;
      if (piece_to_12[p] < 0) position_error();
      if (piece_colour(p) != c || piece_is_pawn(p)) continue;
      if (n >= 16) position_error();
      list[n] = s;
      board->list_index[s] = n;
      n++;
      board->total_count++;
      board->kind_count[piece_to_12[p]]++;
    }
    if (board->kind_count[piece_to_12[KING_FLAG | colour_flag(c)]] != 1) position_error();
    list[n] = 0;
    board->piece_count[c] = n;

    for (int i = 1; i < n; i++) {
      int s = list[i];
      int type = piece_type[sq[s]];
      int j = i;
      while (j > 0 && piece_type[sq[list[j - 1]]] < type) {
        list[j] = list[j - 1];
        board->list_index[list[j]] = j;
        j--;
      }
      list[j] = s;
      board->list_index[s] = j;
    }

    for (int f = 0; f < 16; f++) board->pawn_file_bits[c][f] = 0;
    int* pawns = board->pawn_list[c];
    int m = 0;
    for (int i = 0; i < 64; i++) {
      int s = square_from_64[i];
      int p = sq[s];
      if (p != pawn_of_colour[c]) continue;
      if (m >= 8 || square_is_back_rank(s)) position_error();
      pawns[m] = s;
      board->list_index[s] = m;
      m++;
      board->total_count++;
      board->kind_count[piece_to_12[p]]++;
      board->pawn_file_bits[c][square_file(s)] |= 1 << (square_relative_rank(s, c) - RANK_1);
    }
    pawns[m] = 0;
    board->pawn_count[c] = m;
    if (n + m > 16) position_error();
  }

  board->psq_opening = pst_opening_sum(board);
  board->psq_endgame = pst_endgame_sum(board);

  // Only the last 100 plies matter to the draw rule, so a huge clock keeps a
  // bounded number of unknown earlier positions.
  int unknown = board->halfmove_clock;
  if (unknown > HISTORY_KEEP) unknown = HISTORY_KEEP;
  board->history_size = unknown;
  for (int i = 0; i < unknown; i++) board->history[i] = 0;

  board->hash_key = key_position(board);
  board->pawn_hash_key = key_pawns(board);
  board->material_hash_key = key_material(board);

  // The side not to move may not stand in check.
  if (!board_is_legal(board)) position_error();
  // No move can give a triple check; refusing one keeps the check record small.
  if (attack_checker_count(board) > 2) position_error();
}

std::string board_to_fen(const board_t* board, int fullmove) {
  std::string fen;
  for (int rank = RANK_8; rank >= RANK_1; rank--) {
    int empty = 0;
    for (int file = FILE_A; file <= FILE_H; file++) {
      int p = board->squares[square_make(file, rank)];
      if (p == EMPTY) {
        empty++;
        continue;
      }
      if (empty > 0) fen += (char)('0' + empty);
      empty = 0;
      fen += piece_to_char(p);
    }
    if (empty > 0) fen += (char)('0' + empty);
    if (rank > RANK_1) fen += '/';
  }
  fen += board->side_to_move == WHITE ? " w " : " b ";
  std::string castle;
  if (board->castling & CASTLE_WHITE_KING) castle += 'K';
  if (board->castling & CASTLE_WHITE_QUEEN) castle += 'Q';
  if (board->castling & CASTLE_BLACK_KING) castle += 'k';
  if (board->castling & CASTLE_BLACK_QUEEN) castle += 'q';
  fen += castle.empty() ? "-" : castle;
  fen += ' ';
  if (board->en_passant != SQUARE_NONE) {
    fen += file_to_char(square_file(board->en_passant));
    fen += rank_to_char(square_rank(board->en_passant));
  } else {
    fen += '-';
  }
  fen += " " + std::to_string(board->halfmove_clock) + " " + std::to_string(fullmove);
  return fen;
}
