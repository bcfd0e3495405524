#include "lzss_encoder.h"

#include <algorithm>
#include <cstring>

#include "frame/lzss.h"

namespace {

constexpr size_t kWindow = kLzssRingSize;
constexpr size_t kHashBits = 15;
constexpr size_t kHashSize = size_t{1} << kHashBits;
// How many earlier positions of the same hash are tried: a bound on time for repetitive input.
constexpr int kMaxChain = 256;
constexpr int64_t kNone = -1;

// The input is searched with kWindow zero bytes in front of it, which stand for the decoder's
// initial ring: a match into them reads ring positions that still hold zeros.
class Encoder {
 public:
  Encoder(const uint8_t* data, size_t size) : text_(kWindow + size, 0), head_(kHashSize, kNone), prev_(kWindow, kNone) {
    if (size) std::memcpy(text_.data() + kWindow, data, size);
    for (size_t at = 0; at < kWindow; ++at) Insert(at);
  }

  std::vector<uint8_t> Run() {
    size_t at = kWindow;
    Match match = Find(at);
    while (at < text_.size()) {
      if (match.length < kLzssMinMatch) {
        Literal(at);
        Insert(at++);
        match = Find(at);
        continue;
      }
      // Lazy step: a longer match one byte on is worth a literal now.
      Insert(at);
      const Match next = Find(at + 1);
      if (next.length > match.length) {
        Literal(at++);
        match = next;
        continue;
      }
      Reference(at, match);
      for (size_t k = 1; k < match.length; ++k) Insert(at + k);
      at += match.length;
      match = Find(at);
    }
    return std::move(out_);
  }

 private:
  struct Match {
    size_t length = 0;
    size_t distance = 0;
  };

  uint32_t Hash(size_t at) const {
    const uint32_t key = uint32_t{text_[at]} << 16 | uint32_t{text_[at + 1]} << 8 | text_[at + 2];
    return (key * 2654435761u) >> (32 - kHashBits);
  }

  // Positions too near the end to hash are never candidates: no match could start there.
  void Insert(size_t at) {
    if (at + kLzssMinMatch > text_.size()) return;
    const uint32_t hash = Hash(at);
    prev_[at % kWindow] = head_[hash];
    head_[hash] = static_cast<int64_t>(at);
  }

  // The longest match at `at` among the earlier positions of its hash within the window; the
  // nearest of equal length. Candidates may overlap `at`, as the decoder copies byte by byte.
  Match Find(size_t at) const {
    Match best;
    if (at + kLzssMinMatch > text_.size()) return best;
    const size_t limit = std::min<size_t>(kLzssMaxMatch, text_.size() - at);
    const uint8_t* here = text_.data() + at;
    int64_t candidate = head_[Hash(at)];
    for (int chain = 0; chain < kMaxChain && candidate != kNone; ++chain) {
      const size_t from = static_cast<size_t>(candidate);
      if (from >= at || at - from > kWindow) break;
      const uint8_t* there = text_.data() + from;
      // A candidate that differs at the byte where the best so far ends cannot beat it.
      if (there[best.length] == here[best.length]) {
        size_t length = 0;
        while (length < limit && there[length] == here[length]) ++length;
        if (length > best.length) {
          best = {length, at - from};
          if (length == limit) break;
        }
      }
      const int64_t earlier = prev_[from % kWindow];
      if (earlier >= candidate) break;
      candidate = earlier;
    }
    return best;
  }

  void Flag(bool literal) {
    if (itemsInGroup_ == 8) itemsInGroup_ = 0;
    if (itemsInGroup_ == 0) {
      flagAt_ = out_.size();
      out_.push_back(0);
    }
    if (literal) out_[flagAt_] = static_cast<uint8_t>(out_[flagAt_] | (1u << itemsInGroup_));
    ++itemsInGroup_;
  }

  void Literal(size_t at) {
    Flag(true);
    out_.push_back(text_[at]);
  }

  // The decoder names the source by ring position: the byte written distance places back.
  void Reference(size_t at, const Match& match) {
    Flag(false);
    const size_t written = at - kWindow;
    const uint32_t position =
        static_cast<uint32_t>((kLzssFirstRingPosition + written - match.distance) % kLzssRingSize);
    out_.push_back(static_cast<uint8_t>(position & 0xFF));
    out_.push_back(static_cast<uint8_t>(((position >> 4) & 0xF0) | (match.length - kLzssMinMatch)));
  }

  std::vector<uint8_t> text_;
  std::vector<int64_t> head_;
  std::vector<int64_t> prev_;
  std::vector<uint8_t> out_;
  size_t flagAt_ = 0;
  int itemsInGroup_ = 0;
};

}  // namespace

std::vector<uint8_t> LzssEncode(const void* data, size_t size) {
  return Encoder(static_cast<const uint8_t*>(data), size).Run();
}
