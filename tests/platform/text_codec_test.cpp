#include "platform/text_codec.h"

#include <gtest/gtest.h>

TEST(TextCodec, Cp932KeepsBackslashAndWaveDash) {
  // 0x5C is the backslash and 0x8160 the full-width tilde in code page 932 (Shift-JIS proper differs).
  EXPECT_EQ(platform::Cp932ToUtf8("a\\b").value(), "a\\b");
  EXPECT_EQ(platform::Cp932ToUtf8("\x81\x60").value(), "\xEF\xBD\x9E");
  // "ソ" has 0x5C as its second byte.
  EXPECT_EQ(platform::Utf8ToCp932("ソ").value(), "\x83\x5C");
  EXPECT_EQ(platform::Cp932ToUtf8(platform::Sjis("ファイルオープンエラー")).value(), "ファイルオープンエラー");
}

TEST(TextCodec, InvalidInputIsReportedNotGuessed) {
  EXPECT_FALSE(platform::Cp932ToUtf8("\x81").has_value());              // a lead byte without its trail
  EXPECT_FALSE(platform::Utf8ToCp932("\xF0\x9F\x98\x80").has_value());  // no form in code page 932
  EXPECT_EQ(platform::ToDisplayUtf8("ok\x81"), "ok?");
}
