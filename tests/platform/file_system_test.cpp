#include "platform/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/folders.h"
#include "support/test_support.h"

using namespace platform;

namespace {

struct ErrorSourceGuard {
  explicit ErrorSourceGuard(FileErrorSource source) { SetFileErrorSource(std::move(source)); }
  ~ErrorSourceGuard() { SetFileErrorSource(nullptr); }
};

}  // namespace

TEST(FileSystem, OpenErrorsCarryTheirNumbers) {
  TempFolder temp;
  EXPECT_EQ(OpenFileForRead(temp / "missing"), 0);
  EXPECT_EQ(LastFileError(), kErrorFileNotFound);
  EXPECT_EQ(OpenFileForWrite(temp / "no/such/folder/file", Disposition::CreateAlways), 0);
  EXPECT_EQ(LastFileError(), kErrorPathNotFound);
  EXPECT_EQ(OpenFileForRead(temp.Path()), 0);  // a folder is not a file
  EXPECT_EQ(LastFileError(), kErrorAccessDenied);
}

TEST(FileSystem, AWriterWithoutSharingKeepsOthersOut) {
  TempFolder temp;
  const std::string path = temp / "locked";
  WriteHostFile(path, "old");
  FileHandle writer = OpenFileForWrite(path, Disposition::OpenExisting);
  ASSERT_NE(writer, 0);
  EXPECT_EQ(OpenFileForWrite(path, Disposition::CreateAlways), 0);
  EXPECT_EQ(LastFileError(), kErrorSharingViolation);
  EXPECT_EQ(ReadHostFile(path), "old");  // the refused open did not truncate it
  EXPECT_EQ(OpenFileForRead(path), 0);
  EXPECT_EQ(LastFileError(), kErrorSharingViolation);
  EXPECT_TRUE(CloseFile(writer));
  FileHandle reader1 = OpenFileForRead(path);
  FileHandle reader2 = OpenFileForRead(path);
  EXPECT_NE(reader1, 0);
  EXPECT_NE(reader2, 0);  // readers share
  CloseFile(reader1);
  CloseFile(reader2);
}

TEST(FileSystem, DuplicateHasItsOwnPosition) {
  TempFolder temp;
  WriteHostFile(temp / "f", "0123456789");
  FileHandle file = OpenFileForRead(temp / "f");
  ASSERT_TRUE(SeekFile(file, 4, SeekOrigin::Begin, nullptr));
  FileHandle copy = DuplicateFile(file);
  ASSERT_NE(copy, 0);
  char bytes[3] = {};
  uint32_t moved = 0;
  ASSERT_TRUE(ReadFromFile(copy, bytes, 3, &moved));
  EXPECT_EQ(std::string(bytes, moved), "012");
  ASSERT_TRUE(ReadFromFile(file, bytes, 3, &moved));
  EXPECT_EQ(std::string(bytes, moved), "456");
  CloseFile(copy);
  CloseFile(file);
}

TEST(FileSystem, DurableWriteReplacesWholeOrLeavesTheOldFile) {
  TempFolder temp;
  const std::string path = temp / "Save/sub/data.dat";
  ASSERT_TRUE(WriteFileDurably(path, "first", 5));  // creates the folders
  EXPECT_EQ(ReadHostFile(path), "first");
  for (FileOp failing : {FileOp::OpenWrite, FileOp::Write, FileOp::Sync, FileOp::Rename}) {
    ErrorSourceGuard guard([&](FileOp op, const std::string&) { return op == failing ? kErrorDiskFull : 0u; });
    EXPECT_FALSE(WriteFileDurably(path, "second", 6));
    EXPECT_EQ(LastFileError(), kErrorDiskFull);
    EXPECT_EQ(ReadHostFile(path), "first") << static_cast<int>(failing);
  }
  ASSERT_TRUE(WriteFileDurably(path, "second", 6));
  EXPECT_EQ(ReadHostFile(path), "second");
  // Nothing but the file itself is left in the folder.
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(temp / "Save/sub")) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST(FileSystem, LastWriteTimeIsUtc) {
  TempFolder temp;
  const std::string path = temp / "stamped";
  WriteHostFile(path, "x");
  // 5 March 2014 07:08:09 UTC
  struct timespec times[2] = {{1394003289, 0}, {1394003289, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  FileHandle file = OpenFileForRead(path);
  FileTimeUtc time{};
  ASSERT_TRUE(GetLastWriteTime(file, &time));
  CloseFile(file);
  EXPECT_EQ(time.year, 2014);
  EXPECT_EQ(time.month, 3);
  EXPECT_EQ(time.day, 5);
  EXPECT_EQ(time.hour, 7);
  EXPECT_EQ(time.minute, 8);
  EXPECT_EQ(time.second, 9);
}
