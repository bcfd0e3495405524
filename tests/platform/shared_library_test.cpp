/*
 * Checks how the shared library helpers report failure and success: a failed open or lookup gives
 * null and an error text naming what was missing, and a good lookup gives a callable pointer. The
 * FFmpeg table is then loaded and tried with one real call.
 */
#include "platform/shared_library.h"

#include <gtest/gtest.h>

#include "platform/ffmpeg_library.h"

namespace {

TEST(SharedLibrary, FailuresNameTheLibraryAndTheSymbol) {
  std::string error;
  EXPECT_EQ(platform::OpenSharedLibrary("libvorlent-absent.so.1", &error), nullptr);
  EXPECT_NE(error.find("libvorlent-absent.so.1"), std::string::npos) << error;

  error.clear();
  void* c = platform::OpenSharedLibrary("libc.so.6", &error);
  ASSERT_NE(c, nullptr) << error;
  EXPECT_EQ(platform::FindSharedSymbol(c, "libc.so.6", "vorlent_absent_function", &error), nullptr);
  EXPECT_NE(error.find("libc.so.6 has no vorlent_absent_function"), std::string::npos) << error;

  // Cleared again so that the empty check at the end shows that a successful lookup writes no
  // error.
  error.clear();
  auto* length =
      reinterpret_cast<size_t (*)(const char*)>(platform::FindSharedSymbol(c, "libc.so.6", "strlen", &error));
  ASSERT_NE(length, nullptr) << error;
  EXPECT_EQ(length("movie"), 5u);
  EXPECT_TRUE(error.empty());
}

// Every function of the table is bound, and to the library the headers describe.
TEST(SharedLibrary, FfmpegTableIsWhole) {
  std::string error;
  const platform::FfmpegFunctions* ffmpeg = platform::LoadFfmpeg(&error);
  ASSERT_NE(ffmpeg, nullptr) << error;
  // Reading the table as an array of pointers works only while the struct holds nothing but
  // pointers; a failure prints the index in declaration order.
  const auto* pointers = reinterpret_cast<void* const*>(ffmpeg);
  for (size_t i = 0; i < sizeof(*ffmpeg) / sizeof(void*); ++i) EXPECT_NE(pointers[i], nullptr) << "function " << i;
  AVFrame* frame = ffmpeg->av_frame_alloc();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->format, -1);  // as av_frame_alloc documents: no format yet
  ffmpeg->av_frame_free(&frame);
  EXPECT_EQ(frame, nullptr);
  EXPECT_EQ(&platform::Ffmpeg(), ffmpeg);
}

}  // namespace
