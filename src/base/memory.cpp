#include "base/memory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/console.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace {

constexpr size_t LARGE_PAGE = (size_t)2 << 20;

}  // namespace

#ifdef _WIN32

namespace {

// Large pages need the lock-memory privilege, which only an administrator
// grants; the process enables it if it holds it. Without it (the usual
// case) the table gets ordinary pages.
size_t large_page_size() {
  size_t page = GetLargePageMinimum();
  if (page == 0) return 0;
  HANDLE token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return 0;
  TOKEN_PRIVILEGES privileges = {};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  bool held = LookupPrivilegeValueW(nullptr, L"SeLockMemoryPrivilege", &privileges.Privileges[0].Luid) &&
              AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
              GetLastError() == ERROR_SUCCESS;
  CloseHandle(token);
  return held ? page : 0;
}

}  // namespace

void* memory_table_alloc(size_t bytes) {
  void* block = nullptr;
  if (bytes >= LARGE_PAGE) {
    size_t page = large_page_size();
    if (page != 0) {
      size_t rounded = (bytes + page - 1) & ~(page - 1);
      block = VirtualAlloc(nullptr, rounded, MEM_RESERVE | MEM_COMMIT | MEM_LARGE_PAGES, PAGE_READWRITE);
    }
  }
  // Ordinary pages, aligned to the 64 KB allocation granularity.
  if (block == nullptr) block = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  // The message is part of the engine's fixed error output, whatever the call.
  if (block == nullptr) console_fatal("my_malloc(): malloc(): %s\n", strerror(ENOMEM));
  return block;
}

void memory_table_free(void* block) {
  if (block != nullptr) VirtualFree(block, 0, MEM_RELEASE);
}

#else

void* memory_table_alloc(size_t bytes) {
  // Aligned to a huge page so the kernel can back the table with 2 MB pages:
  // far fewer page faults when it is cleared and far fewer TLB misses when
  // it is probed. A tail shorter than a huge page stays on ordinary pages.
  void* block = nullptr;
  int error = posix_memalign(&block, LARGE_PAGE, bytes);
  // The message is part of the engine's fixed error output, whatever the call.
  if (error != 0) console_fatal("my_malloc(): malloc(): %s\n", strerror(error));
  if (bytes >= LARGE_PAGE) madvise(block, bytes & ~(LARGE_PAGE - 1), MADV_HUGEPAGE);
  return block;
}

void memory_table_free(void* block) { free(block); }

#endif
