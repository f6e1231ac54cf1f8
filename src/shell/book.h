// The opening-book file: opened and its 16-byte records counted; no move is
// ever taken from it.
#pragma once

void book_init();
void book_open(const char* path);
// Number of 16-byte records in the open book, 0 when none is open.
int book_size();
bool book_is_open();
