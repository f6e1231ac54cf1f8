// Move text and move-list views shared by the tests.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "position/move.h"
#include "position/move_text.h"

inline std::string move_text(int m) {
  char buf[8];
  move_to_text(m, buf, sizeof(buf));
  return buf;
}

// Moves joined by single spaces, as a principal variation or a path prints.
inline std::string move_text(const std::vector<int>& moves) {
  std::string s;
  for (int m : moves) {
    if (!s.empty()) s += ' ';
    s += move_text(m);
  }
  return s;
}

inline std::vector<std::string> move_texts(const move_list_t& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.size; i++) out.push_back(move_text(list.move[i]));
  return out;
}

inline std::vector<int> sorted_moves(const move_list_t& list) {
  std::vector<int> out(list.move, list.move + list.size);
  std::sort(out.begin(), out.end());
  return out;
}
