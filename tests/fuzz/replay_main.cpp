// The fallback main for compilers without libFuzzer: runs every file named on
// the command line, or found below a directory named there, once through the
// target, and tallies the outcomes. A failed check aborts, as under libFuzzer.
#include <cstdio>

#include "fuzz/fuzz_targets.h"

extern const fuzz_entry_t fuzz_target_entry;
extern const char* const fuzz_target_name;

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s FILE|DIR...\n", argv[0]);
    return 2;
  }
  fuzz_tally_t tally = {0, 0, 0, 0};
  for (int i = 1; i < argc; i++) {
    if (!fuzz_replay_path(argv[i], fuzz_target_entry, &tally)) {
      fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[i]);
      return 2;
    }
  }
  printf("%s: %d inputs, %d accepted, %d refused by a fatal exit, %d quit\n", fuzz_target_name, tally.inputs,
         tally.accepted, tally.refused, tally.quit);
  return 0;
}
