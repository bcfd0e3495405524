/*
 * Holds the constant tables that tie the numbers a script pushes to the names its author writes.
 * Library and function numbers come from the enums in the header, which the libraries also
 * dispatch on, so names and engine cannot drift apart in their numbers. A function row adds what
 * an assembler needs to build a call: parameters, pop order, result and sub-command. Two further
 * tables name cells of the script's stores. Readers reach the tables through the four span
 * accessors at the end; nothing is computed or changed at run time.
 */
#include "script/library_catalog.h"

#include "script/script_flags.h"

namespace {

using L = LibraryId;

// One row for each LibraryId, in number order; 4 to 9 belong to no library. The row for
// kMessageWindow, for example, makes LIB_MESWND stand for 2. The compiler does not tie the table
// to the enum: removing an enumerator breaks the build here, but adding one goes unnoticed until
// its row is written by hand. The names double as prefixes of the function names below only by
// convention, so renaming a library leaves its functions' names as they were. ANIME has a row here
// but none among the functions, since its functions have no names.
constexpr CatalogLibrary kLibraries[] = {
    {L::kSelect, "SELECT", "choices: selection groups, the choice menu and the choice snapshots"},
    {L::kMessageWindow, "MESWND", "the message window"},
    {L::kShake, "SHAKE", "the screen shake"},
    {L::kFont, "FONT", "the sizes of the two fonts"},
    {L::kValue, "VALUE", "numbers drawn into the message text"},
    {L::kMouse, "MOUSE", "the mouse pointer"},
    {L::kAnime, "ANIME", "animation functions that only take their arguments (no names)"},
    {L::kFlag, "FLAG", "the variable store and the flag files"},
    {L::kMusic, "MUSIC", "music channels (music archive)"},
    {L::kEffect, "EFFECT", "sound-effect channels (effect archive)"},
    {L::kHEffect, "HEFFECT", "the second kind of sound-effect channels (effect archive)"},
    {L::kVoice, "VOICE", "voice channels (voice archive)"},
    {L::kSprite, "SPRITE", "numbered sprite layers, their pictures, steps and animations"},
    {L::kScreen, "SCREEN", "screen fades"},
    {L::kScript, "SCRIPT", "jumping to and calling scripts (script archive)"},
    {L::kBackLog, "BACKLOG", "the message history"},
    {L::kMovie, "MOVIE", "movies (movie archive)"},
    {L::kReadRecord, "READ", "the read-already record"},
    {L::kConfig, "CONFIG", "the user configuration"},
    {L::kUserInterface, "UI", "input and the main window"},
    {L::kSave, "SAVE", "save data records, the script stack and restore points"},
    {L::kWait, "WAIT", "timed waits"},
    {L::kGame, "GAME", "the game's own commands"},
};

// Sound functions: the same for the four sound libraries, under each library's prefix.
#define VORLENT_SOUND_FUNCTIONS(prefix, library, nameKind)                                                           \
  {prefix "_CHANNELS", library, ToInt(SoundFunction::kCreateChannels), "count"},                                     \
      {prefix "_PLAY", library, ToInt(SoundFunction::kPlay), "channel name:" nameKind, "name channel"},              \
      {prefix "_STOP", library, ToInt(SoundFunction::kStop), "channel"},                                             \
      {prefix "_FADE_OUT", library, ToInt(SoundFunction::kFadeOut), "channel time", "time channel"},                 \
      {prefix "_FADE_IN", library, ToInt(SoundFunction::kFadeIn), "channel time", "time channel"},                   \
      {prefix "_RESERVE", library, ToInt(SoundFunction::kReserve), "channel name:" nameKind, "name channel"},        \
      {prefix "_REPLAY", library, ToInt(SoundFunction::kReplay), "channel"},                                         \
      {prefix "_PLAYING", library, ToInt(SoundFunction::kIsPlaying), "channel", nullptr, "1 while it plays"}, {      \
    prefix "_RESERVED", library, ToInt(SoundFunction::kIsReserved), "channel", nullptr, "1 when a sound is reserved" \
  }

// The stack hands back the last push first, so a caller pushes in the reverse of the pop order.
// SPRITE_COPY is written starting with "to" but popped starting with x, so its call pushes whole,
// from, fromy, fromx, to, height, width, y, x, then 3 for the function and 19 for the library. A
// pops string repeats the parameter names without their kinds, and the compiler checks neither
// string: when a library function changes the order it pops in, its row must change too, or
// arguments arrive swapped. In the sound rows the prefix and kind are joined as string literals,
// giving MUSIC_PLAY and "channel name:music".
constexpr CatalogFunction kFunctions[] = {
    // 1: choices
    {"SELECT_GROUP", L::kSelect, ToInt(SelectFunction::kSetGroup), "group"},
    {"SELECT_CLEAR_SNAPSHOTS", L::kSelect, ToInt(SelectFunction::kClearSnapshots), ""},
    {"SELECT_MENU", L::kSelect, ToInt(SelectFunction::kMenu), "", nullptr, "the chosen item's value"},
    {"SELECT_BACK", L::kSelect, ToInt(SelectFunction::kBack), ""},
    {"SELECT_FORWARD", L::kSelect, ToInt(SelectFunction::kForward), ""},
    {"SELECT_RETRY", L::kSelect, ToInt(SelectFunction::kRetry), ""},
    {"SELECT_SAVE_FILE", L::kSelect, ToInt(SelectFunction::kSaveFile), "slot"},
    {"SELECT_LOAD_FILE", L::kSelect, ToInt(SelectFunction::kLoadFile), "slot"},
    {"SELECT_JUMP_TO_CHOICE", L::kSelect, ToInt(SelectFunction::kJumpToChoice), ""},
    // 2: the message window
    {"MESWND_APPLY_COLOUR", L::kMessageWindow, ToInt(MessageWindowFunction::kApplyColour), ""},
    {"MESWND_RESET", L::kMessageWindow, ToInt(MessageWindowFunction::kReset), ""},
    {"MESWND_SHOW", L::kMessageWindow, ToInt(MessageWindowFunction::kShow), "show"},
    {"MESWND_WAIT_CLICK", L::kMessageWindow, ToInt(MessageWindowFunction::kWaitClick), "message argument", nullptr,
     "what ended the wait"},
    // 3: the screen shake
    {"SHAKE_BEGIN", L::kShake, ToInt(ShakeFunction::kBegin), ""},
    {"SHAKE_MOVE", L::kShake, ToInt(ShakeFunction::kMove), "x y"},
    {"SHAKE_END", L::kShake, ToInt(ShakeFunction::kEnd), ""},
    // 10, 11: fonts and numbers
    {"FONT_SIZE", L::kFont, ToInt(FontFunction::kFirstFontSize), "width height"},
    {"FONT_SECOND_SIZE", L::kFont, ToInt(FontFunction::kSecondFontSize), "width height"},
    {"VALUE_DRAW", L::kValue, ToInt(ValueFunction::kDrawNumber), "number"},
    // 12: the mouse
    {"MOUSE_SHOW", L::kMouse, ToInt(MouseFunction::kShowCursor), ""},
    {"MOUSE_HIDE", L::kMouse, ToInt(MouseFunction::kHideCursor), ""},
    {"MOUSE_READ", L::kMouse, ToInt(MouseFunction::kReadPosition), ""},
    {"MOUSE_MOVE", L::kMouse, ToInt(MouseFunction::kSetPosition), "x y"},
    {"MOUSE_WHEEL", L::kMouse, ToInt(MouseFunction::kWheel), "", nullptr, "the wheel count"},
    {"MOUSE_SET_WHEEL", L::kMouse, ToInt(MouseFunction::kSetWheel), "value"},
    // 14: the variable store and flag files
    {"FLAG_RESIZE", L::kFlag, ToInt(FlagFunction::kResize), "bytes words raw values"},
    {"FLAG_LOAD_GAME", L::kFlag, ToInt(FlagFunction::kLoadGame), "slot"},
    {"FLAG_WRITE", L::kFlag, ToInt(FlagFunction::kWriteFile), "slot"},
    {"FLAG_LOAD_BYTES", L::kFlag, ToInt(FlagFunction::kLoadByteRange), "slot start count"},
    {"FLAG_LOAD_WORDS", L::kFlag, ToInt(FlagFunction::kLoadWordRange), "slot start count"},
    {"FLAG_LOAD_RAW", L::kFlag, ToInt(FlagFunction::kLoadRawRange), "slot start count"},
    {"FLAG_LOAD_VALUES", L::kFlag, ToInt(FlagFunction::kLoadValueRange), "slot start count"},
    {"FLAG_SAVE_BYTES", L::kFlag, ToInt(FlagFunction::kSaveByteRange), "slot start count"},
    {"FLAG_SAVE_WORDS", L::kFlag, ToInt(FlagFunction::kSaveWordRange), "slot start count"},
    {"FLAG_SAVE_RAW", L::kFlag, ToInt(FlagFunction::kSaveRawRange), "slot start count"},
    {"FLAG_SAVE_VALUES", L::kFlag, ToInt(FlagFunction::kSaveValueRange), "slot start count"},
    {"FLAG_SAVE_SHARED", L::kFlag, ToInt(FlagFunction::kSaveShared), "slot"},
    {"FLAG_READ", L::kFlag, ToInt(FlagFunction::kReadFile), "slot"},
    {"FLAG_CLEAR", L::kFlag, ToInt(FlagFunction::kClearAll), ""},
    {"FLAG_FILL_BYTES", L::kFlag, ToInt(FlagFunction::kFillBytes), "start end byte"},
    // 15-18: sound channels
    VORLENT_SOUND_FUNCTIONS("MUSIC", L::kMusic, "music"),
    VORLENT_SOUND_FUNCTIONS("EFFECT", L::kEffect, "effect"),
    VORLENT_SOUND_FUNCTIONS("HEFFECT", L::kHEffect, "effect"),
    VORLENT_SOUND_FUNCTIONS("VOICE", L::kVoice, "voice"),
    // 19: sprite layers
    {"SPRITE_CREATE", L::kSprite, ToInt(SpriteFunction::kCreateLayer), "layer width height priority texture"},
    {"SPRITE_LOAD", L::kSprite, ToInt(SpriteFunction::kLoadPicture), "layer picture:picture", "picture layer"},
    {"SPRITE_FILL_BLACK", L::kSprite, ToInt(SpriteFunction::kFillBlack), "layer"},
    {"SPRITE_COPY", L::kSprite, ToInt(SpriteFunction::kCopy), "to x y width height from fromx fromy whole",
     "x y width height to fromx fromy from whole"},
    {"SPRITE_KEY_COPY", L::kSprite, ToInt(SpriteFunction::kColourKeyCopy), "to x y width height from fromx fromy key",
     "x y width height to fromx fromy from key"},
    {"SPRITE_ALPHA_BLEND", L::kSprite, ToInt(SpriteFunction::kAlphaBlend), "to x y width height from fromx fromy",
     "x y width height to fromx fromy from"},
    {"SPRITE_FILL", L::kSprite, ToInt(SpriteFunction::kFillRect), "layer x y width height colour whole",
     "x y width height layer colour whole"},
    {"SPRITE_DARKEN", L::kSprite, ToInt(SpriteFunction::kHalfDarken), "layer x y width height",
     "x y width height layer"},
    {"SPRITE_BLEND", L::kSprite, ToInt(SpriteFunction::kBlendOpacity), "to x y width height from fromx fromy opacity",
     "x y width height to fromx fromy from opacity"},
    {"SPRITE_ALPHA_RECT", L::kSprite, ToInt(SpriteFunction::kSetAlphaRect), "layer x y width height alpha",
     "x y width height layer alpha"},
    {"SPRITE_SHOW", L::kSprite, ToInt(SpriteFunction::kShow), "layer"},
    {"SPRITE_HIDE", L::kSprite, ToInt(SpriteFunction::kHide), "layer"},
    {"SPRITE_VISIBLE", L::kSprite, ToInt(SpriteFunction::kIsVisible), "layer", nullptr, "1 when it is shown"},
    {"SPRITE_PRIORITY", L::kSprite, ToInt(SpriteFunction::kSetPriority), "layer priority"},
    {"SPRITE_MOVE", L::kSprite, ToInt(SpriteFunction::kSetPosition), "layer x y"},
    {"SPRITE_ALPHA", L::kSprite, ToInt(SpriteFunction::kSetAlpha), "layer alpha"},
    {"SPRITE_STEP_BEGIN", L::kSprite, ToInt(SpriteFunction::kBeginStep), "layer"},
    {"SPRITE_STEP_END", L::kSprite, ToInt(SpriteFunction::kEndStep), "layer duration"},
    {"SPRITE_STEP_VISIBLE", L::kSprite, ToInt(SpriteFunction::kStepVisible), "layer visible"},
    {"SPRITE_STEP_DELAY", L::kSprite, ToInt(SpriteFunction::kStepDelay), "layer count"},
    {"SPRITE_STEP_MOVE", L::kSprite, ToInt(SpriteFunction::kStepMove), "layer x0 y0 x1 y1"},
    {"SPRITE_STEP_ALPHA", L::kSprite, ToInt(SpriteFunction::kStepAlpha), "layer from to"},
    {"SPRITE_STEP_ROTATE", L::kSprite, ToInt(SpriteFunction::kStepRotate), "layer cx cy from to"},
    {"SPRITE_STEP_SCALE", L::kSprite, ToInt(SpriteFunction::kStepScale), "layer cx cy s1 s2 s3 s4"},
    {"SPRITE_STEP_PATTERN", L::kSprite, ToInt(SpriteFunction::kStepPattern), "layer pattern p1 p2"},
    {"SPRITE_ANIME_NEW", L::kSprite, ToInt(SpriteFunction::kNewAnime), "", nullptr, "the new animation's number"},
    {"SPRITE_ANIME_ADD", L::kSprite, ToInt(SpriteFunction::kAnimeAddLayer), "anime layer"},
    {"SPRITE_ANIME_PLAY", L::kSprite, ToInt(SpriteFunction::kAnimePlay), "anime wait"},
    {"SPRITE_ANIME_REMOVE", L::kSprite, ToInt(SpriteFunction::kRemoveAnime), "anime"},
    // 20: screen fades
    {"SCREEN_FADE_OUT", L::kScreen, ToInt(ScreenFunction::kFadeOut), "colour time"},
    {"SCREEN_FADE_IN", L::kScreen, ToInt(ScreenFunction::kFadeIn), "time"},
    {"SCREEN_FADE_OUT_PATTERN", L::kScreen, ToInt(ScreenFunction::kFadeOutPattern), "colour pattern time"},
    {"SCREEN_FADE_PATTERN", L::kScreen, ToInt(ScreenFunction::kFadePattern), "pattern time"},
    {"SCREEN_FADING", L::kScreen, ToInt(ScreenFunction::kIsFading), "", nullptr, "1 while the fade layer shows"},
    // 21: scripts
    {"SCRIPT_JUMP", L::kScript, ToInt(ScriptControlFunction::kJump), "name:script"},
    {"SCRIPT_CALL", L::kScript, ToInt(ScriptControlFunction::kCall), "name:script"},
    {"SCRIPT_CALL_RESIDENT", L::kScript, ToInt(ScriptControlFunction::kCallResident), "name:script"},
    // 22: the message history
    {"BACKLOG_CREATE", L::kBackLog, ToInt(BackLogFunction::kCreate), "count"},
    {"BACKLOG_CLEAR", L::kBackLog, ToInt(BackLogFunction::kClear), ""},
    {"BACKLOG_BEGIN", L::kBackLog, ToInt(BackLogFunction::kBeginEntry), ""},
    {"BACKLOG_END", L::kBackLog, ToInt(BackLogFunction::kEndEntry), ""},
    {"BACKLOG_COUNT", L::kBackLog, ToInt(BackLogFunction::kCount), "", nullptr, "the number of entries"},
    {"BACKLOG_CODE", L::kBackLog, ToInt(BackLogFunction::kCode), "entry", nullptr, "a handle to its code, or 0"},
    {"BACKLOG_MARK", L::kBackLog, ToInt(BackLogFunction::kMark), "entry", nullptr, "1 when it has a voice mark"},
    {"BACKLOG_NAME", L::kBackLog, ToInt(BackLogFunction::kName), "entry", nullptr, "a handle to its name, or 0"},
    // 23: movies
    {"MOVIE_PLAY", L::kMovie, ToInt(MovieFunction::kPlay), "name:movie"},
    {"MOVIE_START", L::kMovie, ToInt(MovieFunction::kStart), "name:movie segment"},
    {"MOVIE_STOP", L::kMovie, ToInt(MovieFunction::kStop), ""},
    {"MOVIE_WAIT", L::kMovie, ToInt(MovieFunction::kWaitEnd), "", nullptr, "1 when the player cut it short"},
    {"MOVIE_PAUSE", L::kMovie, ToInt(MovieFunction::kPause), ""},
    {"MOVIE_RESUME", L::kMovie, ToInt(MovieFunction::kResume), ""},
    {"MOVIE_OPEN", L::kMovie, ToInt(MovieFunction::kOpen), "name:movie segment"},
    // 24: the read-already record
    {"READ_CREATE", L::kReadRecord, ToInt(ReadRecordFunction::kCreate), "count"},
    {"READ_CLEAR", L::kReadRecord, ToInt(ReadRecordFunction::kClear), ""},
    {"READ_LOAD", L::kReadRecord, ToInt(ReadRecordFunction::kLoad), ""},
    {"READ_SAVE", L::kReadRecord, ToInt(ReadRecordFunction::kSave), ""},
    {"READ_MARK", L::kReadRecord, ToInt(ReadRecordFunction::kMark), "message"},
    {"READ_TEST", L::kReadRecord, ToInt(ReadRecordFunction::kTest), "message", nullptr, "1 when it was read"},
    // 25: the user configuration
    {"CONFIG_GET", L::kConfig, ToInt(ConfigFunction::kGet), "path default", nullptr, "the setting"},
    {"CONFIG_SET", L::kConfig, ToInt(ConfigFunction::kSet), "path value"},
    // 26: input and the main window
    {"UI_WAIT_INPUT", L::kUserInterface, ToInt(UserInterfaceFunction::kWaitInput), "ms"},
    {"UI_BUTTON", L::kUserInterface, ToInt(UserInterfaceFunction::kButton), "code", nullptr, "1 while it is down"},
    {"UI_DRAW_MENU_BAR", L::kUserInterface, ToInt(UserInterfaceFunction::kDrawMenuBar), ""},
    {"UI_SHOW_WINDOW", L::kUserInterface, ToInt(UserInterfaceFunction::kShowWindow), ""},
    {"UI_SET_SKIP", L::kUserInterface, ToInt(UserInterfaceFunction::kSetSkipLatches), "on"},
    // 27: save data
    {"SAVE_WRITE", L::kSave, ToInt(SaveFunction::kWriteFile), "slot"},
    {"SAVE_READ", L::kSave, ToInt(SaveFunction::kReadFile), "slot"},
    {"SAVE_RECORD_TO_VALUES", L::kSave, ToInt(SaveFunction::kRecordToValues), "group index start", "start group index",
     "1 when the record exists"},
    {"SAVE_GROUP_TO_VALUES", L::kSave, ToInt(SaveFunction::kGroupToValues), "group start", "start group",
     "the number of records"},
    {"SAVE_VALUES_TO_RECORD", L::kSave, ToInt(SaveFunction::kValuesToRecord), "group index start count",
     "start count group index"},
    {"SAVE_REMOVE", L::kSave, ToInt(SaveFunction::kRemoveRecord), "group index"},
    {"SAVE_REMOVE_GROUP", L::kSave, ToInt(SaveFunction::kRemoveGroup), "group"},
    {"SAVE_CLEAR", L::kSave, ToInt(SaveFunction::kClear), ""},
    {"SAVE_STORE_STACK", L::kSave, ToInt(SaveFunction::kStoreScriptStack), ""},
    {"SAVE_RESTORE_STACK", L::kSave, ToInt(SaveFunction::kRestoreScriptStack), ""},
    {"SAVE_GO_TO_RESTORE_POINT", L::kSave, ToInt(SaveFunction::kJumpToRestorePoint), ""},
    {"SAVE_KEEP_CURRENT", L::kSave, ToInt(SaveFunction::kKeepCurrent), ""},
    // 28: timed waits
    {"WAIT", L::kWait, ToInt(WaitFunction::kWait), "ms check"},
    {"WAIT_SKIPPABLE", L::kWait, ToInt(WaitFunction::kSkippableWait), "ms check"},
    // 29: the game's own commands
    {"GAME_NOTEBOOK_HINT", L::kGame, ToInt(GameCommand::kMessageWindowFace), "", nullptr, nullptr,
     ToInt(MessageWindowFaceCommand::kNotebookHint)},
    {"GAME_HISTORY_NAME", L::kGame, ToInt(GameCommand::kHistoryName), "name"},
    {"GAME_AUTO_SAVE", L::kGame, ToInt(GameCommand::kAutoSave), ""},
    {"GAME_MOVIE_VOLUME", L::kGame, ToInt(GameCommand::kMovieVolume), "kind value", nullptr, nullptr,
     ToInt(MovieVolumeCommand::kSet)},
    {"GAME_MOVIE_VOLUME_RESET", L::kGame, ToInt(GameCommand::kMovieVolume), "", nullptr, nullptr,
     ToInt(MovieVolumeCommand::kReset)},
    {"GAME_INFO_ADD", L::kGame, ToInt(GameCommand::kInformation), "line", nullptr, nullptr,
     ToInt(InformationCommand::kAddLine)},
    {"GAME_INFO_SHOW", L::kGame, ToInt(GameCommand::kInformation), "", nullptr, nullptr,
     ToInt(InformationCommand::kShow)},
    {"GAME_INFO_CLEAR", L::kGame, ToInt(GameCommand::kInformation), "", nullptr, nullptr,
     ToInt(InformationCommand::kClear)},
    {"GAME_INFO_CLEAR_PENDING", L::kGame, ToInt(GameCommand::kInformation), "", nullptr, nullptr,
     ToInt(InformationCommand::kClearPending)},
    {"GAME_INFO_STATE", L::kGame, ToInt(GameCommand::kInformation), "", nullptr, "the pop-up's state",
     ToInt(InformationCommand::kState)},
    {"GAME_BGV_START", L::kGame, ToInt(GameCommand::kBackgroundVoice), "player name", "name player", nullptr,
     ToInt(BackgroundVoiceCommand::kStart)},
    {"GAME_BGV_STOP", L::kGame, ToInt(GameCommand::kBackgroundVoice), "player", nullptr, nullptr,
     ToInt(BackgroundVoiceCommand::kStop)},
    {"GAME_BGV_ADD", L::kGame, ToInt(GameCommand::kBackgroundVoice), "player name", "name player", nullptr,
     ToInt(BackgroundVoiceCommand::kAddFile)},
    {"GAME_BGV_DETACH", L::kGame, ToInt(GameCommand::kBackgroundVoice), "player", nullptr, nullptr,
     ToInt(BackgroundVoiceCommand::kDetach)},
    {"GAME_BGV_FADE_OUT", L::kGame, ToInt(GameCommand::kBackgroundVoice), "player", nullptr, nullptr,
     ToInt(BackgroundVoiceCommand::kFadeOut)},
    {"GAME_KEY_WAIT", L::kGame, ToInt(GameCommand::kKeyWait), "x y width height pattern ticks timeout"},
    {"GAME_MESFADE_CREATE", L::kGame, ToInt(GameCommand::kMessageFadeSprite), "", nullptr, nullptr,
     ToInt(MessageFadeCommand::kCreate)},
    {"GAME_MESFADE_RELEASE", L::kGame, ToInt(GameCommand::kMessageFadeSprite), "", nullptr, nullptr,
     ToInt(MessageFadeCommand::kRelease)},
    {"GAME_MESFADE_CLEAR", L::kGame, ToInt(GameCommand::kMessageFadeSprite), "", nullptr, nullptr,
     ToInt(MessageFadeCommand::kClear)},
    {"GAME_MESFADE_SHOW_LINE", L::kGame, ToInt(GameCommand::kMessageFadeSprite), "time pattern mode", nullptr, nullptr,
     ToInt(MessageFadeCommand::kShowLine)},
    {"GAME_MESFADE_FADE_COVER", L::kGame, ToInt(GameCommand::kMessageFadeSprite), "time", nullptr, nullptr,
     ToInt(MessageFadeCommand::kFadeCover)},
    {"GAME_MESFADE_SHOW_DIM", L::kGame, ToInt(GameCommand::kMessageFadeSprite), "time", nullptr, nullptr,
     ToInt(MessageFadeCommand::kShowDim)},
    {"GAME_MESFADE_HIDE_DIM", L::kGame, ToInt(GameCommand::kMessageFadeSprite), "time", nullptr, nullptr,
     ToInt(MessageFadeCommand::kHideDim)},
    {"GAME_SKIP_LATCHED", L::kGame, ToInt(GameCommand::kQuerySkip), "", nullptr, "1 while a skip latch is on"},
    {"GAME_EMPTY_THUMBNAIL", L::kGame, ToInt(GameCommand::kEmptyThumbnail), "slot width height"},
    {"GAME_SAVE_CHOICES", L::kGame, ToInt(GameCommand::kSaveChoices), "slot"},
    {"GAME_REDRAW", L::kGame, ToInt(GameCommand::kRedraw), ""},
    {"GAME_SAVE_SCREEN", L::kGame, ToInt(GameCommand::kSaveScreen), "path"},
};
#undef VORLENT_SOUND_FUNCTIONS

using F = CScriptFlags;

// The numbers select cells of the document's system values, the store TestStatusFlags checks for
// size before it reads kStatus. Some cells are how a function answers: MOUSE_READ pushes nothing,
// so a script calls it and then reads SYS_MOUSE_X and SYS_MOUSE_Y. The SYS_LOADED rectangle
// belongs to the latest SPRITE_LOAD, so a script must copy it before loading another picture if it
// still needs the old one. Style values add up: bold with shadow is 1 + 8 = 9. With
// SYS_NUMBER_WIDTH at 5, VALUE_DRAW writes 42 as 00042.
constexpr CatalogConstant kSystemValues[] = {
    {"SYS_MOUSE_X", F::kMouseX, "the pointer on the logical screen (MOUSE_READ)"},
    {"SYS_MOUSE_Y", F::kMouseY, ""},
    {"SYS_TEXT_STYLE", F::kTextStyle, "style word of message text: 1 bold, 2 outline, 4 blended, 8 shadow"},
    {"SYS_CELL_WIDTH", F::kCellWidth, "a full-width character moves the pen this far"},
    {"SYS_LINE_HEIGHT", F::kLineHeight, "pixels from one line to the next"},
    {"SYS_EDGE_COLOUR", F::kEdgeColour, "0xRRGGBB of the outline"},
    {"SYS_TEXT_COLOUR", F::kTextColour, "0xRRGGBB of the text"},
    {"SYS_GLYPH_WIDTH", F::kGlyphWidth, "the font's cell within the text cell"},
    {"SYS_GLYPH_HEIGHT", F::kGlyphHeight, ""},
    {"SYS_OFFSET_X", F::kOffsetX, "how far an offset block moves its text"},
    {"SYS_OFFSET_Y", F::kOffsetY, ""},
    {"SYS_OFFSET_CELL_WIDTH", F::kOffsetCellWidth, "an offset block's own cell"},
    {"SYS_OFFSET_LINE_HEIGHT", F::kOffsetLineHeight, ""},
    {"SYS_NUMBER_FULL_WIDTH", F::kNumberFormat, "1: VALUE_DRAW writes full-width digits"},
    {"SYS_NUMBER_WIDTH", F::kNumberWidth, "VALUE_DRAW pads with zeros to this many digits (0: none)"},
    {"SYS_LOADED_LEFT", F::kLoadedLeft, "the rectangle of the picture SPRITE_LOAD loaded last"},
    {"SYS_LOADED_TOP", F::kLoadedTop, ""},
    {"SYS_LOADED_RIGHT", F::kLoadedRight, ""},
    {"SYS_LOADED_BOTTOM", F::kLoadedBottom, ""},
    {"SYS_TEXT_LEFT", F::kTextLeft, "the text frame: a new line starts at its left"},
    {"SYS_TEXT_TOP", F::kTextTop, ""},
    {"SYS_TEXT_RIGHT", F::kTextRight, "a line ends at its right"},
    {"SYS_TEXT_BOTTOM", F::kTextBottom, "no text below its bottom"},
    {"SYS_PEN_X", F::kPenX, "where the next text starts"},
    {"SYS_PEN_Y", F::kPenY, ""},
    {"SYS_RESTORE_LABEL", F::kRestoreLabel, "the restore point of the last savepoint"},
    {"SYS_TEXT_LAYER", F::kTextLayer, "the sprite layer message text is drawn into"},
    {"SYS_CHOICE_LABEL", F::kChoiceLabel, "the choice point of the last choicepoint"},
    {"SYS_STATUS", F::kStatus, "the status word"},
};

// These numbers select cells of the value store, not of the system values, so a VAL number used
// where a SYS number belongs reaches an unrelated cell. Game scripts keep their own values in the
// same store, and the engine reads or writes the cells named here, so a script's own values must
// stay off these numbers. The three rows about existing saves answer separate questions: any save,
// one that continue can load, and a quick save. The two passage rows also differ: VAL_NO_SAVE
// concerns saving and reading ahead, VAL_NO_SAVE_OR_LOAD the save and load screens.
constexpr CatalogConstant kScriptValues[] = {
    {"VAL_SAVE_EXISTS", F::kValueSaveExists, "1 once a save exists"},
    {"VAL_AUTO_SAVING", F::kValueAutoSaving, "1 while the auto save runs"},
    {"VAL_CONTINUE_EXISTS", F::kValueContinueExists, "1 once a save exists that continue can load"},
    {"VAL_QUICK_SAVE_EXISTS", F::kValueQuickSaveExists, "1 once a quick save exists"},
    {"VAL_NO_SAVE", F::kValueNoSave, "a passage in which the player may not save or read ahead"},
    {"VAL_NO_SAVE_OR_LOAD", F::kValueNoSaveOrLoad, "a passage in which the save and load screens stay closed"},
    {"VAL_SHOW_WINDOW_AT_ONCE", F::kValueShowWindowAtOnce, "1: the window comes back after a menu at once"},
};

}  // namespace

// The span takes its length from the array's type, so a new row needs no count updated. The arrays
// are constant-initialised and last as long as the program, so this and the other three accessors
// can be called even from static initialisers elsewhere, and a caller may keep the span without
// owning anything. A row's position is not its library number: FONT is the fourth row, index 3,
// but its number is 10, so a lookup has to compare the id field.
std::span<const CatalogLibrary> CatalogLibraries() { return kLibraries; }
// A function number means something only together with its library: SELECT_CLEAR_SNAPSHOTS and
// SHAKE_MOVE are both 1. In the game library even that pair is not enough, as GAME_INFO_ADD and
// GAME_INFO_SHOW share command 44 and differ in sub, 0 and 1. Sub lies nearest the command number
// on the stack, so GAME_MOVIE_VOLUME pushes value, kind, 0, 15, 29. Rows fill their fields by
// position, which is why those with a sub but no pops or result spell out nullptr between. Scripts
// carry the numbers themselves, so renumbering a function makes already assembled scripts call
// something else.
std::span<const CatalogFunction> CatalogFunctions() { return kFunctions; }
// A reader must take the cell number from the value field, since nothing ties the order of the
// rows to the numbering in CScriptFlags. Because the rows name its constants instead of repeating
// numbers, renumbering there carries over here on the next build, while scripts assembled before
// it still hold the old numbers.
std::span<const CatalogConstant> CatalogSystemValues() { return kSystemValues; }
// Returns the same type as CatalogSystemValues, so the compiler cannot notice one being passed for
// the other; a caller that handles both has to remember which store a row's number belongs to.
// That is also why the two tables stay separate instead of being joined into one: a row has no
// field that says which store it means, only the prefix of its name.
std::span<const CatalogConstant> CatalogScriptValues() { return kScriptValues; }
