// Fuzz target: Move text against fixed positions, with make and unmake checked.
#include "fuzz/fuzz_targets.h"

extern const fuzz_entry_t fuzz_target_entry = fuzz_move_input;
extern const char* const fuzz_target_name = "move";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_target_entry(data, size);
  return 0;
}
