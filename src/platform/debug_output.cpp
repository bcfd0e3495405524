#include "platform/debug_output.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace platform {
namespace {

// The kernel names the tracing process in /proc/self/status; 0 when nobody traces us. Asked at
// each call, as a debugger may attach or leave at any time.
bool DebuggerAttached() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("TracerPid:", 0) == 0) return std::strtol(line.c_str() + 10, nullptr, 10) != 0;
  }
  return false;
}

}  // namespace

void OutputDebugText(std::string_view text) {
  if (!DebuggerAttached()) return;
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

}  // namespace platform
