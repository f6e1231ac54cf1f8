// The direct-mapped cache behind the material and pawn tables: an entry
// computed from a board is kept at the slot its key picks, and reused while
// the key's upper half matches the entry's lock. A slot starts empty (all
// zero, `filled` too): key 0 is a real position's, the pawnless one's.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "base/util.h"
#include "position/board.h"

template <typename Entry>
struct entry_cache_t {
  Entry* table;
  int size;
  uint32_t mask;
  // What the allocation returned; table is its first cache-line boundary.
  void* memory;
};

constexpr size_t ENTRY_CACHE_LINE = 64;

// No memory until entry_cache_alloc.
template <typename Entry>
void entry_cache_reset(entry_cache_t<Entry>* cache) {
  cache->table = nullptr;
  cache->size = 0;
  cache->mask = 0;
  cache->memory = nullptr;
}

template <typename Entry>
void entry_cache_free(entry_cache_t<Entry>* cache) {
  util_free(cache->memory);
  entry_cache_reset(cache);
}

// size is a power of two; the entries start zeroed, so empty. A cache that
// already has memory of that size is emptied in place. The table starts on a
// cache line, so an entry whose size divides the line's is never split
// across two lines.
template <typename Entry>
void entry_cache_alloc(entry_cache_t<Entry>* cache, int size) {
  static_assert(ENTRY_CACHE_LINE % alignof(Entry) == 0, "a line boundary suits the entry");
  if (cache->table != nullptr && cache->size != size) entry_cache_free(cache);
  if (cache->table == nullptr) {
    cache->memory = util_malloc(sizeof(Entry) * size + ENTRY_CACHE_LINE - 1);
    uintptr_t at = ((uintptr_t)cache->memory + ENTRY_CACHE_LINE - 1) & ~(uintptr_t)(ENTRY_CACHE_LINE - 1);
    cache->table = (Entry*)at;
  }
  cache->size = size;
  cache->mask = (uint32_t)(size - 1);
  memset(cache->table, 0, sizeof(Entry) * size);
}

// One slot per index and no buckets: a miss analyses the board into the slot,
// replacing whatever it held. The slot is returned in place, valid until the
// next probe of the table: the evaluation reads the few fields it needs
// without copying the entry.
template <typename Entry, void (*Analyse)(Entry*, const board_t*)>
inline Entry* entry_cache_find(entry_cache_t<Entry>* cache, uint64_t key, const board_t* board) {
  static_assert(std::is_same_v<decltype(Entry::lock), uint32_t>, "the lock is the key's upper 32 bits");
  static_assert(std::is_same_v<decltype(Entry::filled), uint8_t>, "a slot says whether it holds an entry");
  Entry* entry = &cache->table[(uint32_t)key & cache->mask];
  uint32_t lock = (uint32_t)(key >> 32);
  if (entry->lock != lock || entry->filled == 0) [[unlikely]] {
    Analyse(entry, board);
    entry->lock = lock;
    entry->filled = 1;
  }
  return entry;
}
