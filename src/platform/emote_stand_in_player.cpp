#include "platform/emote_stand_in_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/state_digest.h"

namespace platform {
namespace {

constexpr float kTicksPerSecond = 60.0f;
constexpr float kBlinkPeriod = 240.0f;  // progress frames: 4 s
constexpr float kBlinkClosed = 8.0f;    // the last frames of each period
constexpr float kBreathPeriod = 210.0f;  // 3.5 s
constexpr float kBreathDepth = 0.008f;   // the largest rise, a share of the height above the anchor
constexpr float kTwoPi = 6.2831853f;
// Target pixels beyond this (2^30) on either side are as far as any rectangle reaches: sums of
// two stay inside 32 bits.
constexpr double kFarthestPixel = 1073741824.0;

std::string Text(const char* text) { return text ? text : "(null)"; }

uint32_t Argb(float alpha, uint32_t r, uint32_t g, uint32_t b) {
  const uint32_t a = static_cast<uint32_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
  return a << 24 | r << 16 | g << 8 | b;
}

}  // namespace

std::string EmoteNumber(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

EmoteStandInPlayer::EmoteStandInPlayer(std::shared_ptr<EmoteDeviceShared> device, EmoteData data)
    : device_(std::move(device)), data_(std::move(data)), runs_(data_.timelines.size()),
      drawn_(data_.timelines.size(), false) {
  for (uint32_t i = 0; i < data_.timelines.size(); ++i) {
    (data_.timelines[i].kind == EmoteTimelineKind::kPose ? mainTimelines_ : diffTimelines_).push_back(i);
    if (restFace_ < 0 && data_.timelines[i].kind == EmoteTimelineKind::kFace) restFace_ = static_cast<int>(i);
  }
  bool first = true;
  for (const EmotePicture& picture : data_.pictures) {
    const float left = static_cast<float>(int64_t{picture.x} - data_.anchorX);
    const float top = static_cast<float>(int64_t{picture.y} - data_.anchorY);
    const float box[4] = {left, top, left + static_cast<float>(picture.width), top + static_cast<float>(picture.height)};
    for (int i = 0; i < 4; ++i)
      pictureBox_[i] = first ? box[i] : i < 2 ? std::min(pictureBox_[i], box[i]) : std::max(pictureBox_[i], box[i]);
    first = false;
  }
  breathHeight_ = std::max(1.0f, -pictureBox_[1]);
}

EmoteStandInPlayer::~EmoteStandInPlayer() = default;

void EmoteStandInPlayer::Release() {
  device_->Log("Player.Release()");
  {
    std::lock_guard<std::mutex> lock(device_->mutex);
    // The drawing device frees its own textures when it goes; after the driver's release it may
    // be gone already.
    if (device_->render && device_->render == texturesOn_)
      for (const Textures& textures : textures_) {
        device_->render->DestroyTexture(textures.picture);
        device_->render->DestroyTexture(textures.silhouette);
      }
  }
  delete this;
}

void EmoteStandInPlayer::Show() {
  device_->Log("Show()");
  shown_ = true;
}

void EmoteStandInPlayer::Hide() {
  device_->Log("Hide()");
  shown_ = false;
}

void EmoteStandInPlayer::SetColour(uint32_t colour, uint32_t reserved1, uint32_t reserved2) {
  char entry[64];
  std::snprintf(entry, sizeof entry, "SetColour(0x%08X, %u, %u)", colour, reserved1, reserved2);
  device_->Log(entry);
  colour_ = colour;
}

uint32_t EmoteStandInPlayer::GetLoadedDataVersion() {
  device_->Log("GetLoadedDataVersion()");
  return data_.version;
}

void EmoteStandInPlayer::SetVariable(const char* name, float value, uint32_t reserved1, uint32_t reserved2) {
  device_->Log("SetVariable(" + Text(name) + ", " + EmoteNumber(value) + ", " + std::to_string(reserved1) + ", " +
               std::to_string(reserved2) + ")");
  if (name && std::strcmp(name, "face_talk") == 0 && !std::isnan(value)) talk_ = std::clamp(value, 0.0f, 1.0f);
}

uint32_t EmoteStandInPlayer::GetMainTimelineCount() {
  device_->Log("GetMainTimelineCount()");
  return static_cast<uint32_t>(mainTimelines_.size());
}

const char* EmoteStandInPlayer::GetMainTimelineLabel(uint32_t index) {
  device_->Log("GetMainTimelineLabel(" + std::to_string(index) + ")");
  return index < mainTimelines_.size() ? data_.timelines[mainTimelines_[index]].label.c_str() : "";
}

uint32_t EmoteStandInPlayer::GetDiffTimelineCount() {
  device_->Log("GetDiffTimelineCount()");
  return static_cast<uint32_t>(diffTimelines_.size());
}

const char* EmoteStandInPlayer::GetDiffTimelineLabel(uint32_t index) {
  device_->Log("GetDiffTimelineLabel(" + std::to_string(index) + ")");
  return index < diffTimelines_.size() ? data_.timelines[diffTimelines_[index]].label.c_str() : "";
}

int EmoteStandInPlayer::Find(const char* label) const {
  if (!label) return -1;
  for (size_t i = 0; i < data_.timelines.size(); ++i)
    if (data_.timelines[i].label == label) return static_cast<int>(i);
  return -1;
}

void EmoteStandInPlayer::PlayTimeline(const char* label, uint32_t flags) {
  device_->Log("PlayTimeline(" + Text(label) + ", " + std::to_string(flags) + ")");
  const int found = Find(label);
  if (found < 0 || data_.timelines[found].kind == EmoteTimelineKind::kPose) return;
  Run& run = runs_[found];
  if (run.playing && !(flags & kEmoteTimelineRestart)) return;
  run = Run{true, 0.0f, 1.0f};
  if (data_.timelines[found].kind == EmoteTimelineKind::kFace) {
    if (face_ >= 0) drawn_[face_] = false;
    face_ = found;
  }
  drawn_[found] = true;
}

bool EmoteStandInPlayer::IsTimelinePlaying(const char* label) {
  device_->Log("IsTimelinePlaying(" + Text(label) + ")");
  const int found = Find(label);
  return found >= 0 && runs_[found].playing;
}

void EmoteStandInPlayer::StopTimeline(const char* label) {
  device_->Log("StopTimeline(" + Text(label) + ")");
  const int found = Find(label);
  if (found < 0) return;
  runs_[found].playing = false;
  drawn_[found] = false;
  if (found == face_) face_ = -1;
  if (found == pose_) pose_ = -1;
}

void EmoteStandInPlayer::StartMainTimeline(const char* label, float frameRate, float speed) {
  device_->Log("StartMainTimeline(" + Text(label) + ", " + EmoteNumber(frameRate) + ", " + EmoteNumber(speed) + ")");
  const int found = Find(label);
  if (found < 0 || data_.timelines[found].kind != EmoteTimelineKind::kPose) return;
  const float perTick = frameRate * speed / kTicksPerSecond;
  runs_[found] = Run{true, 0.0f, perTick > 0.0f ? perTick : 0.0f};
  if (pose_ >= 0) drawn_[pose_] = false;
  pose_ = found;
  drawn_[found] = true;
}

void EmoteStandInPlayer::EndMainTimeline(const char* label, float frameRate, float speed) {
  device_->Log("EndMainTimeline(" + Text(label) + ", " + EmoteNumber(frameRate) + ", " + EmoteNumber(speed) + ")");
  const int found = Find(label);
  if (found >= 0 && data_.timelines[found].kind == EmoteTimelineKind::kPose) runs_[found].playing = false;
}

void EmoteStandInPlayer::HoldIdleMotion() {
  device_->Log("HoldIdleMotion()");
  idleHeld_ = true;
  idleFrames_ = 0.0f;
  breathScale_ = 1.0f;
}

void EmoteStandInPlayer::ResetIdleMotion() {
  device_->Log("ResetIdleMotion()");
  idleHeld_ = false;
  idleFrames_ = 0.0f;
  breathScale_ = 1.0f;
}

void EmoteStandInPlayer::FinishTimelines() {
  device_->Log("FinishTimelines()");
  for (size_t i = 0; i < runs_.size(); ++i)
    if (runs_[i].playing && !data_.timelines[i].loop)
      runs_[i].position = static_cast<float>(data_.timelines[i].lengthFrames);
}

void EmoteStandInPlayer::Progress(float frames) {
  device_->Log("Progress(" + EmoteNumber(frames) + ")");
  if (!(frames >= 0.0f) || std::isinf(frames)) frames = 0.0f;
  for (size_t i = 0; i < runs_.size(); ++i) {
    Run& run = runs_[i];
    if (!run.playing) continue;
    const float length = static_cast<float>(data_.timelines[i].lengthFrames);
    run.position += frames * run.framesPerTick;
    if (run.position < length) continue;
    if (!data_.timelines[i].loop) {
      run.position = length;
      run.playing = false;
    } else {
      run.position = length > 0.0f ? std::fmod(run.position, length) : 0.0f;
    }
  }
  if (!idleHeld_) {
    // Wrapped at a common multiple of both periods so that the phase stays exact in a long run.
    idleFrames_ = std::fmod(idleFrames_ + frames, kBlinkPeriod * kBreathPeriod);
    // The top rises by whole pixels: between two steps the character looks the same, and a
    // frame showing nothing else that moves need not be drawn again.
    const float rise = kBreathDepth * 0.5f * (1.0f - std::cos(kTwoPi * idleFrames_ / kBreathPeriod));
    breathScale_ = 1.0f + std::round(rise * breathHeight_) / breathHeight_;
  }
}

void EmoteStandInPlayer::UploadTextures(IRenderDevice* render) {
  const uint64_t generation = render->GetTextureGeneration();
  const bool fresh = texturesOn_ != render;
  if (!fresh && generation == uploadedGeneration_ && device_->lostCount == uploadedLostCount_) return;
  if (fresh) {
    textures_.assign(data_.pictures.size(), Textures{});
    texturesOn_ = render;
  }
  std::vector<uint8_t> white;
  for (size_t i = 0; i < data_.pictures.size(); ++i) {
    const EmotePicture& picture = data_.pictures[i];
    const int32_t width = static_cast<int32_t>(picture.width);
    const int32_t height = static_cast<int32_t>(picture.height);
    Textures& textures = textures_[i];
    if (!textures.picture) textures.picture = render->CreateTexture(width, height, false);
    if (!textures.silhouette) textures.silhouette = render->CreateTexture(width, height, false);
    white = picture.pixels;
    for (size_t p = 0; p < white.size(); p += 4) white[p] = white[p + 1] = white[p + 2] = 255;
    const Rect area{0, 0, width, height};
    if (textures.picture) render->UpdateTexture(textures.picture, area, picture.pixels.data(), width * 4);
    if (textures.silhouette) render->UpdateTexture(textures.silhouette, area, white.data(), width * 4);
  }
  uploadedGeneration_ = generation;
  uploadedLostCount_ = device_->lostCount;
}

bool EmoteStandInPlayer::TexturesReady(IRenderDevice* render) const {
  return texturesOn_ == render && render->GetTextureGeneration() == uploadedGeneration_ &&
         device_->lostCount == uploadedLostCount_;
}

const EmoteTimeline* EmoteStandInPlayer::ShownPose() const {
  // A character no pose runs on stands in its first pose's pictures, still: a model shows its
  // body at rest before any motion is played and after one is stopped.
  if (pose_ >= 0) return &data_.timelines[pose_];
  return mainTimelines_.empty() ? nullptr : &data_.timelines[mainTimelines_.front()];
}

const EmoteTimeline* EmoteStandInPlayer::ShownFace() const {
  // So with its face: one whose face timeline was stopped and none played after it (the first
  // change of a sub timeline stops the face the character was set up with) wears its first
  // face, as a model keeps a face of its own under its face timelines.
  const int shown = face_ >= 0 ? face_ : restFace_;
  return shown >= 0 ? &data_.timelines[shown] : nullptr;
}

void EmoteStandInPlayer::PictureCorners(const float world[16], uint32_t picture, QuadCorner corners[4]) const {
  const EmotePicture& source = data_.pictures[picture];
  // In 64 bits: a file may place a picture anywhere in the 32-bit range on either side.
  const float left = static_cast<float>(int64_t{source.x} - data_.anchorX);
  const float top = static_cast<float>(int64_t{source.y} - data_.anchorY);
  const float right = left + static_cast<float>(source.width);
  const float bottom = top + static_cast<float>(source.height);
  const float width = static_cast<float>(source.width);
  const float height = static_cast<float>(source.height);
  const float local[4][4] = {{left, top, 0, 0}, {right, top, width, 0}, {right, bottom, width, height},
                             {left, bottom, 0, height}};
  for (int i = 0; i < 4; ++i) {
    const float x = local[i][0];
    const float y = local[i][1] * breathScale_;
    corners[i].x = x * world[0] + y * world[4] + world[12];
    corners[i].y = x * world[1] + y * world[5] + world[13];
    corners[i].u = local[i][2];
    corners[i].v = local[i][3];
  }
}

bool EmoteStandInPlayer::CopyAsPixels(IRenderDevice* render, uint32_t picture, const QuadCorner corners[4]) {
  const EmotePicture& source = data_.pictures[picture];
  const QuadCorner &c0 = corners[0], &c1 = corners[1], &c2 = corners[2], &c3 = corners[3];
  // Upright at its own size on whole pixels, in its own colours: a copy of its pixels.
  const float width = static_cast<float>(source.width), height = static_cast<float>(source.height);
  if (c0.colour != 0xFFFFFFFFu || c0.x != std::floor(c0.x) || c0.y != std::floor(c0.y) || c1.x != c0.x + width ||
      c1.y != c0.y || c2.x != c1.x || c2.y != c0.y + height || c3.x != c0.x || c3.y != c2.y)
    return false;
  if (std::abs(c0.x) > kFarthestPixel || std::abs(c0.y) > kFarthestPixel) return false;
  const Rect placed{static_cast<int32_t>(c0.x), static_cast<int32_t>(c0.y), static_cast<int32_t>(c2.x),
                    static_cast<int32_t>(c2.y)};
  // Setting the target brought the viewport of its whole area.
  const Rect shown = Intersection(placed, render->GetViewport());
  if (IsEmpty(shown)) return true;
  const size_t first = (size_t(shown.top - placed.top) * source.width + size_t(shown.left - placed.left)) * 4;
  return render->UpdateTexture(device_->target, shown, source.pixels.data() + first, intptr_t{source.width} * 4) ==
         kRenderOk;
}

void EmoteStandInPlayer::DrawPicture(IRenderDevice* render, const float world[16], uint32_t picture, float alpha) {
  if (picture >= data_.pictures.size() || alpha <= 0.0f) return;
  const Textures& textures = textures_[picture];
  if (!textures.picture) return;
  QuadCorner corners[4];
  PictureCorners(world, picture, corners);
  // 0x80 in a channel is the picture as it is; below darkens, above fades towards white, drawn as
  // the white silhouette over the picture.
  const uint32_t r = colour_ >> 24 & 0xFF, g = colour_ >> 16 & 0xFF, b = colour_ >> 8 & 0xFF;
  const float opacity = static_cast<float>(colour_ & 0xFF) / 255.0f * alpha;
  auto scale = [](uint32_t c) { return std::min<uint32_t>(c, 128) * 255 / 128; };
  const uint32_t multiply = Argb(opacity, scale(r), scale(g), scale(b));
  for (QuadCorner& corner : corners) corner.colour = multiply;
  // A picture put in place of what lies in the target, on a device that draws with the processor,
  // goes in as its pixels: the device's own copy streams past the cache, and the target is read
  // again straight after, to go on the screen.
  if (!(replaceNext_ && copiesAsPixels_ && CopyAsPixels(render, picture, corners)))
    render->DrawQuad(textures.picture, corners, replaceNext_ ? QuadBlend::kOpaque : QuadBlend::kAlpha);
  replaceNext_ = false;
  const uint32_t strongest = std::max({r, g, b});
  if (strongest > 128 && textures.silhouette) {
    const float whiteness = static_cast<float>(strongest - 128) / 127.0f;
    for (QuadCorner& corner : corners) corner.colour = Argb(opacity * whiteness, 255, 255, 255);
    render->DrawQuad(textures.silhouette, corners, QuadBlend::kAlpha);
  }
}

bool EmoteStandInPlayer::GetDrawnBounds(Rect* bounds) {
  device_->Log("GetDrawnBounds()");
  if (!bounds) return false;
  std::lock_guard<std::mutex> lock(device_->mutex);
  const float* world = device_->world;
  // The box at rest and at the deepest breath, so that the idle motion stays inside.
  float lowX = 0.0f, lowY = 0.0f, highX = 0.0f, highY = 0.0f;
  bool first = true;
  for (float breath : {1.0f, 1.0f + kBreathDepth})
    for (int corner = 0; corner < 4; ++corner) {
      const float x = pictureBox_[corner == 1 || corner == 2 ? 2 : 0];
      const float y = pictureBox_[corner >= 2 ? 3 : 1] * breath;
      const float tx = x * world[0] + y * world[4] + world[12];
      const float ty = x * world[1] + y * world[5] + world[13];
      lowX = first ? tx : std::min(lowX, tx);
      lowY = first ? ty : std::min(lowY, ty);
      highX = first ? tx : std::max(highX, tx);
      highY = first ? ty : std::max(highY, ty);
      first = false;
    }
  if (!std::isfinite(lowX) || !std::isfinite(lowY) || !std::isfinite(highX) || !std::isfinite(highY)) return false;
  // A pixel more on every side: a quad's edge through a pixel's centre may or may not take it.
  auto clampOut = [](double value) { return static_cast<int32_t>(std::clamp(value, -kFarthestPixel, kFarthestPixel)); };
  *bounds = Rect{clampOut(std::floor(lowX) - 1.0), clampOut(std::floor(lowY) - 1.0), clampOut(std::ceil(highX) + 1.0),
                 clampOut(std::ceil(highY) + 1.0)};
  return true;
}

bool EmoteStandInPlayer::GetReplacedArea(Rect* area) {
  device_->Log("GetReplacedArea()");
  if (!area) return false;
  std::lock_guard<std::mutex> lock(device_->mutex);
  IRenderDevice* render = device_->render;
  // Only a target of the character's own takes the bottom picture in place of its pixels, and
  // only a picture at full opacity whose texture the draw finds made is sure to be drawn.
  if (!render || !device_->target || !shown_ || (colour_ & 0xFF) != 0xFF || !TexturesReady(render)) return false;
  const EmoteTimeline* pose = ShownPose();
  if (!pose || pose->layers.empty()) return false;
  const uint32_t base = pose->layers.front();
  if (base >= data_.pictures.size() || !textures_[base].picture) return false;
  const float* world = device_->world;
  // Upright (perhaps mirrored or scaled): a turned quad covers no rectangle of whole pixels.
  if (world[1] != 0.0f || world[4] != 0.0f) return false;
  QuadCorner corners[4];
  PictureCorners(world, base, corners);
  float left = corners[0].x, top = corners[0].y, right = corners[0].x, bottom = corners[0].y;
  bool whole = true;
  for (const QuadCorner& corner : corners) {
    left = std::min(left, corner.x);
    top = std::min(top, corner.y);
    right = std::max(right, corner.x);
    bottom = std::max(bottom, corner.y);
    whole = whole && corner.x == std::floor(corner.x) && corner.y == std::floor(corner.y);
  }
  if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom)) return false;
  // A quad on whole pixels is a plain copy of exactly its pixels; one resampled may land its
  // edges a pixel or so either way, so that only what lies well inside is sure to be covered.
  const double margin = whole ? 0.0 : 2.0;
  auto clampIn = [](double value) { return static_cast<int32_t>(std::clamp(value, -kFarthestPixel, kFarthestPixel)); };
  const Rect covered{clampIn(std::ceil(left) + margin), clampIn(std::ceil(top) + margin),
                     clampIn(std::floor(right) - margin), clampIn(std::floor(bottom) - margin)};
  if (IsEmpty(covered)) return false;
  *area = covered;
  return true;
}

bool EmoteStandInPlayer::EyesClosed() const {
  return !idleHeld_ && std::fmod(idleFrames_, kBlinkPeriod) >= kBlinkPeriod - kBlinkClosed;
}

uint64_t EmoteStandInPlayer::GetDrawnState() {
  device_->Log("GetDrawnState()");
  std::lock_guard<std::mutex> lock(device_->mutex);
  StateDigest digest;
  digest.Add(shown_).Add(pose_).Add(face_).Add(colour_).Add(talk_).Add(breathScale_).Add(EyesClosed());
  for (size_t i = 0; i < data_.timelines.size(); ++i)
    if (data_.timelines[i].kind == EmoteTimelineKind::kSub) digest.Add(static_cast<bool>(drawn_[i]));
  return digest.Value();
}

void EmoteStandInPlayer::Draw() {
  device_->Log("Draw()");
  std::lock_guard<std::mutex> lock(device_->mutex);
  IRenderDevice* render = device_->render;
  if (!render) return;
  if (device_->target) render->SetRenderTarget(device_->target);
  if (!shown_) return;
  UploadTextures(render);
  const float* world = device_->world;
  // A render target of the device is the character's own, cleared by its owner around what the
  // character covers: the bottom picture replaces what lies there rather than blending over it.
  // The target then holds the pictures' own colours at their soft edges, not colours already
  // multiplied by their opacity, which blending the target onto the screen would darken again;
  // and a copy costs a fraction of a blend.
  replaceNext_ = device_->target != 0;
  copiesAsPixels_ = replaceNext_ && render->GetCaps().software;

  const EmoteTimeline* pose = ShownPose();
  const EmoteTimeline* face = ShownFace();
  if (pose)
    for (uint32_t picture : pose->layers) DrawPicture(render, world, picture, 1.0f);
  if (face)
    for (uint32_t picture : face->layers) DrawPicture(render, world, picture, 1.0f);
  // The face's eyes and mouth when it has them, else the pose's.
  auto pick = [&](uint32_t EmoteTimeline::*field) {
    if (face && face->*field != kEmoteNoPicture) return face->*field;
    return pose ? pose->*field : kEmoteNoPicture;
  };
  if (EyesClosed())
    DrawPicture(render, world, pick(&EmoteTimeline::eyesClosed), 1.0f);
  DrawPicture(render, world, pick(&EmoteTimeline::mouthClosed), 1.0f);
  DrawPicture(render, world, pick(&EmoteTimeline::mouthOpen), talk_);
  for (size_t i = 0; i < data_.timelines.size(); ++i)
    if (drawn_[i] && data_.timelines[i].kind == EmoteTimelineKind::kSub)
      for (uint32_t picture : data_.timelines[i].layers) DrawPicture(render, world, picture, 1.0f);
}

}  // namespace platform
