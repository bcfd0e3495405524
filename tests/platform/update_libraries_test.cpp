// The update check's libraries (libcurl for the requests, libcrypto for the digests) are opened at
// their first use, not with the program: every run would otherwise pay for them and the twenty
// libraries they bring. Each case runs in a fresh process of this program (the death-test child
// executes it anew), since other tests (a movie's FFmpeg) may bring libcrypto into this one.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/crypto_library.h"
#include "platform/curl_library.h"
#include "platform/http_client.h"
#include "platform/sha256.h"
#include "support/test_support.h"

namespace {

constexpr const char* kAbcDigest = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
constexpr const char* kServiceUrl = "https://127.0.0.1:1/cgi-bin/storehouse/downloadcontents.cgi";

bool Loaded(const std::string& library) {
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

// Ends the child process: status 0 when every check held, else 1 after saying which failed.
class ChildChecks {
 public:
  void Expect(bool held, const char* what) {
    if (!held) {
      std::fprintf(stderr, "failed: %s\n", what);
      failed_ = true;
    }
  }
  [[noreturn]] void Exit() {
    std::fflush(stderr);
    std::_Exit(failed_ ? 1 : 0);
  }

 private:
  bool failed_ = false;
};

void UseTheLibrariesOneByOne() {
  const std::string curl = platform::kCurlLibraryName;
  const std::string crypto = platform::CryptoLibraryName();
  ChildChecks check;
  check.Expect(!Loaded(curl) && !Loaded(crypto), "neither library is loaded at the start");
  platform::HttpClient client;
  check.Expect(!Loaded(curl), "a client not yet connected has not loaded libcurl");
  check.Expect(platform::Sha256Hex("abc") == kAbcDigest, "the first digest is right");
  check.Expect(Loaded(crypto), "the first digest has loaded libcrypto");
  check.Expect(!Loaded(curl), "a digest has not loaded libcurl");
  check.Expect(client.Connect(kServiceUrl), "the first connect succeeds");
  check.Expect(Loaded(curl), "the first connect has loaded libcurl");
  check.Exit();
}

TEST(UpdateCheckLibraries, LoadedAtTheirFirstUseOnly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(UseTheLibrariesOneByOne(), testing::ExitedWithCode(0), "");
}

// Libraries that cannot be loaded (here, files of their names that are no libraries, found first
// by the dynamic linker): the client says why instead of failing later, and the digest is empty,
// which matches no digest, so a download is never taken as verified.
void UseTheBrokenLibraries() {
  ChildChecks check;
  platform::HttpClient client;
  check.Expect(!client.Connect(kServiceUrl), "connect fails");
  check.Expect(client.ErrorText().find(platform::kCurlLibraryName) != std::string::npos, "the failure names libcurl");
  check.Expect(platform::Sha256Hex("abc").empty(), "no digest is made");
  check.Expect(!platform::SameDigest(kAbcDigest, platform::Sha256Hex("abc")), "no digest matches");
  check.Exit();
}

TEST(UpdateCheckLibraries, UnloadableLibrariesFailTheCheckAndMatchNoDigest) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempFolder folder;
  WriteHostFile(folder / platform::kCurlLibraryName, "");
  WriteHostFile(folder / platform::CryptoLibraryName(), "");
  const char* saved = std::getenv("LD_LIBRARY_PATH");
  const std::optional<std::string> savedPath = saved ? std::optional<std::string>(saved) : std::nullopt;
  ::setenv("LD_LIBRARY_PATH", folder.Path().c_str(), 1);
  EXPECT_EXIT(UseTheBrokenLibraries(), testing::ExitedWithCode(0), "");
  if (savedPath) {
    ::setenv("LD_LIBRARY_PATH", savedPath->c_str(), 1);
  } else {
    ::unsetenv("LD_LIBRARY_PATH");
  }
}

}  // namespace
