#include "position/count.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "position/fen.h"
#include "position/gen.h"
#include "position/make.h"
#include "position/move.h"
#include "position/occupancy.h"

namespace {

std::vector<std::string> fens_from(const char* path) {
  std::vector<std::string> fens;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::string fen = line.substr(0, line.find('|'));
    while (!fen.empty() && fen.back() == ' ') fen.pop_back();
    fens.push_back(fen);
  }
  return fens;
}

// Both counters against the full legal list at every node of the tree.
void walk(board_t* board, int depth, const std::string& root, int* nodes) {
  move_list_t list;
  gen_all_legal_moves(&list, board);
  (*nodes)++;
  int fast = count_legal_moves(board);
  int portable = count_legal_moves_portable(board);
  if ((fast != list.size || portable != list.size) && !::testing::Test::HasFailure()) {
    ADD_FAILURE() << "below " << root << ": " << board_to_fen(board, 1) << " list " << list.size
                  << ", counted " << fast << " and " << portable;
  }
  if (depth == 0) return;
  for (int i = 0; i < list.size; i++) {
    undo_record_t undo;
    board_make_move(board, list.move[i], &undo);
    walk(board, depth - 1, root, nodes);
    board_unmake_move(board, list.move[i], &undo);
  }
}

TEST(CountLegalMoves, AgreesWithTheListInEveryTree) {
  occupancy_extraction_init();
  std::vector<std::string> fens = fens_from(ZORVEK_TEST_DATA "/perft.txt");
  std::vector<std::string> more = fens_from(ZORVEK_TEST_DATA "/speed_positions.txt");
  fens.insert(fens.end(), more.begin(), more.end());
  // Checks, pins, en passant exposing the king along its rank, castling
  // through attacked squares and promotions out of a pin.
  fens.insert(fens.end(), {
                              "8/8/8/KPp4r/8/8/8/6k1 w - c6 0 2",
                              "8/8/8/8/k2Pp2Q/8/8/3K4 b - d3 0 1",
                              "r3k2r/8/8/8/8/8/8/R3K1qR w KQkq - 0 1",
                              "r3k2r/8/8/8/4b3/8/8/R3K2R w KQkq - 0 1",
                              "1r2k3/2P5/8/8/8/8/8/4K3 w - - 0 1",
                              "4k3/8/8/8/8/8/3p1p2/4K2b w - - 0 1",
                              "4k3/8/8/1b6/8/8/4P3/r3K2R w K - 0 1",
                          });
  int nodes = 0;
  for (const std::string& fen : fens) {
    board_t board;
    board_from_fen(&board, fen.c_str());
    walk(&board, 3, fen, &nodes);
  }
  EXPECT_GT(nodes, 100000);
}

}  // namespace
