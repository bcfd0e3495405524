// The screens the game parts make for a document (the message window, the choice menu, the
// backlog, the two settings screens, the notebook, the save and load screens) as fakes that do
// nothing but note in a journal what they were asked; every screen closes at once (-1). A test's
// document needs a maker for each; a test registers its own over those whose behaviour it checks.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "script/game_parts.h"
#include "script/screen_registry.h"

namespace game_part_screens {

using Journal = std::vector<std::string>;

class Noting {
 protected:
  Noting(Journal* journal, std::string name) : journal_(journal), name_(std::move(name)) {}
  void Note(const std::string& what) const { journal_->push_back(name_ + (what.empty() ? "" : " " + what)); }
  CScriptValue Closed(const std::string& what = "") const {
    Note(what);
    return CScriptValue(-1);
  }

 private:
  Journal* journal_;
  std::string name_;
};

class Screen final : public IScreen, Noting {
 public:
  Screen(Journal* journal, std::string name) : Noting(journal, std::move(name)) {}
  CScriptValue DoModal() override { return Closed(); }
};

class MessageWindow final : public IMesWnd, Noting {
 public:
  explicit MessageWindow(Journal* journal) : Noting(journal, "message window") {}
  CScriptValue DoModal() override { return Closed(); }
  void Show() override { Note("show"); }
  void Hide() override { Note("hide"); }
  void ShowWindowAnimated(bool) override { Note("show"); }
  void ApplyWindowColor() override { Note("colour"); }
  void ResetWindow() override { Note("reset"); }
  CScriptValue WaitClick(const CScriptValue&, const CScriptValue&) override { return Closed("click wait"); }
  void ShowNotebookHint() override { Note("notebook hint"); }
};

class ChoiceMenu final : public IChoiceMenu, Noting {
 public:
  explicit ChoiceMenu(Journal* journal) : Noting(journal, "choice menu") {}
  CScriptValue DoModal() override { return Closed(); }
  void HideForMenu() override { Note("hide"); }
};

class Backlog final : public IBackLog, Noting {
 public:
  explicit Backlog(Journal* journal) : Noting(journal, "backlog") {}
  CScriptValue DoModal() override { return Closed(); }
  CScriptValue Run(int32_t) override { return Closed(); }
  int32_t GetScrollPosition() override { return 0; }
};

class SaveScreen final : public ISaveScreen, Noting {
 public:
  explicit SaveScreen(Journal* journal) : Noting(journal, "save") {}
  CScriptValue DoModal() override { return Closed(); }
  void AutoSave() override { Note("auto"); }
  void QuickSave(int32_t) override { Note("quick"); }
  void QuickLoad() override { Note("quick load"); }
  void Continue() override { Note("continue"); }
};

inline void Register(Journal* journal) {
  RegisterScreen<ScreenId::kMessageWindow>([journal] { return std::make_unique<MessageWindow>(journal); });
  RegisterScreen<ScreenId::kChoiceMenu>([journal] { return std::make_unique<ChoiceMenu>(journal); });
  RegisterScreen<ScreenId::kBacklog>([journal] { return std::make_unique<Backlog>(journal); });
  RegisterScreen<ScreenId::kSave>([journal] { return std::make_unique<SaveScreen>(journal); });
  RegisterScreen<ScreenId::kConfiguration>([journal] { return std::make_unique<Screen>(journal, "configuration"); });
  RegisterScreen<ScreenId::kSoundConfiguration>(
      [journal] { return std::make_unique<Screen>(journal, "sound configuration"); });
  RegisterScreen<ScreenId::kNotebook>([journal] { return std::make_unique<Screen>(journal, "notebook"); });
  RegisterScreen<ScreenId::kLoad>([journal] { return std::make_unique<Screen>(journal, "load"); });
}

}  // namespace game_part_screens
