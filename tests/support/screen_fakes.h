// Stand-ins for what a screen uses besides its own parts: the system sounds, the save slots and
// the confirmation box. Each writes what it is asked into the test's journal.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "script/game_parts.h"
#include "ui/screen_context.h"

namespace screen_fakes {

// "sound NAME" for each effect played.
class JournalSound final : public IScreenSound {
 public:
  explicit JournalSound(std::vector<std::string>* journal) : journal_(journal) {}
  void PlayEffect(const std::string& name, int32_t channel) override;

 private:
  std::vector<std::string>* journal_;
};

// "save N", "quick save", "load N", "delete N", "delete all": each succeeds. A load that happens
// does not return: with restartOnLoad it throws the document's restart, as the game's load does.
class JournalSaveSlots final : public ISaveLoadSlots {
 public:
  explicit JournalSaveSlots(std::vector<std::string>* journal) : journal_(journal) {}
  bool ReloadDirectory() override { return true; }
  bool SaveSlot(uint32_t slot, const std::string* note) override;
  bool QuickSave(bool reload) override;
  bool LoadSlot(uint32_t slot) override;
  bool DeleteSlot(uint32_t slot) override;
  bool DeleteAll() override;
  bool ReadThumbnail(uint32_t, std::vector<uint8_t>*) override { return false; }

  bool restartOnLoad = false;

 private:
  std::vector<std::string>* journal_;
};

// The confirmation box: "confirm KIND" as it is made, then the answer given (0 yes, 1 no, -1
// cancelled).
class JournalConfirm final : public IConfirmDialog {
 public:
  JournalConfirm(std::vector<std::string>* journal, int32_t answer) : journal_(journal), answer_(answer) {}
  int32_t Create(int32_t kind, int32_t depth) override;
  CScriptValue DoModal() override { return CScriptValue(answer_); }

 private:
  std::vector<std::string>* journal_;
  int32_t answer_;
};

// The save screen as the rest of the game calls it: "auto save, guard N" with value 54 of the
// script's store as it stood while the save ran (the guard must be up), "quick save", "quick
// load"; "save screen" for a run of the screen.
class JournalSaveScreen final : public ISaveScreen {
 public:
  JournalSaveScreen(std::vector<std::string>* journal, std::function<const CScriptFlags*()> flags)
      : journal_(journal), flags_(std::move(flags)) {}
  CScriptValue DoModal() override;
  void AutoSave() override;
  void QuickSave(int32_t) override { journal_->push_back("quick save"); }
  void QuickLoad() override { journal_->push_back("quick load"); }
  void Continue() override {}

 private:
  std::vector<std::string>* journal_;
  std::function<const CScriptFlags*()> flags_;
};

// The screen registry's save screen from now on: a JournalSaveScreen reading the store given.
void RegisterJournalSaveScreen(std::vector<std::string>* journal, std::function<const CScriptFlags*()> flags);

// The screen registry's confirmation boxes (both kinds) from now on: a JournalConfirm with the
// answer.
void RegisterJournalConfirm(std::vector<std::string>* journal, int32_t answer);

}  // namespace screen_fakes
