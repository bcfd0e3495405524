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

}  // namespace
