// The opening-book file: opened and its 16-byte records counted; no move is
// ever taken from it.
#pragma once

#include <cstdio>

// The book, one instance for the run: written by book_init and book_open
// alone, both before the first search.
struct book_t {
  FILE* file;  // null when no book is open
  int size;    // whole 16-byte records in the file, 0 when none is open
};

extern book_t book;

void book_init();
void book_open(const char* path);
