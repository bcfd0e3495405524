/*
 * Keeps a window's message receivers, which it does not own, and offers a message to them in list
 * order; one lock covers every operation, so another thread's change waits for a running dispatch.
 */
#include "frame/win_hook.h"

void CWinHookList::Add(IWinHook* hook) {
  CSectionLock lock(lock_);
  hooks_.push_back(hook);
}

void CWinHookList::Remove(IWinHook* hook) {
  CSectionLock lock(lock_);
  hooks_.remove(hook);
}

void CWinHookList::Clear() {
  CSectionLock lock(lock_);
  hooks_.clear();
}

uint32_t CWinHookList::Dispatch(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  CSectionLock lock(lock_);
  for (IWinHook* hook : hooks_) {
    if (const uint32_t result = hook->OnMessage(window, message, wParam, lParam)) return result;
  }
  return 0;
}

size_t CWinHookList::GetCount() {
  CSectionLock lock(lock_);
  return hooks_.size();
}
