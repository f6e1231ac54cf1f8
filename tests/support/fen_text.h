// FEN text for tests: a board set up from FEN and moves, a board written
// out, and a position seen from the other side (colours exchanged, the board
// turned over).
#pragma once

#include <cctype>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "position/board.h"
#include "position/fen.h"
#include "position/make.h"
#include "position/move.h"
#include "position/move_text.h"

// The board after the moves (text, separated by blanks) from the FEN; the
// moves are taken as legal.
inline std::unique_ptr<board_t> board_after(const char* fen, const char* moves = "") {
  auto board = std::make_unique<board_t>();
  board_from_fen(board.get(), fen);
  std::istringstream in(moves);
  std::string text;
  undo_record_t undo;
  while (in >> text) board_make_move(board.get(), move_from_text(text.c_str(), board.get()), &undo);
  return board;
}

// The board as FEN; the move number, which the board does not keep, is 1.
inline std::string board_fen(const board_t* b) { return board_to_fen(b, 1); }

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
