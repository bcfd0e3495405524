// Background voices: voice files that play on their own while the story goes on, queued on one
// of two players bound to voice channels 1 and 2 (channel 0 is the main voice). A player is a
// periodic task (15 ms) that starts its next file whenever its channel falls silent, fading each
// file in from -5000 to the configured volume of its speaker. A file whose speaker's voice is
// switched off is skipped.
//
// The players' lists are changed on the main thread while the task thread runs them: each
// player guards its list and its place in it with its own lock.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frame/app_task.h"
#include "platform/critical_section.h"

class IWaveManager;

class IBGVPlay : public IAppTask {
 public:
  static constexpr uint32_t kInterval = 15;

  IBGVPlay(int32_t channel, CAppTask* tasks);
  ~IBGVPlay() override;

  void Execute() override;
  // Queues the name after what is listed, restarts from the list's start, joins the task list.
  void Start(const std::string& name, uint32_t sameSpeaker);
  void AddFile(const std::string& name);
  // Stops the channel at once (fading first when asked), leaves the task list and empties the
  // list.
  void Stop(bool fade);
  // Forgets where it stands in its list and leaves the task list, while its channel plays on:
  // a script lets the current voice finish without queueing the next.
  void Detach();

  int32_t GetChannel() const { return channel_; }
  std::vector<std::string> GetFiles();
  int32_t GetIndex();
  uint32_t IsStarted();

 private:
  std::string NextFile();

  int32_t channel_;
  CAppTask* tasks_;  // not owned
  CCriticalSection lock_;
  int32_t index_ = -1;
  std::string name_;
  uint32_t sameSpeaker_ = 0;
  uint32_t started_ = 0;
  std::vector<std::string> files_;
};

// The voice channels (0 main voice, 1 and 2 background voices), as the voice library made them;
// not owned. Null entries and indices outside the list are channels that do not exist.
void SetVoiceChannels(std::vector<IWaveManager*> channels);
IWaveManager* GetVoiceChannel(int32_t index);
// The name of the voice last played on channel 0 (the voice library sets it).
std::string GetCurrentVoiceName();
void SetCurrentVoiceName(const std::string& name);

// The two players, made on the given task list (null: the running application's).
void CreateBGVPlayers(CAppTask* tasks = nullptr);
void DeleteBGVPlayers();
IBGVPlay* GetBGVPlayer(int32_t index);
void StartBGV(const std::string& name, int32_t player);
void AddBGVFile(const std::string& name, int32_t player);
void StopBGV(int32_t player);
void FadeOutBGV(int32_t player);
void DetachBGV(int32_t player);
