// Checked allocation, owned strings and number parsing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

void* util_malloc(size_t size);
void util_free(void* pointer);

bool string_is_empty(const char* s);
bool string_equal_nocase(const char* a, const char* b);
char* string_duplicate(const char* s);
void string_assign(char*& s, const char* t);

int64_t string_to_int64(const char* s);
// atoi with the result saturated to the int range instead of undefined on overflow.
int string_to_int(const char* s);
