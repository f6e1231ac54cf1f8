// Fuzz target: FEN set-up on arbitrary bytes.
#include "fuzz/fuzz_targets.h"

extern const fuzz_entry_t fuzz_target_entry = fuzz_fen_input;
extern const char* const fuzz_target_name = "fen";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_target_entry(data, size);
  return 0;
}
