#include "base/console.h"
#include "shell/uci.h"

int main(int, char**) {
  console_init();
  uci_init();
  uci_loop();
}
