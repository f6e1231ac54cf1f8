// Fuzz target: The command dispatcher on arbitrary byte streams.
#include "fuzz/fuzz_targets.h"

extern const fuzz_entry_t fuzz_target_entry = fuzz_uci_input;
extern const char* const fuzz_target_name = "uci";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_target_entry(data, size);
  return 0;
}
