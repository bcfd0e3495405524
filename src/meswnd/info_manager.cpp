#include "meswnd/info_manager.h"

#include <algorithm>
#include <optional>

#include "frame/exceptions.h"
#include "frame/text_util.h"
#include "graphics/glyph_font.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "platform/clock.h"
#include "platform/text_codec.h"
#include "script/screen_document.h"
#include "script/script_flags.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;

// The render lock while drawing exists, then the manager's own: the order the task thread takes
// them in (it holds the render lock already when it runs the manager).
class ListLock {
 public:
  ListLock(IScreenHost& host, CCriticalSection& own) : own_(own) {
    if (host.IsDrawingReady()) render_.emplace(host.GetRenderLock());
    own_.Enter();
  }
  ~ListLock() { own_.Leave(); }
  ListLock(const ListLock&) = delete;
  ListLock& operator=(const ListLock&) = delete;

 private:
  std::optional<CSectionLock> render_;
  CCriticalSection& own_;
};

bool IsLeadByte(uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEF); }

}  // namespace

struct CInfoManager::Notice {
  std::unique_ptr<CSpriteLayer> sprite;
  std::unique_ptr<CGlyphFont> font;
  int32_t x = kScreenRight;
  int32_t y = kTop;
  int32_t state = kWaiting;
  int32_t speed = 0;
  uint32_t shownSince = 0;
  int32_t progress = kNew;
  int32_t width = 0;
  bool pushRequest = false;
  int32_t step = 0;
  int32_t targetY = kTop;

  void Start(uint32_t now) {
    state = kSlidingIn;
    progress = kNew;
    shownSince = now;
  }
  void Place() {
    if (sprite) sprite->SetPosition(x, y);
  }
};

CInfoManager::CInfoManager(const ScreenContext& context) : context_(context) {}

CInfoManager::~CInfoManager() {
  if (CAppTask* tasks = TaskList()) tasks->RemoveTask(this);
  Clear();
}

CAppTask* CInfoManager::TaskList() const { return tasks_ ? tasks_ : Host().GetTaskList(); }

int CInfoManager::Init(CAppTask* tasks) {
  tasks_ = tasks;
  ListLock lock(Host(), lock_);
  active_ = 0;
  return 1;
}

int32_t CInfoManager::BoxWidth(size_t longestBytes) {
  return kCell * static_cast<int32_t>(longestBytes / 2) + 2 * kEndWidth;
}

void CInfoManager::AddLine(const std::string& text) {
  ListLock lock(Host(), lock_);
  pending_.push_back(text);
}

void CInfoManager::ClearPending() {
  ListLock lock(Host(), lock_);
  pending_.clear();
}

int32_t CInfoManager::GetState() {
  ListLock lock(Host(), lock_);
  return static_cast<int32_t>(active_);
}

void CInfoManager::Clear() {
  {
    ListLock lock(Host(), lock_);
    notices_.clear();
    pending_.clear();
    active_ = 0;
  }
  // Outside the manager's lock: the task thread takes the task list's lock before it.
  if (CAppTask* tasks = TaskList()) tasks->RemoveTask(this);
}

void CInfoManager::Show() {
  std::vector<std::string> lines;
  {
    ListLock lock(Host(), lock_);
    lines = pending_;
  }
  if (lines.empty()) return;
  size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  const int32_t width = BoxWidth(longest);

  // The boxes are drawn before the list is touched, so the task thread waits for none of it.
  CSpriteLayer* art = FindFrameArt();
  std::vector<std::unique_ptr<Notice>> made;
  for (const std::string& line : lines) {
    if (std::unique_ptr<Notice> notice = MakeNotice(line, width, art)) made.push_back(std::move(notice));
  }
  if (made.empty()) return;

  bool started = false;
  {
    ListLock lock(Host(), lock_);
    for (std::unique_ptr<Notice>& notice : made) {
      notice->sprite->SetPriority(kPriority);
      notices_.push_back(std::move(notice));
    }
    if (!active_) {
      notices_.front()->Start(Host().GetTime());
      active_ = 1;
      started = true;
    }
  }
  // Outside the manager's lock: the task thread takes the task list's lock before it.
  if (started) {
    if (CAppTask* tasks = TaskList()) tasks->AddTask(this);
  }
}

std::unique_ptr<CInfoManager::Notice> CInfoManager::MakeNotice(const std::string& line, int32_t width,
                                                               CSpriteLayer* art) {
  auto notice = std::make_unique<Notice>();
  try {
    notice->sprite.reset(CreateSpriteLayer(ILayer::kTexture));
    // Off the draw list until it joins the list of notices.
    if (!notice->sprite || !notice->sprite->Create(kScreenRight, kTop, width, kBoxHeight, CSprite::kNoPriority))
      throw CExecException(platform::Sjis("インフォメーションの枠を作成出来ません。"));
    notice->font = Host().MakeFont(kCell);
  } catch (const CExecException& failure) {
    Host().ShowScriptError(failure.GetMessage());
    return nullptr;
  }
  notice->width = width;
  notice->speed = width / 6;
  if (art) DrawFrame(*notice->sprite, width, *art);
  DrawLine(*notice, line);
  notice->sprite->SetAlpha(255);
  notice->sprite->SetVisible(1);
  notice->Place();
  return notice;
}

CSpriteLayer* CInfoManager::FindFrameArt() {
  IScreenDocument* document = context_.document;
  if (!document) return nullptr;
  const ScriptValues& registers = document->GetFlags().systemValues;
  const int32_t number = registers.size() > CScriptFlags::kTextLayer ? registers[CScriptFlags::kTextLayer].integer : 1;
  CSpriteLayer* art = document->FindSpriteLayer(number);
  if (!art) {
    Host().ShowScriptError(
        Format(platform::Sjis("インフォメーションの枠を取るスプライトレイヤー %d がありません。").c_str(), number));
  }
  return art;
}

void CInfoManager::DrawFrame(CSpriteLayer& box, int32_t width, CSpriteLayer& art) {
  // Every copy is clipped to both layers: art that does not reach the band leaves the box clear.
  const int32_t cells = (width - 2 * kEndWidth) / kCell;
  box.Copy(0, 0, kEndWidth, kBoxHeight, &art, 0, kArtTop, 1);
  for (int32_t cell = 0; cell < cells; ++cell)
    box.Copy(kEndWidth + cell * kCell, 0, kCell, kBoxHeight, &art, kEndWidth, kArtTop, 1);
  box.Copy(kEndWidth + cells * kCell, 0, kEndWidth, kBoxHeight, &art, kEndWidth + kCell, kArtTop, 1);
}

void CInfoManager::DrawLine(Notice& notice, const std::string& line) {
  IScreenDocument* document = context_.document;
  const ScriptValues* registers = document ? &document->GetFlags().systemValues : nullptr;
  const uint32_t style = registers && registers->size() > CScriptFlags::kTextStyle
                             ? static_cast<uint32_t>((*registers)[CScriptFlags::kTextStyle].integer)
                             : 0;
  int32_t x = kTextLeft;
  int32_t y = kTextTop;
  for (size_t i = 0; i < line.size();) {
    const auto byte = static_cast<uint8_t>(line[i]);
    if (byte == '\n') {
      x = kTextLeft;
      y += kCell;
      ++i;
      continue;
    }
    const bool wide = IsLeadByte(byte) && i + 1 < line.size();
    const int32_t advance = wide ? kCell : kCell / 2;
    // Only whole cells inside the box are drawn: the lines below its bottom and a tail past its
    // right side stay out.
    if (y + kCell <= kBoxHeight && x + advance <= notice.width) {
      const char cell[3] = {line[i], wide ? line[i + 1] : '\0', '\0'};
      notice.font->DrawText(cell, x, y, kWhite, kBlack, notice.sprite.get(), style);
    }
    x += advance;
    i += wide ? 2 : 1;
  }
}

void CInfoManager::StepNotice(Notice& notice, uint32_t now) {
  switch (notice.state) {
    case kSlidingIn:
      notice.x -= notice.speed;
      if (notice.x <= kScreenRight - notice.width) {
        notice.x = kScreenRight - notice.width;
        notice.state = kShown;
        notice.progress = kArrived;
      }
      notice.Place();
      break;
    case kShown:
      if (notice.pushRequest) {
        notice.state = kMovingDown;
        notice.pushRequest = false;
      } else if (platform::Elapsed(now, notice.shownSince) > static_cast<int32_t>(kHoldMs)) {
        notice.state = kSlidingOut;
      }
      break;
    case kSlidingOut:
      notice.x += notice.speed;
      if (notice.x >= kScreenRight) {
        notice.x = kScreenRight;
        notice.state = kFinished;
      }
      notice.Place();
      break;
    case kMovingDown:
      notice.y += notice.step;
      if (notice.y >= notice.targetY) {
        notice.y = notice.targetY;
        notice.state = kShown;
      }
      notice.Place();
      break;
    case kFinished:
      notice.progress = kDone;
      break;
    default:
      break;
  }
}

void CInfoManager::Execute() {
  ListLock lock(Host(), lock_);
  if (!active_) return;
  const uint32_t now = Host().GetTime();
  // A notice starts once the one before it has arrived; those before it move down for it.
  int32_t previous = kNew;
  for (size_t i = 0; i < notices_.size(); ++i) {
    Notice& notice = *notices_[i];
    if (i > 0 && previous == kArrived) {
      notice.Start(now);
      for (size_t earlier = 0; earlier < i; ++earlier) {
        Notice& shown = *notices_[earlier];
        shown.targetY += kPushDistance;
        shown.pushRequest = true;
        shown.progress = kPushed;
        shown.step = kPushStep;
      }
    }
    previous = notice.progress;
  }
  for (std::unique_ptr<Notice>& notice : notices_) StepNotice(*notice, now);
  SetChanged();
  std::erase_if(notices_, [](const std::unique_ptr<Notice>& notice) { return notice->progress == kDone; });
  if (notices_.empty()) {
    // Idle, the manager leaves the task list, so a game without notices wakes nobody. Taken off
    // under its own lock (the task thread holds the list's lock already), so a Show can only
    // register it again once this tick has cleared the flag.
    active_ = 0;
    if (CAppTask* tasks = TaskList()) tasks->RemoveTask(this);
  }
}

std::vector<CInfoManager::NoticeState> CInfoManager::GetNotices() {
  ListLock lock(Host(), lock_);
  std::vector<NoticeState> states;
  for (const std::unique_ptr<Notice>& notice : notices_)
    states.push_back({notice->x, notice->y, notice->width, notice->state, notice->progress, notice->sprite.get()});
  return states;
}
