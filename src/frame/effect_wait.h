// The timed wait of effects, animations and script waits: keeps the window responsive while it
// waits and ends early when one of the inputs it watches fires.
#pragma once
#include <cstdint>

class CInput;
class IAppDocument;

class CEffectWait {
 public:
  // Thrown by value when a watched input fires.
  enum tagEVENT_SKIP : int32_t { EVENT_SKIP = 1 };

  enum SkipFlag : uint32_t {
    kSkipOnRequest = 1,   // a pending application request among the parameter's bits
    kSkipOnDecide = 2,    // input code 256
    kSkipOnCancel = 4,    // input code 257
    kSkipOnWheel = 8,     // the mouse wheel turned
    kSkipOnLatch = 16,    // input code 260
    kSkipOnControl = 32,  // input code 259
    kSkipOnShift = 64,    // input code 258
  };

  // Flags and parameter 0; the document and the input object of this moment.
  CEffectWait();

  // Waits until start time + milliseconds on the engine clock, pumping messages. 1 when a skip
  // fired, 0 when the time ran out or the application is closing. With checkRequests the pending
  // application requests are served on every turn. The end is compared wrap-safe, so a wait is
  // at most 2^31 - 1 ms; a longer one (a negative count from a script) is over at once.
  int Wait(uint32_t milliseconds, int checkRequests);
  // 1 when a watched input (or, with flag 1, a request) fires now, else 0.
  int IsSkipRequested();
  // Throws EVENT_SKIP when a watched input fires.
  void CheckSkip();

  uint32_t GetFlags() const { return flags_; }
  void SetFlags(uint32_t flags) { flags_ = flags; }
  // The request bits that flag 1 watches.
  void SetParameter(uint32_t parameter) { parameter_ = parameter; }
  // Engine clock milliseconds where the wait's time starts.
  void SetStartTime(uint32_t time) { startTime_ = time; }

 private:
  bool RequestPending() const;

  uint32_t flags_ = 0;
  uint32_t parameter_ = 0;
  uint32_t startTime_ = 0;
  IAppDocument* document_;
  CInput* input_;
};
