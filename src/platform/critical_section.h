// Locks of the engine: re-entrant for the owning thread, like the critical sections they stand for.
#pragma once
#include <mutex>

class ICriticalSection {
 public:
  virtual ~ICriticalSection() = default;
  virtual void Enter() = 0;
  virtual void Leave() = 0;
};

class CCriticalSection final : public ICriticalSection {
 public:
  CCriticalSection() = default;
  CCriticalSection(const CCriticalSection&) = delete;
  CCriticalSection& operator=(const CCriticalSection&) = delete;

  void Enter() override { mutex_.lock(); }
  void Leave() override { mutex_.unlock(); }
  // Takes the lock only when no other thread holds it (then Leave as after Enter); never waits.
  bool TryEnter() { return mutex_.try_lock(); }

 private:
  std::recursive_mutex mutex_;
};

// Holds a lock for one scope; the engine's explicit Enter/Leave pairs use it where a throw may pass.
class CSectionLock {
 public:
  explicit CSectionLock(ICriticalSection& section) : section_(section) { section_.Enter(); }
  ~CSectionLock() { section_.Leave(); }
  CSectionLock(const CSectionLock&) = delete;
  CSectionLock& operator=(const CSectionLock&) = delete;

 private:
  ICriticalSection& section_;
};
