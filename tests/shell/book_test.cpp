// The book file: whole records counted, and anything that is not a regular
// file (a FIFO above all, whose open would wait for a writer) taken as no
// book, in the module and through both programs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "shell/book.h"
#include "support/tool_run.h"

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
    for (const std::string& d : dirs_) rmdir(d.c_str());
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
  // A FIFO that no one ever writes to.
  std::string make_fifo(const char* name) {
    std::string path = dir_ + "/" + name;
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    files_.push_back(path);
    return path;
  }
  std::string make_dir(const char* name) {
    std::string path = dir_ + "/" + name;
    EXPECT_EQ(mkdir(path.c_str(), 0700), 0);
    dirs_.push_back(path);
    return path;
  }
  std::string dir_;
  std::vector<std::string> files_;
  std::vector<std::string> dirs_;
};

TEST_F(Book, MissingFileIsSilentAndEmpty) {
  const std::string path = dir_ + "/no_such_book.bin";
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  book_open(path.c_str());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(book.file, nullptr);
  EXPECT_EQ(book.size, 0);
}

TEST_F(Book, CountsWholeRecords) {
  const struct {
    const char* name;
    size_t bytes;
    int records;
  } cases[] = {{"empty.bin", 0, 0}, {"short.bin", 15, 0}, {"one.bin", 16, 1}, {"two.bin", 33, 2}};
  for (const auto& c : cases) {
    book_open(write_file(c.name, c.bytes).c_str());
    EXPECT_NE(book.file, nullptr) << c.name;
    EXPECT_EQ(book.size, c.records) << c.name;
  }
}

TEST_F(Book, FailedOpenDropsPreviousBook) {
  book_open(write_file("two.bin", 32).c_str());
  ASSERT_EQ(book.size, 2);
  book_open((dir_ + "/gone.bin").c_str());
  EXPECT_EQ(book.file, nullptr);
  EXPECT_EQ(book.size, 0);
}

// The FIFO is tried through the programs below, under a timeout: an open that
// blocks would hang this process.
TEST_F(Book, AnythingButARegularFileCountsAsMissing) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string paths[] = {make_dir("dir.bin"), "/proc/self/fd/" + std::to_string(fds[0]), "/dev/null"};
  for (const std::string& path : paths) {
    book_open(write_file("two.bin", 32).c_str());
    ASSERT_EQ(book.size, 2);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    book_open(path.c_str());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << path;
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << path;
    EXPECT_EQ(book.file, nullptr) << path;
    EXPECT_EQ(book.size, 0) << path;
  }
  close(fds[0]);
  close(fds[1]);
}

// The engine must answer `isready` and honour `quit` with the FIFO as its
// book; input stays open, so only `quit` can end it.
void expect_engine_ignores_book(engine_process_t* engine, const std::string& setoption) {
  ASSERT_NE(engine, nullptr);
  if (!setoption.empty()) engine->send(setoption);
  engine->send("isready");
  std::vector<std::string> lines;
  EXPECT_TRUE(engine->read_until("readyok", &lines, 10000)) << "no readyok: the book open blocked";
  engine->send("quit");
  EXPECT_EQ(engine->wait_exit(10000), 0);
  EXPECT_EQ(engine->read_stderr(), "");
}

TEST_F(Book, FifoAsBookFileDoesNotHangTheEngine) {
  engine_process_t engine;
  expect_engine_ignores_book(&engine, "setoption name BookFile value " + make_fifo("book.fifo"));
}

TEST_F(Book, FifoUnderTheDefaultNameDoesNotHangTheEngine) {
  make_fifo("book_small.bin");
  std::unique_ptr<engine_process_t> engine = start_in_folder(dir_, "zorvek");
  expect_engine_ignores_book(engine.get(), "");
}

// The engine no longer hangs on a FIFO either, so this guards the hang, not
// whether the companion looks at the book at all.
TEST_F(Book, CompanionIgnoresAFifoUnderTheBookName) {
  make_fifo("book_small.bin");
  tool_run_t r = run_tool({"show", "8/8/8/8/8/8/8/K6k w - - 0 1"}, dir_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(tool_has_line(r, "legal moves 3: a1b1 a1a2 a1b2"));
}

}  // namespace
