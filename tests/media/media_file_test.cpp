/*
 * Checks a byte window onto part of an archive file: a VSD1 header at its front is left out of
 * size and positions, reads are cut at the end and damaged headers are refused. The fixture puts a
 * member at offset 100 of a scratch file and opens just that range, so filler bytes from either
 * side would spoil the comparisons. The last test follows a member by name from the archive
 * through CMediaFile and a byte source into a movie graph.
 */
#include "media/media_file.h"

#include <gtest/gtest.h>

#include "common/archive_writer.h"
#include "frame/archive_manager.h"
#include "media/movie_test_support.h"
#include "support/test_support.h"

namespace {

// Writes the magic, the length as four little-endian bytes, then rest. A length of 24 becomes 18
// 00 00 00, and the data starts at 8 + 24 = 32.
std::string Vsd1(uint32_t length, const std::string& rest) {
  std::string bytes = "VSD1";
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(length >> (8 * i));
  return bytes + rest;
}

// Steps by 13, which is odd, so all 256 byte values pass before the pattern repeats and a read
// shifted by fewer than 256 bytes cannot match.
std::string Counting(size_t count) {
  std::string bytes(count, '\0');
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(i * 13 + 5);
  return bytes;
}

// A member between other bytes of an archive file, opened as the movie code opens it.
class MediaFileTest : public ::testing::Test {
 protected:
  int32_t OpenMember(const std::string& member) {
    WriteHostFile(temp_ / "movie.arc", std::string(100, 'x') + member + std::string(50, 'y'));
    return file_.Open(platform::OpenFileForRead(temp_ / "movie.arc"), 100, member.size());
  }
  std::string ReadAll() {
    std::string bytes(file_.Size(), '\0');
    uint32_t read = 0;
    EXPECT_EQ(file_.SetPointer(0), CMediaFile::kOk);
    EXPECT_EQ(file_.Read(bytes.data(), static_cast<uint32_t>(bytes.size()), &read), CMediaFile::kOk);
    EXPECT_EQ(read, bytes.size());
    return bytes;
  }

  TempFolder temp_;
  CMediaFile file_;
};

TEST_F(MediaFileTest, HeaderIsSkippedAndAMemberWithoutOneIsServedWhole) {
  const std::string stream = Counting(300);
  ASSERT_EQ(OpenMember(Vsd1(24, std::string(24, 'h') + stream)), CMediaFile::kOk);
  EXPECT_EQ(file_.Size(), 300u);  // 32 bytes shorter, starting at byte 32
  EXPECT_EQ(ReadAll(), stream);

  ASSERT_EQ(OpenMember(stream), CMediaFile::kOk);
  EXPECT_EQ(file_.Size(), 300u);
  EXPECT_EQ(ReadAll(), stream);

  ASSERT_EQ(OpenMember(Vsd1(0, "")), CMediaFile::kOk);  // a header and nothing after it
  EXPECT_EQ(file_.Size(), 0u);
}

TEST_F(MediaFileTest, ReadsAreCutAtTheEndAndPositionsPastItRefused) {
  const std::string stream = Counting(5000);
  ASSERT_EQ(OpenMember(Vsd1(24, std::string(24, 'h') + stream)), CMediaFile::kOk);
  std::string buffer(4096, '\0');
  uint32_t read = 0;
  // 5000 - 4900 leaves 100 bytes, so a request for 4096 still succeeds and only the count tells of
  // the cut.
  ASSERT_EQ(file_.SetPointer(4900), CMediaFile::kOk);
  ASSERT_EQ(file_.Read(buffer.data(), 4096, &read), CMediaFile::kOk);
  EXPECT_EQ(read, 100u);
  EXPECT_EQ(buffer.substr(0, 100), stream.substr(4900));
  EXPECT_EQ(file_.Read(buffer.data(), 4096, &read), CMediaFile::kOk);  // at the end
  EXPECT_EQ(read, 0u);
  // The end itself is a valid position; the first one refused is a byte further.
  EXPECT_EQ(file_.SetPointer(5000), CMediaFile::kOk);
  EXPECT_EQ(file_.SetPointer(5001), CMediaFile::kFalse);
  ASSERT_EQ(file_.Read(buffer.data(), 10, &read), CMediaFile::kOk);  // the position did not move
  EXPECT_EQ(read, 0u);

  // The graph's byte source: the same, past the end nothing.
  auto shared = std::make_shared<CMediaFile>();
  WriteHostFile(temp_ / "one.bin", stream);
  ASSERT_EQ(shared->Open(platform::OpenFileForRead(temp_ / "one.bin"), 0, stream.size()), CMediaFile::kOk);
  auto source = MakeMovieByteSource(shared);
  EXPECT_EQ(source->Size(), 5000u);
  EXPECT_EQ(source->ReadAt(4900, buffer.data(), 4096), 100);
  EXPECT_EQ(buffer.substr(0, 100), stream.substr(4900));
  EXPECT_EQ(source->ReadAt(7000, buffer.data(), 4096), 0);
}

TEST_F(MediaFileTest, DamagedHeadersAreRefused) {
  const struct {
    const char* name;
    std::string member;
  } cases[] = {
      {"empty", ""},
      {"shorter than the magic", "VSD"},
      {"magic without its length", "VSD1\x10\x00"},
      {"length past the member", Vsd1(100, std::string(91, 'z'))},
      {"length far past the member", Vsd1(0xFFFFFFF0u, std::string(64, 'z'))},
  };
  for (const auto& c : cases) {
    // A refused open leaves the size at 0, and the same object can be opened again afterwards.
    EXPECT_EQ(OpenMember(c.member), CMediaFile::kFail) << c.name;
    EXPECT_EQ(file_.Size(), 0u) << c.name;
  }
  EXPECT_EQ(OpenMember(Vsd1(91, std::string(91, 'z'))), CMediaFile::kOk);  // exactly up to the end
}

// A movie member found by name in the movie archive, compressed or not, plays the same frames.
TEST_F(MediaFileTest, ArchiveMembersPlayCompressedOrNot) {
  moviemaker::MovieSpec spec;
  spec.frames = 40;
  spec.vsd1 = true;
  spec.headerLength = 24;
  std::string error;
  const std::vector<uint8_t> movie = moviemaker::MakeMovie(spec, &error);
  ASSERT_FALSE(movie.empty()) << error;
  for (bool compressed : {false, true}) {
    const std::string path = temp_ / (compressed ? "packed.arc" : "plain.arc");
    // The movie is stored second and in capitals but asked for in small letters, so the lookup has
    // to ignore case.
    WriteArchive(path, {{"OTHER.BIN", {1, 2, 3}}, {"OPENING.MPG", movie}}, compressed);
    CArchiveManager archive(path, compressed ? 1 : 0, 1);
    auto file = std::make_shared<CMediaFile>();
    ASSERT_EQ(OpenMovieMember(archive, compressed, "opening.mpg", file.get()), CMediaFile::kOk);
    EXPECT_EQ(file->Size(), movie.size() - 32);

    CodeReadingSink sink;
    platform::MovieGraphOptions options;
    options.paced = false;
    auto graph = platform::OpenMovieGraph(MakeMovieByteSource(file), &sink, options, &error);
    ASSERT_TRUE(graph) << error;
    EventWaiter events(*graph);
    // The stop frame is not shown: 20 to 25 gives five pictures, 20 through 24.
    graph->SetPositions(20, 25);
    graph->Run();
    ASSERT_TRUE(events.WaitForCompletion());
    EXPECT_EQ(sink.Codes(), (std::vector<int64_t>{20, 21, 22, 23, 24})) << compressed;
    // events was declared after graph and would be destroyed first, while the graph can still call
    // it.
    graph.reset();
  }
}

}  // namespace
