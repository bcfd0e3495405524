#include "platform/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "support/test_support.h"

using platform::InstanceLock;

namespace {

constexpr const char* kLockFile = ".test.lock";

// The lock taken by another process, started with a runtime folder of its own: what it got.
int AcquireInAnotherProcess(const std::string& folder, const std::string& runtime) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    InstanceLock lock;
    ::_exit(static_cast<int>(lock.Acquire(folder, kLockFile)));
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace

TEST(InstanceLock, OneHolderPerFolderWhateverTheRuntimeFolder) {
  TempFolder temp;
  const std::string save = temp / "data/Save";  // not made yet: the lock makes it
  InstanceLock first;
  ASSERT_EQ(first.Acquire(save, kLockFile), InstanceLock::Result::kHeld);
  EXPECT_TRUE(HostFileExists(save + "/" + kLockFile));

  const int held = static_cast<int>(InstanceLock::Result::kHeld);
  const int taken = static_cast<int>(InstanceLock::Result::kTaken);
  EXPECT_EQ(AcquireInAnotherProcess(save, temp / "other-runtime"), taken);
  EXPECT_EQ(AcquireInAnotherProcess(temp / "other/Save", temp / "other-runtime"), held);
  InstanceLock second;
  EXPECT_EQ(second.Acquire(save, kLockFile), InstanceLock::Result::kTaken);
  EXPECT_FALSE(second.IsHeld());

  first.Release();
  EXPECT_EQ(AcquireInAnotherProcess(save, temp / "other-runtime"), held);
  EXPECT_EQ(second.Acquire(save, kLockFile), InstanceLock::Result::kHeld);

  // A folder that cannot be made is a failure, not another holder.
  WriteHostFile(temp / "file", "not a folder");
  InstanceLock third;
  EXPECT_EQ(third.Acquire(temp / "file/Save", kLockFile), InstanceLock::Result::kFailed);
}

// The folder deleted under the holder, lock file and all: a copy started on the folder made again
// (by that copy or by any other) is still kept out, until the holder lets go.
TEST(InstanceLock, TheHoldOutlivesItsFolder) {
  TempFolder temp;
  const std::string save = temp / "data/Save";
  InstanceLock first;
  ASSERT_EQ(first.Acquire(save, kLockFile), InstanceLock::Result::kHeld);
  std::filesystem::remove_all(temp / "data");

  const int held = static_cast<int>(InstanceLock::Result::kHeld);
  const int taken = static_cast<int>(InstanceLock::Result::kTaken);
  EXPECT_EQ(AcquireInAnotherProcess(save, temp / "other-runtime"), taken);
  InstanceLock second;
  EXPECT_EQ(second.Acquire(save, kLockFile), InstanceLock::Result::kTaken);
  EXPECT_FALSE(second.IsHeld());

  first.Release();
  EXPECT_EQ(AcquireInAnotherProcess(save, temp / "other-runtime"), held);
}

// A second copy reads which copy holds the lock, while that copy still holds it.
TEST(InstanceLock, TheHolderNamesItselfInTheFile) {
  TempFolder temp;
  const std::string save = temp / "Save";
  EXPECT_EQ(InstanceLock::HolderOf(save, kLockFile), std::nullopt);  // no file yet
  InstanceLock first;
  ASSERT_EQ(first.Acquire(save, kLockFile), InstanceLock::Result::kHeld);
  EXPECT_EQ(InstanceLock::HolderOf(save, kLockFile), ::getpid());
  InstanceLock second;
  EXPECT_EQ(second.Acquire(save, kLockFile), InstanceLock::Result::kTaken);
  EXPECT_EQ(InstanceLock::HolderOf(save, kLockFile), ::getpid());  // the refused copy wrote nothing

  // A file that holds no id (a lock file of an older run, or damaged) names nobody.
  for (const char* text : {"", "abc\n", "12", "-5\n"}) {
    WriteHostFile(temp / "other/.held", text);
    EXPECT_EQ(InstanceLock::HolderOf(temp / "other", ".held"), std::nullopt) << text;
  }
}
