/*
 * Plays queued voice files on background channels while the caller goes on with other work. The
 * free functions at the end pick a player by index and pass the call on, doing nothing when that
 * player does not exist. Start puts a player on the task list; from then on Execute looks at the
 * channels, takes a name from NextFile and starts it with a fade in, until Stop or Detach takes
 * the player off again. Each player's own lock guards its list and position, while one mutex
 * guards the channel table and the current voice name.
 */
#include "media/background_voice.h"

#include <memory>
#include <mutex>

#include "frame/exceptions.h"
#include "frame/settings.h"
#include "frame/talvir_app.h"
#include "media/wave_manager.h"

namespace {

// Held only long enough to copy or replace a value, so it can be taken while a player's lock is
// held, as Execute does through GetVoiceChannel.
std::mutex g_voiceMutex;
std::vector<IWaveManager*> g_voiceChannels;
std::string g_currentVoiceName;
std::vector<std::unique_ptr<IBGVPlay>> g_players;

constexpr int32_t kFadeInFrom = -5000;
constexpr uint32_t kFadeInSteps = 70;
constexpr uint32_t kFadeOutSteps = 60;

bool IsChannelPlaying(int32_t index) {
  IWaveManager* channel = GetVoiceChannel(index);
  return channel && channel->IsPlaying();
}

// The 4th letter of a voice name (the speaker), or 0 for a shorter name.
char SpeakerLetter(const std::string& name) { return name.size() > 3 ? name[3] : '\0'; }

}  // namespace

void SetVoiceChannels(std::vector<IWaveManager*> channels) {
  std::lock_guard<std::mutex> lock(g_voiceMutex);
  g_voiceChannels = std::move(channels);
}

IWaveManager* GetVoiceChannel(int32_t index) {
  std::lock_guard<std::mutex> lock(g_voiceMutex);
  if (index < 0 || static_cast<size_t>(index) >= g_voiceChannels.size()) return nullptr;
  return g_voiceChannels[static_cast<size_t>(index)];
}

std::string GetCurrentVoiceName() {
  std::lock_guard<std::mutex> lock(g_voiceMutex);
  return g_currentVoiceName;
}

void SetCurrentVoiceName(const std::string& name) {
  std::lock_guard<std::mutex> lock(g_voiceMutex);
  g_currentVoiceName = name;
}

// --- A player ----------------------------------------------------------------------------------

IBGVPlay::IBGVPlay(int32_t channel, CAppTask* tasks) : channel_(channel), tasks_(tasks) { SetInterval(kInterval); }

IBGVPlay::~IBGVPlay() {
  if (tasks_) tasks_->RemoveTask(this);
}

void IBGVPlay::Start(const std::string& name, uint32_t sameSpeaker) {
  {
    CSectionLock lock(lock_);
    name_ = name;
    sameSpeaker_ = sameSpeaker;
    started_ = 0;
    index_ = -1;
    // Names kept by Detach or added before the start stay in front: with a and b listed, starting
    // c gives a, b, c, and the search begins at a.
    files_.push_back(name);
  }
  if (tasks_) tasks_->AddTask(this);
}

void IBGVPlay::AddFile(const std::string& name) {
  CSectionLock lock(lock_);
  files_.push_back(name);
}

void IBGVPlay::Stop(bool fade) {
  if (IWaveManager* channel = GetVoiceChannel(channel_)) {
    if (fade) {
      channel->Fade(kFadeOutSteps, kFadeInFrom, true);
    } else {
      channel->Stop(true);
    }
  }
  // Off the list first: a run in progress ends before the list is emptied under it.
  if (tasks_) tasks_->RemoveTask(this);
  // Taken only after RemoveTask: a run in progress needs this lock to finish.
  CSectionLock lock(lock_);
  started_ = 0;
  files_.clear();
}

void IBGVPlay::Detach() {
  if (tasks_) tasks_->RemoveTask(this);
  CSectionLock lock(lock_);
  started_ = 0;
  sameSpeaker_ = 0;
  index_ = -1;
}

std::vector<std::string> IBGVPlay::GetFiles() {
  CSectionLock lock(lock_);
  return files_;
}

int32_t IBGVPlay::GetIndex() {
  CSectionLock lock(lock_);
  return index_;
}

uint32_t IBGVPlay::IsStarted() {
  CSectionLock lock(lock_);
  return started_;
}

// Called with lock_ held. A lone file leaves index_ at -1. In a longer list index_ moves only to a
// playable entry: with index_ 0 and entry 1 switched off, entry 2 is returned and index_ becomes
// 2. An empty result leaves index_ alone, so names added later are still found.
std::string IBGVPlay::NextFile() {
  if (files_.size() == 1) {
    std::string only = files_[0];
    return UserSettings().GetPlayableVoiceName(only);
  }
  const size_t next = static_cast<size_t>(index_ + 1);
  if (next >= files_.size()) return std::string();
  std::string result;
  for (size_t i = next; i < files_.size(); ++i) {
    std::string file = files_[i];
    result = UserSettings().GetPlayableVoiceName(file);
    if (!result.empty()) {
      index_ = static_cast<int32_t>(i);
      return result;
    }
  }
  return result;
}

void IBGVPlay::Execute() {
  CSectionLock lock(lock_);
  if (sameSpeaker_) {
    if (IsChannelPlaying(0)) return;
    sameSpeaker_ = 0;
  }
  // Only a list of two or more rearms itself when its channel is silent; a lone file is started
  // once per Start.
  if (files_.size() >= 2) {
    if (IsChannelPlaying(channel_)) return;
    started_ = 0;
  }
  if (started_) return;
  const std::string next = NextFile();
  IWaveManager* channel = GetVoiceChannel(channel_);
  if (!next.empty() && channel) {
    try {
      channel->SetVolume(kFadeInFrom);
      channel->Play(next);
      channel->Fade(kFadeInSteps, UserSettings().GetVoiceVolume(GetVoiceCharIndex(next)), false);
    } catch (const CString&) {
      // A file the archive does not hold is skipped: the task thread must go on.
    } catch (const CExecException&) {
    }
  }
  // Set even when nothing played or Play threw, so a lone unplayable file is not tried again on
  // every tick.
  started_ = 1;
}

// --- The two players ---------------------------------------------------------------------------

void CreateBGVPlayers(CAppTask* tasks) {
  if (!tasks) tasks = GetAppTaskList();
  // Player 0 drives channel 1 and player 1 drives channel 2.
  g_players.push_back(std::make_unique<IBGVPlay>(1, tasks));
  g_players.push_back(std::make_unique<IBGVPlay>(2, tasks));
}

void DeleteBGVPlayers() { g_players.clear(); }

IBGVPlay* GetBGVPlayer(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= g_players.size()) return nullptr;
  return g_players[static_cast<size_t>(index)].get();
}

void StartBGV(const std::string& name, int32_t player) {
  IBGVPlay* target = GetBGVPlayer(player);
  if (!target) return;
  // Decided once, here: "001A05" waits for a playing "120A07" because both have A as 4th letter.
  // Two names shorter than four letters also match, both giving 0.
  const uint32_t sameSpeaker =
      IsChannelPlaying(0) && SpeakerLetter(GetCurrentVoiceName()) == SpeakerLetter(name) ? 1u : 0u;
  target->Start(name, sameSpeaker);
}

void AddBGVFile(const std::string& name, int32_t player) {
  if (IBGVPlay* target = GetBGVPlayer(player)) target->AddFile(name);
}

void StopBGV(int32_t player) {
  if (IBGVPlay* target = GetBGVPlayer(player)) target->Stop(false);
}

void FadeOutBGV(int32_t player) {
  if (IBGVPlay* target = GetBGVPlayer(player)) target->Stop(true);
}

void DetachBGV(int32_t player) {
  if (IBGVPlay* target = GetBGVPlayer(player)) target->Detach();
}
