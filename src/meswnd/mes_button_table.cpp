/*
 * Holds the bar's pictures, hints and state rules as constant tables and works out a button's look
 * from them. ButtonState turns the caller's conditions into a set of bits through Holding, then
 * tests that set against the two masks in the button's row. Nothing is stored between calls, so
 * the same conditions give the same look.
 */
#include "meswnd/mes_button_table.h"

#include <iterator>

namespace mes_button {

namespace {

constexpr int32_t kWidth = 44;
constexpr int32_t kHeight = 36;
constexpr int32_t kHideSize = 33;
constexpr int32_t kSheetX = 682;
constexpr int32_t kSheetY = 440;
constexpr int32_t kHideSheetY = 584;

// Pictures stand side by side in id order: kLoad (1) is cut at x 682 + 44 = 726, kMenu (12) at 682
// + 528 = 1210.
constexpr SheetCut Row(int32_t id) { return {id, 0, 0, kWidth, kHeight, kSheetX + kWidth * id, kSheetY, 0, kHeight}; }

constexpr SheetCut kCuts[] = {
    Row(kSave),          Row(kLoad),
    Row(kQuickSave),     Row(kQuickLoad),
    Row(kVoiceLoop),     Row(kSceneSkip),
    Row(kBacklog),       Row(kAuto),
    Row(kReadSkip),      Row(kSkip),
    Row(kConfiguration), Row(kNotebook),
    Row(kMenu),          {kHideWindow, 0, 0, kHideSize, kHideSize, kSheetX, kHideSheetY, 0, kHideSize},
};

// ShowHint looks these up by id; a line break in the text makes a two-line hint.
constexpr ScreenText kHints[] = {
    {kSave, "セーブ画面を開きます"},         {kLoad, "ロード画面を開きます"},
    {kQuickSave, "クイックセーブします"},    {kQuickLoad, "クイックロードします"},
    {kVoiceLoop, "音声をループ再生します"},  {kSceneSkip, "未読文章、選択肢又はシーンの\n始まりまでジャンプします"},
    {kBacklog, "履歴を表示します"},          {kAuto, "文章の自動再生を開始します"},
    {kReadSkip, "既読文章をスキップします"}, {kSkip, "既読・未読両方スキップします"},
    {kConfiguration, "環境設定を開きます"},  {kNotebook, "捜査手帳を開きます"},
    {kMenu, "メニューの開閉をします"},       {kHideWindow, "メッセージウィンドウを\n非表示にします"},
};

// The conditions a rule row combines.
enum Rule : uint32_t {
  // No bits, so a mask of kNever matches nothing.
  kNever = 0,
  kSkipping = 1u << 0,
  // The InWindow bits are left out when the bar serves the choice menu. With skip on, kSave is
  // therefore off in the window but can stay usable in a choice.
  kSkippingInWindow = 1u << 1,
  kReadSkipHere = 1u << 2,  // read-skip on and the current message read
  kReadSkipHereInWindow = 1u << 3,
  kReadSkipOn = 1u << 4,
  kInChoice = 1u << 5,
  kNoSave = 1u << 6,
  kNoLoad = 1u << 7,
  kNoQuickLoad = 1u << 8,
  kNoJump = 1u << 9,
  kUnread = 1u << 10,
  kNoHistory = 1u << 11,
  kNotebookClosed = 1u << 12,
  kVoiceLooping = 1u << 13,
  kAutoReading = 1u << 14,
  kReadSkipping = 1u << 15,
};

struct StateRule {
  int32_t id;
  uint32_t disabledWhen;  // any of these: state 3
  uint32_t onWhen;        // else this: state 2
};

// Rows must stay in id order without gaps, since ButtonState uses the id as the index and does not
// look at the id field.
constexpr StateRule kRules[] = {
    {kSave, kSkippingInWindow | kNoSave | kReadSkipHereInWindow, kNever},
    {kLoad, kSkippingInWindow | kNoLoad | kReadSkipHereInWindow, kNever},
    {kQuickSave, kSkippingInWindow | kNoSave | kReadSkipHereInWindow, kNever},
    {kQuickLoad, kSkippingInWindow | kNoQuickLoad | kReadSkipHereInWindow, kNever},
    {kVoiceLoop, kSkipping | kReadSkipHereInWindow, kVoiceLooping},
    {kSceneSkip, kSkipping | kInChoice | kNoSave | kNoJump | kReadSkipHere | kUnread, kNever},
    {kBacklog, kSkippingInWindow | kNoHistory | kReadSkipHereInWindow, kNever},
    {kAuto, kSkipping | kReadSkipHere, kAutoReading},
    {kReadSkip, kSkipping, kReadSkipping},
    {kSkip, kReadSkipHere, kSkipping},
    {kConfiguration, kSkippingInWindow | kReadSkipHereInWindow, kNever},
    {kNotebook, kSkipping | kReadSkipHereInWindow | kNoSave | kNotebookClosed, kNever},
    {kMenu, kSkipping | kReadSkipOn, kNever},
    {kHideWindow, kNever, kNever},
};

// Several bits can hold at once. Default conditions, for example, give kNoLoad, kNoQuickLoad,
// kUnread, kNoHistory and kNotebookClosed, so kLoad is off while kSave is at rest.
uint32_t Holding(const Conditions& c) {
  const bool readSkipHere = c.readSkipFlag && c.messageRead;
  const bool inWindow = !c.fromChoice;
  uint32_t rules = 0;
  const auto add = [&rules](bool holds, Rule rule) {
    if (holds) rules |= rule;
  };
  add(c.skip, kSkipping);
  add(c.skip && inWindow, kSkippingInWindow);
  add(readSkipHere, kReadSkipHere);
  add(readSkipHere && inWindow, kReadSkipHereInWindow);
  // Set even when the current message is unread, unlike kReadSkipHere; it greys the menu button as
  // long as read-skip is on.
  add(c.readSkipFlag, kReadSkipOn);
  add(c.fromChoice, kInChoice);
  add(c.noSave, kNoSave);
  // noSave blocks loading too: with loadAllowed and noSave both true, kLoad is still off.
  add(!c.loadAllowed || c.noSave, kNoLoad);
  add(!c.quickLoadAllowed || c.noSave, kNoQuickLoad);
  add(c.jumpDisabled, kNoJump);
  add(!c.messageRead, kUnread);
  add(c.historyEmpty, kNoHistory);
  add(!c.notebookOpen, kNotebookClosed);
  add(c.voiceLoop, kVoiceLooping);
  add(c.autoRead, kAutoReading);
  add(c.oneMes, kReadSkipping);
  return rules;
}

}  // namespace

std::span<const SheetCut> ButtonCuts() { return kCuts; }
std::span<const ScreenText> ButtonHints() { return kHints; }

ItemState ButtonState(int32_t id, const Conditions& conditions) {
  // Hover ids such as -2 or 100 also arrive outside the table and must not index it.
  if (id < 0 || id >= static_cast<int32_t>(std::size(kRules))) return ItemState::kNormal;
  const StateRule& rule = kRules[id];
  const uint32_t holding = Holding(conditions);
  // Disabled is tested first and wins: with autoRead and skip both set, kAuto is greyed, not shown
  // on.
  if ((rule.disabledWhen & holding) != 0) return ItemState::kOff;
  if ((rule.onWhen & holding) != 0) return kOn;
  return ItemState::kNormal;
}

}  // namespace mes_button
