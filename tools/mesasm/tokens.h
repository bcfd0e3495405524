// The words of a source line: mnemonics, numbers, names, quoted strings and named arguments.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mesasm {

struct Token {
  bool quoted = false;
  std::string text;  // a quoted token's value, escapes resolved
  // A named argument "key=value" keeps its key here and its value in the fields above.
  std::string key;
  // A label made unique for one expansion of a macro; written by no author, so never a number.
  bool localLabel = false;
};

// Splits a line (without its labels) into tokens. Blanks and commas separate them; ';' and '#'
// start a comment outside strings. Throws SourceError for a bad string.
std::vector<Token> Tokenize(std::string_view line);

bool IsIdentifierStart(char c);
bool IsIdentifierPart(char c);
// The end of the identifier that starts at `at`, or `at` when none starts there.
size_t IdentifierEnd(std::string_view text, size_t at);
bool IsIdentifier(std::string_view word);
size_t SkipBlanks(std::string_view text, size_t at);

// A decimal or 0x-hexadecimal number with an optional sign, or none.
std::optional<int64_t> ParseNumber(std::string_view word);

}  // namespace mesasm
