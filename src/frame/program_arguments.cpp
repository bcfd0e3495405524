/*
 * Sorts the arguments in one pass into the engine's command line and the preview start. The first
 * error ends the pass, so the other fields may then be only partly filled and error has to be
 * checked first.
 */
#include "frame/program_arguments.h"

#include "platform/text_codec.h"

namespace {

constexpr const char* kSceneOption = "--scene";

}  // namespace

ProgramArguments ReadProgramArguments(const std::vector<std::string>& arguments) {
  ProgramArguments result;
  const std::string usage =
      std::string(kSceneOption) + " takes SCRIPT:LABEL, for example " + kSceneOption + " second.mes:arrival";
  bool first = true;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] != kSceneOption) {
      // A flag rather than a test for an empty commandLine, so an empty first argument still gets
      // its blank after it.
      if (!first) result.commandLine += ' ';
      result.commandLine += arguments[i];
      first = false;
      continue;
    }
    if (result.preview) {
      result.error = std::string(kSceneOption) + " is given twice";
      return result;
    }
    // Stepping i here consumes the value, which therefore never reaches the command line.
    if (++i == arguments.size()) {
      result.error = usage;
      return result;
    }
    // Labels never hold a colon; a script name might.
    const std::string& value = arguments[i];
    // The last colon splits: "a:b.mes:start" gives "a:b.mes" and "start". An empty half on either
    // side is refused.
    const size_t colon = value.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == value.size()) {
      result.error = usage;
      return result;
    }
    const std::optional<std::string> script = platform::Utf8ToCp932(value.substr(0, colon));
    if (!script) {
      result.error = "the script name " + value.substr(0, colon) + " has no Shift-JIS form";
      return result;
    }
    result.preview = PreviewStart{*script, value.substr(colon + 1)};
  }
  return result;
}
