#include "search/hash.h"

#include <array>
#include <cstring>

#include "base/memory.h"

namespace {

// Values at or beyond it are open bounds.
constexpr int HASH_VALUE_BOUND = VALUE_INF;

constexpr hash_entry_t hash_empty_entry = {
    0,
    0,
    HASH_NO_DEPTH,
    0,
    HASH_NO_DEPTH,
    0,
    HASH_NO_DEPTH,
    HASH_NO_DEPTH,
    -HASH_VALUE_BOUND,
    HASH_VALUE_BOUND,
};

void hash_set_generation(hash_table_t* table, int generation) {
  table->generation = generation;
  for (int g = 0; g < HASH_GENERATIONS; g++) {
    int age = generation - g;
    table->age_of[g] = age < 0 ? age + HASH_GENERATIONS : age;
  }
}

}  // namespace

uint32_t hash_entry_count_for(int megabytes) {
  // The byte budget is 32-bit and stays exact only up to 2047 MB. A negative
  // setting is treated like the other tiny ones (0..3, the 16 MB default
  // budget) and anything larger is capped at 2047 (a 1 GB table), so no
  // setting can wrap around to a nonsense size.
  uint32_t m;
  if (megabytes < 0) {
    m = 0;
  } else if (megabytes > 2047) {
    m = 2047;
  } else {
    m = (uint32_t)megabytes;
  }
  const uint32_t budget = m <= 3 ? 16777216u : m * 1048576u;
  uint32_t p = 1;
  while (p <= budget) p <<= 1;
  // Three spare entries let the last cluster run past the power of two.
  return p / 32 + 3;
}

void hash_init(hash_table_t* table) {
  table->entries = nullptr;
  table->entry_count = 0;
  table->index_mask = 0;
  hash_set_generation(table, 0);
  table->used_count = 0;
}

void hash_alloc(hash_table_t* table, int megabytes) {
  if (table->entries != nullptr) hash_free(table);
  const uint32_t count = hash_entry_count_for(megabytes);
  const size_t bytes = (size_t)count * sizeof(hash_entry_t);
  void* memory = memory_table_alloc(bytes);
  table->entries = (hash_entry_t*)memory;
  table->entry_count = count;
  table->index_mask = count - HASH_CLUSTER_SIZE;
  hash_clear(table);
}

void hash_free(hash_table_t* table) {
  memory_table_free(table->entries);
  table->entries = nullptr;
  table->entry_count = 0;
  table->index_mask = 0;
}

void hash_clear(hash_table_t* table) {
  hash_set_generation(table, 0);
  table->used_count = 0;
  // The empty entry as one 16-byte vector kept in a register and stored over
  // the whole array: the clear runs at memory speed.
  typedef uint64_t entry_vector_t __attribute__((vector_size(16), aligned(1)));
  // Copied rather than bit-cast: the browser build's library lacks std::bit_cast.
  static_assert(sizeof(hash_empty_entry) == 16, "one entry is two words");
  std::array<uint64_t, 2> words;
  std::memcpy(words.data(), &hash_empty_entry, sizeof(words));
  const entry_vector_t empty = {words[0], words[1]};
  entry_vector_t* out = (entry_vector_t*)table->entries;
  entry_vector_t* const end = out + table->entry_count;
  // A cluster a turn; the count is 3 past a multiple of 4.
  for (; end - out >= HASH_CLUSTER_SIZE; out += HASH_CLUSTER_SIZE) {
    out[0] = empty;
    out[1] = empty;
    out[2] = empty;
    out[3] = empty;
  }
  for (; out != end; out++) *out = empty;
}

void hash_new_search(hash_table_t* table) {
  hash_set_generation(table, (table->generation + 1) % HASH_GENERATIONS);
  table->used_count = 0;
}

bool hash_probe(hash_table_t* table, uint64_t key, int* move, int* lower_depth, int* upper_depth,
                int* lower_value, int* upper_value) {
  hash_entry_t* entry = hash_cluster(table, key);
  const uint32_t high = (uint32_t)(key >> 32);
  for (int i = 0; i < HASH_CLUSTER_SIZE; i++, entry++) {
    if (entry->key_high != high) continue;
    // A hit keeps the entry young, so the replacement does not pick it as
    // stale; it is not a new use of the entry.
    if (entry->generation != table->generation) entry->generation = (uint8_t)table->generation;
    *move = entry->best_move;
    *lower_depth = entry->lower_depth;
    *upper_depth = entry->upper_depth;
    *lower_value = entry->lower_value;
    *upper_value = entry->upper_value;
    return true;
  }
  return false;
}

void hash_store(hash_table_t* table, uint64_t key, int move, int depth, int lower, int upper) {
  hash_entry_t* cluster = hash_cluster(table, key);
  const uint32_t high = (uint32_t)(key >> 32);
  const uint8_t generation = (uint8_t)table->generation;

  // 1. Same position already in the cluster: merge, each part kept from the
  // deeper search. The open bounds and move 0 carry no information.
  for (int i = 0; i < HASH_CLUSTER_SIZE; i++) {
    hash_entry_t* entry = &cluster[i];
    if (entry->key_high != high) continue;
    if (entry->generation != generation) {
      table->used_count++;
      entry->generation = generation;
    }
    if (depth > entry->entry_depth) entry->entry_depth = (int8_t)depth;
    if (move != 0 && depth >= entry->best_move_depth) {
      entry->best_move = (uint16_t)move;
      entry->best_move_depth = (int8_t)depth;
    }
    if (lower > -HASH_VALUE_BOUND && depth >= entry->lower_depth) {
      entry->lower_depth = (int8_t)depth;
      entry->lower_value = (int16_t)lower;
    }
    if (upper < HASH_VALUE_BOUND && depth >= entry->upper_depth) {
      entry->upper_depth = (int8_t)depth;
      entry->upper_value = (int16_t)upper;
    }
    return;
  }

  // 2. Replace the stalest entry: any older search loses to the current one
  // (an age step outweighs every depth), then the shallowest, then the first.
  hash_entry_t* victim = &cluster[0];
  int victim_score = table->age_of[victim->generation] * 256 - victim->entry_depth;
  for (int i = 1; i < HASH_CLUSTER_SIZE; i++) {
    const int score = table->age_of[cluster[i].generation] * 256 - cluster[i].entry_depth;
    if (score > victim_score) {
      victim = &cluster[i];
      victim_score = score;
    }
  }
  if (victim->generation != generation) table->used_count++;

  victim->key_high = high;
  victim->generation = generation;
  victim->entry_depth = (int8_t)depth;
  victim->best_move = (uint16_t)move;
  victim->best_move_depth = (int8_t)(move != 0 ? depth : HASH_NO_DEPTH);
  victim->lower_depth = (int8_t)(lower > -HASH_VALUE_BOUND ? depth : HASH_NO_DEPTH);
  victim->upper_depth = (int8_t)(upper < HASH_VALUE_BOUND ? depth : HASH_NO_DEPTH);
  victim->lower_value = (int16_t)lower;
  victim->upper_value = (int16_t)upper;
}

double hash_fill_permille(const hash_table_t* table) {
  return table->entry_count == 0 ? 0.0 : (double)table->used_count / (double)table->entry_count * 1000.0;
}
