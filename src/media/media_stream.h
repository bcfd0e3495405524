// One movie stream: a movie graph over one movie member, a renderer into the stream's layer, and
// the run of a segment list's commands, which positions the graph at each play command and goes
// on at each completion. The graph's events reach the main thread as message 0x8001 to the main
// window, whose hook fetches them and runs the commands, so every command runs on the main thread.
//
// Graphs come from the factory set at start-up (the decoders of the platform layer); without one,
// opening a movie fails as a member that is not a movie does.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "frame/win_hook.h"
#include "media/segment_list.h"
#include "media/video_render.h"
#include "platform/movie_graph.h"
#include "script/ifunc.h"

class CArchiveManager;
class CSpriteLayer;

// Builds a graph for a byte source: platform::OpenMovieGraph, unless a test sets its own (null
// puts the real one back).
using MovieGraphFactory = std::function<std::unique_ptr<platform::IMovieGraph>(
    std::shared_ptr<platform::IMovieByteSource>, platform::IMovieFrameSink*, const platform::MovieGraphOptions&,
    std::string*)>;
void SetMovieGraphFactory(MovieGraphFactory factory);
// Opens a movie member of the movie archive as the graph's byte source (null with the reason
// when it cannot be opened): the archive's member through a media file, unless a test sets its
// own (null puts the real one back).
using MovieSourceOpener =
    std::function<std::shared_ptr<platform::IMovieByteSource>(CArchiveManager&, const std::string&, std::string*)>;
void SetMovieSourceOpener(MovieSourceOpener opener);

// The stream's effect function: receives the text of each effect command with the flag handed
// along with it. What an effect does with its text is the game's affair; the object keeps the
// last text and flag and how many it has received.
class CMovieEffect final : public IFunc {
 public:
  // Effects are handed over by the stream, never called from a script.
  void Execute(CScript*) override {}
  void Receive(const std::string& text, bool flag);
  void Reset();
  const std::string& GetText() const { return text_; }
  bool GetFlag() const { return flag_; }
  uint32_t GetCount() const { return count_; }

 private:
  std::string text_;
  bool flag_ = false;
  uint32_t count_ = 0;
};

class CMediaStream final : public IWinHook {
 public:
  static constexpr uint32_t kGraphMessage = 0x8001;
  enum : uint32_t {
    kPrepared = 1u << 0,
    kSwitchAtEnd = 1u << 27,
    kWholeMovie = 1u << 29,
    kEffectFlag = 1u << 30,
    kHandlingCompletion = 1u << 31,
  };

  CMediaStream();
  ~CMediaStream() override;

  // The stream's layer (type 0, the logical screen's size), its movie archive, its volume (the
  // music volume); hooks itself to the main window. Throws CExecException when a part cannot be made.
  void Create();

  int Play(const std::string& name);
  int PlaySegment(const std::string& name, int32_t segment);
  int PrepareSegment(const std::string& name, int32_t segment);
  void SeekSegment();
  void Stop();
  // Waits until the graph reports the state; false when there is no graph or it fails.
  bool WaitState(platform::MovieState state);
  int32_t Pause();
  int32_t Run();

  // The hook: graph events on kGraphMessage (wParam is the stream).
  uint32_t OnMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  // Fetches the graph's events and runs the commands on each completion.
  void HandleGraphEvents();

  void SetVolume(int32_t volume);
  int32_t GetVolume() const { return volume_; }
  bool IsPrepared() const { return (flags_ & kPrepared) != 0; }
  uint32_t GetFlags() const { return flags_; }
  void SetFlags(uint32_t bits) { flags_ |= bits; }
  void SetFollowUp(CMediaStream* stream) { followUp_ = stream; }
  void SetEffectFlag() { flags_ |= kEffectFlag; }
  CVideoRender& GetRenderer() { return *render_; }
  CSpriteLayer* GetLayer() { return layer_.get(); }
  CMovieEffect* GetEffect() { return effect_.get(); }
  void SetCopyMode(CVideoRender::CopyMode mode, uint32_t key);

  // Frame to the graph's unit: frames, or 100 ns at 30 frames a second (rounded down).
  static int64_t ToGraphTime(uint32_t frame, bool frames);

 private:
  bool ReadEntry(const std::string& name, int32_t segment);
  bool BuildGraph(const std::string& member);
  void SetRendererFlags();
  void RunCommands();
  void Halt();
  void SetPositions(const SegmentCommand& command);

  std::unique_ptr<platform::IMovieGraph> graph_;
  std::unique_ptr<CVideoRender> render_;
  std::unique_ptr<CSpriteLayer> layer_;
  std::unique_ptr<CArchiveManager> archive_;
  std::unique_ptr<CMovieEffect> effect_;
  CSpriteLayer* target_ = nullptr;
  CMediaStream* followUp_ = nullptr;
  std::string name_;
  int32_t segment_ = -1;
  uint32_t index_ = 0;
  int32_t volume_ = 0;
  bool frameFormat_ = true;
  CSegmentList list_;
  uint32_t flags_ = 0;
  WindowHandle hookedWindow_ = 0;
  bool hooked_ = false;
};
