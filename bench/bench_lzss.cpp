// LZSS expansion of archive members, in bytes of output per second, against a plain ring decoder
// and against copying the output with memcpy, on text-like and picture-like data of a few MB
// compressed by the archive tool's encoder.
//
// From archive member to buffer: the same data as the member of a compressed archive (written by
// the archive tool's writer), read as the engine reads a script or data member: the member made
// current, its size asked and the member read and expanded into the caller's buffer (reused, as
// the archive keeps its own read buffer). Against the least that work can be: the compressed
// bytes read from a file of their own with one pread into a reused buffer and expanded by the same
// decoder. Both outputs are checked against the data.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/archive_writer.h"
#include "common/lzss_encoder.h"
#include "common/sample_data.h"
#include "frame/archive_file.h"
#include "frame/exceptions.h"
#include "frame/lzss.h"
#include "support/comparisons.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The algorithm as plainly as it is stated: a 4096-byte ring, one byte at a time.
uint32_t RingDecode(const uint8_t* source, uint32_t sourceSize, uint8_t* destination, uint32_t destinationSize) {
  uint8_t ring[4096] = {};
  uint32_t r = 4078;
  uint32_t flags = 0;
  uint32_t s = 0;
  uint32_t w = 0;
  while (s < sourceSize && w < destinationSize) {
    flags >>= 1;
    if ((flags & 0x100) == 0) flags = source[s++] | 0xFF00u;
    if (flags & 1) {
      if (s >= sourceSize) break;
      destination[w++] = ring[r] = source[s++];
      r = (r + 1) & 0xFFF;
    } else {
      if (s + 2 > sourceSize) break;
      const uint32_t position = source[s] | ((source[s + 1] & 0xF0u) << 4);
      const uint32_t length = (source[s + 1] & 0x0Fu) + 3;
      s += 2;
      for (uint32_t k = 0; k < length && w < destinationSize; ++k) {
        destination[w++] = ring[r] = ring[(position + k) & 0xFFF];
        r = (r + 1) & 0xFFF;
      }
    }
  }
  return w;
}

struct Sample {
  Bytes plain;
  Bytes stream;
};

const Sample& GetSample(bool picture) {
  static const auto make = [](Bytes plain) {
    Sample sample{std::move(plain), {}};
    sample.stream = LzssEncode(sample.plain.data(), sample.plain.size());
    return sample;
  };
  static const Sample text = make(TextLike(4 << 20, 11));
  static const Sample pictures = make(PictureLike(1024, 1024, 12));
  return picture ? pictures : text;
}

enum Kind { kText, kPicture };

void Report(benchmark::State& state, const Sample& sample) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sample.plain.size()));
  state.counters["ratio"] = static_cast<double>(sample.stream.size()) / static_cast<double>(sample.plain.size());
}

void BM_LzssDecode(benchmark::State& state, Kind kind) {
  const Sample& sample = GetSample(kind == kPicture);
  Bytes out(sample.plain.size());
  for (auto _ : state) {
    const uint32_t written = LzssDecode(sample.stream.data(), static_cast<uint32_t>(sample.stream.size()), 0,
                                        out.data(), 0, static_cast<uint32_t>(out.size()));
    benchmark::DoNotOptimize(written);
    benchmark::ClobberMemory();
  }
  if (out != sample.plain) state.SkipWithError("LzssDecode gave other bytes");
  Report(state, sample);
}

void BM_RingReference(benchmark::State& state, Kind kind) {
  const Sample& sample = GetSample(kind == kPicture);
  Bytes out(sample.plain.size());
  for (auto _ : state) {
    const uint32_t written = RingDecode(sample.stream.data(), static_cast<uint32_t>(sample.stream.size()), out.data(),
                                        static_cast<uint32_t>(out.size()));
    benchmark::DoNotOptimize(written);
    benchmark::ClobberMemory();
  }
  if (out != sample.plain) state.SkipWithError("the reference gave other bytes");
  Report(state, sample);
}

void BM_Memcpy(benchmark::State& state, Kind kind) {
  const Sample& sample = GetSample(kind == kPicture);
  Bytes out(sample.plain.size());
  for (auto _ : state) {
    std::memcpy(out.data(), sample.plain.data(), out.size());
    benchmark::ClobberMemory();
  }
  Report(state, sample);
}

// The samples as members of one compressed archive, and their compressed bytes in files of their
// own; in a temporary folder removed at exit.
class MemberFiles {
 public:
  MemberFiles() {
    char pattern[] = "/tmp/vorlent-bench-lzss-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("no temporary folder");
    folder_ = pattern;
    WriteArchive(Archive(),
                 {{MemberName(kText), GetSample(false).plain}, {MemberName(kPicture), GetSample(true).plain}}, true);
    for (Kind kind : {kText, kPicture}) {
      const Bytes& stream = GetSample(kind == kPicture).stream;
      std::FILE* file = std::fopen(Stream(kind).c_str(), "wb");
      if (!file || std::fwrite(stream.data(), 1, stream.size(), file) != stream.size()) {
        throw std::runtime_error("cannot write " + Stream(kind));
      }
      std::fclose(file);
    }
  }
  ~MemberFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::string Archive() const { return folder_ + "/data.arc"; }
  std::string Stream(Kind kind) const { return folder_ + (kind == kText ? "/text.lzss" : "/picture.lzss"); }
  static std::string MemberName(Kind kind) { return kind == kText ? "TEXT.DAT" : "PICTURE.DAT"; }

 private:
  std::string folder_;
};

const MemberFiles& Members() {
  static const MemberFiles files;
  return files;
}

void BM_ArchiveMember(benchmark::State& state, Kind kind) {
  const Sample& sample = GetSample(kind == kPicture);
  Bytes out(sample.plain.size());
  try {
    CArchiveFile archive;
    archive.OpenArchive(Members().Archive(), 1, 1);
    for (auto _ : state) {
      if (!archive.Open(MemberFiles::MemberName(kind)) || archive.GetSize() != out.size()) {
        state.SkipWithError("the member is missing or of another size");
        return;
      }
      archive.ReadEntry(out.data());
      benchmark::ClobberMemory();
    }
  } catch (const CString&) {
    state.SkipWithError("the archive failed");
    return;
  } catch (const CExecException&) {
    state.SkipWithError("the archive failed");
    return;
  }
  if (out != sample.plain) state.SkipWithError("the member read gave other bytes");
  Report(state, sample);
}

void BM_PreadAndDecode(benchmark::State& state, Kind kind) {
  const Sample& sample = GetSample(kind == kPicture);
  const int fd = open(Members().Stream(kind).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    state.SkipWithError("cannot open the compressed bytes");
    return;
  }
  Bytes stream(sample.stream.size());
  Bytes out(sample.plain.size());
  for (auto _ : state) {
    if (pread(fd, stream.data(), stream.size(), 0) != static_cast<ssize_t>(stream.size())) {
      state.SkipWithError("short read");
      break;
    }
    const uint32_t written = LzssDecode(stream.data(), static_cast<uint32_t>(stream.size()), 0, out.data(), 0,
                                        static_cast<uint32_t>(out.size()));
    benchmark::DoNotOptimize(written);
    benchmark::ClobberMemory();
  }
  close(fd);
  if (out != sample.plain) state.SkipWithError("pread and decode gave other bytes");
  Report(state, sample);
}

BENCHMARK_CAPTURE(BM_LzssDecode, text, kText)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RingReference, text, kText)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Memcpy, text, kText)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LzssDecode, picture, kPicture)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RingReference, picture, kPicture)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Memcpy, picture, kPicture)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ArchiveMember, text, kText)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PreadAndDecode, text, kText)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ArchiveMember, picture, kPicture)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PreadAndDecode, picture, kPicture)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  std::vector<bench::Comparison> comparisons;
  for (const std::string kind : {"text", "picture"}) {
    comparisons.push_back(bench::ForInformation("BM_LzssDecode/" + kind, "BM_RingReference/" + kind));
    comparisons.push_back(bench::ForInformation("BM_LzssDecode/" + kind, "BM_Memcpy/" + kind));
    comparisons.push_back(bench::ForInformation("BM_ArchiveMember/" + kind, "BM_PreadAndDecode/" + kind));
  }
  return bench::RunWithComparisons(argc, argv, comparisons);
}
