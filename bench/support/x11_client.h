// The benchmarks' own connection to the X server the programs run on (under xvfb-run): finding a
// program's window, and moving the pointer and clicking into it as the player's mouse would (XTest).
// Xlib's headers stay in the source file: their macros clash with other names.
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
  // Moves the pointer to (x, y) of the window. The moment just before the motion went to the server.
  int64_t Move(unsigned long window, int x, int y);
  // Moves the pointer to the screen's top left corner: where it starts, a program opening its
  // window in the middle of the screen sees it outside.
  void MoveToCorner();
  // Where the pointer is, in the window's coordinates; false when the server cannot tell.
  bool PointerIn(unsigned long window, int* x, int* y);

 private:
  struct Connection;
  // The root window's point for (x, y) of the window.
  void ToRoot(unsigned long window, int x, int y, int* rootX, int* rootY);

  std::unique_ptr<Connection> connection_;
  std::string error_;
};

// The benchmark program's one connection, made at its first use.
XClient& SharedXClient();

}  // namespace bench
