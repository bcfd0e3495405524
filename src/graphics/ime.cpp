#include "graphics/ime.h"

#include <algorithm>

#include "frame/exceptions.h"
#include "frame/input.h"
#include "frame/render_lock.h"
#include "frame/scan_codes.h"
#include "frame/text_util.h"
#include "frame/user_config.h"
#include "frame/view.h"
#include "frame/wait_turn.h"
#include "frame/win_app.h"
#include "graphics/direct3d_app.h"
#include "graphics/sprite_layer.h"
#include "platform/input_method.h"
#include "platform/text_codec.h"

namespace {

// The keys that finish or drop a composition also answer the entry box: the box may read them
// only once they are up again.
constexpr uint32_t kFinishKeys[] = {kScanEnter, kScanKeypadEnter, kScanEscape, kScanDelete};

// A tap or a touch cancel stops counting a second after its release, and no message tells when:
// a wait for it looks again then.
constexpr uint32_t kTouchRecheckMs = CApiMouse::kClickWindowMs;

}  // namespace

CIme::~CIme() {
  if (CTalvirView* view = FindView()) view->GetHooks().Remove(this);
}

int CIme::CreateFont() {
  try {
    font_.Create(GetFontFace());
    fontMade_ = true;
  } catch (const CExecException&) {
    ShowAppError(platform::Sjis("フォントの作成に失敗しました"), 0);
    return 0;
  }
  CTalvirView* view = GetView();
  window_ = view->GetHandle();
  view->GetHooks().Add(this);
  return 1;
}

void CIme::BeginInput(const ImeEntryField& field) {
  field_ = field;
  if (!platform::GetImeOpenStatus()) platform::SetImeOpenStatus(window_, true);
  if (fontMade_) font_.SetSize(field_.cellWidth, field_.cellHeight);
  CSectionLock lock(lock_);
  composition_.clear();
  result_.clear();
  clauses_.clear();
  cursor_ = 0;
  state_ = kNone;
  composing_ = 0;
  active_ = 1;
}

uint32_t CIme::OnMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  (void)window;
  if (!active_) return 0;
  switch (message) {
    case WM_IME_STARTCOMPOSITION:
      // The desktop's own composition window stays out of the field's way.
      platform::SetImeWindowPosition(window_, {0, 0});
      composing_ = 1;
      return 1;
    case WM_IME_ENDCOMPOSITION:
      WaitInputsReleased();
      composing_ = 0;
      return 1;
    case WM_IME_COMPOSITION:
      if (!composing_) return 0;
      if (state_ == kDone) {
        // Finished text that comes before the owner took the last one (letters typed while the
        // box was still fading in) is added to it, not lost.
        if (!(lParam & GCS_RESULTCLAUSE)) return 0;
        AddResult(wParam);
        return 1;
      }
      if (wParam == 0 && lParam == 0) {
        CSectionLock lock(lock_);
        composition_.clear();
        state_ = kDone;
        return 0;
      }
      OnComposition(wParam, lParam);
      return (lParam & (GCS_COMPCLAUSE | GCS_RESULTCLAUSE | GCS_COMPSTR | GCS_CURSORPOS)) != 0 ? 1 : 0;
    case WM_IME_NOTIFY:
      // Closed from the keyboard while entry runs: the field still needs it.
      if (wParam == IMN_SETOPENSTATUS && !platform::GetImeOpenStatus()) platform::SetImeOpenStatus(window_, true);
      return 0;
    default:
      return 0;
  }
}

void CIme::OnComposition(uintptr_t wParam, intptr_t lParam) {
  platform::ImeComposition record;
  if (!platform::GetComposition(wParam, &record)) return;
  const auto limit = static_cast<uint32_t>(std::max(0, field_.maxBytes));
  CSectionLock lock(lock_);
  if (lParam & GCS_COMPCLAUSE) {
    clauses_.clear();
    bool capped = false;
    for (uint32_t start : record.clauses) {
      auto bytes = static_cast<uint32_t>(SjisCharsToBytes(record.text, static_cast<int32_t>(start)));
      if (bytes > limit) {
        if (capped) break;
        bytes = limit;
        capped = true;
      }
      clauses_.push_back(bytes);
    }
  }
  if (lParam & GCS_RESULTCLAUSE) {
    result_ = record.text.substr(0, static_cast<size_t>(SjisFitLength(record.text, static_cast<int32_t>(limit))));
    state_ = kDone;
    highlight_ = 0;
  } else if (lParam & (GCS_COMPSTR | GCS_CURSORPOS)) {
    const auto all = static_cast<size_t>(SjisCharsToBytes(record.text, static_cast<int32_t>(record.text.size())));
    composition_ = record.text.substr(0, all);
    composition_.resize(static_cast<size_t>(SjisFitLength(composition_, static_cast<int32_t>(limit))));
    const auto kept = static_cast<uint32_t>(composition_.size());
    cursor_ = std::min(kept, static_cast<uint32_t>(SjisCharsToBytes(record.text, static_cast<int32_t>(record.cursor))));
    const auto changeStart = static_cast<uint32_t>(SjisCharsToBytes(record.text, static_cast<int32_t>(record.deltaStart)));
    highlight_ = cursor_ == kept && (highlight_ == 0 || changeStart < kept) ? 0 : 1;
    state_ = kComposing;
  }
}

void CIme::AddResult(uintptr_t wParam) {
  platform::ImeComposition record;
  if (!platform::GetComposition(wParam, &record)) return;
  CSectionLock lock(lock_);
  result_ += record.text;
  result_.resize(static_cast<size_t>(SjisFitLength(result_, std::max(0, field_.maxBytes))));
}

std::pair<uint32_t, uint32_t> CIme::ClauseAtCursor() const {
  for (size_t i = 0; i + 1 < clauses_.size(); ++i) {
    if (clauses_[i] == cursor_) return {clauses_[i], std::min<uint32_t>(clauses_[i + 1], composition_.size())};
  }
  return {cursor_, cursor_};
}

void CIme::WaitInputsReleased() {
  CInput* input = GetInput();
  const auto held = [input] {
    IKeyboard* keyboard = input->GetKeyboard();
    IMouse* mouse = input->GetMouse();
    bool down = false;
    for (uint32_t key : kFinishKeys) down = down || (keyboard && keyboard->IsKeyDown(key));
    return down || (mouse && (mouse->IsLeftDown() || mouse->IsRightDown() || mouse->IsTapped() || mouse->IsTouchCancel()));
  };
  while (held()) {
    IMouse* mouse = input->GetMouse();
    const bool touch = mouse && (mouse->IsTapped() || mouse->IsTouchCancel());
    WaitForChange(touch ? kTouchRecheckMs : kNoDeadline);
    if (!PumpWaitTurn()) return;
  }
}

void CIme::EditText(int32_t x, int32_t y, int32_t width) {
  if (field_.text) field_.text->clear();
  std::pair<uint32_t, uint32_t> shownClause{0, 0};
  bool shownHighlight = false;
  for (;;) {
    if (!PumpWaitTurn()) break;
    if (!composing_ || state_ == kDone) break;
    bool changed = false;
    {
      CSectionLock lock(lock_);
      const std::string text = composition_.substr(0, static_cast<size_t>(SjisFitLength(composition_, field_.maxBytes)));
      const std::pair<uint32_t, uint32_t> clause = ClauseAtCursor();
      const bool highlight = highlight_ != 0;
      if (field_.text && (text != *field_.text || (highlight && (clause != shownClause || !shownHighlight)) ||
                          (!highlight && shownHighlight))) {
        *field_.text = text;
        shownClause = clause;
        shownHighlight = highlight;
        changed = true;
      }
    }
    if (changed) {
      {
        CSectionLock lock(GetRenderLock());
        DrawComposition(x, y, width);
      }
      Redraw();
    } else {
      WaitForChange(kNoDeadline);
    }
  }
}

void CIme::DrawComposition(int32_t x, int32_t y, int32_t width) {
  CSpriteLayer* layer = field_.layer;
  if (!layer || !field_.text) return;
  const int32_t limit = std::min(field_.right, x + width);
  const int32_t height = field_.bottom - field_.top;
  layer->FillRect(x, field_.top, std::max(0, limit - x), height, 0, 1);
  const std::string& text = *field_.text;
  const auto [clauseStart, clauseEnd] = ClauseAtCursor();
  int32_t at = x;
  for (size_t i = 0; i < text.size();) {
    const bool wide = IsSjisLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size();
    const int32_t advance = wide ? field_.fullWidthAdvance : field_.fullWidthAdvance / 2;
    if (at + advance > limit) break;
    const bool marked = highlight_ && i >= clauseStart && i < clauseEnd;
    const uint32_t background = marked ? field_.highlightBackground : field_.background;
    layer->FillRect(at, field_.top, advance, height, background | 0xFF000000u, 1);
    if (fontMade_) {
      font_.DrawText(text.c_str() + i, at, y, marked ? field_.highlightColour : field_.textColour,
                     marked ? 0 : field_.edgeColour, layer, field_.glyphFlags);
    }
    at += advance;
    i += wide ? 2 : 1;
  }
}

void CIme::EndInput() {
  if (!active_) return;
  if (composing_) {
    platform::CancelComposition(window_);
    while (composing_) {
      if (!PumpWaitTurn()) break;
      if (composing_) WaitForChange(kNoDeadline);
    }
  }
  active_ = 0;
  if (platform::GetImeOpenStatus()) platform::SetImeOpenStatus(window_, false);
  CSectionLock lock(lock_);
  state_ = kNone;
  composing_ = 0;
}
