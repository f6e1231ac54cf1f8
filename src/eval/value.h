// Values of positions in centipawns from the side to move's view: the
// evaluation's, bounded below the mate scores, and the search's, which add
// the mates and the window bounds.
#pragma once

constexpr int VALUE_MATE = 30000;
constexpr int VALUE_INF = 30000;
// Beyond it, a value is a mate score.
constexpr int VALUE_MATE_THRESHOLD = 29744;
constexpr int VALUE_DRAW = 0;
// Inside a node: no move searched yet.
constexpr int VALUE_NONE = -32767;

// Moves to mate for `score mate`: positive when we mate, negative when we are
// mated, 0 for an ordinary score.
inline int value_mate_distance(int v) {
  if (v < -VALUE_MATE_THRESHOLD) return -((v + VALUE_MATE) / 2);
  if (v > VALUE_MATE_THRESHOLD) return (VALUE_MATE + 1 - v) / 2;
  return 0;
}
