// The option table as `uci` lists it: the front end formats the lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/console.h"
#include "base/option.h"
#include "shell/uci.h"

namespace {

// Every test shares the one option table; put the defaults back.
class OptionListing : public ::testing::Test {
 protected:
  // A Hash left at 2048 by one test would fail the exact comparison in another run after it in the
  // same process.
  void TearDown() override { option_init(); }
};

// Global because the console's write hook is a plain function that gets only text and length, with
// no argument for a buffer.
std::string collected;
void collect(const char* text, size_t length) { collected.append(text, length); }
bool no_line(char**) { return false; }
bool none_waiting() { return false; }
void no_error(const char*) {}
// Exit must not return to its caller, so a call here ends the test process.
void no_exit(int) { abort(); }
constexpr console_t collecting_console = {no_line, none_waiting, collect, no_error, no_exit};

// The option lines of the engine's answer to `uci`, as one text.
std::string captured_listing() {
  uci_engine_t engine;
  uci_engine_init(&engine, &collecting_console);
  // Cleared after the init, so only the answer to the command below is collected, without text
  // from an earlier call.
  collected.clear();
  // The dispatcher takes a non-const char pointer, hence an array and not a literal.
  char line[] = "uci";
  uci_handle_line(&engine, line);
  uci_engine_release(&engine);
  size_t first = collected.find("option name ");
  size_t end = collected.find("uciok\n");
  // Cuts from the first option line up to, but not including, uciok. If uciok were absent, end
  // would be npos and substr would run to the end of the text, so the exact comparison would still
  // show the difference.
  return first == std::string::npos ? std::string() : collected.substr(first, end - first);
}

// Compared as one string, so the order of the options, their defaults and their ranges all count.
constexpr const char* default_listing =
    "option name Hash type spin default 16 min 4 max 1024\n"
    "option name Ponder type check default false\n"
    "option name OwnBook type check default true\n"
    "option name BookFile type string default book_small.bin\n"
    "option name NullMove Pruning type combo default Fail High var Always var Fail High var Never\n"
    "option name NullMove Reduction type spin default 3 min 1 max 3\n"
    "option name Verification Search type combo default Endgame var Always var Endgame var Never\n"
    "option name Verification Reduction type spin default 5 min 1 max 6\n"
    "option name History Pruning type check default true\n"
    "option name History Threshold type spin default 60 min 0 max 100\n"
    "option name Futility Pruning type check default false\n"
    "option name Futility Margin type spin default 100 min 0 max 500\n"
    "option name Delta Pruning type check default false\n"
    "option name Delta Margin type spin default 50 min 0 max 500\n"
    "option name Quiescence Check Plies type spin default 1 min 0 max 2\n"
    "option name Material type spin default 100 min 0 max 400\n"
    "option name Piece Activity type spin default 100 min 0 max 400\n"
    "option name King Safety type spin default 100 min 0 max 400\n"
    "option name Pawn Structure type spin default 100 min 0 max 400\n"
    "option name Passed Pawns type spin default 100 min 0 max 400\n";

TEST_F(OptionListing, DefaultListingIsExact) { EXPECT_EQ(captured_listing(), default_listing); }

TEST_F(OptionListing, ListingShowsStoredValueUnchecked) {
  // 2048 is above the listed maximum of 1024, yet it is accepted, and the listing prints it in the
  // default field.
  ASSERT_TRUE(option_set("Hash", "2048"));
  // The lower-case name still reaches BookFile, and the space in the value is kept.
  ASSERT_TRUE(option_set("bookfile", "my books/a.bin"));
  const std::string listing = captured_listing();
  EXPECT_NE(listing.find("option name Hash type spin default 2048 min 4 max 1024\n"), std::string::npos);
  EXPECT_NE(listing.find("option name BookFile type string default my books/a.bin\n"), std::string::npos);
  EXPECT_STREQ(option_get_string("BookFile"), "my books/a.bin");
}

TEST_F(OptionListing, UnknownNameIsNotListed) {
  // Hash2 begins with a known name, so a lookup by prefix would wrongly accept it.
  EXPECT_FALSE(option_set("Hash2", "64"));
  EXPECT_FALSE(option_set("Threads", "4"));
  EXPECT_EQ(captured_listing(), default_listing);
}

}  // namespace
