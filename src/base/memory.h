// Memory for the transposition table: one large block, aligned so the
// system can back it with large pages where it allows them.
#pragma once

#include <cstddef>

// At least bytes of memory, aligned to 64 bytes or more; a failure is fatal.
void* memory_table_alloc(size_t bytes);
// Frees what memory_table_alloc returned; null is ignored.
void memory_table_free(void* block);
