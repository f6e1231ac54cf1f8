// The move-marking rule against every row of the table of cases in
// docs/annotation.md, the table the page's tests read too.
#include "tools/annotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Splits a table row at its bars and trims the blanks around each cell, so "| cp 30 | mate 2 |"
// gives "cp 30" and "mate 2".
std::vector<std::string> cells(const std::string& row) {
  std::vector<std::string> out;
  std::stringstream in(row);
  std::string cell;
  std::getline(in, cell, '|');  // before the first bar
  while (std::getline(in, cell, '|')) {
    size_t a = cell.find_first_not_of(' ');
    size_t b = cell.find_last_not_of(' ');
    out.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
  }
  // Blanks after the closing bar would count as one more cell, so an empty last cell is dropped.
  if (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

// "mate -3" becomes {true, -3} and "cp 35" becomes {false, 35}; the number is what follows the
// first blank.
uci_score_t score_of(const std::string& text) {
  uci_score_t s{text.rfind("mate ", 0) == 0, 0};
  s.value = std::stoi(text.substr(text.find(' ') + 1));
  return s;
}

// The table gives two decimals, so computed values are rounded to the same before they are
// compared.
double rounded(double v) { return std::round(v * 100.0) / 100.0; }

TEST(Annotation, EveryCaseOfTheSharedTable) {
  std::ifstream doc(std::string(ZORVEK_DOCS_DIR) + "/annotation.md");
  ASSERT_TRUE(doc.good());
  std::string line;
  bool inside = false;
  int rows = 0;
  while (std::getline(doc, line)) {
    if (line == "<!-- cases: begin -->") inside = true;
    if (line == "<!-- cases: end -->") inside = false;
    // The column titles and the rule under them fail this test, as does any text between the
    // markers; only rows that start with a score are cases.
    if (!inside || (line.rfind("| cp", 0) != 0 && line.rfind("| mate", 0) != 0)) continue;
    std::vector<std::string> c = cells(line);
    // The columns are the scores before and after the move, the two win percentages, the drop and
    // the mark's name.
    ASSERT_EQ(c.size(), 6u) << line;
    uci_score_t before = score_of(c[0]);
    uci_score_t after = score_of(c[1]);
    EXPECT_DOUBLE_EQ(rounded(win_percent(before)), std::stod(c[2])) << line;
    EXPECT_DOUBLE_EQ(rounded(win_percent(after)), std::stod(c[3])) << line;
    EXPECT_DOUBLE_EQ(rounded(win_drop(before, after)), std::stod(c[4])) << line;
    EXPECT_STREQ(move_mark_name(move_mark(before, after)), c[5].c_str()) << line;
    rows++;
  }
  // If the markers were not found the loop would check nothing and still pass.
  EXPECT_GE(rows, 20) << "the table of cases was not found whole";
}

TEST(Annotation, MarksAreTheNagsOfPgn) {
  EXPECT_STREQ(move_mark_nag(MARK_BLUNDER), "??");
  EXPECT_STREQ(move_mark_nag(MARK_MISTAKE), "?");
  EXPECT_STREQ(move_mark_nag(MARK_INACCURACY), "?!");
  EXPECT_STREQ(move_mark_nag(MARK_NONE), "");
}

}  // namespace
