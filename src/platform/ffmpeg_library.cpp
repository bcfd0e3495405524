/*
 * Opens FFmpeg's shared libraries at run time and fills one table of function pointers from them.
 * LoadFfmpeg and Ffmpeg both go through Loaded, whose static local runs BindAll on the first call
 * and keeps the outcome for the life of the process. A failed load is therefore not tried again,
 * and later callers get the same stored result. LoadFfmpeg has to succeed before anything calls
 * Ffmpeg.
 */
#include "platform/ffmpeg_library.h"

#include <cstdio>
#include <cstdlib>

#include "platform/shared_library.h"

namespace platform {
namespace {

using LoadedFfmpeg = BoundLibrary<FfmpegFunctions>;

// The file names of the major versions whose headers the program was built with.
std::string LibraryName(const char* stem, int majorVersion) {
  // A stem of libavutil and major version N give libavutil.so.N.
  return std::string(stem) + ".so." + std::to_string(majorVersion);
}

// The one name serves as both the symbol looked up and the table field filled, so a field must be
// spelled exactly like FFmpeg's function.
#define VORLENT_BIND(binder, name) binder.Bind(#name, &functions.name)

// Each chain stops at its first failure, so the table may be partly filled when this returns
// false. A function added to the table needs a bind here too, or its pointer stays null.
bool BindAll(FfmpegFunctions& functions, std::string* error) {
  // Each library before the ones that depend on it.
  SharedLibraryBinder util(error);
  if (!util.Open(LibraryName("libavutil", LIBAVUTIL_VERSION_MAJOR)) || !VORLENT_BIND(util, av_channel_layout_copy) ||
      !VORLENT_BIND(util, av_channel_layout_default) || !VORLENT_BIND(util, av_channel_layout_uninit) ||
      !VORLENT_BIND(util, av_frame_alloc) || !VORLENT_BIND(util, av_frame_clone) ||
      !VORLENT_BIND(util, av_frame_free) || !VORLENT_BIND(util, av_frame_unref) || !VORLENT_BIND(util, av_free) ||
      !VORLENT_BIND(util, av_freep) || !VORLENT_BIND(util, av_log_set_level) || !VORLENT_BIND(util, av_malloc)) {
    return false;
  }
  SharedLibraryBinder resample(error);
  if (!resample.Open(LibraryName("libswresample", LIBSWRESAMPLE_VERSION_MAJOR)) ||
      !VORLENT_BIND(resample, swr_alloc_set_opts2) || !VORLENT_BIND(resample, swr_convert) ||
      !VORLENT_BIND(resample, swr_free) || !VORLENT_BIND(resample, swr_get_out_samples) ||
      !VORLENT_BIND(resample, swr_init)) {
    return false;
  }
  SharedLibraryBinder scale(error);
  if (!scale.Open(LibraryName("libswscale", LIBSWSCALE_VERSION_MAJOR)) || !VORLENT_BIND(scale, sws_freeContext) ||
      !VORLENT_BIND(scale, sws_getCachedContext) || !VORLENT_BIND(scale, sws_scale)) {
    return false;
  }
  SharedLibraryBinder codec(error);
  if (!codec.Open(LibraryName("libavcodec", LIBAVCODEC_VERSION_MAJOR)) || !VORLENT_BIND(codec, av_packet_alloc) ||
      !VORLENT_BIND(codec, av_packet_free) || !VORLENT_BIND(codec, av_packet_unref) ||
      !VORLENT_BIND(codec, avcodec_alloc_context3) || !VORLENT_BIND(codec, avcodec_find_decoder) ||
      !VORLENT_BIND(codec, avcodec_flush_buffers) || !VORLENT_BIND(codec, avcodec_free_context) ||
      !VORLENT_BIND(codec, avcodec_open2) || !VORLENT_BIND(codec, avcodec_parameters_to_context) ||
      !VORLENT_BIND(codec, avcodec_receive_frame) || !VORLENT_BIND(codec, avcodec_send_packet)) {
    return false;
  }
  SharedLibraryBinder format(error);
  return format.Open(LibraryName("libavformat", LIBAVFORMAT_VERSION_MAJOR)) &&
         VORLENT_BIND(format, av_find_input_format) && VORLENT_BIND(format, av_read_frame) &&
         VORLENT_BIND(format, avformat_alloc_context) && VORLENT_BIND(format, avformat_close_input) &&
         VORLENT_BIND(format, avformat_find_stream_info) && VORLENT_BIND(format, avformat_open_input) &&
         VORLENT_BIND(format, avformat_seek_file) && VORLENT_BIND(format, avio_alloc_context) &&
         VORLENT_BIND(format, avio_context_free);
}

#undef VORLENT_BIND

const LoadedFfmpeg& Loaded() {
  // The language runs this initialiser once even when several threads arrive together; the others
  // wait for it, so the message below is printed at most once.
  static const LoadedFfmpeg loaded = [] {
    LoadedFfmpeg result;
    if (!BindAll(result.functions, &result.error)) {
      // The prefix goes into the stored error, not just into the printed line.
      result.error = "movies cannot play: " + result.error;
      std::fprintf(stderr, "vorlent: %s\n", result.error.c_str());
    } else {
      // Damaged movies are answered by results; the libraries' own reports would only clutter
      // the terminal.
      result.functions.av_log_set_level(AV_LOG_QUIET);
    }
    return result;
  }();
  return loaded;
}

}  // namespace

const FfmpegFunctions* LoadFfmpeg(std::string* error) { return Loaded().Table(error); }

const FfmpegFunctions& Ffmpeg() { return Loaded().Bound(); }  // callers come after LoadFfmpeg succeeded

}  // namespace platform
