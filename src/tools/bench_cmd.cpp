#include "tools/tool.h"

int tool_bench(int, char**) { return tool_usage("usage: zorvek-tool bench [DEPTH] (not built yet)"); }
