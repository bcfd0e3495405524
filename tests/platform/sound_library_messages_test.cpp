// The sound library's reports (ALSA's, printed while an output is looked for) reach standard
// error only when asked for.
#include "platform/sound_library_messages.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// What ALSA prints when asked for an output that no configuration names, as it does for the
// default output on a machine without a sound card.
std::string ReportOfAMissingOutput() {
  testing::internal::CaptureStderr();
  snd_pcm_t* pcm = nullptr;
  const int opened = snd_pcm_open(&pcm, "vorlent_no_such_output", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
  if (opened == 0) snd_pcm_close(pcm);
  EXPECT_LT(opened, 0);
  return testing::internal::GetCapturedStderr();
}

}  // namespace

TEST(SoundLibraryMessages, ReachTheTerminalOnlyWhenAskedFor) {
  platform::ShowSoundLibraryMessages(false);
  EXPECT_EQ(ReportOfAMissingOutput(), "");
  platform::ShowSoundLibraryMessages(true);
  EXPECT_NE(ReportOfAMissingOutput().find("vorlent_no_such_output"), std::string::npos);
  platform::ShowSoundLibraryMessages(false);
}

TEST(SoundLibraryMessages, AskedForWithVorlentDebugAudio) {
  const char* before = std::getenv("VORLENT_DEBUG_AUDIO");
  const std::string saved = before ? before : "";
  for (const auto& [value, wanted] : {std::pair<const char*, bool>{"1", true}, {"0", false}, {"", false}}) {
    ::setenv("VORLENT_DEBUG_AUDIO", value, 1);
    EXPECT_EQ(platform::SoundLibraryMessagesWanted(), wanted) << value;
  }
  ::unsetenv("VORLENT_DEBUG_AUDIO");
  EXPECT_FALSE(platform::SoundLibraryMessagesWanted());
  if (before) ::setenv("VORLENT_DEBUG_AUDIO", saved.c_str(), 1);
}
