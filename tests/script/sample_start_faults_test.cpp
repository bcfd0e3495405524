// The sample game's start reads the save folder's shared files (the mark in the save data beside
// flag file 0, the read-already record, flag file 0's shared flags and save values) and makes them
// only on a first start. Whatever fails, is cut off or is damaged while it reads, the saves that
// flag file 0 lists stay listed: a start never writes flag file 0 anew over a folder that has it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "frame/interrupted_writes.h"
#include "frame/save_file_names.h"
#include "platform/file_system.h"
#include "script/document_fixture.h"
#include "script/script_flags.h"
#include "script/slot_saves.h"
#include "support/test_support.h"

namespace {

constexpr size_t kDirectoryBytes = 5693;

class SampleStartFaults : public DocumentFixture {
 protected:
  void SetUp() override {
    DocumentFixture::SetUp();
    mesasm::Options options;
    options.sourceName = std::string(VORLENT_SOURCE_DIR) + "/demo/script/start_faults_probe.txt";
    options.includeFolders = {std::string(VORLENT_SOURCE_DIR) + "/tools/mesasm/include"};
    mesasm::Assembly assembly;
    std::string error;
    ASSERT_TRUE(mesasm::Assemble(".include \"sample.inc\"\n    START_GAME\n    end\n", options, &assembly, &error))
        << error;
    WriteArchive(GameFile("script.arc"), {{"start.mes", assembly.mes}}, true);
    WriteArchive(GameFile("layer.arc"), {}, false);
    WriteArchive(GameFile("data.arc"), {}, true);

    // A first start makes the folder's shared files; then a save is listed in flag file 0.
    RunStart();
    CScriptFlags system = FlagFileZero();
    ASSERT_GE(system.raw.size(), kDirectoryBytes);
    for (size_t i = 0; i < 200; ++i) system.raw[i] = static_cast<uint8_t>(i * 7 + 1);
    system.values.at(CScriptFlags::kValueSaveExists) = CScriptValue(1);
    const std::vector<uint8_t> bytes = system.Serialize();
    ASSERT_EQ(WriteSlotFile(0, MakeFlagFileName(0), bytes), 1);
    listed_ = system;
    std::filesystem::copy(SaveFile(""), temp_ / "listed", std::filesystem::copy_options::recursive);
    messages_.clear();
  }
  void TearDown() override {
    platform::SetFileErrorSource(nullptr);
    DocumentFixture::TearDown();
  }

  // One run of the program up to the end of the sample's start.
  void RunStart() {
    RecoverInterruptedWrites();
    document_ = std::make_unique<CTalvirDoc>();
    document_->Create();
    RunToEnd();
    document_.reset();
  }

  void RestoreListedFolder() {
    platform::SetFileErrorSource(nullptr);
    std::filesystem::remove_all(SaveFile(""));
    std::filesystem::copy(temp_ / "listed", SaveFile(""), std::filesystem::copy_options::recursive);
    messages_.clear();
  }

  CScriptFlags FlagFileZero() {
    CScriptFlags flags;
    const std::string bytes = ReadHostFile(SaveFile("FLAG000"));
    EXPECT_TRUE(flags.Deserialize(std::vector<uint8_t>(bytes.begin(), bytes.end())));
    return flags;
  }

  // The next clean start, then whether flag file 0 still lists the save.
  void ExpectTheSaveListedAfterTheNextStart() {
    RunStart();
    const CScriptFlags system = FlagFileZero();
    ASSERT_GE(system.raw.size(), kDirectoryBytes);
    EXPECT_TRUE(std::equal(listed_.raw.begin(), listed_.raw.begin() + kDirectoryBytes, system.raw.begin()))
        << "the save directory was written over";
    EXPECT_EQ(system.values.at(CScriptFlags::kValueSaveExists).integer, 1);
  }

  // The operations on the save folder's files (the game's own archives are not what is tried).
  bool InSaveFolder(const std::string& hostPath) const { return hostPath.rfind(SaveFile(""), 0) == 0; }

  int CountStartOperations() {
    RestoreListedFolder();
    int count = 0;
    platform::SetFileErrorSource([&](platform::FileOp, const std::string& path) -> uint32_t {
      if (InSaveFolder(path)) ++count;
      return 0u;
    });
    RunStart();
    platform::SetFileErrorSource(nullptr);
    EXPECT_TRUE(messages_.empty()) << messages_[0];
    return count;
  }

  CScriptFlags listed_;
};

TEST_F(SampleStartFaults, AStartThatFailsAtAnyFileOperationKeepsTheSavesListed) {
  const int operations = CountStartOperations();
  ASSERT_GT(operations, 5);
  for (int failing = 0; failing < operations; ++failing) {
    SCOPED_TRACE(testing::Message() << "operation " << failing);
    RestoreListedFolder();
    int count = 0;
    platform::SetFileErrorSource([&](platform::FileOp op, const std::string& path) -> uint32_t {
      if (!InSaveFolder(path) || count++ != failing) return 0u;
      const bool reading = op == platform::FileOp::OpenRead || op == platform::FileOp::Read;
      return reading ? platform::kErrorGenFailure : platform::kErrorDiskFull;
    });
    RunStart();
    platform::SetFileErrorSource(nullptr);
    ExpectTheSaveListedAfterTheNextStart();
  }
}

TEST_F(SampleStartFaults, AStartKilledAtAnyFileOperationKeepsTheSavesListed) {
  const int operations = CountStartOperations();
  for (int killed = 0; killed < operations; ++killed) {
    SCOPED_TRACE(testing::Message() << "killed at operation " << killed);
    RestoreListedFolder();
    const pid_t child = fork();
    if (child == 0) {
      int count = 0;
      platform::SetFileErrorSource([&](platform::FileOp, const std::string& path) -> uint32_t {
        if (InSaveFolder(path) && count++ == killed) kill(getpid(), SIGKILL);
        return 0u;
      });
      RunStart();
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the start ended before operation " << killed;
    ExpectTheSaveListedAfterTheNextStart();
  }
}

TEST_F(SampleStartFaults, ADamagedOrMissingMarkKeepsTheSavesListed) {
  for (const char* damage : {"flipped", "truncated", "empty", "missing", "a folder"}) {
    SCOPED_TRACE(damage);
    RestoreListedFolder();
    const std::string path = SaveFile("SaveData000.dat");
    std::string bytes = ReadHostFile(path);
    const std::string kind = damage;
    std::filesystem::remove(path);
    if (kind == "flipped") {
      bytes[bytes.size() / 2] ^= 0x21;
      WriteHostFile(path, bytes);
    } else if (kind == "truncated") {
      WriteHostFile(path, bytes.substr(0, bytes.size() / 2));
    } else if (kind == "empty") {
      WriteHostFile(path, "");
    } else if (kind == "a folder") {
      std::filesystem::create_directory(path);
    }
    RunStart();
    ExpectTheSaveListedAfterTheNextStart();
    // The mark is whole again: the start after that tells of nothing.
    messages_.clear();
    RunStart();
    EXPECT_TRUE(messages_.empty()) << messages_[0];
  }
}

}  // namespace
