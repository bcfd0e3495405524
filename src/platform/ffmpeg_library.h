// FFmpeg's libraries, opened when the first movie is opened rather than when the program starts:
// with their own dependencies they are some eighty shared libraries, whose loading and relocation
// was most of the time from the program's start to its first frame, and much of its memory, in
// every run, movie or not. The movie code calls FFmpeg through this table only.
#pragma once
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace platform {

struct FfmpegFunctions {
  // libavutil
  decltype(&::av_channel_layout_copy) av_channel_layout_copy = nullptr;
  decltype(&::av_channel_layout_default) av_channel_layout_default = nullptr;
  decltype(&::av_channel_layout_uninit) av_channel_layout_uninit = nullptr;
  decltype(&::av_frame_alloc) av_frame_alloc = nullptr;
  decltype(&::av_frame_clone) av_frame_clone = nullptr;
  decltype(&::av_frame_free) av_frame_free = nullptr;
  decltype(&::av_frame_unref) av_frame_unref = nullptr;
  decltype(&::av_free) av_free = nullptr;
  decltype(&::av_freep) av_freep = nullptr;
  decltype(&::av_log_set_level) av_log_set_level = nullptr;
  decltype(&::av_malloc) av_malloc = nullptr;
  // libavcodec
  decltype(&::av_packet_alloc) av_packet_alloc = nullptr;
  decltype(&::av_packet_free) av_packet_free = nullptr;
  decltype(&::av_packet_unref) av_packet_unref = nullptr;
  decltype(&::avcodec_alloc_context3) avcodec_alloc_context3 = nullptr;
  decltype(&::avcodec_find_decoder) avcodec_find_decoder = nullptr;
  decltype(&::avcodec_flush_buffers) avcodec_flush_buffers = nullptr;
  decltype(&::avcodec_free_context) avcodec_free_context = nullptr;
  decltype(&::avcodec_open2) avcodec_open2 = nullptr;
  decltype(&::avcodec_parameters_to_context) avcodec_parameters_to_context = nullptr;
  decltype(&::avcodec_receive_frame) avcodec_receive_frame = nullptr;
  decltype(&::avcodec_send_packet) avcodec_send_packet = nullptr;
  // libavformat
  decltype(&::av_find_input_format) av_find_input_format = nullptr;
  decltype(&::av_read_frame) av_read_frame = nullptr;
  decltype(&::avformat_alloc_context) avformat_alloc_context = nullptr;
  decltype(&::avformat_close_input) avformat_close_input = nullptr;
  decltype(&::avformat_find_stream_info) avformat_find_stream_info = nullptr;
  decltype(&::avformat_open_input) avformat_open_input = nullptr;
  decltype(&::avformat_seek_file) avformat_seek_file = nullptr;
  decltype(&::avio_alloc_context) avio_alloc_context = nullptr;
  decltype(&::avio_context_free) avio_context_free = nullptr;
  // libswresample
  decltype(&::swr_alloc_set_opts2) swr_alloc_set_opts2 = nullptr;
  decltype(&::swr_convert) swr_convert = nullptr;
  decltype(&::swr_free) swr_free = nullptr;
  decltype(&::swr_get_out_samples) swr_get_out_samples = nullptr;
  decltype(&::swr_init) swr_init = nullptr;
  // libswscale
  decltype(&::sws_freeContext) sws_freeContext = nullptr;
  decltype(&::sws_getCachedContext) sws_getCachedContext = nullptr;
  decltype(&::sws_scale) sws_scale = nullptr;
};

// The libraries of the major versions the program was built with, opened at the first call from
// any thread (once for the process); null with the reason in *error when one cannot be opened or
// lacks a function. The first failure is also written to standard error: movies cannot play in
// such an installation, and the player should learn why.
const FfmpegFunctions* LoadFfmpeg(std::string* error);

// The table, for code that runs only after LoadFfmpeg succeeded (a movie's decoder and pictures);
// ends the program when the libraries could not be loaded.
const FfmpegFunctions& Ffmpeg();

}  // namespace platform
