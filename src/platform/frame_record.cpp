#include "platform/frame_record.h"

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <mutex>

#include "platform/clock.h"

namespace platform {
namespace {

bool ParseNumber(std::string_view text, int32_t* value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, *value);
  return error == std::errc() && stop == end && !text.empty();
}

std::optional<FrameProbe> ParseProbe(std::string_view item) {
  const size_t equals = item.find('=');
  const size_t comma = item.find(',', equals == std::string_view::npos ? 0 : equals);
  if (equals == std::string_view::npos || equals == 0 || comma == std::string_view::npos) return std::nullopt;
  FrameProbe probe;
  probe.name = std::string(item.substr(0, equals));
  if (!ParseNumber(item.substr(equals + 1, comma - equals - 1), &probe.x) ||
      !ParseNumber(item.substr(comma + 1), &probe.y) || probe.x < 0 || probe.y < 0) {
    return std::nullopt;
  }
  return probe;
}

// States may be noted from more than one thread; frames come from the main thread only.
std::mutex& LineLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

std::optional<std::vector<FrameProbe>> ParseFrameProbes(std::string_view text) {
  std::vector<FrameProbe> probes;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find_first_of(" ;", at), text.size());
    if (end > at) {
      std::optional<FrameProbe> probe = ParseProbe(text.substr(at, end - at));
      if (!probe) return std::nullopt;
      probes.push_back(std::move(*probe));
    }
    at = end + 1;
  }
  return probes;
}

FrameRecord::FrameRecord(std::FILE* out, std::vector<FrameProbe> probes) : out_(out), probes_(std::move(probes)) {}

FrameRecord::~FrameRecord() {
  if (out_) std::fclose(out_);
}

void FrameRecord::NoteFrame(int32_t width, int32_t height, const std::vector<std::optional<uint32_t>>& colours) {
  // In the game's time: a run on a faster clock tells the same durations as one in real time.
  const auto real = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - opened_).count();
  const auto elapsed = static_cast<int64_t>(real * ClockRate());
  std::string line = "frame " + std::to_string(++frames_) + " " + std::to_string(elapsed) + " " +
                     std::to_string(width) + "x" + std::to_string(height);
  for (size_t i = 0; i < probes_.size(); ++i) {
    line += " " + probes_[i].name + "=";
    if (i < colours.size() && colours[i]) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%06x", *colours[i] & 0xFFFFFFu);
      line += hex;
    } else {
      line += "none";
    }
  }
  WriteLine(line);
}

void FrameRecord::NoteState(std::string_view name, std::string_view detail) {
  std::string line = "state " + std::string(name);
  if (!detail.empty()) line += " ";
  // One line whatever the detail holds, read back exactly: a backslash and the control
  // characters (a line break among them) are escaped; spaces, leading and trailing ones too, and
  // UTF-8 stand as they are.
  for (const char c : detail) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      line += "\\\\";
    } else if (byte < 0x20 || byte == 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      line += escaped;
    } else {
      line += c;
    }
  }
  WriteLine(line);
}

void FrameRecord::WriteLine(const std::string& line) {
  if (!out_) return;
  // A reader polling the file sees whole lines only: one write each, flushed at once.
  const std::lock_guard<std::mutex> hold(LineLock());
  std::fputs((line + "\n").c_str(), out_);
  std::fflush(out_);
}

std::unique_ptr<FrameRecord> OpenFrameRecord(const char* path, const char* probes) {
  if (!path || !*path) return nullptr;
  std::FILE* out = std::fopen(path, "w");
  if (!out) {
    std::fprintf(stderr, "the frame record %s cannot be written\n", path);
    return nullptr;
  }
  std::optional<std::vector<FrameProbe>> parsed = ParseFrameProbes(probes ? probes : "");
  if (!parsed) {
    auto record = std::make_unique<FrameRecord>(out, std::vector<FrameProbe>{});
    record->NoteState("error", std::string("malformed probes: ") + probes);
    return record;
  }
  return std::make_unique<FrameRecord>(out, std::move(*parsed));
}

namespace {

std::atomic<FrameRecord*> g_testRecord{nullptr};

}  // namespace

FrameRecord* ActiveFrameRecord() {
  if (FrameRecord* testRecord = g_testRecord.load()) return testRecord;
  static const std::unique_ptr<FrameRecord> record =
      OpenFrameRecord(std::getenv("VORLENT_FRAME_RECORD"), std::getenv("VORLENT_FRAME_PROBES"));
  return record.get();
}

void SetActiveFrameRecordForTests(FrameRecord* record) { g_testRecord.store(record); }

void NoteTestState(std::string_view name, std::string_view detail) {
  if (FrameRecord* record = ActiveFrameRecord()) record->NoteState(name, detail);
}

}  // namespace platform
