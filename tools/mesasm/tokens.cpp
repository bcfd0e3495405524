/*
 * Splits a source line into tokens in one pass from left to right, with small helpers for
 * identifiers, blanks and numbers. Tokenize gives each opening quote to QuotedString, which moves
 * the same index past the closing quote, so the scan resumes right behind the string. Numbers stay
 * text until a caller passes them to ParseNumber. Bad strings are thrown as errors; the other
 * helpers report a mismatch through their result.
 */
#include "mesasm/tokens.h"

#include <charconv>
#include <cstring>

#include "mesasm/source_error.h"

namespace mesasm {
namespace {

// A quoted string from the opening quote at `i`; i ends after the closing quote.
std::string QuotedString(std::string_view line, size_t& i) {
  std::string value;
  for (++i; i < line.size();) {
    const char d = line[i++];
    if (d == '"') return value;
    if (d != '\\') {
      value += d;
      continue;
    }
    // A backslash at the end of the line has nothing to escape and is reported as a missing
    // closing quote.
    if (i == line.size()) break;
    const char escaped = line[i++];
    if (escaped == '"' || escaped == '\\') {
      value += escaped;
    } else if (escaped == 'n') {
      value += '\n';
    } else {
      Fail(std::string("bad string: unknown escape '\\") + escaped + "'");
    }
  }
  Fail("bad string: no closing quote");
}

}  // namespace

std::vector<Token> Tokenize(std::string_view line) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == ',') {
      ++i;
    } else if (c == ';' || c == '#') {
      break;
    } else if (c == '"') {
      Token token;
      token.quoted = true;
      token.text = QuotedString(line, i);
      tokens.push_back(std::move(token));
    } else {
      const size_t start = i;
      while (i < line.size() && std::strchr(" \t,;#\"", line[i]) == nullptr) ++i;
      Token token;
      token.text = line.substr(start, i - start);
      // key=value, where the value may be a quoted string: key="text".
      const size_t equals = token.text.find('=');
      // Only an identifier before the first '=' makes a key: a=b=c gives key a and text b=c, while
      // 3=4 stays one word without a key.
      if (equals != std::string::npos && IsIdentifier(std::string_view(token.text).substr(0, equals))) {
        token.key = token.text.substr(0, equals);
        token.text.erase(0, equals + 1);
        // The quote must follow '=' directly: key= "x" gives an empty value and then a separate
        // quoted token.
        if (token.text.empty() && i < line.size() && line[i] == '"') {
          token.quoted = true;
          token.text = QuotedString(line, i);
        }
      }
      tokens.push_back(std::move(token));
    }
  }
  return tokens;
}

bool IsIdentifierStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsIdentifierPart(char c) { return IsIdentifierStart(c) || (c >= '0' && c <= '9'); }

size_t IdentifierEnd(std::string_view text, size_t at) {
  if (at >= text.size() || !IsIdentifierStart(text[at])) return at;
  while (at < text.size() && IsIdentifierPart(text[at])) ++at;
  return at;
}

bool IsIdentifier(std::string_view word) { return !word.empty() && IdentifierEnd(word, 0) == word.size(); }

size_t SkipBlanks(std::string_view text, size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  return at;
}

std::optional<int64_t> ParseNumber(std::string_view digits) {
  const bool negative = !digits.empty() && digits[0] == '-';
  if (negative || (!digits.empty() && digits[0] == '+')) digits.remove_prefix(1);
  int base = 10;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.remove_prefix(2);
    base = 16;
  }
  int64_t value = 0;
  const auto [end, status] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  // from_chars takes a minus itself, so without the test for a second sign "--5" would pass.
  // Comparing the end refuses trailing characters, as in "12a", and also a bare "0x", which stays
  // in base 10 and stops at the x.
  if (digits.empty() || status != std::errc() || end != digits.data() + digits.size() || digits[0] == '-' ||
      digits[0] == '+') {
    return std::nullopt;
  }
  return negative ? -value : value;
}

}  // namespace mesasm
