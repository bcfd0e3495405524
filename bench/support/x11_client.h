// The benchmarks' own connection to the X server the programs run on (under xvfb-run): finding a
// program's window and clicking into it as the player's mouse would (XTest). Xlib's headers stay in the source file:
// their macros clash with other names.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

namespace bench {

class XClient {
 public:
  XClient();
  ~XClient();
  XClient(const XClient&) = delete;
  XClient& operator=(const XClient&) = delete;

  // Empty when the server and its XTest extension are there.
  const std::string& error() const { return error_; }

  // The viewable top-level window of the process (by its _NET_WM_PID), 0 when it has none.
  unsigned long WindowOf(pid_t pid);
  bool Size(unsigned long window, int* width, int* height);

  // Moves the pointer to (x, y) of the window, presses the left button, holds it for holdMs and
  // lets it go. The moment just before the release went to the server (NowNs's clock).
  int64_t Click(unsigned long window, int x, int y, int holdMs);

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
  std::string error_;
};

}  // namespace bench
