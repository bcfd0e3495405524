// A real document whose engine owns the game command library, background-voice channels that
// record what is asked of them, and game parts whose save screen and information pop-up log
// their calls. Commands run on the engine's own library object with the arguments pushed on the
// engine's stack.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/func_exec.h"
#include "media/background_voice.h"
#include "media/recording_voice_channel.h"
#include "script/document.h"
#include "script/document_fixture.h"
#include "script/game_parts.h"
#include "script/screen_registry.h"
#include "script/script_engine.h"

// What the game parts' save screen and information pop-up were asked.
struct PartsLog {
  std::vector<std::string> info;
  int32_t infoState = 7;
  std::vector<uint32_t> statusAtAutoSave;
  std::vector<int32_t> markAtAutoSave;  // script value 54 while the auto save ran
};

class LoggingSaveScreen : public ISaveScreen {
 public:
  explicit LoggingSaveScreen(PartsLog* log) : log_(log) {}
  CScriptValue DoModal() override { return CScriptValue(-1); }
  void AutoSave() override {
    log_->statusAtAutoSave.push_back(FindGameParts()->GetGameStatus());
    log_->markAtAutoSave.push_back(GetTalvirDoc()->GetFlags().values.at(54).integer);
  }
  void QuickSave(int32_t) override {}
  void QuickLoad() override {}
  void Continue() override {}

 private:
  PartsLog* log_;
};

class LoggingInfoManager : public IInfoManager {
 public:
  explicit LoggingInfoManager(PartsLog* log) : log_(log) {}
  void AddLine(const std::string& text) override { log_->info.push_back("add " + text); }
  void Show() override { log_->info.push_back("show"); }
  void Clear() override { log_->info.push_back("clear"); }
  void ClearPending() override { log_->info.push_back("clear pending"); }
  int32_t GetState() override { return log_->infoState; }

 private:
  PartsLog* log_;
};

class GameCommandTest : public DocumentFixture {
 protected:
  void SetUp() override {
    DocumentFixture::SetUp();
    RegisterGameLibraries();
    SetVoiceChannels({&voices_[0], &voices_[1], &voices_[2]});
    Start({{"start.mes", "end\n"}});
  }
  void TearDown() override {
    DeleteGameParts();
    ClearScreenRegistry();
    SetGamePartMakers({});
    DocumentFixture::TearDown();
    SetVoiceChannels({});
  }

  // The game parts, with the logging save screen and information pop-up.
  void MakeGameParts() {
    RegisterScreen<ScreenId::kSave>([this] { return std::make_unique<LoggingSaveScreen>(&log_); });
    GamePartMakers makers;
    makers.infoManager = [this] { return std::make_unique<LoggingInfoManager>(&log_); };
    SetGamePartMakers(std::move(makers));
    GetGameParts()->CreateParts();
  }

  // Runs a command; the arguments in the order the command pops them.
  void Command(int32_t number, const std::vector<CScriptValue>& popped = {}) {
    CScriptEngine& engine = document_->GetScriptEngine();
    for (auto it = popped.rbegin(); it != popped.rend(); ++it) engine.Push(*it);
    engine.Push(CScriptValue(number));
    ASSERT_NE(engine.GetExecLibrary(), nullptr);
    engine.GetExecLibrary()->Execute(nullptr);
  }

  RecordingVoiceChannel voices_[3];
  PartsLog log_;
};

inline CScriptValue Int(int32_t value) { return CScriptValue(value); }
inline CScriptValue Text(const std::string& text) { return CScriptValue(text); }
