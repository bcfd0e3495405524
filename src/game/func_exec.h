// Library 29, the game's own commands. Unlike the other libraries, one object serves the whole
// run: the script engine makes it, calls Init, and calls Release before deleting it. A script
// pushes a command's arguments and its number; Execute pops the number and runs the command,
// which pops its own arguments (the one pushed last first).
//
// While the scene-skip setting is on the player is fast-forwarding: every command still takes the
// arguments it takes when run, and one that gives a result still gives one (what it would give,
// or the value that stands for it), so the script's stack stays as the script expects; most of
// them change nothing that would be seen or waited for.
//
// Any number that is no command does nothing and pops nothing more.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/ifunc.h"

class CShakeThread;
class CSpriteAnime;
class CSpriteTexture;
class CThreadEffect;
class EmoteManager;
class FloatSpriteList;
class ScreenOverlayHolder;
struct ScreenLayerState;

class CFuncExec final : public IFunc {
 public:
  CFuncExec();
  ~CFuncExec() override;

  // The animation task, the empty floating-sprite list and the two background-voice players; 1.
  int Init() override;
  // Deletes what Init and the commands made, in the order they depend on one another (the
  // animation task before the sprites it plays); safe to call twice.
  void Release() override;

  // What the commands keep between calls, for the tests.
  CShakeThread* GetShake() const { return shake_.get(); }
  ScreenOverlayHolder* GetOverlay() const { return overlay_.get(); }
  FloatSpriteList* GetFloatSprites() const { return floatSprites_.get(); }
  CSpriteAnime* GetAnimeTask() const { return animeTask_.get(); }
  CThreadEffect* GetSceneEffect() const { return sceneEffect_.get(); }
  CSpriteAnime* GetEffectTask() const { return effectTask_.get(); }
  void Execute(CScript* script) override;

 private:
  void MessageWindowFace(bool skipping);    // 10 (func_emote.cpp)
  void SetHistoryName();                    // 11
  void ScreenImage(bool skipping);          // 12
  void StandingCharacters(bool skipping);   // 13 (func_stand_char.cpp)
  void AutoSave();                          // 14
  void SetMovieVolume();                    // 15
  void OmakeMode(int32_t mode);             // 30 on, one a section (func_extras.cpp)
  void Letter(bool skipping);               // 35 (func_letter.cpp)
  void Emote(bool skipping);                // 40 (func_emote.cpp)
  void AreaSelect();                        // 41 (func_investigation.cpp)
  void ActSelect();                         // 42 (func_investigation.cpp)
  void MapSelect();                         // 43 (func_investigation.cpp)
  void Information(bool skipping);          // 44
  void ExSelect();                          // 45 (func_investigation.cpp)
  void ItemSelect();                        // 46 (func_investigation.cpp)
  void ShowItem();                          // 47 (func_show_item.cpp)
  void Title();                             // 110
  void BackgroundVoice();                   // 961
  void Spiral(bool skipping);               // 989 (func_scene_effect.cpp)
  void StaffRoll();                         // 990
  void Shake(bool skipping);                // 993 (func_shake.cpp)
  void Overlay();                           // 999 (func_overlay.cpp)
  void KeyWait(bool skipping);              // 1000
  void SceneEffect(bool skipping);          // 1001 (func_scene_effect.cpp)
  void EffectSequence(bool skipping);       // 1002 (func_effect_sequence.cpp)
  void MessageFadeSprite(CScript* script);  // 1003
  void ZoomFlash(bool skipping);            // 1005 (func_zoom_flash.cpp)
  void FloatSprite(bool skipping);          // 1006 (func_float_sprite.cpp)
  void FaceVoice(bool skipping);            // 1007
  void QueryInput();                        // 1009
  void WriteEmptyImage();                   // 1010
  void SaveChoiceFile();                    // 1011
  void RedrawScreen();                      // 10008
  void SaveScreenBitmap();                  // 10009

  // Files A and B of commands 10 and 40, without the empty names.
  std::vector<std::string> PopFiles();
  // Command 40's lip-sync rule for the voice name.
  void PrepareLipSync(EmoteManager& manager, const std::string& voice);

  // Pops a command's arguments unread (a command that does nothing while scenes are skipped).
  void DropArguments(int32_t count);
  // How far from the screen's origin a script may place a picture or a rectangle: within it the
  // drawing's arithmetic cannot overflow.
  static constexpr int32_t kMaxCoordinate = 65536;
  // The largest side of a rectangle a script hands a command to draw in (a whole large screen).
  static constexpr int32_t kMaxRectangleSide = 4096;
  // A number the script handed a command, outside the range the command can use: told as a
  // script error naming it and the range; false, and the command does nothing.
  static bool ReportOutOfRange(const char* what, int64_t value, int64_t low, int64_t high);
  // The same for a rectangle: its corner within kMaxCoordinate, its sides 0 to kMaxRectangleSide.
  static bool IsScriptRectangle(const char* what, int32_t x, int32_t y, int32_t width, int32_t height);

  // The shake leaves the animation task (which is finished first) and is freed.
  void DropShake();
  // The scene effect's task is finished and deleted, then the effect (which its steps name).
  void DropSceneEffect();
  // Command 1001's effect 6: copies of the screen picture pulse out in three stages to a sound.
  void PlayStagedPulse();

  std::unique_ptr<ScreenOverlayHolder> overlay_;
  std::unique_ptr<FloatSpriteList> floatSprites_;
  std::unique_ptr<CShakeThread> shake_;
  std::unique_ptr<CSpriteAnime> animeTask_;  // plays the shake
  std::unique_ptr<CThreadEffect> sceneEffect_;
  std::unique_ptr<CSpriteAnime> effectTask_;  // plays the scene effect, made on first use
  bool playersMade_ = false;
};

// Registers library 29 (the script engine then makes its object at its Init).
void RegisterGameLibraries();

// The game's one screen-layer state, for the whole run: the screen command (12) sets it, the
// expression sequences restore it (the entry hands it to their maker).
ScreenLayerState& GameScreenLayerState();
