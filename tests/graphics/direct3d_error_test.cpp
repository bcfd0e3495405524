/*
 * Turns error codes into text and compares it, converted to UTF-8, with the expected name, line
 * feed and message, then checks that both exception types hand back the code and the same text.
 */
#include "graphics/direct3d_error.h"

#include <gtest/gtest.h>

#include "platform/text_codec.h"

TEST(Direct3DError, TextIsTheNameALineFeedAndTheMessage) {
  // Name and message can be missing independently: 0x8200000E has a message but only Unknown as
  // its name, 0x8876086D has a name that also serves as its message, and 0x88760001 falls back for
  // both.
  struct Case {
    uint32_t code;
    const char* text;  // UTF-8
  } cases[] = {
      {0x8876017C, "D3DERR_OUTOFVIDEOMEMORY\nビデオメモリが足りません。"},
      {0x8876086D, "D3DERR_DRIVERINVALIDCALL\nD3DERR_DRIVERINVALIDCALL"},
      {0x88760001, "Unknown\nDirect3Dシステムにおいて、何らかのエラーが発生しました。"},
      {0x8876021C, "D3DERR_WASSTILLDRAWING\nDirect3Dシステムにおいて、何らかのエラーが発生しました。"},
      {0x8200000E, "Unknown\nREFデバイスが存在しません。Direct3Dが使用出来ません。"},
      {0x80004005, "E_FAIL\nDirect3D サブシステム内で原因不明のエラーが発生しました。"},
      {0x88760826,
       "D3DERR_CONFLICTINGTEXTUREPALETTE\n現在のテクスチャは同時に使用できない。\n一般にマルチテクスチャ "
       "デバイスにおいて"
       "同時に有効にされたパレット化テクスチャで同じパレットを\n共有する必要がある場合に発生する。"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::ToDisplayUtf8(GetDirect3DErrorText(static_cast<HRESULT>(c.code))), c.text)
        << std::hex << c.code;
  }
  // The two reset failures share one message.
  const std::string c = GetDirect3DErrorText(static_cast<HRESULT>(0x8200000C));
  const std::string d = GetDirect3DErrorText(static_cast<HRESULT>(0x8200000D));
  EXPECT_EQ(c, d);
}

TEST(Direct3DError, ExceptionsCarryTheCodeAndTheText) {
  const HRESULT lost = static_cast<HRESULT>(0x88760868);
  const tagDirect3DException plain(lost);
  EXPECT_EQ(plain.code, lost);
  EXPECT_EQ(plain.GetText(), GetDirect3DErrorText(lost));
  try {
    throw tagDirect3DExecException(lost);
  } catch (const CExecException& failure) {
    EXPECT_EQ(failure.GetMessage(), GetDirect3DErrorText(lost));
    // The cast to a reference throws std::bad_cast if the caught object is of another type.
    EXPECT_EQ(dynamic_cast<const tagDirect3DExecException&>(failure).GetCode(), lost);
  }
}
