/*
 * Tests CFile and WriteWholeFile on files in a temporary folder: writing, seeking, reading, the
 * timestamp text and what is left after a failure. Failed opens are simulated through the platform
 * layer's error hook, which FailingOpens installs for its own lifetime and removes afterwards.
 */
#include "frame/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <vector>

#include "platform/clock.h"
#include "platform/folders.h"
#include "support/app_fixture.h"
#include "support/test_support.h"

namespace {

// Records every write-open attempt with its time and fails it with the given error.
struct FailingOpens {
  explicit FailingOpens(uint32_t error) {
    // The hook captures this, so the object must stay where it was built until its destructor
    // clears the hook.
    platform::SetFileErrorSource([this, error](platform::FileOp op, const std::string&) -> uint32_t {
      if (op != platform::FileOp::OpenWrite) return 0;
      times.push_back(platform::Now());
      return error;
    });
  }
  ~FailingOpens() { platform::SetFileErrorSource(nullptr); }
  std::vector<uint32_t> times;
};

std::string EnginePath(const std::string& hostPath) { return AppFixture::EnginePath(hostPath); }

}  // namespace

TEST(File, OpenWriteRetriesSharingErrorsTenTimes) {
  TempFolder temp;
  for (uint32_t error : {platform::kErrorSharingViolation, platform::kErrorUserMappedFile}) {
    FailingOpens opens(error);
    CFile file;
    EXPECT_EQ(file.OpenWrite(EnginePath(temp / "out"), CREATE_ALWAYS), 0);
    EXPECT_EQ(file.GetHandle(), 0);
    ASSERT_EQ(opens.times.size(), 10u);
    // Ten attempts leave nine gaps, so a pause of at least 10 between attempts adds up to at least
    // 90.
    EXPECT_GE(platform::Elapsed(opens.times.back(), opens.times.front()), 9 * 10);
  }
  FailingOpens missingFolder(platform::kErrorPathNotFound);
  CFile file;
  EXPECT_EQ(file.OpenWrite(EnginePath(temp / "out"), CREATE_ALWAYS), 0);
  EXPECT_EQ(missingFolder.times.size(), 1u);  // not retried
}

TEST(File, WriteReadSeekAndClose) {
  TempFolder temp;
  const std::string name = EnginePath(temp / "data.bin");
  CFile writer;
  ASSERT_EQ(writer.OpenWrite(name, CREATE_ALWAYS), 1);
  EXPECT_EQ(writer.Write("0123456789", 10), 1);
  EXPECT_EQ(writer.GetMoved(), 10u);
  EXPECT_EQ(writer.Close(), 1);
  EXPECT_EQ(writer.Close(), 1);  // closing a closed file succeeds

  CFile reader;
  ASSERT_EQ(reader.OpenRead(name), 1);
  EXPECT_EQ(reader.GetSize(), 10u);
  EXPECT_EQ(reader.Seek(-3, FILE_END), 1);
  EXPECT_EQ(reader.GetPosition(), 7u);
  char bytes[8] = {};
  // Asking for 8 bytes at position 7 of 10 still succeeds; GetMoved tells that only 3 arrived.
  EXPECT_EQ(reader.Read(bytes, 8), 1);
  EXPECT_EQ(reader.GetMoved(), 3u);
  EXPECT_EQ(std::string(bytes, 3), "789");
  EXPECT_EQ(reader.Seek(-20, FILE_BEGIN), 0);
  // The reader still has the first file open here; the failed open must leave it with no handle,
  // not with the earlier one.
  EXPECT_EQ(reader.OpenRead(EnginePath(temp / "missing")), 0);
  EXPECT_EQ(reader.GetHandle(), 0);
}

TEST(File, LastWriteTimeText) {
  TempFolder temp;
  WriteHostFile(temp / "stamped", "x");
  struct timespec times[2] = {{1394003289, 0}, {1394003289, 0}};  // 2014-03-05 07:08:09 UTC
  ASSERT_EQ(::utimensat(AT_FDCWD, (temp / "stamped").c_str(), times, 0), 0);
  CFile file;
  ASSERT_EQ(file.OpenRead(EnginePath(temp / "stamped")), 1);
  // The hour is padded with a space, so 07 becomes " 7", while the minutes and seconds keep their
  // zero.
  EXPECT_EQ(file.GetLastWriteTimeText(), "2014.03.05  7:08:09");
}

TEST(File, WholeFileWriteKeepsTheOldFileOnFailure) {
  TempFolder temp;
  const std::string name = EnginePath(temp / "Save/FLAG001");
  ASSERT_EQ(WriteWholeFile(name, "v1", 2), 1);
  {
    FailingOpens busy(platform::kErrorSharingViolation);
    EXPECT_EQ(WriteWholeFile(name, "v2", 2), 0);
    EXPECT_EQ(busy.times.size(), 10u);
  }
  // Both texts have the same length, so only the content shows that the old file survived.
  EXPECT_EQ(ReadHostFile(temp / "Save/FLAG001"), "v1");
}
