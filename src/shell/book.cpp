#include "shell/book.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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
#ifdef _WIN32
// The wide API, so that a name outside the system's code page opens too:
// the path is taken as UTF-8, or failing that in the system's code page.
// Either slash separates folders. A directory does not open this way, and a
// pipe, a console or a device ("NUL", "CON") is not a disk file.
FILE* book_open_regular(const char* path) {
  UINT code_page = CP_UTF8;
  DWORD flags = MB_ERR_INVALID_CHARS;
  int length = MultiByteToWideChar(code_page, flags, path, -1, nullptr, 0);
  if (length == 0) {
    code_page = CP_ACP;
    flags = 0;
    length = MultiByteToWideChar(code_page, flags, path, -1, nullptr, 0);
  }
  if (length == 0) return nullptr;
  std::wstring wide((size_t)length, L'\0');
  MultiByteToWideChar(code_page, flags, path, -1, wide.data(), length);
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return nullptr;
  }
  int fd = _open_osfhandle((intptr_t)handle, _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  FILE* file = _fdopen(fd, "rb");
  if (file == nullptr) _close(fd);
  return file;
}
#else
FILE* book_open_regular(const char* path) {
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  FILE* file = nullptr;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) file = fdopen(fd, "rb");
  if (file == nullptr) close(fd);
  return file;
}
#endif

}  // namespace

book_t book = {nullptr, 0};

// Closes a book left open, so that a second start-up leaks nothing.
void book_init() {
  if (book.file != nullptr) fclose(book.file);
  book.file = nullptr;
  book.size = 0;
}

void book_open(const char* path) {
  // Opening again replaces the current book, so a failed open leaves no
  // book rather than the previous one.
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
