// Checked allocation, owned strings and number parsing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

void* my_malloc(size_t size);
void my_free(void* pointer);
bool my_file_read_line(FILE* file, char* buf, int size);

bool string_is_empty(const char* s);
bool string_equal_nocase(const char* a, const char* b);
char* string_duplicate(const char* s);
void string_assign(char*& s, const char* t);

int64_t parse_int64(const char* s);
// atoi with the result saturated to the int range instead of undefined on overflow.
int my_atoi(const char* s);
