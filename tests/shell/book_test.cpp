#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/book.h"

namespace {

// Book files written into a private temporary directory, removed afterwards.
class Book : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zorvek_book_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // Opening a missing file closes whatever the test left open.
    book_open((dir_ + "/closed").c_str());
    for (const std::string& f : files_) unlink(f.c_str());
    rmdir(dir_.c_str());
  }
  std::string write_file(const char* name, size_t bytes) {
    std::string path = dir_ + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    for (size_t i = 0; i < bytes; i++) fputc((int)(i * 7 & 0xff), f);
    fclose(f);
    files_.push_back(path);
    return path;
  }
  std::string dir_;
  std::vector<std::string> files_;
};

TEST_F(Book, MissingFileIsSilentAndEmpty) {
  const std::string path = dir_ + "/no_such_book.bin";
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  book_open(path.c_str());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_FALSE(book_is_open());
  EXPECT_EQ(book_size(), 0);
}

TEST_F(Book, CountsWholeRecords) {
  const struct {
    const char* name;
    size_t bytes;
    int records;
  } cases[] = {{"empty.bin", 0, 0}, {"short.bin", 15, 0}, {"one.bin", 16, 1}, {"two.bin", 33, 2}};
  for (const auto& c : cases) {
    book_open(write_file(c.name, c.bytes).c_str());
    EXPECT_TRUE(book_is_open()) << c.name;
    EXPECT_EQ(book_size(), c.records) << c.name;
  }
}

TEST_F(Book, FailedOpenDropsPreviousBook) {
  book_open(write_file("two.bin", 32).c_str());
  ASSERT_EQ(book_size(), 2);
  book_open((dir_ + "/gone.bin").c_str());
  EXPECT_FALSE(book_is_open());
  EXPECT_EQ(book_size(), 0);
}

TEST(BookDeathTest, UnseekableFileIsFatal) {
  // A pipe opens fine but cannot be sought to its end.
  EXPECT_EXIT(
      {
        int fds[2];
        if (pipe(fds) != 0) exit(2);
        const std::string path = "/proc/self/fd/" + std::to_string(fds[0]);
        book_open(path.c_str());
        exit(3);
      },
      ::testing::ExitedWithCode(1), "^book_open\\(\\): fseek\\(\\): Illegal seek\n$");
}

}  // namespace
