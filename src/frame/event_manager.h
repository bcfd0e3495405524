// The application request word: menu commands and the close box set bits, and the document step
// and every waiting loop serve them through Process, which opens the screen for each.
#pragma once
#include <atomic>
#include <cstdint>

class CEventManager {
 public:
  enum Request : uint32_t { kQuit = 1, kConfiguration = 2, kReturnToTitle = 4, kWindowSettings = 8 };

  void Clear(uint32_t bits) { word_.fetch_and(~bits); }
  void Set(uint32_t bits) { word_.fetch_or(bits); }
  bool Test(uint32_t bits) const { return (word_.load() & bits) != 0; }
  uint32_t Get() const { return word_.load(); }

  // Serves the pending requests in the order quit, title, configuration, window settings, only
  // while the main window is active; a request whose screen is open stays pending.
  void Process();

 private:
  std::atomic<uint32_t> word_{0};
};

// The document's event manager, or null.
CEventManager* GetEventManager();
// Serves pending requests when there is a document with an event manager.
void ProcessAppRequests();
