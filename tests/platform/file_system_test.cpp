/*
 * Exercises the file layer against real files in a temporary folder: error numbers, sharing,
 * renames, duplicate handles, time stamps and durable writes. Failed calls are judged by their
 * result first and then by LastFileError, which is read before another file call can change it.
 * Durable writes run through a temporary file beside the target, then a rename, then a sync of the
 * folder. Tests break or record single steps of that path by installing an error source, which is
 * shared state and must be cleared before the next phase relies on normal behaviour.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/folders.h"
#include "support/test_support.h"

using namespace platform;

namespace {

// Installs an error source for one scope. The source is called with an operation and its path: 0
// lets the operation go ahead, any other number becomes its error. The destructor sets null
// instead of restoring an earlier source, so guards must follow one another and not nest.
struct ErrorSourceGuard {
  explicit ErrorSourceGuard(FileErrorSource source) { SetFileErrorSource(std::move(source)); }
  ~ErrorSourceGuard() { SetFileErrorSource(nullptr); }
};

}  // namespace

TEST(FileSystem, OpenErrorsCarryTheirNumbers) {
  TempFolder temp;
  EXPECT_EQ(OpenFileForRead(temp / "missing"), 0);
  EXPECT_EQ(LastFileError(), kErrorFileNotFound);
  // Here the parent folders are missing, not just the last name, which gives a different error
  // from the one above even though the disposition would create the file.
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
  // Closing the writer lifts the lock; the two opens below would fail otherwise.
  EXPECT_TRUE(CloseFile(writer));
  FileHandle reader1 = OpenFileForRead(path);
  FileHandle reader2 = OpenFileForRead(path);
  EXPECT_NE(reader1, 0);
  EXPECT_NE(reader2, 0);  // readers share
  CloseFile(reader1);
  CloseFile(reader2);
}

// POSIX rename silently replaces an existing target, so the refusal has to leave both files
// untouched, the source as well as the taken name.
TEST(FileSystem, ARenameWithoutReplacingLeavesATakenNameAlone) {
  TempFolder temp;
  WriteHostFile(temp / "file", "new");
  WriteHostFile(temp / "kept", "earlier");
  EXPECT_FALSE(RenameFileWithoutReplacing(temp / "file", temp / "kept"));
  EXPECT_EQ(LastFileError(), kErrorFileExists);
  EXPECT_EQ(ReadHostFile(temp / "kept"), "earlier");
  EXPECT_EQ(ReadHostFile(temp / "file"), "new");
  ASSERT_TRUE(RenameFileWithoutReplacing(temp / "file", temp / "kept-2"));
  EXPECT_FALSE(HostFileExists(temp / "file"));
  EXPECT_EQ(ReadHostFile(temp / "kept-2"), "new");
  EXPECT_FALSE(RenameFileWithoutReplacing(temp / "missing", temp / "kept-3"));
  EXPECT_EQ(LastFileError(), kErrorFileNotFound);
}

TEST(FileSystem, DuplicateHasItsOwnPosition) {
  TempFolder temp;
  WriteHostFile(temp / "f", "0123456789");
  FileHandle file = OpenFileForRead(temp / "f");
  // Moving the original first is what tells the two positions apart. The copy starts at 0 and
  // reads "012", while the original goes on from 4 and reads "456". With a shared position, as
  // plain dup gives, the copy would read "456" and the original "789".
  ASSERT_TRUE(SeekFile(file, 4, SeekOrigin::Begin, nullptr));
  FileHandle copy = DuplicateFile(file);
  ASSERT_NE(copy, 0);
  char bytes[3] = {};
  uint32_t moved = 0;
  ASSERT_TRUE(ReadFromFile(copy, bytes, 3, &moved));
  // The buffer has no terminating zero, so the string takes its length from the count moved.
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
  // Each pass breaks one step of the write. The guard dies with the pass, so the next pass starts
  // from a clean source and the write after the loop succeeds.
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
  // The count also covers the four failed writes: each had to clear away its temporary file.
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

namespace {

struct Operation {
  FileOp op;
  std::string path;
  bool operator==(const Operation&) const = default;
};

// Lists bare names without descending into subfolders. Directory iteration has no fixed order, so
// the names are sorted to compare reliably.
std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(FileSystem, TheRenameIsMadeDurableByAFolderSyncWhoseFailureIsAFailedWrite) {
  TempFolder temp;
  const std::string path = temp / "data.dat";
  std::vector<Operation> seen;
  {
    ErrorSourceGuard guard([&](FileOp op, const std::string& at) {
      seen.push_back({op, at});
      return 0u;
    });
    ASSERT_TRUE(WriteFileDurably(path, "first", 5));
  }
  // Stops the test before size() - 2 could wrap around on a shorter list.
  ASSERT_GE(seen.size(), 2u);
  // The rename is reported under its destination, not under the temporary name.
  EXPECT_EQ(seen[seen.size() - 2], (Operation{FileOp::Rename, path}));
  EXPECT_EQ(seen.back(), (Operation{FileOp::SyncFolder, temp.Path()}));

  ErrorSourceGuard guard(
      [](FileOp op, const std::string&) { return op == FileOp::SyncFolder ? kErrorGenFailure : 0u; });
  EXPECT_FALSE(WriteFileDurably(path, "second", 6));
  EXPECT_EQ(LastFileError(), kErrorGenFailure);
  // The rename had happened: the new file is there, but nobody may count on it after a crash.
  EXPECT_EQ(ReadHostFile(path), "second");
  EXPECT_EQ(FolderEntries(temp.Path()), std::vector<std::string>{"data.dat"});
}

TEST(FileSystem, NewFoldersAreSyncedIntoTheirParents) {
  TempFolder temp;
  std::filesystem::create_directories(temp / "kept");
  std::vector<Operation> seen;
  {
    ErrorSourceGuard guard([&](FileOp op, const std::string& at) {
      seen.push_back({op, at});
      return 0u;
    });
    ASSERT_TRUE(MakeFolders(temp / "kept/a/b"));
  }
  // The folder that existed needs no sync of its own parent. Creating "a" syncs "kept", then
  // creating "b" syncs "kept/a", so the outer entry is durable before the inner one.
  EXPECT_EQ(seen, (std::vector<Operation>{{FileOp::SyncFolder, temp / "kept"}, {FileOp::SyncFolder, temp / "kept/a"}}));

  ErrorSourceGuard guard(
      [](FileOp op, const std::string&) { return op == FileOp::SyncFolder ? kErrorGenFailure : 0u; });
  EXPECT_FALSE(MakeFolders(temp / "new/c"));
  EXPECT_EQ(LastFileError(), kErrorGenFailure);
  // The write has to create "other" first; the failed sync of its parent ends it before the target
  // appears.
  EXPECT_FALSE(WriteFileDurably(temp / "other/file", "x", 1));
  EXPECT_FALSE(HostFileExists(temp / "other/file"));
}

TEST(FileSystem, AStagedFileWaitsUnderItsTemporaryNameUntilPutInPlace) {
  TempFolder temp;
  const std::string path = temp / "FLAG001";
  WriteHostFile(path, "old");
  DurableFileWriter writer;
  ASSERT_TRUE(writer.Begin(path));
  ASSERT_TRUE(writer.Write("new", 3));
  ASSERT_TRUE(writer.Stage());
  EXPECT_EQ(ReadHostFile(path), "old");
  const std::string staged = writer.TemporaryPath();
  EXPECT_EQ(ReadHostFile(staged), "new");
  EXPECT_TRUE(IsTemporaryFileName(std::filesystem::path(staged).filename()));
  // Staying in the target's folder keeps both names on one file system, which an atomic rename
  // requires.
  EXPECT_EQ(std::filesystem::path(staged).parent_path(), temp.Path());
  ASSERT_TRUE(writer.PutInPlace());
  EXPECT_EQ(ReadHostFile(path), "new");
  EXPECT_FALSE(HostFileExists(staged));

  // Released, a staged file outlives its writer; abandoned, it goes.
  std::string released;
  {
    DurableFileWriter kept;
    ASSERT_TRUE(kept.Begin(path) && kept.Write("x", 1) && kept.Stage());
    released = kept.TemporaryPath();
    kept.Release();
  }
  EXPECT_EQ(ReadHostFile(released), "x");
  std::string abandoned;
  {
    DurableFileWriter dropped;
    ASSERT_TRUE(dropped.Begin(path) && dropped.Write("y", 1) && dropped.Stage());
    abandoned = dropped.TemporaryPath();
  }
  EXPECT_FALSE(HostFileExists(abandoned));
  EXPECT_EQ(ReadHostFile(path), "new");
}

TEST(FileSystem, LeftoverTemporaryFilesOfTheExactNamingAreRemovedAndNothingElse) {
  TempFolder temp;
  // A name matches when it has a leading dot, a non-empty target name, another dot and exactly six
  // letters or digits. ".shot.bmp.Q1w2E3" splits into "shot.bmp" and "Q1w2E3"; "..aZ09xY" leaves
  // no target name and stays.
  const struct {
    const char* name;
    bool removed;
  } cases[] = {
      {".FLAG001.aZ09xY", true},   {".shot.bmp.Q1w2E3", true},  {"..hidden.AbCdEf", true}, {".FLAG001.aZ09x", false},
      {".FLAG001.aZ09xYz", false}, {"FLAG001.aZ09xY", false},   {"..aZ09xY", false},       {".FLAG001.aZ0-xY", false},
      {".FLAG001_aZ09xY", false},  {".FLAG001.aZ09xY~", false}, {"FLAG001", false},        {".config", false},
  };
  for (const auto& c : cases) WriteHostFile(temp / c.name, "leftover");
  std::filesystem::create_directories(temp / ".folder.AbCdEf");  // a folder of that naming stays
  std::filesystem::create_directories(temp / "sub");
  WriteHostFile(temp / "sub/.FLAG001.aZ09xY", "not this folder");
  // A write that is still going on keeps its file.
  DurableFileWriter live;
  ASSERT_TRUE(live.Begin(temp / "live.dat") && live.Write("live", 4));

  EXPECT_TRUE(RemoveLeftoverTemporaryFiles(temp.Path()));
  for (const auto& c : cases) EXPECT_EQ(HostFileExists(temp / c.name), !c.removed) << c.name;
  EXPECT_TRUE(std::filesystem::is_directory(temp / ".folder.AbCdEf"));
  EXPECT_TRUE(HostFileExists(temp / "sub/.FLAG001.aZ09xY"));
  EXPECT_TRUE(HostFileExists(live.TemporaryPath()));
  ASSERT_TRUE(live.Commit());
  EXPECT_EQ(ReadHostFile(temp / "live.dat"), "live");
  // A folder that does not exist counts as success, since it holds nothing to remove.
  EXPECT_TRUE(RemoveLeftoverTemporaryFiles(temp / "missing"));
}

TEST(FileSystem, ACrashBeforeTheRenameLeavesATemporaryFileThatTheSweepRemoves) {
  TempFolder temp;
  const std::string path = temp / "shot.bmp";
  WriteHostFile(path, "old");
  {
    // From the rename on nothing reaches the disk any more, as when the program is killed there.
    ErrorSourceGuard guard([](FileOp op, const std::string&) {
      // Failing Remove as well stops the writer from deleting its temporary file after the failed
      // rename, which leaves the second entry counted below.
      return op == FileOp::Rename || op == FileOp::Remove ? kErrorGenFailure : 0u;
    });
    EXPECT_FALSE(WriteFileDurably(path, "new", 3));
  }
  EXPECT_EQ(FolderEntries(temp.Path()).size(), 2u);
  EXPECT_TRUE(RemoveLeftoverTemporaryFiles(temp.Path()));
  EXPECT_EQ(FolderEntries(temp.Path()), std::vector<std::string>{"shot.bmp"});
  EXPECT_EQ(ReadHostFile(path), "old");
}
