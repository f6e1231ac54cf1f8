#include "base/console.h"
#include "shell/uci.h"

int main(int, char**) {
  console_init();
  // The session's record lives as long as the process: the loop never returns.
  static uci_engine_t engine;
  uci_init(&engine, console_installed());
  uci_loop(&engine);
}
