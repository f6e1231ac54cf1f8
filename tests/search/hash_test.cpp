/*
 * Tests the transposition table from sizing to replacement, and the conversion of mate values on
 * their way in and out. The fixture gives each test its own 4 MB table, and keys with the same low
 * half meet in one cluster of four entries, which makes the choice of the replaced entry visible.
 * Age matters as much as depth there: hash_new_search starts a generation, and stores and probe
 * hits bring an entry into it. Running out of memory ends the process, so that case runs in a
 * child.
 */
#include "search/hash.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer by a macro, clang through __has_feature. The second check is nested
// because a compiler without __has_feature could not parse the call in the same condition.
#define ZORVEK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZORVEK_ASAN 1
#endif
#endif

namespace {

// An entry takes 16 bytes, so 4 MB hold 2^18. The three extra entries let a cluster of four start
// at the last index and still end inside the array.
constexpr uint32_t entries_4mb = (1u << 18) + 3;
constexpr uint32_t entries_16mb = (1u << 20) + 3;
constexpr uint32_t entries_1gb = (1u << 26) + 3;

// The low half picks the cluster and the high half is kept in the entry to recognise the position.
// The cast comes first, as a 32-bit value cannot be shifted by 32.
uint64_t key_of(uint32_t high, uint32_t low) { return (uint64_t)high << 32 | low; }

struct probe_t {
  bool hit;
  int move;
  int lower_depth;
  int upper_depth;
  int lower_value;
  int upper_value;
};

// Outputs start at a sentinel so a miss can be seen to leave them alone.
probe_t probe(hash_table_t* table, uint64_t key) {
  probe_t p = {false, 777, 777, 777, 777, 777};
  p.hit = hash_probe(table, key, &p.move, &p.lower_depth, &p.upper_depth, &p.lower_value, &p.upper_value);
  return p;
}

// As `info hashfull` rounds it.
long fill_report(const hash_table_t* table) { return std::lround(hash_fill_permille(table)); }

// A private 4 MB table.
class HashTable : public ::testing::Test {
 protected:
  // hash_init has to come before the first hash_alloc; later calls may size the same table again.
  void SetUp() override {
    hash_init(&table_);
    hash_alloc(&table_, 4);
  }
  void TearDown() override { hash_free(&table_); }
  // All keys in these tests share cluster `low`; `high` tells them apart.
  static constexpr uint32_t low = 1000;
  // The first of four neighbouring entries. The mask leaves 1000 unchanged in this table, so these
  // are entries 1000 to 1003.
  hash_entry_t* cluster() { return table_.entries + (low & table_.index_mask); }
  probe_t probe_high(uint32_t high) { return probe(&table_, key_of(high, low)); }
  // The default bounds are fully open and so tell the table nothing about the value.
  void store_high(uint32_t high, int move, int depth, int lower = -30000, int upper = 30000) {
    hash_store(&table_, key_of(high, low), move, depth, lower, upper);
  }
  hash_table_t table_;
};

TEST(HashSizing, EntryCountFollowsHashSetting) {
  // Sizes below 4 MB fall back to 16 MB, others round down to a power of two: 100 becomes 64 MB,
  // and 64 * 65536 entries are 2^22.
  const struct {
    int megabytes;
    uint32_t entries;
  } cases[] = {
      {0, entries_16mb},
      {3, entries_16mb},
      {4, entries_4mb},
      {7, entries_4mb},
      {8, (1u << 19) + 3},
      {16, entries_16mb},
      {100, (1u << 22) + 3},
      {1024, entries_1gb},
      {2047, entries_1gb},
      // Out of the range the 32-bit budget can hold: clamped, never wrapped.
      {-1, entries_16mb},
      {INT_MIN, entries_16mb},
      {2048, entries_1gb},
      {4096, entries_1gb},
      {INT_MAX, entries_1gb},
  };
  for (const auto& c : cases) EXPECT_EQ(hash_entry_count_for(c.megabytes), c.entries) << c.megabytes;
}

TEST_F(HashTable, AllocSizesFromMegabytesAndStartsEmpty) {
  EXPECT_EQ(table_.entry_count, entries_4mb);
  EXPECT_EQ(table_.index_mask, (1u << 18) - 1);
  EXPECT_EQ(table_.generation, 0);
  EXPECT_EQ(table_.used_count, 0u);
  for (uint32_t i = 0; i < table_.entry_count; i++) {
    const hash_entry_t& e = table_.entries[i];
    // Depth -128 marks a field without information; it lies below every depth stored in these
    // tests, so whatever comes first can fill it.
    ASSERT_TRUE(e.key_high == 0 && e.best_move == 0 && e.entry_depth == -128 && e.generation == 0 &&
                e.best_move_depth == -128 && e.lower_depth == -128 && e.upper_depth == -128 &&
                e.lower_value == -30000 && e.upper_value == 30000)
        << "entry " << i;
  }
  for (int megabytes : {-5, 0}) {
    hash_alloc(&table_, megabytes);
    EXPECT_EQ(table_.entry_count, entries_16mb) << megabytes;
  }
}

TEST_F(HashTable, StoreThenProbeRoundTrips) {
  // The single depth given applies to the move and to both bounds.
  store_high(7, 1234, 9, -150, 320);
  const probe_t p = probe_high(7);
  EXPECT_TRUE(p.hit);
  EXPECT_EQ(p.move, 1234);
  EXPECT_EQ(p.lower_depth, 9);
  EXPECT_EQ(p.upper_depth, 9);
  EXPECT_EQ(p.lower_value, -150);
  EXPECT_EQ(p.upper_value, 320);

  // Another position of the same cluster misses and leaves the outputs alone.
  const probe_t miss = probe_high(8);
  EXPECT_FALSE(miss.hit);
  EXPECT_EQ(miss.move, 777);
  EXPECT_EQ(miss.lower_value, 777);
}

TEST_F(HashTable, StoreWithoutInformationClaimsBareEntry) {
  // Even without a move or a bound the position takes an entry, and its depth counts when entries
  // are later replaced.
  store_high(7, 0, 5);
  const hash_entry_t& e = cluster()[0];
  EXPECT_EQ(e.key_high, 7u);
  EXPECT_EQ(e.entry_depth, 5);
  EXPECT_EQ(e.best_move, 0);
  EXPECT_EQ(e.best_move_depth, -128);
  EXPECT_EQ(e.lower_depth, -128);
  EXPECT_EQ(e.upper_depth, -128);
  EXPECT_EQ(e.lower_value, -30000);
  EXPECT_EQ(e.upper_value, 30000);
}

TEST_F(HashTable, MergeKeepsDeeperMoveAndBounds) {
  // Move, lower bound and upper bound each keep their own depth, and new data replaces old at
  // equal or greater depth. So 222 fails against 111 at depth 3 but wins at 6. entry_depth holds
  // the greatest depth seen.
  store_high(7, 111, 6);
  store_high(7, 222, 3);
  EXPECT_EQ(probe_high(7).move, 111);
  store_high(7, 222, 6);
  EXPECT_EQ(probe_high(7).move, 222);
  store_high(7, 0, 9);  // move 0 never replaces a move
  EXPECT_EQ(probe_high(7).move, 222);
  EXPECT_EQ(cluster()[0].entry_depth, 9);
  store_high(7, 0, 2);
  EXPECT_EQ(cluster()[0].entry_depth, 9);

  store_high(7, 0, 4, 10, 30000);
  probe_t p = probe_high(7);
  EXPECT_EQ(p.lower_depth, 4);
  EXPECT_EQ(p.lower_value, 10);
  EXPECT_EQ(p.upper_depth, -128);
  EXPECT_EQ(p.upper_value, 30000);

  store_high(7, 0, 2, 20, 40);  // lower too shallow, upper fills an empty slot
  p = probe_high(7);
  EXPECT_EQ(p.lower_value, 10);
  EXPECT_EQ(p.upper_depth, 2);
  EXPECT_EQ(p.upper_value, 40);

  store_high(7, 0, 4, 30, 60);  // equal depth replaces
  p = probe_high(7);
  EXPECT_EQ(p.lower_value, 30);
  EXPECT_EQ(p.upper_depth, 4);
  EXPECT_EQ(p.upper_value, 60);

  store_high(7, 0, 12, -30000, 30000);  // open bounds carry nothing
  p = probe_high(7);
  EXPECT_EQ(p.lower_depth, 4);
  EXPECT_EQ(p.lower_value, 30);
  EXPECT_EQ(p.upper_depth, 4);
  EXPECT_EQ(p.upper_value, 60);
  EXPECT_EQ(p.move, 222);
}

TEST_F(HashTable, RootVariationMovesDoNotDisplaceSearchedMove) {
  store_high(7, 111, 5, 10, 20);
  // -127 is one above the empty mark: enough to fill a missing move, as for key 8 below, but too
  // little to push out a searched one.
  store_high(7, 222, -127);
  EXPECT_EQ(probe_high(7).move, 111);

  store_high(8, 333, -127);
  EXPECT_EQ(probe_high(8).move, 333);
  EXPECT_EQ(cluster()[1].best_move_depth, -127);
  store_high(8, 444, 0);
  EXPECT_EQ(probe_high(8).move, 444);
}

TEST_F(HashTable, ReplacesFirstOnEqualScores) {
  // Fills all four entries with equal depth and age, so position in the cluster alone decides and
  // the first one goes.
  for (uint32_t high = 1; high <= 4; high++) store_high(high, 0, 7);
  store_high(5, 0, 7);
  EXPECT_EQ(cluster()[0].key_high, 5u);
  for (uint32_t high = 2; high <= 4; high++) EXPECT_TRUE(probe_high(high).hit) << high;
}

TEST_F(HashTable, ReplacesShallowestOfCurrentSearch) {
  const int depths[] = {10, 12, 8, 9};
  for (uint32_t i = 0; i < 4; i++) store_high(i + 1, 0, depths[i]);
  store_high(5, 0, 20);
  // Key 3 has the least depth of the four, 8, and sits in the third entry.
  EXPECT_EQ(cluster()[2].key_high, 5u);
  EXPECT_FALSE(probe_high(3).hit);
}

TEST_F(HashTable, ReplacesOlderSearchBeforeAnyDepth) {
  // Even the deepest entries of the last search go before the root's
  // depth -127 entries of this one.
  for (uint32_t high = 1; high <= 4; high++) store_high(high, 0, 120);
  hash_new_search(&table_);
  for (uint32_t high = 5; high <= 7; high++) store_high(high, 0, -127);
  ASSERT_EQ(cluster()[2].key_high, 7u);

  // Entries 0 to 2 are of this search at depth -127, entry 3 is from the last one at depth 120.
  // Age is compared first, so entry 3 goes.
  store_high(8, 0, 15);
  EXPECT_EQ(cluster()[3].key_high, 8u);
  EXPECT_FALSE(probe_high(4).hit);
  // Now all of this search: the shallow root entries go first.
  store_high(9, 0, 13);
  EXPECT_EQ(cluster()[0].key_high, 9u);
}

TEST_F(HashTable, ProbeHitKeepsEntryYoung) {
  store_high(1, 0, 5);
  store_high(2, 0, 20);
  hash_new_search(&table_);
  // The hit moves key 1 into the new generation without counting it as used.
  ASSERT_TRUE(probe_high(1).hit);
  EXPECT_EQ(table_.used_count, 0u);
  // Three stores need three entries: the two empty ones and key 2, which was not probed and is
  // still of the old generation despite its depth of 20.
  store_high(3, 0, 3);
  store_high(4, 0, 3);
  store_high(5, 0, 3);
  EXPECT_TRUE(probe_high(1).hit);
  EXPECT_FALSE(probe_high(2).hit);
}

TEST_F(HashTable, UsedCountCountsEntriesTakenFromOtherGenerations) {
  // Empty entries carry generation 0 like a fresh table, so this call makes them belong to another
  // generation than the stores that follow.
  hash_new_search(&table_);
  store_high(1, 0, 3);
  store_high(2, 0, 3);
  store_high(3, 0, 3);
  EXPECT_EQ(table_.used_count, 3u);
  store_high(2, 55, 4);  // same search, same entry
  EXPECT_EQ(table_.used_count, 3u);
  store_high(4, 0, 3);
  store_high(5, 0, 3);  // displaces an entry of this search
  EXPECT_EQ(table_.used_count, 4u);

  hash_new_search(&table_);
  EXPECT_EQ(table_.used_count, 0u);
  store_high(1, 0, 3);  // update of an entry from the last search
  EXPECT_EQ(table_.used_count, 1u);
  // One entry in more than 262144 is far below half a permille and rounds to 0.
  EXPECT_EQ(fill_report(&table_), 0);

  hash_new_search(&table_);
  for (uint32_t i = 0; i < (1u << 17); i++) {
    // The high half starts at 1 because 0 would match an empty entry. 2^17 stores fill half of the
    // 2^18 indexed entries, hence 500.
    hash_store(&table_, key_of(i + 1, i), 0, 1, -30000, 30000);
  }
  EXPECT_EQ(table_.used_count, 1u << 17);
  EXPECT_EQ(fill_report(&table_), 500);
  table_.used_count = table_.entry_count;
  EXPECT_EQ(fill_report(&table_), 1000);
}

TEST_F(HashTable, SixteenNewSearchesWrapTheGeneration) {
  // Starting from 3 puts the wrap from 15 to 0 in the middle of the loop.
  for (int i = 0; i < 3; i++) hash_new_search(&table_);
  const int start = table_.generation;
  for (int i = 1; i <= 16; i++) {
    hash_new_search(&table_);
    ASSERT_GE(table_.generation, 0);
    ASSERT_LT(table_.generation, 16);
    for (int g = 0; g < 16; g++) {
      // C++ gives a negative remainder for a negative difference, so 16 is added: generation 2 and
      // g 5 give -3, then 13. An entry untouched for 16 searches therefore looks current again.
      ASSERT_EQ(table_.age_of[g], ((table_.generation - g) % 16 + 16) % 16) << g;
    }
  }
  EXPECT_EQ(table_.generation, start);
  EXPECT_EQ(table_.used_count, 0u);
}

TEST_F(HashTable, ClearForgetsEverything) {
  hash_new_search(&table_);
  store_high(7, 99, 8, 1, 2);
  hash_clear(&table_);
  EXPECT_EQ(table_.generation, 0);
  EXPECT_EQ(table_.age_of[0], 0);
  EXPECT_EQ(table_.used_count, 0u);
  EXPECT_FALSE(probe_high(7).hit);
  // Upper key bits of 0 look like an empty entry: a hit with nothing in it.
  const probe_t p = probe(&table_, key_of(0, 12345));
  EXPECT_TRUE(p.hit);
  EXPECT_EQ(p.move, 0);
  EXPECT_EQ(p.lower_depth, -128);
  EXPECT_EQ(p.upper_depth, -128);
  EXPECT_EQ(p.lower_value, -30000);
  EXPECT_EQ(p.upper_value, 30000);
}

#ifndef ZORVEK_ASAN
// Allows the process what it has now plus 256 MB, far short of a 1 GB table.
[[noreturn]] void alloc_1gb_under_address_limit() {
  // The first number in statm is the size of the address space in pages, the same quantity that
  // RLIMIT_AS limits.
  long pages = 0;
  FILE* statm = fopen("/proc/self/statm", "r");
  // The exit codes 2, 3 and 4 differ from the expected 1, so a failed preparation or an allocation
  // that succeeded cannot pass for the fatal error.
  if (statm == nullptr || fscanf(statm, "%ld", &pages) != 1) exit(2);
  fclose(statm);
  struct rlimit rl;
  rl.rlim_cur = (rlim_t)pages * (rlim_t)sysconf(_SC_PAGESIZE) + ((rlim_t)256 << 20);
  // Lowering the hard limit too cannot be undone without privileges, but it applies to the child
  // process of the death test alone.
  rl.rlim_max = rl.rlim_cur;
  if (setrlimit(RLIMIT_AS, &rl) != 0) exit(3);
  hash_table_t table;
  hash_init(&table);
  hash_alloc(&table, 1024);
  exit(4);
}
#endif

TEST(HashDeathTest, AllocationFailureIsFatal) {
#ifdef ZORVEK_ASAN
  GTEST_SKIP() << "the sanitizer's allocator cannot run under an address-space limit";
#else
  // Both the exit code and the text on stderr must match; the end of the message is the system's
  // wording for ENOMEM.
  EXPECT_EXIT(alloc_1gb_under_address_limit(), ::testing::ExitedWithCode(1),
              "^my_malloc\\(\\): malloc\\(\\): Cannot allocate memory\n$");
#endif
}

struct mate_case_t {
  int value;
  int height;
  // Both results are computed from value itself; from_table does not undo to_table.
  int to_table;
  int from_table;
};

// Mate values begin at 29745 on either side of zero; 29744 passes unchanged. Storing adds the
// height to a winning mate, 29745 + 3 = 29748, reading subtracts it, 29742, and losing mates
// mirror this.
constexpr mate_case_t mate_cases[] = {
    {29744, 5, 29744, 29744}, {-29744, 5, -29744, -29744},
    {29745, 3, 29748, 29742}, {-29745, 3, -29748, -29742},
    {29990, 3, 29993, 29987}, {-29990, 3, -29993, -29987},
    {150, 7, 150, 150},       {0, 40, 0, 0},
};

TEST(HashValues, MateValuesAreStoredRelativeToNode) {
  for (const mate_case_t& c : mate_cases) {
    EXPECT_EQ(value_to_table(c.value, c.height), c.to_table) << c.value;
    EXPECT_EQ(value_from_table(c.value, c.height), c.from_table) << c.value;
  }
  // Found at height 3, met again at height 5: the mate is two plies nearer the root.
  EXPECT_EQ(value_from_table(value_to_table(29990, 3), 5), 29988);
  EXPECT_EQ(value_from_table(value_to_table(-29990, 3), 5), -29988);
}

TEST(HashValues, MateDistanceCountsMoves) {
  // The plies to mate are 30000 less the size of the value. The winning side rounds up, so 29745
  // with 255 plies gives 128 moves, the losing side rounds down to -127, and 0 means no mate.
  const int cases[][2] = {
      {29744, 0}, {-29744, 0}, {0, 0},     {29745, 128}, {-29745, -127},
      {29999, 1}, {29998, 1},  {29997, 2}, {-29998, -1}, {-29996, -2},
  };
  for (const auto& c : cases) EXPECT_EQ(value_mate_distance(c[0]), c[1]) << c[0];
}

}  // namespace
