/*
 * Tests movie playback above the graph: reading segment lists, copying pictures into layers,
 * stepping a stream through its commands, cross-fading a player between two streams, and applying
 * volumes. The stream fixture replaces the source opener and the graph factory with fakes, so
 * nothing is decoded; a test calls Complete on the fake graph and then has the stream handle the
 * event, which moves it to its next command. The opener, factory, movie control and render system
 * are set globally, so each has to be cleared before the objects it refers to go away.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/archive_writer.h"
#include "frame/exceptions.h"
#include "frame/render_lock.h"
#include "frame/user_config.h"
#include "graphics/direct3d_app.h"
#include "graphics/fake_render_system.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "media/media_stream.h"
#include "media/movie_player.h"
#include "media/segment_list.h"
#include "media/video_render.h"
#include "platform/text_codec.h"
#include "script/fake_script_document.h"
#include "script/func_screen.h"
#include "script/game_parts.h"
#include "script/ifunc.h"
#include "script/movie_control.h"
#include "script/script_flags.h"
#include "support/app_fixture.h"
#include "support/fake_movie_graph.h"
#include "support/recording_movie_control.h"

namespace {

// One command of a segment list. In these tests kind 0 plays frames start to stop, 3 ends the
// movie, 4 repeats the list from its beginning and 5 sets the effect text.
struct Cmd {
  uint32_t kind;
  uint32_t start = 0;
  uint32_t stop = 0;
  std::string text = {};
};

// Overwrites four bytes in place, lowest byte first; the vector must already reach at + 4.
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A segment-list member naming movie.mpg with one command list per segment.
std::vector<uint8_t> SegmentMember(const std::vector<std::vector<Cmd>>& segments) {
  // The new vector is all zeros, which supplies the NUL after the nine name bytes copied below
  // without one.
  std::vector<uint8_t> bytes(CSegmentList::kTableOffset + 4 * segments.size());
  std::memcpy(&bytes[4], "movie.mpg", 9);
  for (size_t s = 0; s < segments.size(); ++s) {
    // The table entry is the member's current size, counted from its start, so it has to be taken
    // before the segment's commands are appended.
    PutU32(bytes, CSegmentList::kTableOffset + 4 * s, static_cast<uint32_t>(bytes.size()));
    for (const Cmd& c : segments[s]) {
      // An index is kept because resize can move the bytes. The text goes in without a length
      // check and must fit in what is left of the command after its first 12 bytes.
      const size_t at = bytes.size();
      bytes.resize(at + CSegmentList::kCommandBytes);
      PutU32(bytes, at, c.kind);
      PutU32(bytes, at + 4, c.start);
      PutU32(bytes, at + 8, c.stop);
      std::memcpy(&bytes[at + 12], c.text.data(), c.text.size());
    }
  }
  return bytes;
}

TEST(SegmentList, ReadsTheNamedSegmentUpToItsEnd) {
  // Segment 1 is loaded, so the commands of segment 0 must not appear, nor the play of 99 to 100
  // behind the repeat. The repeat itself is kept, which makes three commands.
  const auto member = SegmentMember({{{0, 1, 2}, {3}}, {{5, 0, 0, "flash"}, {0, 10, 20}, {4}, {0, 99, 100}}});
  CSegmentList list;
  ASSERT_TRUE(list.Load(member, 1, nullptr));
  EXPECT_EQ(list.GetMovieName(), "movie.mpg");
  ASSERT_EQ(list.GetCommands().size(), 3u);  // stops at the repeat
  EXPECT_EQ(list.GetCommands()[0].text, "flash");
  EXPECT_EQ(list.GetCommands()[1].start, 10u);
  EXPECT_EQ(list.GetCommands()[1].stop, 20u);
}

TEST(SegmentList, DamagedMembersAreRefused) {
  const auto good = SegmentMember({{{0, 1, 2}, {3}}});
  auto noNul = good;
  // Fills the whole name field, so no terminator is left inside it.
  std::memset(&noNul[4], 'a', CSegmentList::kNameBytes);
  auto offsetOutside = good;
  PutU32(offsetOutside, CSegmentList::kTableOffset, 0xFFFFFF00u);
  auto offsetIntoTable = good;
  // Offset 8 is inside the member but falls in the name field, ahead of any command.
  PutU32(offsetIntoTable, CSegmentList::kTableOffset, 8);
  auto noEnd = good;
  noEnd.resize(noEnd.size() - CSegmentList::kCommandBytes);  // the end command is gone
  auto cutCommand = good;
  cutCommand.resize(cutCommand.size() - 1);
  struct Case {
    const char* what;
    std::vector<uint8_t> member;
    int32_t segment;
  } cases[] = {
      {"shorter than the name field", std::vector<uint8_t>(100), 0},
      {"name without NUL", noNul, 0},
      {"segment beyond the table", good, 1},
      {"negative segment", good, -1},
      {"offset outside the member", offsetOutside, 0},
      {"offset into the table", offsetIntoTable, 0},
      {"list without end", noEnd, 0},
      {"last command cut short", cutCommand, 0},
  };
  // The list stays empty after a refusal even where the first command could be read, as in the
  // list without end, so a caller cannot play half a list.
  for (const Case& c : cases) {
    CSegmentList list;
    std::string error;
    EXPECT_FALSE(list.Load(c.member, c.segment, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_TRUE(list.GetCommands().empty()) << c.what;
  }
}

std::unique_ptr<CSpriteLayer> MakeLayer(int32_t width, int32_t height) {
  std::unique_ptr<CSpriteLayer> layer(CreateSpriteLayer(0));
  layer->Create(0, 0, width, height, CSprite::kNoPriority);
  return layer;
}

// Copies the four bytes out as one word. On a little-endian machine the bytes B, G, R, A read as
// 0xAARRGGBB, the form used in the expected values.
uint32_t PixelAt(CSpriteLayer& layer, int32_t x, int32_t y) {
  uint32_t value;
  std::memcpy(&value, layer.GetPixelAddress(x, y), 4);
  return value;
}

// Opaque copies the colour and forces alpha to FF. The green mask keeps the layer's colour and
// takes the picture's green, 0x77, as alpha. For the luma key the top byte of the key is the
// threshold and the rest the replacement colour; alpha becomes the average of the three colours
// either way, as the last row shows with 0x20 where the threshold is 0x21.
TEST(VideoRender, CopyModesAsAPixelTable) {
  struct Case {
    CVideoRender::CopyMode mode;
    uint32_t key;
    uint32_t before;  // the layer pixel, ARGB
    uint32_t frame;   // the picture pixel, BGRA bytes as a word (alpha byte undefined)
    uint32_t after;
  } cases[] = {
      {CVideoRender::CopyMode::kOpaque, 0, 0x11223344, 0x00102030, 0xFF102030},
      {CVideoRender::CopyMode::kGreenMask, 0, 0x11223344, 0x00107730, 0x77223344},
      // (0x30 + 0x60 + 0x90) / 3 = 0x60, at or above the threshold 0x60: the frame's colour.
      {CVideoRender::CopyMode::kLumaKey, 0x60ABCDEF, 0, 0x00906030, 0x60906030},
      // (0x10 + 0x20 + 0x30) / 3 = 0x20, below 0x21: the key colour.
      {CVideoRender::CopyMode::kLumaKey, 0x21ABCDEF, 0, 0x00302010, 0x20ABCDEF},
  };
  for (const Case& c : cases) {
    auto layer = MakeLayer(2, 1);
    layer->FillRect(0, 0, 2, 1, c.before, 1);
    const uint32_t pixels[2] = {c.frame, c.frame};
    // Two pixels by one, with rows 8 bytes apart (2 x 4).
    platform::MovieFrame frame{reinterpret_cast<const uint8_t*>(pixels), 2, 1, 8, 0};
    CVideoRender::CopyFrame(frame, *layer, c.mode, c.key);
    // The second pixel is checked, so a copy that stopped after the first would fail.
    EXPECT_EQ(PixelAt(*layer, 1, 0), c.after) << "mode " << static_cast<int>(c.mode) << " key " << std::hex << c.key;
  }
}

TEST(VideoRender, AsksForTheTargetLayersSize) {
  auto layer = MakeLayer(64, 36);
  CVideoRender render(layer.get());
  uint32_t width = 0, height = 0;
  // The movie offers 320 x 240, but the answer is the layer's own size, so pictures arrive ready
  // to be copied without scaling here.
  render.SetMediaType(320, 240, &width, &height);
  EXPECT_EQ(width, 64u);
  EXPECT_EQ(height, 36u);
}

TEST(VideoRender, FadesTheNextTargetPerPictureAndDrawsOnlyWhenAllowed) {
  auto own = MakeLayer(2, 1);
  auto fading = MakeLayer(2, 1);
  // The fade starts from the alpha the layer has at that moment, so it is set to 0 first.
  fading->SetAlpha(0);
  CVideoRender render(own.get());
  render.SetMinimisedQuery([] { return false; });
  const uint32_t pixels[2] = {0x00405060, 0x00405060};
  const platform::MovieFrame frame{reinterpret_cast<const uint8_t*>(pixels), 2, 1, 8, 0};
  render.SetNextTarget(fading.get(), 64);
  std::vector<int32_t> alphas;
  // Each picture adds 64: 64, 128, 192, then 256 is cut to 255. The fifth picture finds no fade
  // left and changes nothing.
  for (int i = 0; i < 5; ++i) {
    render.RenderFrame(frame);
    alphas.push_back(fading->GetAlpha());
  }
  EXPECT_EQ(alphas, (std::vector<int32_t>{64, 128, 192, 255, 255}));
  // At 255 the fade ends and the pictures go to the document's layer 0 (none here).
  EXPECT_EQ(render.GetTarget(), nullptr);
  EXPECT_EQ(render.GetFadeStep(), 0);
  // Nothing was drawn: drawing was never enabled.
  EXPECT_EQ(PixelAt(*fading, 0, 0), 0u);

  // A negative step fades out: 255 - 32 = 223 after one picture. The layer's alpha is separate
  // from its pixels, which the opaque copy writes with alpha FF.
  render.SetNextTarget(own.get(), -32);
  render.SetFlags(CVideoRender::kShown | CVideoRender::kDrawing);
  own->SetAlpha(255);
  render.RenderFrame(frame);
  EXPECT_EQ(own->GetAlpha(), 223);
  EXPECT_EQ(PixelAt(*own, 0, 0), 0xFF405060u);
  // Cleared to 0 so that a picture drawn against the flags would show. Below, drawing is blocked
  // first by the hidden flag alone and then by the minimised query alone.
  own->FillRect(0, 0, 2, 1, 0, 1);
  render.SetFlags(CVideoRender::kHidden | CVideoRender::kDrawing);  // "/Config/Movie/Play" 0
  render.RenderFrame(frame);
  EXPECT_EQ(PixelAt(*own, 0, 0), 0u);
  render.SetFlags(CVideoRender::kShown | CVideoRender::kDrawing);
  render.SetMinimisedQuery([] { return true; });
  render.RenderFrame(frame);
  EXPECT_EQ(PixelAt(*own, 0, 0), 0u);
}

// A source that is never read: the fake graph decodes nothing.
class NoBytes final : public platform::IMovieByteSource {
 public:
  uint64_t Size() override { return 0; }
  int64_t ReadAt(uint64_t, void*, uint32_t) override { return 0; }
};

// Plays segments from a small archive through fake graphs. graph_ points to the newest graph the
// factory made but does not own it, so it has to be read again after each play.
class MovieStreamTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // Segment 0 plays two ranges with an effect text between them and ends; segment 1 loops over
    // frames 0 to 5; segment 2 sets a text and repeats without ever playing.
    WriteArchive(GameFile("movie.arc"),
                 {{"play.seg", SegmentMember({{{0, 10, 20}, {5, 0, 0, "shine"}, {0, 30, 40}, {3}},
                                              {{0, 0, 5}, {4}},
                                              {{5, 0, 0, "idle"}, {4}}})}},
                 true);
    LoadApp();
    // opened_ is static, so the lambda needs no capture, but names from earlier tests stay in it
    // until a test clears it.
    SetMovieSourceOpener([](CArchiveManager&, const std::string& name, std::string*) {
      opened_.push_back(name);
      return std::make_shared<NoBytes>();
    });
    // The factory captures the fixture and reads acceptsFrames_ when a graph is made, so a test
    // has to change that flag before it plays.
    SetMovieGraphFactory([this](std::shared_ptr<platform::IMovieByteSource>, platform::IMovieFrameSink* sink,
                                const platform::MovieGraphOptions&, std::string*) {
      auto graph = std::make_unique<FakeMovieGraph>(sink, acceptsFrames_);
      graph_ = graph.get();
      return graph;
    });
    stream_.Create();
  }
  // The factory holds a pointer to this fixture and is removed before the fixture is torn down.
  void TearDown() override {
    SetMovieGraphFactory(nullptr);
    SetMovieSourceOpener(nullptr);
    AppFixture::TearDown();
  }
  using P = FakeMovieGraph::Positions;
  // Turns the fake's positions into pairs, which can be compared with a list written in the test.
  static std::vector<std::pair<int64_t, int64_t>> Pairs(const std::vector<P>& positions) {
    std::vector<std::pair<int64_t, int64_t>> out;
    for (const P& p : positions) out.emplace_back(p.start, p.stop);
    return out;
  }

  static inline std::vector<std::string> opened_;
  bool acceptsFrames_ = true;
  FakeMovieGraph* graph_ = nullptr;
  CMediaStream stream_;
};

TEST_F(MovieStreamTest, ASegmentRunsItsNextCommandAtCompletionAndEnds) {
  opened_.clear();
  ASSERT_EQ(stream_.PlaySegment("play.seg", 0), 1);
  EXPECT_EQ(opened_, (std::vector<std::string>{"movie.mpg"}));
  EXPECT_EQ(graph_->state_, platform::MovieState::kRunning);
  // Only the first range has been given to the graph; the second waits for the completion.
  EXPECT_EQ(Pairs(graph_->positions), (std::vector<std::pair<int64_t, int64_t>>{{10, 20}}));
  EXPECT_TRUE(stream_.IsPrepared());
  // The flag waits in the stream until the next effect command, which hands it to the effect and
  // clears it from the stream.
  stream_.SetEffectFlag();
  graph_->Complete();
  // The completion is handled through the window message here, with the stream's address as its
  // first parameter, and by a direct call further down; both lead to the next command.
  stream_.OnMessage(0, CMediaStream::kGraphMessage, reinterpret_cast<uintptr_t>(&stream_), 0);
  // One completion carries the stream past the effect command, which takes no time, and on to the
  // next play.
  EXPECT_EQ(Pairs(graph_->positions), (std::vector<std::pair<int64_t, int64_t>>{{10, 20}, {30, 40}}));
  EXPECT_EQ(stream_.GetEffect()->GetText(), "shine");
  EXPECT_TRUE(stream_.GetEffect()->GetFlag());
  EXPECT_FALSE(stream_.GetFlags() & CMediaStream::kEffectFlag);
  graph_->Complete();
  stream_.HandleGraphEvents();
  EXPECT_FALSE(stream_.IsPrepared());  // the end command: the movie has ended
}

TEST_F(MovieStreamTest, RepeatLoopsAndAListWithoutPlayEnds) {
  ASSERT_EQ(stream_.PlaySegment("play.seg", 1), 1);
  // The first play and three completions give four plays, each of frames 0 to 5.
  for (int i = 0; i < 3; ++i) {
    graph_->Complete();
    stream_.HandleGraphEvents();
  }
  EXPECT_EQ(graph_->positions.size(), 4u);
  EXPECT_EQ(graph_->positions.back().start, 0);
  EXPECT_EQ(graph_->positions.back().stop, 5);
  EXPECT_TRUE(stream_.IsPrepared());

  // Repeating a list without a play would never wait for anything, so the stream ends instead,
  // after the effect text has been set.
  ASSERT_EQ(stream_.PlaySegment("play.seg", 2), 1);
  EXPECT_TRUE(graph_->positions.empty());
  EXPECT_FALSE(stream_.IsPrepared());
  EXPECT_EQ(stream_.GetEffect()->GetText(), "idle");
}

TEST_F(MovieStreamTest, PositionsIn100NanosecondUnitsWhenFramesAreRefused) {
  acceptsFrames_ = false;
  ASSERT_EQ(stream_.PlaySegment("play.seg", 0), 1);
  ASSERT_EQ(graph_->positions.size(), 1u);
  EXPECT_EQ(graph_->positions[0].start, 3333333);  // 10 x 10,000,000 / 30, rounded down
  EXPECT_EQ(graph_->positions[0].stop, 6666666);
  // One frame is 333,333.3 units, cut to 333,333. Frame 10 above is 3,333,333 and not ten times
  // that, because the product is formed before the division.
  EXPECT_EQ(CMediaStream::ToGraphTime(1, false), 333333);
}

TEST_F(MovieStreamTest, PauseAndRunWaitForTheirState) {
  ASSERT_EQ(stream_.Play("movie.mpg"), 1);
  EXPECT_EQ(stream_.Pause(), platform::kMovieOk);
  EXPECT_EQ(graph_->state_, platform::MovieState::kPaused);
  EXPECT_TRUE(stream_.WaitState(platform::MovieState::kPaused));
  EXPECT_EQ(stream_.Run(), platform::kMovieOk);
  EXPECT_TRUE(stream_.WaitState(platform::MovieState::kRunning));
  // A whole movie ends at its completion.
  graph_->Complete();
  stream_.HandleGraphEvents();
  EXPECT_FALSE(stream_.IsPrepared());
}

TEST_F(MovieStreamTest, WithoutAFactoryOpeningFails) {
  // The stream was created while a factory was set, so this shows that the factory is looked up
  // when a play starts.
  SetMovieGraphFactory(nullptr);
  EXPECT_EQ(stream_.Play("movie.mpg"), 0);
  EXPECT_EQ(stream_.PlaySegment("play.seg", 0), 0);
  EXPECT_EQ(stream_.PlaySegment("missing.seg", 0), 0);
  EXPECT_FALSE(stream_.IsPrepared());
}

// A playing movie marks the document's status word so that modal loops skip their idle pause;
// stopping it, or the movie library's pause, lifts the mark, and the library's resume sets it again.
TEST_F(MovieStreamTest, APlayingMovieMarksTheStatusWordUntilItStops) {
  // The fake document has to be there before the first play, since the status word belongs to it.
  FakeScriptDocument document;
  const auto marked = [] { return TestStatusFlags(CScriptFlags::kStatusNoIdlePause); };
  ASSERT_EQ(stream_.PlaySegment("play.seg", 0), 1);
  EXPECT_TRUE(marked()) << "a segment";
  stream_.Stop();
  EXPECT_FALSE(marked());
  ASSERT_EQ(stream_.Play("movie.mpg"), 1);
  EXPECT_TRUE(marked()) << "a whole movie";
  EXPECT_EQ(stream_.PlaySegment("missing.seg", 0), 0);
  EXPECT_FALSE(marked()) << "a play that fails stops the one before and marks nothing";

  // The player needs a drawing device for its texture layer, so a fake render system is set up
  // first.
  auto config = std::make_shared<testing_support::FakeSystemConfig>();
  config->adapters.push_back(testing_support::MakeAdapter(0, 0, 1280, 720));
  SetRenderSystemFactory([config] { return std::make_unique<testing_support::FakeRenderSystem>(config); });
  ASSERT_EQ(GetDirect3DApp()->Create(), 1);
  {
    // The inner block destroys the player before the device its layer was made on is deleted.
    CMoviePlayer player;
    player.Create();
    SetMovieControl(&player);
    RegisterScreenLibraries();
    const CScriptValue name(std::string("movie.mpg"));
    // Each step starts from the state the one before left, so the order matters: pause needs a
    // playing movie and resume a paused one.
    struct Step {
      MovieFunction function;
      ScriptValues popped;
      bool marked;
      platform::MovieState state;
    } steps[] = {
        {MovieFunction::kPlay, {name}, true, platform::MovieState::kRunning},
        {MovieFunction::kPause, {}, false, platform::MovieState::kPaused},
        {MovieFunction::kResume, {}, true, platform::MovieState::kRunning},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(static_cast<int>(step.function));
      // Called by library and function number, as a script would, with the movie name as the
      // popped argument.
      ASSERT_TRUE(document.CallLibrary(ToInt(LibraryId::kMovie), static_cast<int32_t>(step.function), step.popped));
      EXPECT_EQ(marked(), step.marked);
      // graph_ now points to the graph made for the player, since the factory notes whichever it
      // made last.
      EXPECT_EQ(graph_->state_, step.state);
    }
    ASSERT_TRUE(document.CallLibrary(ToInt(LibraryId::kMovie), static_cast<int32_t>(MovieFunction::kStop)));
    EXPECT_FALSE(marked());
    EXPECT_FALSE(player.HasCurrent());
    // The control is a plain pointer to the player and is cleared before the player goes.
    SetMovieControl(nullptr);
  }
  DeleteDirect3DApp();
  SetRenderSystemFactory(nullptr);
}

TEST_F(MovieStreamTest, StartCrossFadesThePlayersLayerPerPictureAndSwitchesStreams) {
  {
    // Without a drawing device the player's texture layer cannot be made.
    CMoviePlayer player;
    try {
      player.Create();
      ADD_FAILURE() << "made without a device";
    } catch (const CExecException& error) {
      EXPECT_EQ(error.GetMessage(), platform::Sjis("ムービー再生オブジェクトの作成に失敗しました"));
    }
  }
  auto config = std::make_shared<testing_support::FakeSystemConfig>();
  config->adapters.push_back(testing_support::MakeAdapter(0, 0, 1280, 720));
  SetRenderSystemFactory([config] { return std::make_unique<testing_support::FakeRenderSystem>(config); });
  ASSERT_EQ(GetDirect3DApp()->Create(), 1);
  // The expected alphas are worked out from CrossFadeStep after the speed is set, so the test
  // holds for both speeds without fixed numbers.
  for (const int32_t speed : {0, 1}) {
    SCOPED_TRACE(speed);
    SetConfigInt("/Config/DisplayEffect/Speed", speed);
    CMoviePlayer player;
    player.Create();
    player.Start("play.seg", 1);  // nothing plays yet: the first stream plays at once
    ASSERT_EQ(player.GetCurrent(), 0);
    ASSERT_TRUE(player.GetStream(0)->IsPrepared());
    ASSERT_FALSE(player.GetLayer()->IsVisible());
    // A stream makes its renderer with its first graph (or copy mode): the second one's is made
    // here so that the picture thread can feed it before the switch builds that graph.
    player.GetStream(1)->SetCopyMode(CVideoRender::CopyMode::kOpaque, 0);
    // Both streams' pictures come on a thread of their own, as the graph's do. The player's layer
    // carries the second stream's pictures over layer 0: its alpha rises when that stream comes in
    // and falls when it goes, and the layer is listed for drawing only while it fades. fade gives
    // the alphas the layer goes through after the one the fade starts from.
    const auto fade = [&](int32_t segment, int32_t from) {
      // Set by the test thread and read by the picture thread without a lock, hence atomic.
      std::atomic<bool> done{false};
      std::vector<int32_t> alphas;
      bool listedWhileFading = true;
      bool begun = false;
      std::thread pictures([&] {
        const uint32_t pixels[4] = {};
        const platform::MovieFrame frame{reinterpret_cast<const uint8_t*>(pixels), 2, 2, 8, 0};
        while (!done) {
          for (int stream = 0; stream < 2; ++stream) player.GetStream(stream)->GetRenderer().RenderFrame(frame);
          {
            // Alpha, visibility and priority are read under the render lock so that they belong to
            // the same moment.
            CSectionLock lock(GetRenderLock());
            const int32_t alpha = player.GetLayer()->GetAlpha();
            const bool listed = player.GetLayer()->IsVisible() && player.GetLayer()->GetPriority() != CSprite::kNoPriority;
            // The alpha before the switch lists the layer is not the fade's.
            begun = begun || listed;
            // The starting alpha and repeats of the last value are skipped, so the list holds one
            // entry per step however many pictures pass.
            if (begun && alpha != from && (alphas.empty() || alphas.back() != alpha)) {
              alphas.push_back(alpha);
              // The final alpha, 255 - from, is left out of the check because the layer may
              // already be off the drawing list by then.
              if (alpha != 255 - from) listedWhileFading = listedWhileFading && listed;
            }
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      });
      player.Start("play.seg", segment);
      done = true;
      // After the join no other thread touches alphas or listedWhileFading, so they can be read
      // without the lock.
      pictures.join();
      EXPECT_TRUE(listedWhileFading);
      EXPECT_FALSE(player.GetLayer()->IsVisible());
      EXPECT_EQ(player.GetLayer()->GetPriority(), CSprite::kNoPriority);
      EXPECT_EQ(player.GetStream(1)->GetRenderer().GetFadeStep(), 0);
      return alphas;
    };
    std::vector<int32_t> rising, falling;
    // The starting alpha is left out and the last value is cut to the limit. A step of 64 would
    // give 64, 128, 192, 255 rising and 191, 127, 63, 0 falling. The step must be above 0 or the
    // loop would not end.
    for (int32_t a = CMoviePlayer::CrossFadeStep(); a < 255; a += CMoviePlayer::CrossFadeStep()) {
      rising.push_back(a);
      falling.push_back(255 - a);
    }
    rising.push_back(255);
    falling.push_back(0);
    // The first stream is playing, so the new segment goes to the second, whose pictures fade in
    // over it. The first stream is stopped once the fade is through.
    EXPECT_EQ(fade(0, 0), rising);
    EXPECT_EQ(player.GetCurrent(), 1);
    EXPECT_FALSE(player.GetStream(0)->IsPrepared());
    EXPECT_TRUE(player.GetStream(1)->IsPrepared());
    // The second stream draws into layer 0 once it has come in; its picture stays when it goes.
    EXPECT_EQ(player.GetStream(1)->GetRenderer().GetTarget(), nullptr);
    // Back to the first stream: the layer now starts opaque and fades away from over it.
    EXPECT_EQ(fade(1, 255), falling);
    EXPECT_EQ(player.GetCurrent(), 0);
    EXPECT_TRUE(player.GetStream(0)->IsPrepared());
    EXPECT_FALSE(player.GetStream(1)->IsPrepared());
  }
  // Puts the speed setting back to 0 for whatever runs next.
  SetConfigInt("/Config/DisplayEffect/Speed", 0);
  DeleteDirect3DApp();
  SetRenderSystemFactory(nullptr);
}

TEST_F(MovieStreamTest, MovieVolumeSetAndApplyByKind) {
  RecordingMovieControl control;
  SetMovieControl(&control);
  // Kinds 1 and 2 pass a volume on at once and again in Apply. Kind 3 waits for Apply and is used
  // there with value 0 but not with -900; kind 0 with -1 does nothing.
  struct Case {
    int32_t kind, value;
    bool setsNow;  // Set passes a category volume
    bool applies;  // Apply(true, -500) reaches the streams
  } cases[] = {{0, -1, false, false}, {1, 0, true, true}, {2, 0, true, true},
               {3, 0, false, true},   {3, -900, false, false}};
  for (const Case& c : cases) {
    control.volumes.clear();
    MovieVolume record;
    record.Set(c.kind, c.value);
    EXPECT_EQ(control.volumes.size(), c.setsNow ? 1u : 0u) << c.kind;
    // Drops what Set passed on, so that the next check counts only the calls made by Apply.
    control.volumes.clear();
    record.Apply(true, -500);
    // With false the given -500 is ignored and -10000, silence, is sent instead.
    record.Apply(false, -500);
    EXPECT_EQ(control.volumes, c.applies ? (std::vector<int32_t>{-500, -10000}) : std::vector<int32_t>{}) << c.kind;
  }
  // control is a local object, so the global pointer to it must not outlive this test.
  SetMovieControl(nullptr);
}

}  // namespace
