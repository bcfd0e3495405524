/*
 * Converts between CP932 and UTF-8 through iconv. Each thread opens a descriptor per direction on
 * first use and resets it before each string. Cp932ToUtf8 and Utf8ToCp932 fail as a whole if any
 * character fails; the other conversions build on them and fall back to the unchanged input, a
 * dropped character or a '?'.
 */
#include "platform/text_codec.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace platform {
namespace {

// One converter per direction and thread: iconv descriptors carry state and are not shared.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  std::optional<std::string> Convert(std::string_view input) {
    // When iconv_open failed, every conversion reports failure, even of empty input.
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    std::string output;
    output.resize(input.size() * 3 + 16);
    char* in = const_cast<char*>(input.data());
    size_t inLeft = input.size();
    char* out = output.data();
    size_t outLeft = output.size();
    while (inLeft > 0) {
      if (iconv(cd_, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1)) {
        // E2BIG only means the output is full; other errors, such as an invalid or cut-off
        // sequence, discard what was converted so far.
        if (errno != E2BIG) return std::nullopt;
        const size_t used = static_cast<size_t>(out - output.data());
        output.resize(output.size() * 2);
        // Resizing may move the storage, so out is rebuilt from its offset. iconv has already
        // advanced in and inLeft, and the next call resumes there.
        out = output.data() + used;
        outLeft = output.size() - used;
      }
    }
    output.resize(static_cast<size_t>(out - output.data()));
    return output;
  }

 private:
  iconv_t cd_;
};

Converter& ToUtf8() {
  thread_local Converter converter("UTF-8", "CP932");
  return converter;
}

Converter& FromUtf8() {
  thread_local Converter converter("CP932", "UTF-8");
  return converter;
}

}  // namespace

std::optional<std::string> Cp932ToUtf8(std::string_view cp932) { return ToUtf8().Convert(cp932); }

std::optional<std::string> Utf8ToCp932(std::string_view utf8) { return FromUtf8().Convert(utf8); }

std::string Utf8ToCp932Dropping(std::string_view utf8, std::vector<uint32_t>* keptBefore) {
  if (keptBefore) keptBefore->assign(1, 0);
  std::string result;
  uint32_t kept = 0;
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // A stray continuation byte counts as one character, which then fails to convert and is
    // dropped.
    size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // Keeps a sequence cut off at the end of the input within bounds.
    length = std::min(length, utf8.size() - i);
    if (auto piece = Utf8ToCp932(utf8.substr(i, length)); piece && !piece->empty()) {
      result += *piece;
      ++kept;
    }
    // Pushed for dropped characters too: "a", an emoji and "b" give 0, 1, 1, 2.
    if (keptBefore) keptBefore->push_back(kept);
    i += length;
  }
  return result;
}

std::string Sjis(std::string_view utf8) {
  auto converted = Utf8ToCp932(utf8);
  return converted ? std::move(*converted) : std::string(utf8);
}

std::string ToDisplayUtf8(std::string_view cp932) {
  if (auto whole = Cp932ToUtf8(cp932)) return std::move(*whole);
  // Convert character by character so that one bad byte spoils only itself.
  std::string result;
  for (size_t i = 0; i < cp932.size();) {
    // A lead byte at the very end has no partner, so it is tried alone and becomes '?'.
    const size_t length = (IsCp932LeadByte(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size()) ? 2 : 1;
    auto piece = Cp932ToUtf8(cp932.substr(i, length));
    result += piece ? *piece : std::string("?");
    i += length;
  }
  return result;
}

}  // namespace platform
