// VORLENT_TEST_ASAN is defined in a build under the address sanitizer (clang's and GCC's ways of
// saying so), whose allocator stands in for glibc's: tests of what glibc's allocator does skip
// there or ask the sanitizer's run-time instead.
#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORLENT_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(VORLENT_TEST_ASAN)
#define VORLENT_TEST_ASAN 1
#endif
