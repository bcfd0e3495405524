// Failures of the drawing device as the player sees them: a result code, its standard symbolic
// name and the engine's Japanese message.
#pragma once
#include <cstdint>
#include <string>

#include "frame/exceptions.h"

using HRESULT = int32_t;

// The engine's own result codes.
enum : uint32_t {
  kD3dInitFailed = 0x82000001,
  kD3dNoDevice = 0x82000003,
  kD3dCleanupFailed = 0x8200000A,
  kD3dResetFailedC = 0x8200000C,
  kD3dResetFailed = 0x8200000D,
  kD3dNoReferenceDevice = 0x8200000E,
};

// The symbolic name of the code, a line feed, then the message (Shift-JIS).
std::string GetDirect3DErrorText(HRESULT code);

struct tagDirect3DException {
  explicit tagDirect3DException(HRESULT resultCode) : code(resultCode), text(GetDirect3DErrorText(resultCode)) {}
  std::string GetText() const { return text; }
  HRESULT code;
  std::string text;
};

class tagDirect3DExecException : public CExecException {
 public:
  explicit tagDirect3DExecException(HRESULT resultCode)
      : CExecException(tagDirect3DException(resultCode).GetText()), code_(resultCode) {}
  HRESULT GetCode() const { return code_; }

 private:
  HRESULT code_;
};
