#include "shell/book.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/console.h"

namespace {

constexpr long BOOK_RECORD_BYTES = 16;

FILE* book_file = nullptr;
int book_record_count = 0;

}  // namespace

void book_init() {
  book_file = nullptr;
  book_record_count = 0;
}

void book_open(const char* path) {
  // Opening again replaces the current book, so a failed open leaves no
  // book rather than the previous one.
  if (book_file != nullptr) fclose(book_file);
  book_init();

  FILE* file = fopen(path, "rb");
  if (file == nullptr) return;  // no book is a normal setting, not an error

  if (fseek(file, 0, SEEK_END) != 0) my_error_exit("book_open(): fseek(): %s\n", strerror(errno));
  long length = ftell(file);
  if (length < 0) my_error_exit("book_open(): ftell(): %s\n", strerror(errno));

  book_file = file;
  long records = length / BOOK_RECORD_BYTES;
  book_record_count = records > 0x7fffffffL ? 0x7fffffff : (int)records;
}

int book_size() { return book_record_count; }

bool book_is_open() { return book_file != nullptr; }
