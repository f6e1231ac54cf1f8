// FEN text for tests: a board written out, and a position seen from the other
// side (colours exchanged, the board turned over).
#pragma once

#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "position/board.h"

// The board as FEN; the move number, which the board does not keep, is 1.
inline std::string board_fen(const board_t* b) {
  std::string fen;
  for (int rank = RANK_8; rank >= RANK_1; rank--) {
    int empty = 0;
    for (int file = FILE_A; file <= FILE_H; file++) {
      const int piece = b->squares[square_make(file, rank)];
      if (piece == EMPTY) {
        empty++;
        continue;
      }
      if (empty > 0) fen += (char)('0' + empty);
      empty = 0;
      fen += piece_to_char(piece);
    }
    if (empty > 0) fen += (char)('0' + empty);
    if (rank != RANK_1) fen += '/';
  }
  fen += b->side_to_move == WHITE ? " w " : " b ";
  const char rights[] = "KQkq";
  const int flags[] = {CASTLE_WHITE_KING, CASTLE_WHITE_QUEEN, CASTLE_BLACK_KING, CASTLE_BLACK_QUEEN};
  std::string castling;
  for (int i = 0; i < 4; i++) {
    if ((b->castling & flags[i]) != 0) castling += rights[i];
  }
  fen += castling.empty() ? "-" : castling;
  fen += ' ';
  if (b->en_passant != 0) {
    char text[4];
    square_to_text(b->en_passant, text, sizeof(text));
    fen += text;
  } else {
    fen += '-';
  }
  return fen + ' ' + std::to_string(b->halfmove_clock) + " 1";
}

// The same position with colours exchanged and the board turned over; the
// clocks are kept.
inline std::string mirror_fen(const std::string& fen) {
  auto swap_case = [](char ch) {
    return std::isupper((unsigned char)ch) ? (char)std::tolower(ch) : (char)std::toupper(ch);
  };
  std::istringstream in(fen);
  std::string placement, side, castling, ep, rest;
  in >> placement >> side >> castling >> ep;
  std::getline(in, rest);
  std::vector<std::string> ranks;
  std::stringstream ps(placement);
  for (std::string r; std::getline(ps, r, '/');) ranks.push_back(r);
  std::string out;
  for (auto r = ranks.rbegin(); r != ranks.rend(); ++r) {
    if (!out.empty()) out += '/';
    for (char ch : *r) out += swap_case(ch);
  }
  std::string rights;
  for (char ch : std::string("KQkq")) {
    if (castling.find(swap_case(ch)) != std::string::npos) rights += ch;
  }
  if (rights.empty()) rights = "-";
  if (ep != "-") ep[1] = ep[1] == '6' ? '3' : '6';
  return out + ' ' + (side == "w" ? "b" : "w") + ' ' + rights + ' ' + ep + rest;
}
