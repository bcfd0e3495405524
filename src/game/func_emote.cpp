// Command 40, the animated characters of the stage, and command 10's sub-commands of the message
// window's face and of the window itself. While scenes are skipped the stage's commands take their
// arguments and change nothing; of the face's, the fade-in and the hiding still act (the face
// itself changes nothing then), their waits and releases do not.
#include <string>
#include <vector>

#include "game/func_exec.h"
#include "frame/text_util.h"
#include "media/emote_char_sprite.h"
#include "media/emote_file_manager.h"
#include "media/emote_manager.h"
#include "media/emote_stage.h"
#include "media/emote_window_face.h"
#include "meswnd/scene_skip.h"
#include "platform/text_codec.h"
#include "script/game_parts.h"
#include "script/library_catalog.h"
#include "script/script_document.h"
#include "ui/screen_context.h"

namespace {

// The voice names whose lip sync is read: those of the speakers with a mouth, whose fourth
// character is 'a'.
constexpr size_t kLipSyncMark = 3;

// Files A and B as the characters take them; an empty name is no file.
std::vector<std::string> FileList(const std::string& a, const std::string& b) {
  // The order A, B is kept, but an empty A lets B move to the front: "" and "b" give a list of
  // one, "b". Two empty names give an empty list.
  std::vector<std::string> files;
  for (const std::string* name : {&a, &b}) {
    if (!name->empty()) files.push_back(*name);
  }
  return files;
}

}  // namespace

std::vector<std::string> CFuncExec::PopFiles() {
  // A is popped before B; the two named values fix that order, which the arguments of a single
  // call would not.
  const std::string a = PopValue().text;
  const std::string b = PopValue().text;
  return FileList(a, b);
}

void CFuncExec::Emote(bool skipping) {
  const int32_t sub = PopInt();
  EmoteStage* stage = skipping ? nullptr : FindEmoteStage();
  // A null manager stands for both reasons not to act, a skipped scene and no stage, so the cases
  // below test this one pointer. They must test it after their pops, or the arguments left behind
  // would be read by the next command.
  EmoteManager* manager = stage ? &stage->GetManager() : nullptr;
  // Each sub-command takes its arguments first; it acts only with a stage and not while skipping.
  switch (static_cast<EmoteCommand>(sub)) {
    case EmoteCommand::kShow:
    case EmoteCommand::kShowWithAlpha: {
      const int32_t id = PopInt();
      std::vector<std::string> files = PopFiles();
      const int32_t scale = PopInt();
      const int32_t frames = PopInt();
      // Only the form with alpha has a fifth argument after the files. The plain form must not pop
      // here, or it would take a value belonging to something else; it uses 255 instead.
      const int32_t alpha = sub == ToInt(EmoteCommand::kShowWithAlpha) ? PopInt() : 255;
      if (!manager) return;
      // Checked after the manager, so a scale out of range is reported only when the character
      // would really be shown; it is then not shown at all.
      if (!EmoteManager::IsScalePercent(scale)) {
        ReportOutOfRange("E-mote キャラの拡大率", scale, 0, EmoteManager::kMaxScalePercent);
        return;
      }
      manager->ShowEmoteCharacter(std::move(files), id, scale, frames, alpha);
      return;
    }
    case EmoteCommand::kSetFace: {
      const int32_t face = PopInt();
      const int32_t faceSub = PopInt();
      const int32_t id = PopInt();
      if (manager) manager->SetFace(face, faceSub, id);
      return;
    }
    case EmoteCommand::kFinishAll:
      if (manager) manager->FinishAll();
      return;
    case EmoteCommand::kHide: {
      const int32_t id = PopInt();
      const int32_t frames = PopInt();
      if (manager) manager->HideCharacter(id, frames);
      return;
    }
    case EmoteCommand::kHideAll: {
      const int32_t frames = PopInt();
      if (manager) manager->HideAll(frames);
      return;
    }
    case EmoteCommand::kMove: {
      const int32_t id = PopInt();
      const int32_t dx = PopInt();
      const int32_t dy = PopInt();
      // With no manager the move is not tried and so cannot be reported as failed; the message is
      // for a move the manager refused.
      if (manager && !manager->MoveCharacter(id, dx, dy)) {
        ShowScriptError(Format(platform::Sjis("E-mote キャラ %d を (%d, %d) 動かすと -%d から %d の外に出ます。").c_str(), id,
                               dx, dy, EmoteManager::kMaxCoordinate, EmoteManager::kMaxCoordinate));
      }
      return;
    }
    case EmoteCommand::kSetPriority: {
      const int32_t id = PopInt();
      const int32_t priority = PopInt();
      if (manager) manager->SetPriority(id, static_cast<uint32_t>(priority));
      return;
    }
    // These three take the same two arguments, so they share the pops and sub then selects the one
    // call to make.
    case EmoteCommand::kQueuePose:
    case EmoteCommand::kSetSubTimeline:
    case EmoteCommand::kSetPose: {
      const int32_t id = PopInt();
      const int32_t index = PopInt();
      if (!manager) return;
      if (sub == ToInt(EmoteCommand::kQueuePose)) manager->QueuePose(id, index);
      if (sub == ToInt(EmoteCommand::kSetSubTimeline)) manager->SetSubTimeline(id, index);
      if (sub == ToInt(EmoteCommand::kSetPose)) manager->SetPose(id, index);
      return;
    }
    case EmoteCommand::kLipSync: {
      const std::string voice = PopValue().text;
      if (manager) PrepareLipSync(*manager, voice);
      return;
    }
    case EmoteCommand::kSetFaceSub: {
      const int32_t faceSub = PopInt();
      const int32_t id = PopInt();
      if (manager) manager->SetFaceSub(faceSub, id);
      return;
    }
    case EmoteCommand::kHoldIdleMotion:
    case EmoteCommand::kResetIdleMotion:
    case EmoteCommand::kFinishTimelines: {
      // The id is taken before the manager is tested, as these three also have to leave the stack
      // even when nothing is done.
      const int32_t id = PopInt();
      if (!manager) return;
      if (sub == ToInt(EmoteCommand::kHoldIdleMotion)) manager->InvokePlayerOp65(id);
      if (sub == ToInt(EmoteCommand::kResetIdleMotion)) manager->InvokePlayerOp66(id);
      if (sub == ToInt(EmoteCommand::kFinishTimelines)) manager->InvokePlayerOp67(id);
      return;
    }
    case EmoteCommand::kStopLipSync:
      if (!manager) return;
      manager->StopLipSync();
      // PrepareLipSync may have given the voice to the window's face instead of a stage character,
      // so both places are stopped.
      if (EmoteWindowFace* face = FindEmoteWindowFace()) face->StopLipSync();
      return;
    case EmoteCommand::kLoadFile: {
      const std::string name = PopValue().text;
      // Files are loaded without a stage too: this case and the clearing below test skipping
      // itself and not the manager.
      if (!skipping) EmoteFileManager::Instance().Load(name);
      return;
    }
    case EmoteCommand::kClearFiles:
      if (!skipping) EmoteFileManager::Instance().Clear();
      return;
    case EmoteCommand::kWhiteOut: {
      const int32_t frames = PopInt();
      const int32_t id = PopInt();
      if (manager) manager->StartWhiteOut(frames, id);
      return;
    }
    default:
      return;
  }
}

void CFuncExec::PrepareLipSync(EmoteManager& manager, const std::string& voice) {
  EmoteWindowFace* windowFace = FindEmoteWindowFace();
  EmoteFace* face = windowFace ? windowFace->GetFace() : nullptr;
  // Both the current and the previous sprite of the face are handled, and either may be null, as
  // may the face itself; the loops below test each one.
  CEmoteCharSprite* faces[] = {face ? face->GetCurrent() : nullptr, face ? face->GetPrevious() : nullptr};
  // The length test comes first and keeps the index in range: "abc" has three characters and stops
  // the mouths, "abcb" stops them by its fourth, and "abca" goes on to the lip sync.
  if (voice.size() <= kLipSyncMark || voice[kLipSyncMark] != 'a') {
    // Another speaker talks: no mouth moves with this voice.
    manager.StopLipSync();
    for (CEmoteCharSprite* character : faces) {
      if (character) character->StopLipSync();
    }
    return;
  }
  // The stage's first character speaks when there is one; else the window's face.
  const auto& characters = manager.GetCharacters();
  // Only the front character is looked at. When its id is -1 the voice goes to the window's face,
  // even if other characters follow it in the list.
  if (!characters.empty() && characters.front()->GetId() != -1) {
    manager.PrepareLipSync(characters.front()->GetId(), voice);
    return;
  }
  for (CEmoteCharSprite* character : faces) {
    if (character) character->PrepareLipSync(voice);
  }
}

void CFuncExec::MessageWindowFace(bool skipping) {
  const int32_t sub = PopInt();
  CGameParts* parts = FindGameParts();
  IMesWnd* window = parts ? parts->GetMessageWindow() : nullptr;
  EmoteWindowFace* windowFace = FindEmoteWindowFace();
  // While skipping, face and therefore character are null, which turns off the cases that use them
  // without a test of their own. windowFace stays set for the cases that must still reach the
  // face.
  EmoteFace* face = windowFace && !skipping ? windowFace->GetFace() : nullptr;
  CEmoteCharSprite* character = face ? face->GetCurrent() : nullptr;
  switch (static_cast<MessageWindowFaceCommand>(sub)) {
    // This case and the next do not look at skipping, because a running skip is the very thing
    // they act on.
    case MessageWindowFaceCommand::kEndSceneSkip:
      // Does not come back when the game restarts from the temporary save.
      scene_skip::EndAtUnreadMessage(MakeScreenContext());
      return;
    case MessageWindowFaceCommand::kStopSceneSkip:
      scene_skip::Stop(MakeScreenContext());
      return;
    case MessageWindowFaceCommand::kNotebookHint:
      if (window && !skipping) window->ShowNotebookHint();
      return;
    case MessageWindowFaceCommand::kShowFace: {
      // The names are popped even when there is no face to show them, so the stack stays in step.
      std::vector<std::string> files = PopFiles();
      if (face) face->Show(files);
      return;
    }
    case MessageWindowFaceCommand::kSetFace: {
      const int32_t number = PopInt();
      const int32_t faceSub = PopInt();
      if (character) character->SetFace(number, faceSub);
      return;
    }
    case MessageWindowFaceCommand::kSetFaceSub: {
      const int32_t faceSub = PopInt();
      if (character) character->SetFaceSub(faceSub);
      return;
    }
    case MessageWindowFaceCommand::kFadeInFace:
      // Asks windowFace again because face is null while skipping. The fade is then started
      // without Finish being called on it.
      if (EmoteFace* shown = windowFace ? windowFace->GetFace() : nullptr) {
        shown->FadeIn();
        if (!skipping) shown->Finish();
      }
      return;
    case MessageWindowFaceCommand::kClearText:
      // Clearing the text, like hiding the window further down, needs only a window and happens
      // during a skip as well.
      if (window) window->ClearTextLayer();
      return;
    case MessageWindowFaceCommand::kHideFace:
      // Hiding also fetches the face anew, so a skipped scene does not leave it showing; Release
      // follows only when not skipping.
      if (EmoteFace* shown = windowFace ? windowFace->GetFace() : nullptr) {
        shown->Hide();
        if (!skipping) shown->Release();
      }
      return;
    case MessageWindowFaceCommand::kReleaseFace:
      if (face) face->Release();
      return;
    case MessageWindowFaceCommand::kSetPose:
    case MessageWindowFaceCommand::kSetSubTimeline:
    case MessageWindowFaceCommand::kQueuePose: {
      const int32_t index = PopInt();
      // The index is already off the stack here, so returning without a character is harmless to
      // the commands that follow.
      if (!character) return;
      if (sub == ToInt(MessageWindowFaceCommand::kSetPose)) character->SetPose(index);
      if (sub == ToInt(MessageWindowFaceCommand::kSetSubTimeline)) character->SetSubTimeline(index);
      if (sub == ToInt(MessageWindowFaceCommand::kQueuePose)) character->QueuePose(index);
      return;
    }
    case MessageWindowFaceCommand::kHideWindowNow:
      if (window) window->HideWindowNow();
      return;
    case MessageWindowFaceCommand::kHoldIdleMotion:
      if (character) character->InvokePlayerOp65();
      return;
    default:
      return;
  }
}
