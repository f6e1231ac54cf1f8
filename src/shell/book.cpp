#include "shell/book.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/console.h"

namespace {

constexpr long BOOK_RECORD_BYTES = 16;

// The file at path opened for reading if it is a regular file, else null.
// The open does not block, so a FIFO whose writer never comes cannot hang
// start-up; a FIFO, a directory or a device is then refused like a missing
// file, since only a regular file can be sized.
FILE* book_open_regular(const char* path) {
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  FILE* file = nullptr;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) file = fdopen(fd, "rb");
  if (file == nullptr) close(fd);
  return file;
}

}  // namespace

book_t book = {nullptr, 0};

void book_init() {
  book.file = nullptr;
  book.size = 0;
}

void book_open(const char* path) {
  // Opening again replaces the current book, so a failed open leaves no
  // book rather than the previous one.
  if (book.file != nullptr) fclose(book.file);
  book_init();

  FILE* file = book_open_regular(path);
  if (file == nullptr) return;  // no book is a normal setting, not an error

  if (fseek(file, 0, SEEK_END) != 0) console_fatal("book_open(): fseek(): %s\n", strerror(errno));
  long length = ftell(file);
  if (length < 0) console_fatal("book_open(): ftell(): %s\n", strerror(errno));

  book.file = file;
  long records = length / BOOK_RECORD_BYTES;
  book.size = records > 0x7fffffffL ? 0x7fffffff : (int)records;
}
