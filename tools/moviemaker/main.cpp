// moviemaker movie OUT [--size WxH] [--frames N] [--tone HZ|--silent] [--key-interval N] [--vsd1 LENGTH]
//                     [--scenery [--uncoded]]
// moviemaker segments IN.txt OUT
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "moviemaker/movie_maker.h"
#include "moviemaker/segment_list.h"

namespace {

// Returns 2, so that a wrong command line can be told from a failed run, which returns 1.
int Usage() {
  std::fprintf(stderr,
               "usage: moviemaker movie OUT [--size WxH] [--frames N] [--tone HZ|--silent] [--key-interval N] "
               "[--vsd1 LENGTH] [--scenery [--uncoded]]\n       moviemaker segments IN.txt OUT\n");
  return 2;
}

// Options start at argv[3], behind the command and the output path, and a later one overrides an
// earlier one: --silent --tone 300 gives a tone. The output is opened only once the whole movie
// exists, so a failed encoding leaves an older file as it was.
int MakeMovieFile(int argc, char** argv) {
  moviemaker::MovieSpec spec;
  for (int i = 3; i < argc; ++i) {
    const std::string option = argv[i];
    // An option that needs a value but stands last matches no branch below and ends in the usage
    // text.
    const bool hasValue = i + 1 < argc;
    if (option == "--silent") {
      spec.toneHertz = 0;
    } else if (option == "--size" && hasValue) {
      if (std::sscanf(argv[++i], "%dx%d", &spec.width, &spec.height) != 2) return Usage();
    } else if (option == "--frames" && hasValue) {
      // atoi gives 0 for a word that is no number, and MakeMovie refuses a frame count of 0.
      spec.frames = std::atoi(argv[++i]);
    } else if (option == "--tone" && hasValue) {
      spec.toneHertz = std::atof(argv[++i]);
    } else if (option == "--key-interval" && hasValue) {
      spec.keyFrameInterval = std::atoi(argv[++i]);
    } else if (option == "--scenery") {
      spec.scenery = true;
    } else if (option == "--uncoded") {
      spec.coded = false;
    } else if (option == "--vsd1" && hasValue) {
      spec.vsd1 = true;
      spec.headerLength = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else {
      return Usage();
    }
  }
  std::string error;
  const auto bytes = moviemaker::MakeMovie(spec, &error);
  if (bytes.empty()) {
    std::fprintf(stderr, "moviemaker: %s\n", error.c_str());
    return 1;
  }
  if (!moviemaker::WriteFileBytes(argv[2], bytes)) {
    std::fprintf(stderr, "moviemaker: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}

int MakeSegmentFile(const char* in, const char* out) {
  std::ifstream file(in, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "moviemaker: cannot read %s\n", in);
    return 1;
  }
  std::stringstream text;
  text << file.rdbuf();
  moviemaker::SegmentList list;
  std::string error;
  // The whole text must parse before the output is opened, so a bad line leaves an existing file
  // alone.
  if (!moviemaker::ParseSegmentList(text.str(), &list, &error)) {
    std::fprintf(stderr, "moviemaker: %s: %s\n", in, error.c_str());
    return 1;
  }
  if (!moviemaker::WriteFileBytes(out, moviemaker::WriteSegmentList(list))) {
    std::fprintf(stderr, "moviemaker: cannot write %s\n", out);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string command = argv[1];
  if (command == "movie") return MakeMovieFile(argc, argv);
  // Segments takes exactly two paths, while a movie may have options after its output path.
  if (command == "segments" && argc == 4) return MakeSegmentFile(argv[2], argv[3]);
  return Usage();
}
