// Transposition table: clusters of four 16-byte entries with depth-and-age
// replacement, plus the table form of mate values.
#pragma once

#include <cstdint>

#include "eval/value.h"

struct hash_entry_t {
  uint32_t key_high;
  uint16_t best_move;
  int8_t entry_depth;
  uint8_t generation;
  int8_t best_move_depth;
  uint8_t reserved;
  int8_t lower_depth;
  int8_t upper_depth;
  int16_t lower_value;
  int16_t upper_value;
};

static_assert(sizeof(hash_entry_t) == 16,
              "a cluster is four consecutive 16-byte entries, starting at any entry the key selects");

constexpr int HASH_CLUSTER_SIZE = 4;
constexpr int HASH_GENERATIONS = 16;

struct hash_table_t {
  hash_entry_t* entries;
  uint32_t entry_count;
  uint32_t index_mask;
  int generation;
  int age_of[HASH_GENERATIONS];
  uint32_t used_count;
};

// Depth of an entry part that holds nothing.
constexpr int HASH_NO_DEPTH = -128;

void hash_init(hash_table_t* table);
// Memory for the entry count of a `Hash` setting in megabytes, cleared; a
// table that has memory already gives it back first.
void hash_alloc(hash_table_t* table, int megabytes);
void hash_free(hash_table_t* table);
void hash_clear(hash_table_t* table);
void hash_new_search(hash_table_t* table);
bool hash_probe(hash_table_t* table, uint64_t key, int* move, int* lower_depth, int* upper_depth,
                int* lower_value, int* upper_value);
void hash_store(hash_table_t* table, uint64_t key, int move, int depth, int lower, int upper);
// The share of the entries written by the current search, in permille.
double hash_fill_permille(const hash_table_t* table);

// Entry count that hash_alloc gives for a `Hash` setting in megabytes.
uint32_t hash_entry_count_for(int megabytes);

inline hash_entry_t* hash_cluster(const hash_table_t* table, uint64_t key) {
  return table->entries + ((uint32_t)key & table->index_mask);
}

// Lets a caller start the cluster's fetch before it needs it, e.g. before
// making a move, so the probe finds it loaded. A cluster starts at any
// entry, so it mostly spans two cache lines: both are fetched.
inline void hash_prefetch(const hash_table_t* table, uint64_t key) {
  const hash_entry_t* cluster = hash_cluster(table, key);
  __builtin_prefetch(cluster);
  __builtin_prefetch(cluster + HASH_CLUSTER_SIZE - 1);
}

// Mate scores are kept relative to the storing node so that they stay right
// when the same position is met at another height.
inline int value_to_table(int v, int height) {
  if (v < -VALUE_MATE_THRESHOLD) return v - height;
  if (v > VALUE_MATE_THRESHOLD) return v + height;
  return v;
}

inline int value_from_table(int v, int height) {
  if (v < -VALUE_MATE_THRESHOLD) return v + height;
  if (v > VALUE_MATE_THRESHOLD) return v - height;
  return v;
}
