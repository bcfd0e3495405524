/*
 * Reads the description line by line into a local EmoteData and hands it over only after the whole
 * has passed the parser's check. Each line is split into words and its first word picks the
 * statement. Pictures get numbers in the order they appear, and timelines refer to them by those
 * numbers, so a picture has to be described before a timeline names it. Errors within a line are
 * thrown as LineError and caught in one place, which adds the line number.
 */
#include "emotemaker/emote_description.h"

#include <charconv>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "emotemaker/picture_stack.h"

namespace emotemaker {
namespace {

struct LineError {
  std::string message;
};

// Takes the whole word or nothing: from_chars stops at the first character it cannot use, so
// "12px" fails on the end test. A leading plus sign, a value outside T's range and a minus sign
// for an unsigned T are refused as well.
template <typename T>
T Number(const std::string& text, const char* what) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size())
    throw LineError{std::string(what) + " is not a number: " + text};
  return value;
}

// A '#' anywhere starts a comment, even inside a word, so names cannot contain one. Splitting at
// white space also drops the carriage return that getline leaves on lines ending in CR LF.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line.substr(0, line.find('#')));
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

}  // namespace

bool ReadEmoteDescription(const std::string& text, const PictureSource& pictures, platform::EmoteData* data,
                          std::string* error) {
  platform::EmoteData out;
  std::map<std::string, uint32_t> pictureNumbers;
  std::vector<platform::EmotePicture> parts;
  // A picture file at its place on the canvas.
  const auto placed = [&pictures](const std::string& file, const std::string& x, const std::string& y) {
    platform::EmotePicture part;
    try {
      // The source reports failure as std::runtime_error; turning it into LineError gives the
      // message its line number.
      part = pictures(file);
    } catch (const std::runtime_error& failure) {
      throw LineError{failure.what()};
    }
    part.x = Number<int32_t>(x, "x");
    part.y = Number<int32_t>(y, "y");
    return part;
  };
  bool canvasGiven = false;
  std::istringstream lines(text);
  std::string line;
  int lineNumber = 0;
  try {
    while (std::getline(lines, line)) {
      ++lineNumber;
      const std::vector<std::string> words = Words(line);
      // Blank and comment lines leave before parts is cleared, so they may stand between a picture
      // line and its "+" lines.
      if (words.empty()) continue;
      const std::string& keyword = words[0];
      // The parts laid so far of the picture being written: "+" lines add to it, any other
      // statement ends it.
      if (keyword != "+" && keyword != "picture") parts.clear();
      const auto lookUp = [&](const std::string& name) {
        const auto found = pictureNumbers.find(name);
        if (found == pictureNumbers.end()) throw LineError{"no picture named " + name};
        return found->second;
      };
      if (keyword == "canvas" && words.size() == 3) {
        out.canvasWidth = Number<uint32_t>(words[1], "the width");
        out.canvasHeight = Number<uint32_t>(words[2], "the height");
        canvasGiven = true;
      } else if (keyword == "anchor" && words.size() == 3) {
        out.anchorX = Number<int32_t>(words[1], "x");
        out.anchorY = Number<int32_t>(words[2], "y");
      } else if (keyword == "picture" && words.size() == 5) {
        if (pictureNumbers.count(words[1])) throw LineError{"picture " + words[1] + " named twice"};
        // The file is read before the name is entered. The number is the picture's index in
        // out.pictures, so it has to be taken before the push_back.
        parts.assign(1, placed(words[2], words[3], words[4]));
        pictureNumbers[words[1]] = static_cast<uint32_t>(out.pictures.size());
        out.pictures.push_back(parts.front());
      } else if (keyword == "+") {
        if (words.size() != 4) throw LineError{"+ FILE X Y expected: " + line};
        if (parts.empty()) throw LineError{"a + line follows a picture line or another + line"};
        parts.push_back(placed(words[1], words[2], words[3]));
        // All parts are laid again from their own pixels, not onto the previous result, because
        // LayOver rounds to bytes at its end and repeated rounding would add up.
        std::optional<platform::EmotePicture> laid = LayOver(parts);
        if (!laid) {
          throw LineError{"the picture's parts span more than " + std::to_string(platform::kEmoteMaxSide) +
                          " pixels either way"};
        }
        // Only this picture's own lines keep parts filled, so back() is the picture they belong to
        // and its number stays valid. Its place may move: parts at (10, 20) and (5, 30) give a
        // picture at (5, 20).
        out.pictures.back() = std::move(*laid);
      } else if ((keyword == "pose" || keyword == "face" || keyword == "sub") && words.size() >= 3) {
        platform::EmoteTimeline timeline;
        timeline.kind = keyword == "pose"   ? platform::EmoteTimelineKind::kPose
                        : keyword == "face" ? platform::EmoteTimelineKind::kFace
                                            : platform::EmoteTimelineKind::kSub;
        timeline.label = words[1];
        if (timeline.label.size() > 0xFFFF) throw LineError{"the label is too long"};
        for (const platform::EmoteTimeline& other : out.timelines)
          if (other.label == timeline.label) throw LineError{"label " + timeline.label + " used twice"};
        timeline.lengthFrames = Number<uint32_t>(words[2], "the length");
        for (size_t i = 3; i < words.size(); ++i) {
          const std::string& word = words[i];
          if (word == "loop") {
            timeline.loop = true;
          } else if (word.rfind("mouth=", 0) == 0) {
            const size_t comma = word.find(',');
            if (comma == std::string::npos) throw LineError{"mouth=CLOSED,OPEN expected: " + word};
            // "mouth=" is 6 characters long. In "mouth=m0,m1" the comma is at 8, so the closed
            // picture is substr(6, 2) = "m0" and the open one substr(9) = "m1".
            timeline.mouthClosed = lookUp(word.substr(6, comma - 6));
            timeline.mouthOpen = lookUp(word.substr(comma + 1));
          } else if (word.rfind("eyes=", 0) == 0) {
            timeline.eyesClosed = lookUp(word.substr(5));
          } else {
            // Any other word is a picture name, kept in the order written. A picture called "loop"
            // can therefore not be named as a layer.
            timeline.layers.push_back(lookUp(word));
          }
        }
        out.timelines.push_back(std::move(timeline));
      } else {
        throw LineError{"not understood: " + line};
      }
    }
  } catch (const LineError& failure) {
    if (error) *error = "line " + std::to_string(lineNumber) + ": " + failure.message;
    return false;
  }
  if (!canvasGiven) {
    if (error) *error = "no canvas line";
    return false;
  }
  // What the engine would refuse is refused here, with the engine's own reason.
  const std::vector<uint8_t> image = platform::EncodeEmoteData(out);
  // The parsed copy is dropped; only the verdict and the reason count. The check covers the data
  // as a whole, so its message carries no line number.
  platform::EmoteData checked;
  std::string reason;
  if (!platform::ParseEmoteData(image.data(), image.size(), &checked, &reason)) {
    if (error) *error = reason;
    return false;
  }
  *data = std::move(out);
  return true;
}

}  // namespace emotemaker
