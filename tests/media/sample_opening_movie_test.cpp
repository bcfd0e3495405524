// The sample game's opening movie is made for a player to watch: its pictures carry no frame
// numbers (the movie tests play a copy of the game whose movie does).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/archive_file.h"
#include "frame/exceptions.h"
#include "media/media_file.h"
#include "media/movie_test_support.h"
#include "platform/movie_decoder.h"
#include "support/app_fixture.h"

namespace {

// The movie member's bytes from the sample's movie archive (stored uncompressed).
std::vector<uint8_t> SampleMovieMember(const std::string& name) {
  const std::string path = std::string(VORLENT_DEMO_DIR) + "/movie.arc";
  try {
    CArchiveFile archive;
    if (archive.OpenArchive(AppFixture::EnginePath(path), 0, 0) && archive.Open(name)) {
      std::vector<uint8_t> bytes(archive.GetSize());
      archive.ReadEntry(bytes.data());
      return bytes;
    }
  } catch (const CString&) {
  } catch (const CExecException&) {
  }
  ADD_FAILURE() << "no member " << name << " in " << path << " (the demo target builds it)";
  return {};
}

TEST(SampleOpeningMovie, ItsPicturesCarryNoFrameNumbers) {
  auto file = std::make_shared<CMediaFile>();
  ASSERT_EQ(file->OpenMemory(SampleMovieMember("OPENING.MPG")), CMediaFile::kOk);
  CodeReadingSink sink;
  platform::MovieGraphOptions options;
  options.paced = false;
  std::string error;
  std::unique_ptr<platform::IMovieGraph> graph =
      platform::OpenMovieGraph(MakeMovieByteSource(file), &sink, options, &error);
  ASSERT_TRUE(graph) << error;
  {
    EventWaiter events(*graph);
    ASSERT_EQ(graph->Run(), platform::kMovieOk);
    ASSERT_TRUE(events.WaitForCompletion());
    graph.reset();  // before the event waiter the graph calls
  }
  const std::vector<int64_t> numbers = sink.Numbers();
  const std::vector<int64_t> codes = sink.Codes();
  ASSERT_GE(numbers.size(), 60u) << "the movie played too few pictures to tell";
  int numbered = 0;
  for (size_t i = 0; i < numbers.size(); ++i) numbered += codes[i] == numbers[i] ? 1 : 0;
  EXPECT_EQ(numbered, 0) << "of " << numbers.size() << " pictures, " << numbered << " show their own number";
}

// The graph reads the stream only as far as the pictures it shows next (a few ahead), and its
// sound plays what was read by then: the sound of each picture's time must lie in the stream
// before the pictures a few on, or the movie plays silence until it comes.
TEST(SampleOpeningMovie, ItsSoundComesInTheStreamWithItsPictures) {
  auto file = std::make_shared<CMediaFile>();
  ASSERT_EQ(file->OpenMemory(SampleMovieMember("OPENING.MPG")), CMediaFile::kOk);
  platform::MovieDecoder decoder;
  std::string error;
  ASSERT_TRUE(decoder.Open(MakeMovieByteSource(file), &error)) << error;
  ASSERT_TRUE(decoder.HasSound());
  constexpr int64_t kLeadPictures = 3;  // what the graph's picture queue holds
  std::vector<int16_t> sound;
  ASSERT_TRUE(decoder.SeekTo(0, &sound));
  size_t soundFrames = sound.size() / 2;
  int64_t pictures = 0;
  std::string late;
  for (const AVFrame* picture = decoder.NextPicture(&sound); picture; picture = decoder.NextPicture(&sound)) {
    soundFrames = sound.size() / 2;
    const int64_t shown = decoder.PictureNumber() - kLeadPictures;  // the picture on the screen meanwhile
    const double due = static_cast<double>(shown + 1) / platform::kMovieFramesPerSecond;
    const double have = static_cast<double>(soundFrames) / platform::kMovieSoundRate;
    if (shown >= 0 && have < due && late.empty()) {
      late = "by picture " + std::to_string(decoder.PictureNumber()) + " only " + std::to_string(have) +
             " s of sound were read, while picture " + std::to_string(shown) + " is shown until " + std::to_string(due) +
             " s";
    }
    ++pictures;
  }
  EXPECT_EQ(pictures, 90);
  EXPECT_TRUE(late.empty()) << late;
  EXPECT_GE(static_cast<double>(soundFrames) / platform::kMovieSoundRate, 2.95);  // the whole movie's sound
}

}  // namespace

