/*
 * Checks how integer entries in the user configuration turn into the volumes, switches and voice
 * file names that the game asks for. Tests write entries through Set or the UserSettings setters,
 * then call the getters again, so a getter has to reflect the stored value at the time of the
 * call. The last test goes the other way, reading the configuration into a CONFIG_STATE, altering
 * it and writing it back. The fixture loads the application before each test, and the expected
 * defaults rest on that fresh state.
 */
#include "frame/settings.h"

#include <gtest/gtest.h>

#include "frame/user_config.h"
#include "support/app_fixture.h"

class Settings : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    LoadApp();
    // Drops whatever loading the application reported, so a test starts with an empty list.
    messages_.clear();
  }
  void Set(const char* key, int32_t value) { GetUserConfig()->SetInt(key, value); }
};

// The percentages multiply as fractions and map linearly onto -5000 to 0: 50 and 50 give 0.25, and
// (0.25 - 1) × 5000 = -3750. A switch that is 0 gives -10000, below what volume 0 yields.
TEST_F(Settings, CategoryVolumesBecomeAttenuations) {
  struct Case {
    int master, music, musicEnable, soundEnable;
    int32_t attenuation;
  } cases[] = {
      {100, 65, 1, 1, -1750},  {100, 85, 1, 1, -750},   {100, 100, 1, 1, 0},
      {50, 50, 1, 1, -3750},   {0, 65, 1, 1, -5000},    {100, 0, 1, 1, -5000},
      {100, 65, 0, 1, -10000}, {100, 65, 1, 0, -10000}, {100, 65, 2, 1, -1750},  // any switch value but 0 is on
      {33, 77, 1, 1, -3730},   {53, 53, 1, 1, -3596},
  };
  for (const Case& c : cases) {
    Set("/Config/Master/Volume", c.master);
    Set("/Config/Music/Volume", c.music);
    Set("/Config/Music/Enable", c.musicEnable);
    Set("/Config/Sound/Enable", c.soundEnable);
    EXPECT_EQ(UserSettings().GetMusicVolume(), c.attenuation) << c.master << " " << c.music;
  }
}

TEST_F(Settings, DefaultsGiveTheDefaultAttenuations) {
  EXPECT_EQ(UserSettings().GetMusicVolume(), -1750);
  EXPECT_EQ(UserSettings().GetEffectVolume(), -750);
  EXPECT_EQ(UserSettings().GetHEffectVolume(), -750);
  EXPECT_EQ(UserSettings().GetVoiceVolume(0), -500);  // character 0 defaults to 90
  EXPECT_EQ(UserSettings().GetVoiceVolume(1), -750);  // character 1 defaults to 85
  EXPECT_EQ(UserSettings().GetVoiceVolume(6), 0);     // no single character: full volume
}

TEST_F(Settings, VoiceVolumeUsesTheCharacterVolumeAndSwitches) {
  // Character 2 defaults to 90, so 85 shows that the setter took effect. The fraction is stored as
  // a whole percentage.
  UserSettings().SetCharVoiceVolume(2, 0.85f);
  EXPECT_EQ(GetUserConfig()->GetInt("/Config/CharVoice/02/Volume", 0), 85);
  EXPECT_EQ(UserSettings().GetVoiceVolume(2), -750);
  // The value comes first and the character second, as in SetDialogEnabled.
  UserSettings().SetCharVoiceEnabled(0, 2);
  EXPECT_EQ(UserSettings().GetVoiceVolume(2), -10000);
  EXPECT_EQ(UserSettings().GetVoiceVolume(3), -750);
  Set("/Config/CharVoice/06/Enable", 0);
  EXPECT_EQ(UserSettings().GetVoiceVolume(6), -10000);
  // Character 3's own switch is still on; the general voice switch overrides it.
  Set("/Config/Voice/Enable", 0);
  EXPECT_EQ(UserSettings().GetVoiceVolume(3), -10000);
}

TEST_F(Settings, SwitchesAnswerTrueForOneOrForAnyNonZero) {
  // The value 2 tells the two readings apart: IsOneMes rejects it, while IsAutoSaveEnabled accepts
  // it.
  Set("/Config/OneMes", 2);
  Set("/Config/AutoSave/Enable", 2);
  Set("/Config/MesWnd/IsMove", 2);
  EXPECT_FALSE(UserSettings().IsOneMes());
  EXPECT_TRUE(UserSettings().IsAutoSaveEnabled());
  EXPECT_FALSE(UserSettings().IsMesWndFixed());
  EXPECT_TRUE(UserSettings().IsDialogEnabled(8));
  UserSettings().SetDialogEnabled(0, 8);
  EXPECT_FALSE(UserSettings().IsDialogEnabled(8));
  EXPECT_EQ(GetUserConfig()->GetInt("/Config/Dialog/08/Enable", 1), 0);
  EXPECT_EQ(UserSettings().GetMesWndPos(), 505);
  EXPECT_EQ(UserSettings().GetBackLogMode(), 100);
  EXPECT_EQ(UserSettings().GetDecideSoundName(), "ses_001.wav");
}

TEST_F(Settings, VoiceNamesFollowTheCharacterSwitches) {
  struct Index {
    const char* name;
    int character;
  } indices[] = {{"rv_a0001", 0}, {"RV_B0001", 1}, {"rv_c", 2},     {"rv_e0001", 3}, {"rv_d0001", 4},
                 {"rv_f0001", 5}, {"rv_g0001", 5}, {"rv_z0001", 6}, {"rv_x0001", 6}, {"rv", 6}};
  for (const Index& c : indices) EXPECT_EQ(GetVoiceCharIndex(c.name), c.character) << c.name;

  UserSettings().SetCharVoiceEnabled(0, 1);  // character b is off
  struct Play {
    const char* name;
    const char* plays;
  } plays[] = {
      {"rv_a0001.ogg", "rv_a0001.ogg"},        {"rv_b0001.ogg", ""},
      {"RV_X0001_ABD.OGG", "rv_x0001_ad.ogg"}, {"rv_x0001_b.ogg", ""},
      {"rv_z0001.ogg", "rv_z0001.ogg"},        {"rv_x0001_zzz.ogg", "rv_x0001_zzz.ogg"},
  };
  for (const Play& c : plays) {
    std::string name = c.name;
    EXPECT_EQ(UserSettings().GetPlayableVoiceName(name), c.plays) << c.name;
  }
  // With b still off from above, switching off a (0) and d (4) leaves no speaker in abd.
  UserSettings().SetCharVoiceEnabled(0, 0);
  UserSettings().SetCharVoiceEnabled(0, 4);
  std::string group = "rv_x0001_abd.ogg";
  EXPECT_EQ(UserSettings().FilterGroupVoiceName(group), "");
  Set("/Config/Voice/Enable", 0);
  std::string single = "rv_c0001.ogg";
  EXPECT_EQ(UserSettings().GetPlayableVoiceName(single), "");
}

TEST_F(Settings, CharacterVoiceAndDialogDefaults) {
  const uint32_t voiceDefaults[kVoiceCharacters] = {90, 85, 90, 85, 85, 90};
  for (int character = 0; character < kVoiceCharacters; ++character) {
    EXPECT_EQ(GetConfigDefault(32 + character), voiceDefaults[character]);
    EXPECT_FLOAT_EQ(UserSettings().GetCharVoiceVolume(character), voiceDefaults[character] / 100.0f);
  }
  EXPECT_EQ(GetConfigDefault(49), 1u);
  EXPECT_EQ(GetConfigDefault(48), 0u);
  EXPECT_EQ(GetConfigDefault(31), 505u);
  EXPECT_EQ(GetConfigDefault(1000), 1u);
}

TEST_F(Settings, ConfigStateRoundTripKeepsStoredValues) {
  // 53 is a value that a round trip through float would spoil: 0.53f × 100 is 52.999996, which
  // truncates to 52.
  Set("/Config/Music/Volume", 53);
  Set("/Config/MesWnd/Alpha", 29);
  Set("/Config/Movie/VSync", 1);
  // Unlike an untouched volume, this switch does not keep its integer: 2 is read as 1 and written
  // back as 1.
  Set("/Config/AutoSave/Enable", 2);
  CONFIG_STATE state{};
  state.Read();
  EXPECT_FLOAT_EQ(state.musicVolume, 0.53f);
  EXPECT_EQ(state.autoSave, 1u);
  EXPECT_EQ(state.movieVSync, 1u);
  EXPECT_FLOAT_EQ(state.charVoiceVolume[1], 0.85f);
  state.screenWords[0] = 1234;
  state.textSpeed = 0.65f;     // moved by the player
  state.effectVolume = 0.59f;  // moved by the player: truncated, 0.59 × 100 is 58.999996
  CONFIG_STATE copy = state;   // the record may be copied between Read and Write
  copy.Write();
  EXPECT_EQ(copy.screenWords[0], 1234u);
  CXMLDocument* config = GetUserConfig();
  EXPECT_EQ(config->GetInt("/Config/Music/Volume", 0), 53);  // unchanged: keeps its integer
  EXPECT_EQ(config->GetInt("/Config/MesWnd/Alpha", 0), 29);
  EXPECT_EQ(config->GetInt("/Config/MesWnd/Speed", 0), 65);
  EXPECT_EQ(config->GetInt("/Config/Effect/Volume", 0), 58);
  EXPECT_EQ(config->GetInt("/Config/Movie/VSync", 0), 1);
  EXPECT_EQ(config->GetInt("/Config/AutoSave/Enable", 0), 1);
  // This test never set these two entries. The fallback of 0 differs from the expected value, so a
  // missing key would fail here.
  EXPECT_EQ(config->GetInt("/Config/CharVoice/05/Volume", 0), 90);
  EXPECT_EQ(config->GetInt("/Config/Dialog/00/Enable", 0), 1);
}
