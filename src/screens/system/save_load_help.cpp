/*
 * Chooses the help line's text from the highlighted hit id, the screen kind, the delete mode and
 * the top row. HelpText splits the id into group and index: cards and newest buttons get texts
 * that depend on the mode, page buttons get a computed number, and what remains is looked up in
 * kFixedTexts. Texts written here pass through platform::Sjis before they are returned.
 */
#include "screens/system/save_load_help.h"

#include "frame/text_util.h"
#include "platform/text_codec.h"
#include "screens/system/system_frame.h"
#include "ui/text_table.h"

namespace save_load {

namespace {

// Texts without a number, by hit id; a tab's text is the same on both screens but for tab 7.
constexpr ScreenText kFixedTexts[] = {
    {Id(kScroll, kScrollUp), "１つ上にスクロールします"},
    {Id(kScroll, kScrollDown), "１つ下にスクロールします"},
    {Id(kScroll, kScrollBar), "スクロールします"},
    {Id(kDeleteButtons, kDeleteAll), "全セーブデータを削除します"},
    {Id(kPages, kQuickPage), "クイックセーブのページに移動します"},
    {Id(kPages, kAutoPage), "オートセーブページに移動します"},
};

// Numbers start from 1 within the slot's own kind, so the first quick slot is 01. The format sets
// a least width, not a limit: player slot 99 reads as 100.
std::string CardText(ScreenKind kind, int32_t slot, bool deleteMode) {
  const SlotKind slotKind = KindOfSlot(slot);
  if (deleteMode) {
    switch (slotKind) {
      case SlotKind::kAuto:
        return platform::Sjis("オートセーブデータは削除できません");
      case SlotKind::kQuick:
        return platform::Sjis(Format("クイックセーブ%02d番のデータを削除します", slot - kFirstQuickSlot + 1));
      case SlotKind::kPlayer:
        return platform::Sjis(Format("%02d番のデータを削除します", slot + 1));
    }
  }
  const char* verb = kind == ScreenKind::kLoad ? "ロード" : "セーブ";
  switch (slotKind) {
    case SlotKind::kAuto:
      return platform::Sjis(Format("オートセーブ%02d番のデータを%sします", slot - kFirstAutoSlot + 1, verb));
    case SlotKind::kQuick:
      return platform::Sjis(Format("クイックセーブ%02d番のデータを%sします", slot - kFirstQuickSlot + 1, verb));
    case SlotKind::kPlayer:
      break;
  }
  return platform::Sjis(Format("%02d番のデータを%sします", slot + 1, verb));
}

std::string NewestText(ScreenKind kind, uint32_t index, bool deleteMode) {
  // Any index but the quick one is treated as auto; HelpText has already turned away indexes
  // beyond the two.
  const bool quick = index == kNewestQuick;
  if (deleteMode)
    return platform::Sjis(quick ? "最新のクイックセーブデータを削除します" : "オートセーブデータは削除できません");
  if (kind == ScreenKind::kLoad) {
    return platform::Sjis(quick ? "最新のクイックセーブデータをロードします"
                                : "最新のオートセーブデータをロードします");
  }
  return platform::Sjis(quick ? "最新のクイックセーブデータにセーブします" : "オートセーブデータにはセーブできません");
}

}  // namespace

std::string HelpText(ScreenKind kind, int32_t highlighted, bool deleteMode, int32_t topRow) {
  if (HitId::IsNone(highlighted)) return deleteMode ? platform::Sjis("削除するデータを選択してください") : "";
  const HitId id = HitId::Of(highlighted);
  switch (id.group) {
    case kCards:
      if (id.index >= kShownCards) return "";
      // The card's index is a position on screen, so the same card names another slot once topRow
      // changes.
      return CardText(kind, SlotOfCard(static_cast<int32_t>(id.index), topRow), deleteMode);
    case kNewest:
      if (id.index > kNewestAuto) return "";
      return NewestText(kind, id.index, deleteMode);
    case kPages:
      if (static_cast<int32_t>(id.index) < kQuickPage) {
        // Names the first save of the page: page 0 gives 1 and page 3 gives 31. The quick and auto
        // pages skip this and find their text in kFixedTexts.
        return platform::Sjis(Format("セーブデータ%d番目に移動します", 10 * static_cast<int32_t>(id.index) + 1));
      }
      break;
    case kDeleteButtons:
      if (id.index == kDeleteMode) {
        return platform::Sjis(deleteMode ? "セーブデータ削除モードを終了します" : "セーブデータ削除モードを始めます");
      }
      break;
    case kTabs:
      // The frame's shared text wins; the screen's own text for tab 7 is used when the frame has
      // none.
      if (std::string shared = system_frame::TabHelpText(static_cast<int32_t>(id.index)); !shared.empty()) {
        return shared;
      }
      if (id.index == 7)
        return platform::Sjis(kind == ScreenKind::kLoad ? "ロード画面から抜けます" : "セーブ画面から抜けます");
      break;
    default:
      break;
  }
  return FindScreenText(kFixedTexts, highlighted);
}

}  // namespace save_load
