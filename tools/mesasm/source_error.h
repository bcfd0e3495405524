// A problem in a script source. The assembler adds where it was found: the file and line being
// read, or the place it kept for a problem found later (a label never defined).
#pragma once
#include <optional>
#include <string>
#include <utility>

namespace mesasm {

// A place in the sources: "start.txt: line 12", and how that line was reached when a macro or an
// include led there (" (in macro SAY at start.txt: line 30)").
struct Where {
  std::string at;
  std::string context;
};

struct SourceError {
  std::string message;
  std::optional<Where> where;  // none: the line being read
};

[[noreturn]] inline void Fail(std::string message) { throw SourceError{std::move(message), std::nullopt}; }
[[noreturn]] inline void FailAt(const Where& where, std::string message) {
  throw SourceError{std::move(message), where};
}

}  // namespace mesasm
