// seqtool: writes an expression sequence file from a text.
//
//   seqtool TEXT SEQUENCE
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "meswnd/face_voice_file.h"
#include "platform/file_system.h"
#include "seqtool/sequence_text.h"

namespace {

constexpr const char* kUsage =
    "usage: seqtool TEXT SEQUENCE\n"
    "\n"
    "  Writes the expression sequence SEQUENCE from TEXT: one record per line, in file order (the\n"
    "  first is record 0), each a keyword and key=value words. Every record takes\n"
    "    time=MS      when it falls due after the message opens (default 0)\n"
    "    disabled     applied only once a record naming it as next has completed\n"
    "    label=NAME   a name for next=\n"
    "    next=NAME|N  the record it enables and starts when it completes (default none)\n"
    "  and by its kind:\n"
    "    pictures  background=A first=B second=C\n"
    "    character position=0-3 scale=PERCENT picture=A change=B expression=C\n"
    "    screen    image=A, then its layer items on lines of their own:\n"
    "      layer   entry=0-6 (default -1: none) mode=0 (colour key) or 1 (alpha) image=A\n"
    "    emote     id=N scale=N face=N timeline=N facesub=N pose=N queue=N chain=N, or hide;\n"
    "    face      the same for the message window's face; their E-mote files below them:\n"
    "      file    name=A\n"
    "  Names are UTF-8, written as Shift-JIS. Blank lines and lines starting with '#' are skipped.\n"
    "  The file written is read back as the engine reads it; a sequence it would refuse is not\n"
    "  written.\n";

}  // namespace

// Exit codes: 0 for success or help, 2 for wrong arguments, 1 when reading, parsing, checking or
// writing fails.
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args.size() != 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string& textPath = args[0];
  const std::string& outPath = args[1];
  // Binary mode passes line ends through unchanged; ParseSequenceText removes a '\r' before the
  // '\n' itself.
  std::ifstream file(textPath, std::ios::binary);
  std::ostringstream text;
  if (!file || !(text << file.rdbuf())) {
    std::fprintf(stderr, "seqtool: cannot read %s\n", textPath.c_str());
    return 1;
  }
  std::vector<face_voice::Record> records;
  try {
    // A problem in the text arrives as an exception, so records is declared outside the try block
    // to be usable after it.
    records = seqtool::ParseSequenceText(text.str());
  } catch (const seqtool::TextError& error) {
    // The line number counts from 1 and is printed as path:line, while the check further down
    // names a record, which counts from 0.
    std::fprintf(stderr, "seqtool: %s:%zu: %s\n", textPath.c_str(), error.line, error.message.c_str());
    return 1;
  }
  // The bytes themselves are parsed again, not the records, so the check covers exactly what would
  // be written. It finds what single lines cannot show, such as record 0 with next=1 while record
  // 1 has next=0.
  const std::vector<uint8_t> bytes = face_voice::WriteSequence(records);
  face_voice::Problem problem;
  // Only success or failure matters here, so the parsed result is dropped. problem is read only
  // after a failure.
  if (!face_voice::ParseSequence(bytes, &problem)) {
    const char* why = problem.what == face_voice::Problem::kChainLoop
                          ? "following next from it comes back to a record passed already"
                          : "the engine would refuse it";
    std::fprintf(stderr, "seqtool: %s: record %zu: %s\n", textPath.c_str(), problem.record, why);
    return 1;
  }
  // Writing comes last, after every check. A text that fails to parse or a sequence that is
  // refused therefore leaves an existing file at outPath as it was.
  if (!platform::WriteFileDurably(outPath, bytes.data(), bytes.size())) {
    std::fprintf(stderr, "seqtool: cannot write %s (error %u)\n", outPath.c_str(), platform::LastFileError());
    return 1;
  }
  return 0;
}
