// Save slots over a stand-in document: a variable store large enough for the directory, a choice
// store and a thumbnail of the test's choosing. A state's version names the flags' script, the
// save-point record and the thumbnail's bytes, so that a load tells which save it read.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "frame/file.h"
#include "frame/save_file_names.h"
#include "frame/settings.h"
#include "platform/file_system.h"
#include "save/save_directory.h"
#include "save/save_slots.h"
#include "save/save_thumbnail.h"
#include "script/choice_save.h"
#include "script/fake_script_document.h"
#include "script/func_flag.h"
#include "support/app_fixture.h"

class SaveSlotsFixture : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    LoadApp();
    messages_.clear();
    RegisterFlagAndSaveLibraries();
    NewDocument();
  }
  void TearDown() override {
    platform::SetFileErrorSource(nullptr);
    platform::SetFileWriteCut(nullptr);
    document_.reset();
    AppFixture::TearDown();
  }

  // A fresh document with empty stores of the game's sizes, as after a start.
  void NewDocument() {
    document_.reset();
    document_ = std::make_unique<FakeScriptDocument>();
    choices_ = CChoiceSave();
    CScriptFlags& flags = document_->flags;
    flags.byteFlags.assign(1100, 0);
    flags.raw.assign(6000, 0);
    flags.values.resize(80);
    SetState("start");
  }
  // The game state of a version; the directory and the other stores stay.
  void SetState(const std::string& version) {
    document_->flags.name = version + ".mes";
    document_->savePointData.Clear();
    document_->savePointData.Set({1, 1, {CScriptValue(version)}});
    document_->saveData.Clear();
    thumbnail_.assign(save_thumbnail::kBytes, static_cast<uint8_t>(version.size() * 16 + version.back()));
  }

  CSaveSlots Slots() {
    return CSaveSlots({document_.get(), &choices_, [this] { return thumbnail_; }, &UserSettings()});
  }

  // Loads the slot as the game would: the version loaded, or "refused" when the load returned.
  std::string LoadOutcome(uint32_t slot) {
    SetState("none");
    try {
      Slots().LoadSlot(slot);
    } catch (const tagDOCUMENT_CODE& code) {
      EXPECT_EQ(code.code, tagDOCUMENT_CODE::kRestoreScriptStack);
      const std::string flags = document_->flags.name;
      const SaveDataRecord* record = document_->saveData.Find(1, 1);
      const std::string save = record && !record->values.empty() ? record->values[0].text : "no record";
      if (flags != save + ".mes") return "mixed: " + flags + " / " + save;
      std::vector<uint8_t> thumbnail;
      if (!ReadSlotThumbnail(slot, &thumbnail) || thumbnail[0] != static_cast<uint8_t>(save.size() * 16 + save.back()))
        return "mixed thumbnail: " + save;
      return save;
    }
    EXPECT_EQ(document_->flags.name, "none.mes") << "a refused load changed the store";
    return "refused";
  }

  // A flag file as it is on disk (empty stores when it is missing or damaged).
  CScriptFlags FlagFile(uint32_t number) {
    std::vector<uint8_t> bytes;
    CScriptFlags flags;
    if (ReadWholeFile(MakeFlagFileName(number), &bytes) == WholeFileRead::kRead) flags.Deserialize(bytes);
    return flags;
  }
  // The directory entry of flag file 0.
  SaveSlotEntry EntryOnDisk(uint32_t slot) {
    CScriptFlags system = FlagFile(0);
    if (!CSaveDirectory::HoldsDirectory(system.raw)) return {};
    return CSaveDirectory(system.raw).Get(slot);
  }
  SaveSlotEntry EntryInMemory(uint32_t slot) { return CSaveDirectory(document_->flags.raw).Get(slot); }
  int32_t Value(const CScriptFlags& flags, size_t index) { return flags.values.at(index).integer; }

  std::set<std::string> SaveFolderNames() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(SaveFile(""))) names.insert(entry.path().filename());
    return names;
  }

  std::unique_ptr<FakeScriptDocument> document_;
  CChoiceSave choices_;
  std::vector<uint8_t> thumbnail_;
};
