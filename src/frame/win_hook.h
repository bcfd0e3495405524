// Receivers of a window's messages. A window hands every message to its hooks in order until
// one of them handles it (returns non-zero).
#pragma once
#include <cstdint>
#include <list>

#include "platform/critical_section.h"
#include "platform/window_host.h"

using WindowHandle = platform::WindowHandle;

class IWinHook {
 public:
  virtual ~IWinHook() = default;
  virtual uint32_t OnMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    (void)window, (void)message, (void)wParam, (void)lParam;
    return 0;
  }
};

class CWinHookList {
 public:
  virtual ~CWinHookList() = default;
  virtual void Add(IWinHook* hook);     // the same hook may be added twice
  virtual void Remove(IWinHook* hook);  // takes out every node of that hook
  virtual void Clear();
  // The first non-zero result in list order, or 0. The lock is held for the whole chain, so a
  // hook must not add or remove hooks of the same list from its handler.
  virtual uint32_t Dispatch(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
  size_t GetCount();

 private:
  std::list<IWinHook*> hooks_;
  CCriticalSection lock_;
};
