#include <cstdio>

#include "base/console.h"
#include "shell/startup.h"
#include "shell/uci.h"

int main(int, char**) {
  console_init();
  fputs("Zorvek 2.1 UCI by Morvenhal\n", stdout);
  startup_tables();
  uci_loop();
}
