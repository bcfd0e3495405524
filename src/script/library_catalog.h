// The script libraries and their functions by number, and the names a script's author writes for
// them. The libraries register under these numbers and dispatch on these function numbers, and the
// script assembler's include file (tools/mesasm/include/engine.inc) is written from the tables
// below, so a number changed here changes the engine and, through the include's test, the names
// authors use.
#pragma once
#include <cstdint>
#include <span>

enum class LibraryId : int32_t {
  kSelect = 1,
  kMessageWindow = 2,
  kShake = 3,
  kFont = 10,
  kValue = 11,
  kMouse = 12,
  kAnime = 13,
  kFlag = 14,
  kMusic = 15,
  kEffect = 16,
  kHEffect = 17,
  kVoice = 18,
  kSprite = 19,
  kScreen = 20,
  kScript = 21,
  kBackLog = 22,
  kMovie = 23,
  kReadRecord = 24,
  kConfig = 25,
  kUserInterface = 26,
  kSave = 27,
  kWait = 28,
  kGame = 29,  // the game's own commands: one object kept by the script engine
};

// A library or function number as the script pushes it.
template <typename Number>
constexpr int32_t ToInt(Number number) {
  return static_cast<int32_t>(number);
}

enum class SelectFunction : int32_t {
  kSetGroup = 0,
  kClearSnapshots = 1,
  kMenu = 2,
  kBack = 3,
  kForward = 4,
  kRetry = 5,
  kSaveFile = 6,
  kLoadFile = 7,
  kJumpToChoice = 8,
};

enum class MessageWindowFunction : int32_t {
  kApplyColour = 0,
  kReset = 1,
  kShow = 2,
  kWaitClick = 3,
};

enum class ShakeFunction : int32_t { kBegin = 0, kMove = 1, kEnd = 2 };

// The font's number is the function's.
enum class FontFunction : int32_t { kFirstFontSize = 0, kSecondFontSize = 1 };

enum class ValueFunction : int32_t { kDrawNumber = 0 };

enum class MouseFunction : int32_t {
  kShowCursor = 0,
  kHideCursor = 1,
  kReadPosition = 2,
  kSetPosition = 3,
  kWheel = 4,
  kSetWheel = 5,
};

enum class FlagFunction : int32_t {
  kResize = 0,
  kLoadGame = 1,
  kWriteFile = 2,
  kLoadByteRange = 3,
  kLoadWordRange = 4,
  kLoadRawRange = 5,
  kLoadValueRange = 6,
  kSaveByteRange = 7,
  kSaveWordRange = 8,
  kSaveRawRange = 9,
  kSaveValueRange = 10,
  kSaveShared = 11,
  kReadFile = 12,
  kClearAll = 13,
  kFillBytes = 14,
};

// Shared by the music, effect, second effect and voice libraries.
enum class SoundFunction : int32_t {
  kCreateChannels = 0,
  kPlay = 1,
  kStop = 2,
  kFadeOut = 3,
  kFadeIn = 4,
  kReserve = 5,
  kReplay = 6,
  kIsPlaying = 7,
  kIsReserved = 8,
};

enum class SpriteFunction : int32_t {
  kCreateLayer = 0,
  kLoadPicture = 1,
  kFillBlack = 2,
  kCopy = 3,
  kColourKeyCopy = 4,
  kAlphaBlend = 5,
  kFillRect = 6,
  kHalfDarken = 7,
  kBlendOpacity = 8,
  kSetAlphaRect = 9,
  kShow = 10,
  kHide = 11,
  kIsVisible = 12,
  kSetPriority = 13,
  kSetPosition = 14,
  kSetAlpha = 15,
  kBeginStep = 16,
  kEndStep = 17,
  kStepVisible = 18,
  kStepDelay = 19,
  kStepMove = 20,
  kStepAlpha = 21,
  kStepRotate = 22,
  kStepScale = 23,
  kStepPattern = 24,
  kNewAnime = 25,
  kAnimeAddLayer = 26,
  kAnimePlay = 27,
  kRemoveAnime = 28,
};

enum class ScreenFunction : int32_t {
  kFadeOut = 0,
  kFadeIn = 1,
  kFadeOutPattern = 2,
  kFadePattern = 3,
  kIsFading = 4,
};

enum class ScriptControlFunction : int32_t { kJump = 0, kCall = 1, kCallResident = 2 };

enum class BackLogFunction : int32_t {
  kCreate = 0,
  kClear = 1,
  kBeginEntry = 2,
  kEndEntry = 3,
  kCount = 4,
  kCode = 5,
  kMark = 6,
  kName = 7,
};

enum class MovieFunction : int32_t {
  kPlay = 0,
  kStart = 1,
  kStop = 2,
  kWaitEnd = 3,
  kPause = 4,
  kResume = 5,
  kOpen = 6,
};

enum class ReadRecordFunction : int32_t {
  kCreate = 0,
  kClear = 1,
  kLoad = 2,
  kSave = 3,
  kMark = 4,
  kTest = 5,
};

enum class ConfigFunction : int32_t { kGet = 0, kSet = 1 };

enum class UserInterfaceFunction : int32_t {
  kWaitInput = 0,
  kButton = 1,
  kDrawMenuBar = 2,
  kShowWindow = 3,
  kSetSkipLatches = 4,
};

enum class SaveFunction : int32_t {
  kWriteFile = 0,
  kReadFile = 1,
  kRecordToValues = 2,
  kGroupToValues = 3,
  kValuesToRecord = 4,
  kRemoveRecord = 5,
  kRemoveGroup = 6,
  kClear = 7,
  kStoreScriptStack = 8,
  kRestoreScriptStack = 9,
  kJumpToRestorePoint = 10,
  kKeepCurrent = 11,
};

enum class WaitFunction : int32_t { kWait = 0, kSkippableWait = 1 };

// Library 29's commands; any other number takes nothing and does nothing. Command 10 and 40's
// files A and B: an empty name stands for no file.
enum class GameCommand : int32_t {
  kMessageWindowFace = 10,
  kHistoryName = 11,
  kScreenImage = 12,
  kStandChar = 13,
  kAutoSave = 14,
  kMovieVolume = 15,
  // The extras, one command a section opening at its screen, from the CG gallery's on in the
  // sections' order (script/extras_sections.h; IsExtrasCommand).
  kExtrasGallery = 30,
  kLetter = 35,
  kEmote = 40,
  kAreaSelect = 41,
  kActSelect = 42,
  kMapSelect = 43,
  kInformation = 44,
  kExSelect = 45,
  kItemSelect = 46,
  kShowItem = 47,
  kTitle = 110,
  kBackgroundVoice = 961,
  kSpiral = 989,
  kStaffRoll = 990,
  kShake = 993,
  kOverlay = 999,
  kKeyWait = 1000,
  kSceneEffect = 1001,
  kEffectSequence = 1002,
  kMessageFadeSprite = 1003,
  kZoomFlash = 1005,
  kFloatSprite = 1006,
  kFaceVoice = 1007,
  kQuerySkip = 1009,
  kEmptyThumbnail = 1010,
  kSaveChoices = 1011,
  kRedraw = 10008,
  kSaveScreen = 10009,
};

// Sub-commands, popped right after the command's number.
// Command 10: the message window's scene skip and its animated face.
enum class MessageWindowFaceCommand : int32_t {
  kEndSceneSkip = 4,
  kStopSceneSkip = 5,
  kShowFace = 6,
  kSetFace = 7,
  kSetFaceSub = 8,
  kFadeInFace = 9,
  kClearText = 10,
  kHideFace = 11,
  kReleaseFace = 12,
  kSetPose = 13,
  kHideWindowNow = 14,
  kNotebookHint = 15,
  kSetSubTimeline = 16,
  kQueuePose = 17,
  kHoldIdleMotion = 18,
};
// Command 35: the letter, built piece by piece over the screen from the picture in sprite layer 5.
enum class LetterCommand : int32_t {
  kOpen = 0,   // takes the picture and shows the empty letter
  kPiece = 1,  // one piece: x, y, source x, source y, width, height, ticks, pattern
  kHide = 2,   // fades the letter out
  kClear = 3,  // takes every piece away, leaving the letter empty and shown
};

// Command 47: one evidence picture in the middle, or two side by side.
enum class ShowItemMode : int32_t { kOne = 0, kTwo = 1 };

// Command 40: the animated characters of the stage; "id" is the character's position preset.
enum class EmoteCommand : int32_t {
  kShow = 0,
  kSetFace = 1,
  kFinishAll = 2,
  kHide = 3,
  kHideAll = 4,
  kMove = 8,
  kSetPriority = 9,
  kShowWithAlpha = 12,
  kQueuePose = 13,
  kSetSubTimeline = 14,
  kSetPose = 15,
  kLipSync = 16,
  kSetFaceSub = 17,
  kHoldIdleMotion = 18,
  kResetIdleMotion = 19,
  kFinishTimelines = 20,
  kStopLipSync = 21,
  kLoadFile = 30,
  kClearFiles = 31,
  kWhiteOut = 100,
};
// Command 12: the screen picture and its layers, and the CG registry's own sub-commands 10, 11 and 13.
enum class ScreenImageCommand : int32_t {
  kSetImage = 0,
  kSetLayer = 1,
  kRecompose = 2,
  kTransition = 3,
  kPatternTransition = 4,
  kResetLayers = 5,
  kRecomposeAndRegister = 6,
  kSetCGPicture = 10,  // the picture the next registration names, nothing shown
  kRegisterCG = 11,    // registers the picture and layers named, nothing shown
  kSetLayerAgain = 12,
  kMarkCGSeen = 13,  // marks a CG seen by its number
  kSetLayerAt = 14,
};
// Command 13: the standing characters; positions 0-3, frames in animation ticks, scales in percent.
enum class StandCharCommand : int32_t {
  kShow = 0,
  kChangeImage = 1,
  kClearAll = 2,  // plays what is queued to its end, then keeps only the characters still shown
  kHide = 3,
  kHideAll = 4,
  kSetPart = 5,
  kSetExpression = 6,
  kHop = 7,
  kMoveBy = 8,
  kSetPriority = 9,
  kMoveTo = 10,
  kSwing = 11,
  kShowWithAlpha = 12,
  kReplace = 13,
};
enum class FaceVoiceCommand : int32_t { kStart = 0, kStop = 1 };
// Command 993: the screen shake, a half-transparent copy of the screen picture moved up and down.
enum class ShakeCommand : int32_t { kCreate = 0, kRelease = 1, kTakePicture = 2, kStart = 3, kPrepareLayer = 4 };
// Command 999: the full-screen overlay, a frozen copy of the screen picture.
enum class OverlayCommand : int32_t { kSlideIn = 0, kSlideOut = 1, kShow = 2, kRelease = 3 };
// Command 1001: the scene effect that repeats until it is ended; kStart pops the effect's number.
enum class SceneEffectCommand : int32_t { kStart = 0, kEnd = 1, kStopAndEnd = 2 };
// Command 1002: the scripted effect sequences, each played to its end before the script goes on.
enum class EffectSequenceCommand : int32_t {
  kTextReveal = 0,
  kStarBurst = 1,
  kPictureFlash = 2,
  kScreenPulse = 3,
  kFlashReveal = 4,
  kDoubleFlash = 5,
  kCrossFadeReveal = 6,
};
// Command 1005's mode: the white flash fades away over the recomposed screen; any other mode keeps
// the screen white.
enum class ZoomFlashMode : int32_t { kReveal = 0 };
// Command 1006: the floating sprite.
enum class FloatSpriteCommand : int32_t { kCreate = 0, kDelete = 1, kStop = 10, kClear = 11 };
enum class MovieVolumeCommand : int32_t { kSet = 0, kReset = 1 };
enum class InformationCommand : int32_t { kAddLine = 0, kShow = 1, kClear = 2, kClearPending = 3, kState = 4 };
enum class BackgroundVoiceCommand : int32_t { kStart = 0, kStop = 1, kAddFile = 2, kDetach = 3, kFadeOut = 4 };
// The message fade sprite's own functions, which it pops itself.
enum class MessageFadeCommand : int32_t {
  kCreate = 0,
  kRelease = 1,
  kClear = 2,
  kShowLine = 3,
  kFadeCover = 4,
  kShowDim = 5,
  kHideDim = 6,
};

// --- The names -----------------------------------------------------------------------------------

struct CatalogLibrary {
  LibraryId id;
  const char* name;  // the constant LIB_<name>
  const char* note;
};

// One function under the name an author calls it by. Parameters are written in reading order as
// "name" or "name:kind", where a kind names what a string argument is and so which archive must
// hold it (picture, music, effect, voice, script, movie). The engine pops them in that order unless
// pops gives its own order, which also holds fixed numbers: sub-commands the function pops at
// that place.
struct CatalogFunction {
  const char* name;
  LibraryId library;
  int32_t number;
  const char* parameters;
  const char* pops = nullptr;
  const char* result = nullptr;  // what it pushes, when it does
  int32_t sub = -1;              // a sub-command popped first, or -1
};

struct CatalogConstant {
  const char* name;
  int64_t value;
  const char* note;
};

std::span<const CatalogLibrary> CatalogLibraries();
std::span<const CatalogFunction> CatalogFunctions();
// Whether the game command opens an extras section (command 30 + the section's mode).
bool IsExtrasCommand(int32_t command);
// The system values by number (SYS_*), the text registers among them.
std::span<const CatalogConstant> CatalogSystemValues();
// The values of the script's value store that the engine itself reads or writes (VAL_*).
std::span<const CatalogConstant> CatalogScriptValues();
