// JSON out and the little of it read back.
#include "tools/record.h"

#include <gtest/gtest.h>

namespace {

TEST(Record, QuotesAnyBytesAsValidJson) {
  EXPECT_EQ(json_quote("a\"b\\c"), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(json_quote("tab\there\n"), "\"tab\\u0009here\\u000a\"");
  EXPECT_EQ(json_quote("M\xc3\xbcller"), "\"M\xc3\xbcller\"");
  // Latin-1, a lone continuation byte, an overlong form, a cut sequence.
  EXPECT_EQ(json_quote("M\xfcller"), "\"M\xef\xbf\xbdller\"");
  EXPECT_EQ(json_quote("\x80"), "\"\xef\xbf\xbd\"");
  // Each bad byte gets its own U+FFFD (EF BF BD), so two bytes in give two replacements out, here
  // and for the cut sequence below.
  EXPECT_EQ(json_quote("\xc0\xaf"), "\"\xef\xbf\xbd\xef\xbf\xbd\"");
  EXPECT_EQ(json_quote("\xe2\x82"), "\"\xef\xbf\xbd\xef\xbf\xbd\"");
}

TEST(Record, ReadsTheTopLevelFieldsOfALine) {
  std::vector<std::pair<std::string, std::string>> f;
  ASSERT_TRUE(
      json_fields("{\"game\":12,\"ply\":0,\"fen\":\"a \\\"b\\\" "
                  "}\",\"score\":{\"cp\":-3},\"pv\":[\"e2e4\",\"e7e5\"],\"x\":null}",
                  &f));
  ASSERT_EQ(f.size(), 6u);
  EXPECT_EQ(json_int(json_field(f, "game")), 12);
  EXPECT_EQ(json_int(json_field(f, "ply")), 0);
  // A field keeps its raw JSON text, outer quotes and backslashes included. The escaped quotes and
  // the brace inside the string must end neither the value nor the object.
  EXPECT_EQ(*json_field(f, "fen"), "\"a \\\"b\\\" }\"");
  EXPECT_EQ(*json_field(f, "score"), "{\"cp\":-3}");
  EXPECT_EQ(*json_field(f, "pv"), "[\"e2e4\",\"e7e5\"]");
  // An object is no integer, so the answer is -1, not the -3 inside it.
  EXPECT_EQ(json_int(json_field(f, "score")), -1);
  EXPECT_EQ(json_field(f, "missing"), nullptr);
  for (const char* bad : {"", "{", "{\"game\":1", "{\"game\":1,\"ply\":2", "{\"ga", "[1,2]", "{\"a\":1}x"}) {
    EXPECT_FALSE(json_fields(bad, &f)) << bad;
  }
}

}  // namespace
