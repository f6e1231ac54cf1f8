/*
 * Writes text as JSON string literals and splits a one-line JSON object into its top-level fields
 * without parsing deeper. json_quote steps through its text by utf8_length, so a malformed byte is
 * replaced and not copied. json_fields uses value_end to find where each key and value stops and
 * keeps the values as raw text, which json_field looks up and json_int turns into a number.
 */
#include "tools/record.h"

#include <cstdio>

namespace {

// The length of the UTF-8 sequence at s[i], or 0 when it is not one.
size_t utf8_length(const std::string& s, size_t i) {
  unsigned char c = (unsigned char)s[i];
  // The high bits of the first byte give the length; a continuation byte in first place gives 0.
  size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; k++) {
    if (((unsigned char)s[i + k] >> 6) != 2) return 0;
  }
  // Overlong forms and surrogates are not UTF-8 either.
  if (n == 2 && c < 0xC2) return 0;
  // E0 with a second byte below A0 would encode less than U+0800, which fits in two bytes.
  if (n == 3 && c == 0xE0 && (unsigned char)s[i + 1] < 0xA0) return 0;
  // ED A0 is where the surrogates begin, at U+D800.
  if (n == 3 && c == 0xED && (unsigned char)s[i + 1] >= 0xA0) return 0;
  // The four-byte range runs from F0 90 (U+10000) to F4 8F (U+10FFFF).
  if (n == 4 && (c > 0xF4 || (c == 0xF0 && (unsigned char)s[i + 1] < 0x90) ||
                 (c == 0xF4 && (unsigned char)s[i + 1] >= 0x90)))
    return 0;
  return n;
}

// The end of the JSON value starting at i (past it), or npos.
size_t value_end(const std::string& s, size_t i) {
  if (i >= s.size()) return std::string::npos;
  if (s[i] == '"') {
    for (size_t k = i + 1; k < s.size(); k++) {
      if (s[k] == '\\') {
        // Steps over the escaped character, so \" does not end the string.
        k++;
      } else if (s[k] == '"') {
        return k + 1;
      }
    }
    return std::string::npos;
  }
  if (s[i] == '{' || s[i] == '[') {
    int depth = 0;
    for (size_t k = i; k < s.size(); k++) {
      char c = s[k];
      if (c == '"') {
        // Strings are jumped as a whole, so brackets inside them do not count. The k-- below makes
        // up for the loop's own k++.
        k = value_end(s, k);
        if (k == std::string::npos) return k;
        k--;
      } else if (c == '{' || c == '[') {
        depth++;
      } else if (c == '}' || c == ']') {
        if (--depth == 0) return k + 1;
      }
    }
    return std::string::npos;
  }
  size_t k = i;
  while (k < s.size() && s[k] != ',' && s[k] != '}' && s[k] != ' ') k++;
  return k == i ? std::string::npos : k;
}

}  // namespace

std::string json_quote(const std::string& text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size();) {
    unsigned char c = (unsigned char)text[i];
    size_t n = utf8_length(text, i);
    if (n == 0) {
      // Replaces one byte and tries again at the next, so valid text after a bad byte survives.
      out += "\xEF\xBF\xBD";
      i++;
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += (char)c;
    } else if (c < 0x20) {
      char buf[8];
      snprintf(buf, sizeof(buf), "\\u%04x", c);
      out += buf;
    } else {
      out.append(text, i, n);
    }
    i += n;
  }
  return out + "\"";
}

bool json_fields(const std::string& line, std::vector<std::pair<std::string, std::string>>* fields) {
  fields->clear();
  size_t i = 0;
  auto blanks = [&]() {
    while (i < line.size() && line[i] == ' ') i++;
  };
  blanks();
  if (i >= line.size() || line[i] != '{') return false;
  i++;
  blanks();
  if (i < line.size() && line[i] == '}') return true;
  for (;;) {
    blanks();
    size_t key_end = value_end(line, i);
    if (key_end == std::string::npos || line[i] != '"') return false;
    // Drops both quotes: in {"id":7} i is 1 and key_end 5, so two characters are taken from index
    // 2. Escapes in a key stay undecoded.
    std::string key = line.substr(i + 1, key_end - i - 2);
    i = key_end;
    blanks();
    if (i >= line.size() || line[i] != ':') return false;
    i++;
    blanks();
    size_t end = value_end(line, i);
    if (end == std::string::npos) return false;
    fields->emplace_back(key, line.substr(i, end - i));
    i = end;
    blanks();
    if (i >= line.size()) return false;
    if (line[i] == '}') {
      i++;
      blanks();
      return i == line.size();
    }
    if (line[i] != ',') return false;
    i++;
  }
}

// With duplicate keys the first wins. The pointer leads into fields and lasts only while that
// vector is unchanged.
const std::string* json_field(const std::vector<std::pair<std::string, std::string>>& fields,
                              const char* name) {
  for (const auto& f : fields) {
    if (f.first == name) return &f.second;
  }
  return nullptr;
}

// Eighteen digits always fit a long long, so the sum cannot overflow. A quoted number gives -1,
// since its quote is not a digit.
long long json_int(const std::string* raw) {
  if (raw == nullptr || raw->empty() || raw->size() > 18) return -1;
  long long v = 0;
  for (char c : *raw) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}
