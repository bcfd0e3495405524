#include "media/emote.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "frame/archive_manager.h"
#include "frame/exceptions.h"
#include "frame/user_config.h"
#include "frame/win_app.h"
#include "graphics/direct3d_app.h"
#include "graphics/direct3d_error.h"
#include "graphics/texture_layer.h"
#include "media/emote_file_manager.h"
#include "platform/debug_output.h"
#include "platform/state_digest.h"
#include "platform/text_codec.h"
#include "script/document.h"
#include "script/script_document.h"

namespace {

constexpr float kFramesPerMs = 0.06f;
constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kMainFrameRate = 24.0f;
constexpr float kMainSpeed = 1.0f;
constexpr const char* kFaceTalk = "face_talk";
constexpr const char* kLoadError = "E-moteデータの読み込みに失敗しました。";

bool InList(const std::vector<std::string>& labels, int32_t index) {
  return index >= 0 && static_cast<size_t>(index) < labels.size();
}

// The member's text up to its first NUL, split at every ','; each field as atof reads it.
std::vector<double> ParseLipSync(const std::vector<char>& text) {
  std::vector<double> values;
  std::string field;
  for (char c : text) {
    if (c == '\0') break;
    if (c == ',') {
      values.push_back(std::atof(field.c_str()));
      field.clear();
    } else {
      field.push_back(c);
    }
  }
  values.push_back(std::atof(field.c_str()));
  return values;
}

// The parts of `area` outside `hole`: bands above and below it, and beside it between them.
std::vector<platform::Rect> PartsOutside(const platform::Rect& area, const platform::Rect& hole) {
  const platform::Rect inside = platform::Intersection(area, hole);
  if (platform::IsEmpty(inside)) return {area};
  const platform::Rect parts[4] = {{area.left, area.top, area.right, inside.top},
                                   {area.left, inside.top, inside.left, inside.bottom},
                                   {inside.right, inside.top, area.right, inside.bottom},
                                   {area.left, inside.bottom, area.right, area.bottom}};
  std::vector<platform::Rect> outside;
  for (const platform::Rect& part : parts)
    if (!platform::IsEmpty(part)) outside.push_back(part);
  return outside;
}

}  // namespace

CEmote::CEmote() = default;

CEmote::~CEmote() {
  CSectionLock hold(lock_);
  if (player_) player_->Release();
  player_ = nullptr;
}

// --- Placement ---

void CEmote::SetPosition(int32_t x, int32_t y) { SetPositionF(static_cast<float>(x), static_cast<float>(y)); }

void CEmote::SetPositionF(float x, float y) {
  x_ = x;
  y_ = y;
  const int32_t left = static_cast<int32_t>(x);
  const int32_t top = static_cast<int32_t>(y);
  rect_ = platform::Rect{left, top, left + rect_.Width(), top + rect_.Height()};
}

platform::Point CEmote::GetPosition() { return platform::Point{static_cast<int32_t>(x_), static_cast<int32_t>(y_)}; }

uint32_t CEmote::GetOpacity() { return opacity_; }

void CEmote::SetOpacity(uint32_t opacity) { opacity_ = opacity; }

void CEmote::SetScale(float x, float y) {
  scaleX_ = x;
  scaleY_ = y;
}

void CEmote::SetScalingCentre(float x, float y) {
  scalingCentreX_ = x;
  scalingCentreY_ = y;
}

void CEmote::SetScalingCentre(int32_t x, int32_t y) { SetScalingCentre(static_cast<float>(x), static_cast<float>(y)); }

FloatPair CEmote::GetRotationCentre() { return {rotationCentreX_, rotationCentreY_}; }

void CEmote::SetRotationCentre(float x, float y) {
  rotationCentreX_ = x;
  rotationCentreY_ = y;
}

void CEmote::SetRotationCentre(int32_t x, int32_t y) {
  SetRotationCentre(static_cast<float>(x), static_cast<float>(y));
}

FloatPair CEmote::GetScale() { return {scaleX_, scaleY_}; }

FloatPair CEmote::GetScalingCentre() { return {scalingCentreX_, scalingCentreY_}; }

void CEmote::SetRotation(float degrees) { rotation_ = degrees; }

// --- Loading ---

namespace {

// The player made from the file, or null; complaint gets the archive's when it cannot give it.
platform::IEmotePlayer* MakePlayer(const std::string& name, platform::IEmoteDevice* device, std::string* complaint) {
  EmoteFileManager::File file;
  if (!EmoteFileManager::Instance().GetQuietly(name, &file, complaint) || !file.image || !device) return nullptr;
  const uint8_t* images[] = {file.image};
  const uint32_t sizes[] = {file.size};
  platform::IEmotePlayer* player = nullptr;
  if (!device->CreatePlayer(1, images, sizes, &player)) return nullptr;
  return player;
}

}  // namespace

bool CEmote::CanLoad(const std::string& name, platform::IEmoteDevice* device) {
  std::string complaint;
  platform::IEmotePlayer* player = MakePlayer(name, device, &complaint);
  if (!player) return false;
  player->Release();
  return true;
}

int CEmote::Load(const std::string& name, platform::IEmoteDevice* device) {
  std::string complaint;
  platform::IEmotePlayer* player = MakePlayer(name, device, &complaint);
  if (!player) {
    // One box per file: the archive's own complaint names a missing file where the script asked
    // for it; anything else is the data's.
    if (!complaint.empty()) {
      ShowScriptError(complaint);
    } else {
      ShowAppError(platform::Sjis(kLoadError) + "\n" + name, 0);
    }
    return 0;
  }
  CSectionLock hold(lock_);
  if (player_) player_->Release();
  player_ = player;
  device_ = device;
  queuedPose_ = -1;
  pose_ = -1;
  face_ = 0;
  sub_ = 0;
  faceSub_ = 0;
  lipSyncActive_ = 0;
  lipSyncPosition_ = 0.0f;
  lipSync_.clear();
  ReadTimelineLabels();
  afterLoad_ = player_->GetLoadedDataVersion();
  return 1;
}

void CEmote::ReadTimelineLabels() {
  CSectionLock hold(lock_);
  mainLabels_.clear();
  diffLabels_.clear();
  if (!player_) return;
  const uint32_t mainCount = player_->GetMainTimelineCount();
  for (uint32_t i = 0; i < mainCount; ++i) mainLabels_.emplace_back(player_->GetMainTimelineLabel(i));
  const uint32_t diffCount = player_->GetDiffTimelineCount();
  for (uint32_t i = 0; i < diffCount; ++i) diffLabels_.emplace_back(player_->GetDiffTimelineLabel(i));
}

// --- Timelines ---

bool CEmote::IsInstant() {
  return GetConfigInt("/Config/DisplayEffect/Speed", 0) == 2 || GetConfigInt("/Config/IsEmote", 1) != 1;
}

void CEmote::ApplyInstantRule(bool instant) {
  if (!instant) return;
  player_->FinishTimelines();
  player_->Progress(0.0f);
}

bool CEmote::StartPoseLocked(int32_t index, bool instant) {
  if (!player_ || !InList(mainLabels_, index)) return false;
  if (InList(mainLabels_, pose_)) player_->EndMainTimeline(mainLabels_[pose_].c_str(), kMainFrameRate, kMainSpeed);
  pose_ = index;
  player_->StartMainTimeline(mainLabels_[index].c_str(), kMainFrameRate, kMainSpeed);
  ApplyInstantRule(instant);
  queuedPose_ = -1;
  return true;
}

void CEmote::SetPoseTimeline(int32_t index) {
  const bool instant = IsInstant();
  bool started = false;
  {
    CSectionLock hold(lock_);
    started = StartPoseLocked(index, instant);
  }
  if (started) platform::OutputDebugText("emote update pose timeline.\n");
}

void CEmote::PlayDiff(int32_t* field, int32_t index, const char* debugLine) {
  // The settings take their own lock: read before this one, which is the innermost.
  const bool instant = IsInstant();
  {
    CSectionLock hold(lock_);
    if (!player_ || !InList(diffLabels_, index)) return;
    if (InList(diffLabels_, *field)) player_->StopTimeline(diffLabels_[*field].c_str());
    *field = index;
    player_->PlayTimeline(diffLabels_[index].c_str(), platform::kEmoteTimelineRestart);
    ApplyInstantRule(instant);
  }
  platform::OutputDebugText(debugLine);
}

void CEmote::SetFaceTimeline(int32_t index) { PlayDiff(&face_, index, "emote update face timeline.\n"); }

void CEmote::SetSubTimeline(int32_t index) { PlayDiff(&sub_, index, "emote update sub timeline.\n"); }

void CEmote::SetFaceSubTimeline(int32_t index) { PlayDiff(&faceSub_, index, "emote update sub timeline.\n"); }

void CEmote::ClearPose() {
  CSectionLock hold(lock_);
  if (player_ && InList(mainLabels_, pose_)) player_->StopTimeline(mainLabels_[pose_].c_str());
  pose_ = -1;
}

void CEmote::QueuePose(int32_t index) {
  CSectionLock hold(lock_);
  queuedPose_ = index;
}

void CEmote::StartQueuedPose() {
  const bool instant = IsInstant();
  bool started = false;
  {
    CSectionLock hold(lock_);
    if (!player_ || queuedPose_ == -1) return;
    if (InList(mainLabels_, pose_) && player_->IsTimelinePlaying(mainLabels_[pose_].c_str())) return;
    started = StartPoseLocked(queuedPose_, instant);
    // An index outside the labels is dropped rather than tried again on every tick.
    queuedPose_ = -1;
  }
  if (started) platform::OutputDebugText("emote update pose timeline.\n");
}

void CEmote::Advance(float elapsedMs) {
  const bool instant = IsInstant();
  CSectionLock hold(lock_);
  if (!player_) return;
  if (instant) {
    ApplyInstantRule(true);
  } else {
    player_->Progress(elapsedMs * kFramesPerMs);
  }
}

// --- Lip-sync ---

int CEmote::BuildLipSync(const std::string& member) {
  {
    CSectionLock hold(lock_);
    lipSync_.clear();
  }
  CTalvirDoc* document = GetTalvirDoc();
  CArchiveManager* data = document ? document->GetDataArchive() : nullptr;
  if (!data) return 0;
  std::vector<char> text;
  try {
    data->OpenFile(member);
    const uint32_t size = data->GetSize();
    text.resize(size);
    const int read = size == 0 ? 1 : data->Read(text.data());
    data->CloseFile();
    if (read == 0) return 0;
  } catch (...) {
    // Whatever the archive throws (a missing member, no memory for its size) leaves no table.
    data->CloseFile();
    return 0;
  }
  std::vector<double> values = ParseLipSync(text);
  CSectionLock hold(lock_);
  lipSync_ = std::move(values);
  return 1;
}

void CEmote::StartLipSync() {
  CSectionLock hold(lock_);
  if (lipSync_.empty()) return;
  lipSyncActive_ = 1;
  if (player_) player_->SetVariable(kFaceTalk, static_cast<float>(lipSync_[0]), 0, 0);
  lipSyncPosition_ = 0.0f;
}

void CEmote::UpdateLipSync(float elapsedMs) {
  const bool instant = IsInstant();
  CSectionLock hold(lock_);
  lipSyncPosition_ += elapsedMs;
  const double index = std::trunc(static_cast<double>(lipSyncPosition_) * 0.06);
  if (index >= 0 && index < static_cast<double>(lipSync_.size())) {
    if (!instant && player_)
      player_->SetVariable(kFaceTalk, static_cast<float>(lipSync_[static_cast<size_t>(index)]), 0, 0);
  } else {
    // The updates come every 16 ms or later and may step over the table's last value: the mouth
    // ends as the table ends, not half open at a value the update happened to send last.
    const double before = std::trunc(static_cast<double>(lipSyncPosition_ - elapsedMs) * 0.06);
    const double last = static_cast<double>(lipSync_.size()) - 1.0;
    if (lipSyncActive_ != 0 && before < last && !lipSync_.empty() && !instant && player_)
      player_->SetVariable(kFaceTalk, static_cast<float>(lipSync_.back()), 0, 0);
    lipSyncActive_ = 0;
  }
}

void CEmote::StopLipSync() {
  CSectionLock hold(lock_);
  if (lipSync_.empty()) return;
  lipSyncActive_ = 0;
  if (player_) player_->SetVariable(kFaceTalk, static_cast<float>(lipSync_[0]), 0, 0);
  lipSyncPosition_ = 0.0f;
}

void CEmote::CopyLipSync(CEmote& other) {
  if (&other == this) return;
  std::vector<double> table;
  float position = 0.0f;
  uint32_t active = 0;
  {
    CSectionLock hold(other.lock_);
    table = other.lipSync_;
    position = other.lipSyncPosition_;
    active = other.lipSyncActive_;
  }
  CSectionLock hold(lock_);
  lipSync_ = std::move(table);
  lipSyncPosition_ = position;
  lipSyncActive_ = active;
}

// --- Drawing ---

void CEmote::UpdateMatrix() {
  // Whole degrees, as the sprites turn.
  const float radians = std::trunc(rotation_) * kRadiansPerDegree;
  world_ = Matrix4::Transformation2D(scalingCentreX_, scalingCentreY_, scaleX_, scaleY_, rotationCentreX_,
                                     rotationCentreY_, radians, x_, y_);
}

void CEmote::Render(CTextureLayer* target) {
  ApplyTransform(target);
  Draw(target);
}

bool CEmote::GetDrawnBounds(platform::Rect* bounds) {
  CSectionLock hold(lock_);
  return player_ && player_->GetDrawnBounds(bounds);
}

uint64_t CEmote::GetDrawnState() {
  CSectionLock hold(lock_);
  platform::StateDigest digest;
  digest.Add(player_ ? player_->GetDrawnState() : uint64_t{0});
  for (float value : {x_, y_, scalingCentreX_, scalingCentreY_, scaleX_, scaleY_, rotationCentreX_, rotationCentreY_,
                      rotation_})
    digest.Add(value);
  return digest.Add(opacity_).Value();
}

void CEmote::ApplyTransform(CTextureLayer* target) {
  if (CDirect3DApp* app = FindDirect3DApp(); app && app->GetDevice() && device_) {
    // The drawing object's view and projection put the character's origin at the middle of the
    // screen, y downward, in logical pixels. The driver takes one transform to the target's
    // pixels: the three matrices after each other, then the viewport, taken at three points
    // (the projection divides by a depth that is the same over the plane z = 0).
    // In double precision: the projection's divide and the viewport's scale cancel out, and in
    // single precision they leave a character at a whole place a thousandth of a pixel off it
    // and its scale a hair off 1, which turns every picture's plain copy into a resampled one.
    const double width =
        static_cast<double>(target && target->GetTexture() ? target->GetTexture()->GetWidth() : app->GetLogicalWidth());
    const double height = static_cast<double>(target && target->GetTexture() ? target->GetTexture()->GetHeight()
                                                                             : app->GetLogicalHeight());
    double px[3];
    double py[3];
    const double points[3][2] = {{0.0, 0.0}, {1.0, 0.0}, {0.0, 1.0}};
    const Matrix4* const chain[3] = {&world_, &app->GetViewMatrix(), &app->GetProjectionMatrix()};
    for (int i = 0; i < 3; ++i) {
      double point[4] = {points[i][0], points[i][1], 0.0, 1.0};
      for (const Matrix4* matrix : chain) {
        double mapped[4] = {0.0, 0.0, 0.0, 0.0};
        for (int column = 0; column < 4; ++column)
          for (int row = 0; row < 4; ++row) mapped[column] += point[row] * matrix->m[row][column];
        std::copy(mapped, mapped + 4, point);
      }
      const double nx = point[3] != 0.0 ? point[0] / point[3] : point[0];
      const double ny = point[3] != 0.0 ? point[1] / point[3] : point[1];
      // The device's pixel centres lie at whole coordinates, the drawing device's half-way.
      px[i] = (nx + 1.0) * width * 0.5 + 0.5;
      py[i] = (1.0 - ny) * height * 0.5 + 0.5;
    }
    auto single = [](double value) { return static_cast<float>(value); };
    const float matrix[16] = {single(px[1] - px[0]), single(py[1] - py[0]), 0, 0, single(px[2] - px[0]),
                              single(py[2] - py[0]), 0, 0, 0, 0, 1, 0, single(px[0]), single(py[0]), 0, 1};
    device_->SetWorldTransform(matrix);
  }
}

void CEmote::Draw(CTextureLayer* target, const platform::Rect& clear) {
  CSectionLock hold(lock_);
  if (!player_) return;
  if (device_) device_->SetRenderTarget(target && target->GetTexture() ? target->GetTexture()->Get() : 0);
  if (!platform::IsEmpty(clear)) {
    CDirect3DApp* app = FindDirect3DApp();
    platform::IRenderDevice* render = app ? app->GetDevice() : nullptr;
    // What the bottom picture replaces need not be cleared first: clearing the body's area and
    // then copying the body over it would write most of the character twice.
    platform::Rect replaced;
    if (!player_->GetReplacedArea(&replaced)) replaced = platform::Rect{};
    for (const platform::Rect& part : PartsOutside(clear, replaced)) {
      const int32_t cleared = render ? render->ClearArea(part, 0) : platform::kRenderFail;
      if (cleared < 0) throw tagDirect3DException(cleared);
    }
  }
  player_->Draw();
}

// --- Player operations ---

void CEmote::Show() {
  CSectionLock hold(lock_);
  if (player_) player_->Show();
}

void CEmote::Hide() {
  CSectionLock hold(lock_);
  if (player_) player_->Hide();
}

void CEmote::SetColor(uint32_t colour) {
  CSectionLock hold(lock_);
  opacity_ = colour & 0xFF;
  if (player_) player_->SetColour(colour, 0, 0);
}

void CEmote::InvokePlayerOp65() {
  CSectionLock hold(lock_);
  if (player_) player_->HoldIdleMotion();
}

void CEmote::InvokePlayerOp66() {
  CSectionLock hold(lock_);
  if (player_) player_->ResetIdleMotion();
}

void CEmote::InvokePlayerOp67() {
  CSectionLock hold(lock_);
  if (player_) player_->FinishTimelines();
}

// --- State ---

int32_t CEmote::GetPose() {
  CSectionLock hold(lock_);
  return pose_;
}

int32_t CEmote::GetQueuedPose() {
  CSectionLock hold(lock_);
  return queuedPose_;
}

int32_t CEmote::GetFace() {
  CSectionLock hold(lock_);
  return face_;
}

int32_t CEmote::GetSub() {
  CSectionLock hold(lock_);
  return sub_;
}

int32_t CEmote::GetFaceSub() {
  CSectionLock hold(lock_);
  return faceSub_;
}

bool CEmote::IsLipSyncActive() {
  CSectionLock hold(lock_);
  return lipSyncActive_ != 0;
}

bool CEmote::HasLipSyncTable() {
  CSectionLock hold(lock_);
  return !lipSync_.empty();
}

std::vector<double> CEmote::GetLipSyncTable() {
  CSectionLock hold(lock_);
  return lipSync_;
}
