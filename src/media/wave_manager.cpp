/*
 * Joins an archive and a player into one sound channel. To play, a channel stops its player, finds
 * the member with FindEntry, gives the player a handle standing at the member, closes that handle
 * and starts the sound. The PCM channel can split this into Prepare and Start; the Ogg channel
 * cannot. Calls on a channel without a player or archive mostly return 0 instead of failing hard.
 * CreateWaveChannel puts the parts together in the order they need.
 */
#include "media/wave_manager.h"

#include <new>

#include "frame/exceptions.h"
#include "frame/render_lock.h"
#include "media/ogg_sound.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace {

// A sound goes with what the script has drawn before it: a frame the script asked for is shown
// before the sound starts, not at the script's next wait, which may come after the sound.
void ShowBeforeSound() { ServePendingRedraw(); }

}  // namespace

IWaveManager::~IWaveManager() {
  Release();
  name_.clear();
}

int IWaveManager::Create(const platform::WaveFormat& format, uint32_t bufferBytes) {
  return player_ ? player_->Create(format, bufferBytes) : 0;
}

// The player is stopped and closed before it is deleted. Both pointers end up null, so a second
// call, such as the destructor's after an explicit Release, does nothing.
int IWaveManager::Release() {
  if (player_) {
    player_->Stop();
    player_->Close();
    player_.reset();
  }
  archive_.reset();
  return 1;
}

// The new archive is built before the old one is deleted. When the allocation gives null, the old
// one is gone as well and the channel has no archive.
void IWaveManager::OpenArchive(const std::string& list, int errorFlag) {
  archive_.reset(new (std::nothrow) CArchiveManager(list, 0, errorFlag));
  if (!archive_) throw CExecException(platform::Sjis("サウンドアーカイブクラスの作成に失敗しました"));
}

int IWaveManager::Stop(bool clearName) {
  const int result = player_ ? player_->Stop() : 0;
  if (clearName) ClearName();
  return result;
}

int IWaveManager::Fade(uint32_t steps, int32_t target, bool stopAtEnd) {
  const int result = player_ ? player_->Fade(steps, target, stopAtEnd ? 1 : 0) : 0;
  ClearName();
  return result;
}

int IWaveManager::SetVolume(int32_t volume) { return player_ ? player_->SetVolume(volume) : 0; }

int IWaveManager::IsPlaying() { return player_ ? static_cast<int>(player_->GetStatus() & 1) : 0; }

uint32_t IWaveManager::GetFadeState() { return player_ ? player_->GetFadeState() : 0; }

int IWaveManager::Exists(const std::string& name) { return archive_ ? archive_->Exists(name) : 0; }

void IWaveManager::ClearName() {
  name_.clear();
  nameSet_ = 0;
}

int IWaveManager::PlayNamed() {
  if (!nameSet_) return 0;
  // PlayEntry gets a copy, so a change to name_ while it runs cannot alter its argument. The name
  // is cleared after it returns, whether or not the sound started.
  const std::string name = name_;
  const int result = PlayEntry(name);
  ClearName();
  return result;
}

void IWaveManager::SetName(const std::string& text) {
  // The name ends at the first zero byte; without one, find gives npos and substr keeps the whole
  // text.
  name_ = text.substr(0, text.find('\0'));
  nameSet_ = 1;
}

platform::FileHandle IWaveManager::FindEntry(const std::string& name, uint32_t* size, uint32_t* position) {
  if (!archive_) return 0;
  archive_->OpenFile(name);
  *size = archive_->GetSize();
  *position = archive_->GetPosition();
  // The duplicate reads on its own, so it must be put at the member itself.
  const platform::FileHandle handle = archive_->DuplicateHandle();
  // A handle that cannot be placed is closed here, because the caller sees only 0. A handle that
  // is returned belongs to the caller, who must close it.
  if (handle != 0 && !platform::SeekFile(handle, *position, platform::SeekOrigin::Begin, nullptr)) {
    platform::CloseFile(handle);
    return 0;
  }
  return handle;
}

// --- PCM channels ------------------------------------------------------------------------------

int CWavePcmManager::OpenEntry(const std::string& name) {
  if (!player_) return 0;
  // The old sound stops before the search, so a failed open leaves the channel silent.
  player_->Stop();
  uint32_t size = 0, position = 0;
  const platform::FileHandle handle = FindEntry(name, &size, &position);
  if (handle == 0) return 0;
  // OpenWave reads the header from the handle's current position, which is why FindEntry has to
  // seek.
  const int opened = player_->OpenWave(handle);
  // The player keeps a duplicate of its own.
  platform::CloseFile(handle);
  return opened;
}

int CWavePcmManager::PlayEntry(const std::string& name) {
  ShowBeforeSound();
  // OpenEntry gives 0 without a player, so player_ is valid when Play is reached.
  return OpenEntry(name) ? player_->Play() : 0;
}

int CWavePcmManager::Prepare(const std::string& name) { return OpenEntry(name) ? player_->Prefill() : 0; }

int CWavePcmManager::Start() {
  ShowBeforeSound();
  return player_ ? player_->StartBuffer() : 0;
}

// --- Ogg Vorbis channels -----------------------------------------------------------------------

int CWaveOggManager::PlayEntry(const std::string& name) {
  ShowBeforeSound();
  // OpenOgg belongs to the Ogg player only; a missing player or one of another kind gives null
  // here and the call returns 0.
  auto* player = dynamic_cast<COggSoundThread*>(player_.get());
  if (!player) return 0;
  player->Stop();
  uint32_t size = 0, position = 0;
  const platform::FileHandle handle = FindEntry(name, &size, &position);
  if (handle == 0) return 0;
  const int opened = player->OpenOgg(handle, position, size);
  platform::CloseFile(handle);
  return opened ? player->Play() : 0;
}

// --- Channels as the libraries make them -------------------------------------------------------

// The sound format's defaults are the music channels' format: 16-bit stereo at 44,100 Hz.
platform::WaveFormat MusicChannelFormat() { return platform::WaveFormat{}; }

platform::WaveFormat VoiceChannelFormat() {
  platform::WaveFormat format;
  format.channels = 1;
  format.blockAlign = 2;
  // Derived from the fields above, so it must follow them: one 16-bit channel has 2-byte blocks,
  // and 44,100 of them make 88,200 bytes a second.
  format.avgBytesPerSec = format.samplesPerSec * format.blockAlign;
  return format;
}

std::unique_ptr<IWaveManager> CreateWaveChannel(bool voice, const std::string& archiveList, int errorFlag) {
  std::unique_ptr<IWaveManager> channel(voice ? static_cast<IWaveManager*>(new (std::nothrow) CWaveOggManager())
                                              : new (std::nothrow) CWavePcmManager());
  if (!channel) {
    throw CExecException(
        platform::Sjis(voice ? "Ｖｏｉｃｅクラスの作成に失敗しました" : "曲クラスの作成に失敗しました"));
  }
  channel->OpenArchive(archiveList, errorFlag);
  CWaveSoundThread* player = voice ? CreateOggPlayer() : CreateWavePlayer();
  if (!player) throw CExecException(platform::Sjis("Wave Class の作成に失敗しました。"));
  // The channel owns the player from here on, so Create comes after it and the channel's
  // destructor closes whatever Create made.
  channel->SetPlayer(player);
  channel->Create(voice ? VoiceChannelFormat() : MusicChannelFormat(), voice ? 0 : kMusicChannelBytes);
  return channel;
}
