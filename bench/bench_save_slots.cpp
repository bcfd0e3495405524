// A save into a player's slot and the load of it, each as the game makes it (every file staged,
// synced and committed as one with flag file 0, so that a crash leaves the old or the new save),
// against the least that durable work can be: the same bytes written to the same number of files
// with plain write and fsync (and one sync of the folder), and for the load the same files read
// with plain reads, plus flag file 0 written back the same plain way when the load has shared
// flags to merge into it. Goal: at most 1.5 times the plain figure.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frame/file.h"
#include "frame/save_file_names.h"
#include "frame/win_app.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "save/save_slots.h"
#include "save/save_thumbnail.h"
#include "script/choice_save.h"
#include "script/func_flag.h"
#include "script/save_data.h"
#include "script/script_document.h"
#include "script/script_engine.h"
#include "script/script_flags.h"
#include "script/slot_saves.h"
#include "support/comparisons.h"
#include "support/quiet_document.h"

namespace {

constexpr uint32_t kSlot = 5;

// The stores of a game in progress; the document's other duties are not asked for by a save.
class BenchDocument final : public QuietDocument {
 public:
  BenchDocument() {
    flags.name = "chapter03.mes";
    flags.byteFlags.resize(4000);
    for (size_t i = 0; i < flags.byteFlags.size(); i += 7) flags.byteFlags[i] = static_cast<uint8_t>(i);
    flags.wordFlags.resize(1000, 3);
    flags.raw.resize(8192);
    flags.values.resize(256);
    for (uint16_t i = 0; i < 300; ++i) {
      savePoint.Set(
          {i, static_cast<uint16_t>(i % 5), {CScriptValue(i), CScriptValue(std::string("text of a record"))}});
    }
  }
};

// A save folder in a temporary folder with the application object and the document.
class SaveBench {
 public:
  SaveBench() : folder_(std::filesystem::temp_directory_path() / ("vorlent-bench-save-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(folder_ / "game");
    platform::SetAppDataFolderOverride((folder_ / "appdata").string());
    platform::SetExecutablePathOverride((folder_ / "game" / "vorlent").string());
    platform::SetMessageBoxResponder([this](const std::string&, const std::string&, uint32_t) {
      ++messages_;
      return 1;
    });
    app_ = std::make_unique<CWinApp>();
    app_->LoadSettings();
    messages_ = 0;  // the game folder is empty, which is no matter here
    RegisterFlagAndSaveLibraries();
    document_ = std::make_unique<BenchDocument>();
    thumbnail_.resize(save_thumbnail::kBytes);
    for (size_t i = 0; i < thumbnail_.size(); ++i) thumbnail_[i] = static_cast<uint8_t>(i * 13);
  }
  ~SaveBench() {
    document_.reset();
    app_.reset();
    platform::SetMessageBoxResponder(nullptr);
    platform::SetExecutablePathOverride(std::nullopt);
    platform::SetAppDataFolderOverride(std::nullopt);
    std::filesystem::remove_all(folder_);
  }

  CSaveSlots Slots() {
    return CSaveSlots({document_.get(), &choices_, [this] { return thumbnail_; }});
  }
  int Messages() const { return messages_; }
  std::string SaveFolder() const { return *platform::HostPath(GetApp()->GetSaveFolder()); }

  // The files a save of the slot writes, as names and bytes (after one save).
  std::vector<std::pair<std::string, std::vector<uint8_t>>> SavedFiles() {
    const uint32_t number = kSlot + 1;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const std::string& name : {MakeSelectionFileName(number), MakeFlagFileName(number),
                                    MakeSaveDataFileName(number), MakeFlagFileName(0), MakeThumbnailFileName(number)}) {
      std::vector<uint8_t> bytes;
      ReadWholeFile(name, &bytes);
      std::string host = *platform::HostPath(name);
      files.emplace_back(host.substr(host.find_last_of('/') + 1), std::move(bytes));
    }
    return files;
  }

 private:
  std::filesystem::path folder_;
  int messages_ = 0;
  std::unique_ptr<CWinApp> app_;
  std::unique_ptr<BenchDocument> document_;
  CChoiceSave choices_;
  std::vector<uint8_t> thumbnail_;
};

bool WritePlain(const std::string& path, const std::vector<uint8_t>& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const bool written =
      ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
  return ::close(fd) == 0 && written;
}

bool ReadPlain(const std::string& path, std::vector<uint8_t>& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bytes.resize(static_cast<size_t>(std::filesystem::file_size(path)));
  const bool read = ::read(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(fd);
  return read;
}

bool SyncFolderPlain(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

void BM_SaveSlot(benchmark::State& state) {
  SaveBench bench;
  int64_t bytes = 0;
  for (auto _ : state) {
    if (!bench.Slots().SaveSlot(kSlot, nullptr)) state.SkipWithError("the save failed");
  }
  for (const auto& file : bench.SavedFiles()) bytes += static_cast<int64_t>(file.second.size());
  if (bench.Messages() != 0) state.SkipWithError("a script error");
  state.SetBytesProcessed(bytes * state.iterations());
}

void BM_PlainWriteFsync(benchmark::State& state) {
  SaveBench bench;
  bench.Slots().SaveSlot(kSlot, nullptr);
  const auto files = bench.SavedFiles();
  const std::string folder = bench.SaveFolder();
  int64_t bytes = 0;
  for (const auto& file : files) bytes += static_cast<int64_t>(file.second.size());
  for (auto _ : state) {
    for (const auto& [name, data] : files) {
      if (!WritePlain(folder + "/plain-" + name, data)) state.SkipWithError("a plain write failed");
    }
    if (!SyncFolderPlain(folder)) state.SkipWithError("the folder sync failed");
  }
  state.SetBytesProcessed(bytes * state.iterations());
}

// Argument 1: a shared flag was raised since the save, so the load writes flag file 0 back with
// it; 0: nothing new, and flag file 0 stays as it is.
void BM_LoadSlot(benchmark::State& state) {
  SaveBench bench;
  bench.Slots().SaveSlot(kSlot, nullptr);
  const bool raise = state.range(0) != 0;
  int64_t loads = 0;
  for (auto _ : state) {
    if (raise) {
      state.PauseTiming();
      CScriptFlags& flags = GetScriptDocument()->GetFlags();
      const size_t shared = flags.byteFlags.size() - CScriptFlags::kSharedFlagStart;
      flags.byteFlags[CScriptFlags::kSharedFlagStart + static_cast<size_t>(loads) % shared] =
          static_cast<uint8_t>(1 + loads / static_cast<int64_t>(shared));
      state.ResumeTiming();
    }
    ++loads;
    bool loaded = false;
    try {
      bench.Slots().LoadSlot(kSlot);
    } catch (const tagDOCUMENT_CODE& code) {
      loaded = code.code == tagDOCUMENT_CODE::kRestoreScriptStack;
    }
    if (!loaded) state.SkipWithError("the load failed");
  }
  if (bench.Messages() != 0) state.SkipWithError("a script error");
}

// The slot's files and flag file 0 read plainly; argument 1: flag file 0 also written back with
// write and fsync.
void BM_PlainRead(benchmark::State& state) {
  SaveBench bench;
  bench.Slots().SaveSlot(kSlot, nullptr);
  const auto files = bench.SavedFiles();
  const std::string folder = bench.SaveFolder();
  const bool write = state.range(0) != 0;
  std::vector<uint8_t> bytes;
  for (auto _ : state) {
    for (const auto& [name, data] : files) {
      if (!ReadPlain(folder + "/" + name, bytes)) state.SkipWithError("a plain read failed");
    }
    if (write && !WritePlain(folder + "/plain-FLAG000", files[3].second)) state.SkipWithError("a plain write failed");
    benchmark::DoNotOptimize(bytes.data());
  }
}

BENCHMARK(BM_SaveSlot)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWriteFsync)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadSlot)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithComparisons(argc, argv,
                                   {bench::RatioAtMost("BM_SaveSlot", "BM_PlainWriteFsync", 1.5),
                                    bench::RatioAtMost("BM_LoadSlot/0", "BM_PlainRead/0", 1.5),
                                    bench::RatioAtMost("BM_LoadSlot/1", "BM_PlainRead/1", 1.5)});
}
