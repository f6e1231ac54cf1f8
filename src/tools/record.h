// The JSON of the analysis records: written with a fixed key order so equal
// results give equal bytes, and read back only as far as resuming and
// merging need (the top-level fields of one object a line).
#pragma once

#include <string>
#include <utility>
#include <vector>

// A JSON string literal, quotes included; bytes that are not UTF-8 become
// U+FFFD, so any input gives valid JSON.
std::string json_quote(const std::string& text);

// The top-level fields of a one-line object, each value as its raw text
// (a string keeps its quotes); false when the line is not such an object.
bool json_fields(const std::string& line, std::vector<std::pair<std::string, std::string>>* fields);
// The raw value of a field, or null.
const std::string* json_field(const std::vector<std::pair<std::string, std::string>>& fields,
                              const char* name);
// A raw value that is a plain non-negative integer, else -1.
long long json_int(const std::string* raw);
