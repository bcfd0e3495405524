/*
 * Turns the text into face_voice records in two passes. The first reads line by line: Words splits
 * a line into a map, Fields hands out the keys its keyword allows, and Finish refuses what is
 * left, so a misspelt key is an error. Lines for layers and files add to the record read last. The
 * second pass resolves each "next" once all labels are known, so a record may point forwards.
 * Helpers throw LineError without a position, and ParseSequenceText turns it into a TextError with
 * the line number.
 */
#include "seqtool/sequence_text.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <sstream>

#include "platform/text_codec.h"

namespace seqtool {

namespace {

using face_voice::Record;

// Carries no line number because the helpers don't know it. Both loops of ParseSequenceText catch
// it, so it never reaches a caller.
struct LineError {
  std::string message;
};

// The whole value must be a decimal number: from_chars fails on an empty value or a leading '+',
// and the test of end refuses "12px". Callers cast the result to narrower types, so low and high
// must lie within the type they cast to.
int64_t Number(const std::string& key, const std::string& value, int64_t low, int64_t high) {
  int64_t number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (error != std::errc() || end != value.data() + value.size() || number < low || number > high) {
    throw LineError{key + " '" + value + "' is not a whole number from " + std::to_string(low) + " to " +
                    std::to_string(high)};
  }
  return number;
}

// The limit counts bytes after conversion, not characters or UTF-8 bytes: a kanji usually takes 3
// bytes in UTF-8 but 2 in Shift-JIS. A name stays at least one byte shorter than kNameSize.
std::string Name(const std::string& key, const std::string& value) {
  const std::string name = platform::Sjis(value);
  if (name.size() >= face_voice::kNameSize) {
    throw LineError{key + " '" + value + "' is longer than " + std::to_string(face_voice::kNameSize - 1) + " bytes"};
  }
  return name;
}

// The key=value words of a line after its keyword; a word without '=' is a flag (value "").
std::map<std::string, std::string> Words(std::istringstream& in) {
  std::map<std::string, std::string> words;
  for (std::string word; in >> word;) {
    // Only the first '=' splits, so "image=a=b" has the value "a=b". Without one, substr takes the
    // whole word as the key. A value cannot hold blanks, because the stream splits at them.
    const size_t equals = word.find('=');
    const std::string key = word.substr(0, equals);
    // Without this the later value would silently replace the earlier one.
    if (words.count(key)) throw LineError{"'" + key + "' is given twice"};
    words[key] = equals == std::string::npos ? std::string() : word.substr(equals + 1);
  }
  return words;
}

// Takes the words a line's keyword allows; any word left over is refused.
class Fields {
 public:
  explicit Fields(std::map<std::string, std::string> words) : words_(std::move(words)) {}
  // Removes the word it returns, which is how Finish can tell what no one asked for. A second Take
  // of the same key finds nothing.
  std::optional<std::string> Take(const std::string& key) {
    const auto it = words_.find(key);
    if (it == words_.end()) return std::nullopt;
    std::string value = it->second;
    words_.erase(it);
    return value;
  }
  // The range applies only to a value that was written; the fallback is returned unchecked.
  int64_t Int(const std::string& key, int64_t fallback, int64_t low, int64_t high) {
    const auto value = Take(key);
    return value ? Number(key, *value, low, high) : fallback;
  }
  std::string Text(const std::string& key) {
    const auto value = Take(key);
    return value ? Name(key, *value) : std::string();
  }
  // Must come after the last Take of a line, or allowed words would be refused. The map is sorted,
  // so the message names the first leftover word in sorted order, not in line order.
  void Finish() {
    if (!words_.empty()) throw LineError{"'" + words_.begin()->first + "' is not a word of this line"};
  }

 private:
  std::map<std::string, std::string> words_;
};

// Held as int64_t so that Number can compare against the limits of both signed and unsigned 32-bit
// fields before the value is cast.
constexpr int64_t kI32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kI32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t kU32Max = std::numeric_limits<uint32_t>::max();

}  // namespace

std::vector<Record> ParseSequenceText(const std::string& text) {
  std::vector<Record> records;
  // nextNames and nextLines run parallel to records: entry i belongs to record i, so each record
  // pushes one entry to both, even without a next.
  std::vector<std::string> nextNames;    // a record's next as written, resolved at the end
  std::vector<size_t> nextLines;         // where it was written
  std::map<std::string, size_t> labels;  // label -> record index
  std::istringstream lines(text);
  size_t number = 0;
  for (std::string line; std::getline(lines, line);) {
    // Counts blank and comment lines too, so that reported numbers match the text as an editor
    // shows it.
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    try {
      std::istringstream in(line);
      std::string keyword;
      in >> keyword;
      Fields fields(Words(in));
      if (keyword == "layer" || keyword == "file") {
        if (records.empty()) throw LineError{"'" + keyword + "' comes before any record"};
        Record& owner = records.back();
        if (keyword == "layer") {
          if (owner.kind != face_voice::kScreenLayers) throw LineError{"'layer' belongs under a 'screen' record"};
          face_voice::LayerItem item;
          item.entry = static_cast<int32_t>(fields.Int("entry", -1, -1, kI32Max));
          item.mode = static_cast<uint8_t>(fields.Int("mode", 0, 0, 255));
          item.image = fields.Text("image");
          owner.items.push_back(item);
        } else {
          if (owner.kind != face_voice::kEmoteCharacter && owner.kind != face_voice::kWindowFace) {
            throw LineError{"'file' belongs under an 'emote' or 'face' record"};
          }
          // The record's own line has been read in full by now, so its "hide" is already known
          // here.
          if (owner.emote.count == face_voice::kHide) throw LineError{"a record that hides takes no files"};
          owner.files.push_back(fields.Text("name"));
        }
        fields.Finish();
        // Layer and file lines create no record, so they don't count in the record numbers that
        // next= uses.
        continue;
      }

      Record record;
      if (keyword == "pictures") {
        record.kind = face_voice::kPictures;
        record.pictures = {fields.Text("background"), fields.Text("first"), fields.Text("second")};
      } else if (keyword == "character") {
        record.kind = face_voice::kStandingCharacter;
        record.position = static_cast<uint32_t>(fields.Int("position", 0, 0, face_voice::kPositions - 1));
        record.scale = static_cast<uint32_t>(fields.Int("scale", 100, 0, kU32Max));
        record.picture = fields.Text("picture");
        record.changeTo = fields.Text("change");
        record.expression = fields.Text("expression");
      } else if (keyword == "screen") {
        record.kind = face_voice::kScreenLayers;
        record.screenImage = fields.Text("image");
      } else if (keyword == "emote" || keyword == "face") {
        record.kind = keyword == "emote" ? face_voice::kEmoteCharacter : face_voice::kWindowFace;
        face_voice::EmoteSettings& e = record.emote;
        // Only the presence of the word counts, not a value given to it; "disabled" below works
        // the same way.
        if (fields.Take("hide")) e.count = face_voice::kHide;
        e.id = static_cast<int32_t>(fields.Int("id", 0, kI32Min, kI32Max));
        e.scale = static_cast<int32_t>(fields.Int("scale", 100, kI32Min, kI32Max));
        e.face = static_cast<int32_t>(fields.Int("face", -1, kI32Min, kI32Max));
        e.subTimeline = static_cast<int32_t>(fields.Int("timeline", -1, kI32Min, kI32Max));
        e.faceSub = static_cast<int32_t>(fields.Int("facesub", -1, kI32Min, kI32Max));
        e.pose = static_cast<int32_t>(fields.Int("pose", -1, kI32Min, kI32Max));
        e.queuedPose = static_cast<int32_t>(fields.Int("queue", -1, kI32Min, kI32Max));
        e.chainMode = static_cast<int32_t>(fields.Int("chain", -1, kI32Min, kI32Max));
      } else {
        throw LineError{"'" + keyword + "' is no record (pictures, character, screen, emote, face, layer, file)"};
      }
      record.time = static_cast<uint32_t>(fields.Int("time", 0, 0, kU32Max));
      record.enabled = fields.Take("disabled") ? 0 : 1;
      if (const auto label = fields.Take("label")) {
        if (label->empty() || labels.count(*label)) throw LineError{"label '" + *label + "' is empty or taken"};
        // The record is pushed only further down, so the present size is the index it will get.
        labels[*label] = records.size();
      }
      nextNames.push_back(fields.Take("next").value_or(""));
      nextLines.push_back(number);
      fields.Finish();
      records.push_back(record);
    } catch (const LineError& error) {
      throw TextError{number, error.message};
    }
  }
  // "next" names a label or a record number (from 0); nothing for none.
  for (size_t i = 0; i < records.size(); ++i) {
    const std::string& next = nextNames[i];
    if (next.empty()) continue;
    // Labels go before numbers: if a record is labelled "2", next=2 means that record, wherever it
    // stands.
    if (const auto label = labels.find(next); label != labels.end()) {
      records[i].next = static_cast<int32_t>(label->second);
      continue;
    }
    try {
      // With 3 records the range is 0 to 2. The message gets the line saved in nextLines, as the
      // reading loop has long passed it.
      records[i].next = static_cast<int32_t>(Number("next", next, 0, static_cast<int64_t>(records.size()) - 1));
    } catch (const LineError& error) {
      throw TextError{nextLines[i], error.message + " nor a label"};
    }
  }
  return records;
}

}  // namespace seqtool
