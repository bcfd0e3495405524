/*
 * Plays movies from the movie archive, either a whole member or a segment driven by a list of
 * commands. For a segment, the named entry is loaded into the list, the movie it names becomes a
 * graph drawing through render_, and RunCommands sets the range to play. When the graph reports an
 * event, a message is posted to the window, and on a completion the main thread runs on through
 * the list from index_. Create has to come first, since it opens the archive and hooks the window.
 */
#include "media/media_stream.h"

#include <utility>
#include <vector>

#include "frame/archive_manager.h"
#include "frame/exceptions.h"
#include "frame/game_archives.h"
#include "frame/screen_sizes.h"
#include "frame/settings.h"
#include "frame/user_config.h"
#include "frame/view.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "media/direct_sound.h"
#include "media/media_file.h"
#include "platform/text_codec.h"
#include "script/ifunc.h"
#include "script/script_flags.h"

namespace {

// A member of the movie archive as the graph's byte source.
std::shared_ptr<platform::IMovieByteSource> OpenArchiveMember(CArchiveManager& archive, const std::string& name,
                                                              std::string* error) {
  auto file = std::make_shared<CMediaFile>();
  try {
    if (OpenMovieMember(archive, IsMovieArchiveEncoded(), name, file.get()) != 0) {
      if (error) *error = name + ": not a movie member";
      return nullptr;
    }
  } catch (const CString&) {
    if (error) *error = name + ": no such member";
    return nullptr;
  }
  return MakeMovieByteSource(std::move(file));
}

MovieGraphFactory& GraphFactory() {
  static MovieGraphFactory factory = platform::OpenMovieGraph;
  return factory;
}
MovieSourceOpener& SourceOpener() {
  static MovieSourceOpener opener = OpenArchiveMember;
  return opener;
}

// How long one look at the graph's state waits before it looks again.
constexpr uint32_t kStatePollMs = 50;

// While a movie plays, the modal loops keep turning without their idle pause, so that the main
// thread serves the graph's events and redraws the pictures as they come; the movie library's
// pause lifts the mark and its resume puts it back.
void MarkMoviePlaying(bool playing) { SetStatusFlags(CScriptFlags::kStatusNoIdlePause, playing); }

}  // namespace

void SetMovieGraphFactory(MovieGraphFactory factory) {
  GraphFactory() = factory ? std::move(factory) : MovieGraphFactory(platform::OpenMovieGraph);
}
void SetMovieSourceOpener(MovieSourceOpener opener) {
  SourceOpener() = opener ? std::move(opener) : MovieSourceOpener(OpenArchiveMember);
}

void CMovieEffect::Receive(const std::string& text, bool flag) {
  text_ = text;
  flag_ = flag;
  ++count_;
}

void CMovieEffect::Reset() {
  text_.clear();
  flag_ = false;
  count_ = 0;
}

CMediaStream::CMediaStream() = default;

CMediaStream::~CMediaStream() {
  Halt();
  if (hooked_) {
    // The hook is removed only from the window it was put on; the view may have another window by
    // now.
    if (CTalvirView* view = FindView(); view && view->GetHandle() == hookedWindow_) view->GetHooks().Remove(this);
  }
}

void CMediaStream::Create() {
  archive_ = std::make_unique<CArchiveManager>(GetMovieArchiveName(), IsMovieArchiveEncoded() ? 1 : 0, 0);
  effect_ = std::make_unique<CMovieEffect>();
  layer_.reset(CreateSpriteLayer(0));
  const ScreenSize screen = GetOriginalScreenSize();
  if (!layer_ || !layer_->Create(0, 0, screen.width, screen.height, CSprite::kNoPriority)) {
    throw CExecException(platform::Sjis("Media File の作成に失敗しました"));
  }
  volume_ = UserSettings().GetMusicVolume();
  // Hooked last, so that the throw above cannot leave a hook to an unfinished object.
  if (CTalvirView* view = FindView()) {
    view->GetHooks().Add(this);
    hookedWindow_ = view->GetHandle();
    hooked_ = true;
  }
}

// Without frame support, time is counted at 30 frames a second in ten-millionths of a second:
// frame 45 becomes 15000000. The product is made in 64 bits because it passes 32 bits from frame
// 430 on.
int64_t CMediaStream::ToGraphTime(uint32_t frame, bool frames) {
  return frames ? int64_t{frame} : static_cast<int64_t>(uint64_t{frame} * 10'000'000u / 30u);
}

bool CMediaStream::ReadEntry(const std::string& name, int32_t segment) {
  if (!archive_) return false;
  std::vector<uint8_t> bytes;
  try {
    archive_->OpenFile(name);
    bytes.resize(archive_->GetSize());
    if (!bytes.empty()) archive_->Read(bytes.data());
  } catch (const CString&) {
    // A missing or unreadable member fails the play as a damaged one does.
    archive_->CloseFile();
    return false;
  }
  archive_->CloseFile();
  return list_.Load(bytes, segment, nullptr);
}

bool CMediaStream::BuildGraph(const std::string& member) {
  // The pictures go to the document's sprite layer 0, the screen's own picture, until the player's
  // cross-fade gives the renderer another target.
  if (!render_) render_ = std::make_unique<CVideoRender>(nullptr);
  if (!GraphFactory() || !SourceOpener() || !archive_) return false;
  std::string error;
  std::shared_ptr<platform::IMovieByteSource> source = SourceOpener()(*archive_, member, &error);
  if (!source) return false;
  platform::MovieGraphOptions options;
  options.sound = GetSoundDevice();
  graph_ = GraphFactory()(std::move(source), render_.get(), options, &error);
  if (!graph_) return false;
  // Positions are given in frames if the graph takes them, else in time; ToGraphTime follows this
  // choice.
  frameFormat_ = graph_->SetTimeFormat(true) == platform::kMovieOk;
  if (!frameFormat_) graph_->SetTimeFormat(false);
  // The notification comes on the graph's thread: the main thread's hook runs the commands.
  const WindowHandle window = hookedWindow_;
  // The callback holds copies of plain values and does not touch the stream from the graph's
  // thread; OnMessage only compares the address.
  const uintptr_t self = reinterpret_cast<uintptr_t>(this);
  graph_->SetEventNotify([window, self] {
    if (window) platform::PostAppMessage(window, kGraphMessage, self, 0);
  });
  return true;
}

// A setting other than 1 hides the pictures, but the graph still runs.
void CMediaStream::SetRendererFlags() {
  const uint32_t shown = GetConfigInt("/Config/Movie/Play", 1) == 1 ? CVideoRender::kShown : CVideoRender::kHidden;
  render_->SetFlags(shown | CVideoRender::kDrawing);
}

// May come before a graph exists: BuildGraph keeps a renderer already made, and with it the mode
// set here.
void CMediaStream::SetCopyMode(CVideoRender::CopyMode mode, uint32_t key) {
  if (!render_) render_ = std::make_unique<CVideoRender>(nullptr);
  render_->SetCopyMode(mode, key);
}

int CMediaStream::PrepareSegment(const std::string& name, int32_t segment) {
  // Stop clears name_ and segment_, so it must come before they are set.
  Stop();
  name_ = name;
  segment_ = segment;
  if (!ReadEntry(name, segment) || !BuildGraph(list_.GetMovieName())) return 0;
  SetRendererFlags();
  graph_->SetVolume(volume_);
  flags_ |= kPrepared;
  return 1;
}

int CMediaStream::PlaySegment(const std::string& name, int32_t segment) {
  if (!PrepareSegment(name, segment)) return 0;
  // Set before the commands run, or effects ahead of the first play command could be skipped. The
  // graph starts only after RunCommands has had the chance to set that command's range.
  flags_ |= kHandlingCompletion;
  RunCommands();
  graph_->Run();
  MarkMoviePlaying(true);
  WaitState(platform::MovieState::kRunning);
  return 1;
}

int CMediaStream::Play(const std::string& name) {
  Stop();
  name_ = name;
  // The negative segment_ makes HandleGraphEvents take a completion as the end of the movie
  // instead of running commands.
  segment_ = -1;
  if (!BuildGraph(name)) return 0;
  SetRendererFlags();
  flags_ |= kWholeMovie | kPrepared;
  MarkMoviePlaying(true);
  graph_->SetVolume(volume_);
  graph_->Run();
  WaitState(platform::MovieState::kRunning);
  return 1;
}

void CMediaStream::SeekSegment() {
  if (!graph_) return;
  // kWholeMovie alone does not switch the command list off: HandleGraphEvents also asks for a
  // negative segment_.
  flags_ |= kWholeMovie | kPrepared;
  const auto& commands = list_.GetCommands();
  // A prepared stream has not run its commands yet: the run positions it at its first play
  // command. Otherwise the current command is the play command the run stopped after.
  if (index_ == 0) {
    RunCommands();
    if (!graph_) return;
  } else if (index_ <= commands.size()) {
    SetPositions(commands[index_ - 1]);
  }
  render_->AddFlags(CVideoRender::kDrawing);
  graph_->Run();
  WaitState(platform::MovieState::kRunning);
}

void CMediaStream::Stop() {
  if (render_) render_->AddFlags(CVideoRender::kDrawing);
  MarkMoviePlaying(false);
  // A single received effect outlives the stop; from two on, the text, flag and count are cleared.
  if (effect_ && effect_->GetCount() > 1) effect_->Reset();
  name_.clear();
  segment_ = -1;
  Halt();
}

void CMediaStream::Halt() {
  if (graph_) {
    graph_->Stop();
    WaitState(platform::MovieState::kStopped);
    graph_.reset();
  }
  flags_ &= ~(kPrepared | kSwitchAtEnd | kWholeMovie);
  index_ = 0;
}

// Blocks the caller. kMovieFalse means the state has not settled yet, so the graph is asked again,
// each look waiting up to 50 ms, for as long as that answer comes; a failure code ends the wait.
bool CMediaStream::WaitState(platform::MovieState state) {
  if (!graph_) return false;
  for (;;) {
    platform::MovieState now = platform::MovieState::kStopped;
    const int32_t result = graph_->GetState(kStatePollMs, &now);
    if (result != platform::kMovieOk && result != platform::kMovieFalse) return false;
    if (result == platform::kMovieOk && now == state) return true;
    if (result == platform::kMovieOk) return false;  // settled in another state: it will not come
  }
}

int32_t CMediaStream::Pause() {
  if (!graph_) return platform::kMovieFail;
  const int32_t result = graph_->Pause();
  WaitState(platform::MovieState::kPaused);
  return result;
}

int32_t CMediaStream::Run() {
  if (!graph_) return platform::kMovieFail;
  const int32_t result = graph_->Run();
  WaitState(platform::MovieState::kRunning);
  return result;
}

void CMediaStream::SetVolume(int32_t volume) {
  volume_ = volume;
  if (graph_) graph_->SetVolume(volume);
}

void CMediaStream::SetPositions(const SegmentCommand& command) {
  graph_->SetPositions(ToGraphTime(command.start, frameFormat_), ToGraphTime(command.stop, frameFormat_));
}

// Runs commands until a play command has set its range, leaving index_ one past it for the next
// completion. With effect, play, repeat, the first call handles the effect, sets the range and
// leaves index_ at 2; the next finds the repeat, goes back to 0, handles the effect and sets the
// range again.
void CMediaStream::RunCommands() {
  const auto& commands = list_.GetCommands();
  // A list whose repeat comes before any play command would loop without end: it ends instead.
  bool playedSinceStart = false;
  // The flag is local, so whether a play command was passed in earlier calls is recovered from the
  // commands before index_.
  for (size_t i = 0; i < index_ && i < commands.size(); ++i) {
    if (commands[i].kind == static_cast<uint32_t>(SegmentCommandKind::kPlay)) playedSinceStart = true;
  }
  while (graph_ && index_ < commands.size()) {
    const SegmentCommand& command = commands[index_];
    switch (static_cast<SegmentCommandKind>(command.kind)) {
      case SegmentCommandKind::kPlay:
        SetPositions(command);
        ++index_;
        return;
      case SegmentCommandKind::kRepeat:
        // While kSwitchAtEnd is set a repeat counts as the end, which lets a looping segment hand
        // over to the follow-up.
        if (!(flags_ & kSwitchAtEnd) && playedSinceStart) {
          index_ = 0;
          playedSinceStart = false;
          continue;
        }
        [[fallthrough]];
      case SegmentCommandKind::kEnd:
        if (flags_ & kSwitchAtEnd) {
          flags_ &= ~kSwitchAtEnd;
          // The follow-up is started before this stream's own graph is stopped and dropped.
          if (followUp_) followUp_->SeekSegment();
          Stop();
        } else {
          flags_ &= ~kPrepared;
        }
        return;
      case SegmentCommandKind::kEffect:
        // Effects are passed on only once PlaySegment or a completion has set kHandlingCompletion;
        // otherwise they are stepped over. kEffectFlag goes with one effect and is then cleared.
        if (flags_ & kHandlingCompletion) {
          if (effect_) effect_->Receive(command.text, (flags_ & kEffectFlag) != 0);
          flags_ &= ~kEffectFlag;
        }
        ++index_;
        break;
      default:
        ++index_;
        break;
    }
  }
}

void CMediaStream::HandleGraphEvents() {
  int32_t code = 0;
  // The graph is tested each round because RunCommands can stop the stream and drop it.
  while (graph_ && graph_->GetEvent(&code)) {
    if (code != platform::kMovieEventComplete) continue;
    flags_ |= kHandlingCompletion;
    if (flags_ & kWholeMovie && segment_ < 0) {
      flags_ &= ~kPrepared;  // a whole movie has ended
    } else {
      RunCommands();
    }
  }
}

uint32_t CMediaStream::OnMessage(WindowHandle, uint32_t message, uintptr_t wParam, intptr_t) {
  // More than one stream can hook the same window; each answers only messages that carry its own
  // address.
  if (message != kGraphMessage || wParam != reinterpret_cast<uintptr_t>(this)) return 0;
  HandleGraphEvents();
  return 1;
}
