#include "frame/slot_records.h"

#include <cstring>

#include "frame/crc32.h"
#include "platform/file_system.h"

namespace {

constexpr char kSlotMagic[4] = {'V', 'S', 'S', '1'};
constexpr char kCommitMagic[4] = {'V', 'S', 'C', '1'};
constexpr size_t kMaxName = 255;  // the one-byte length

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutName(std::vector<uint8_t>& out, const std::string& name) {
  const size_t length = name.size() < kMaxName ? name.size() : kMaxName;
  out.push_back(static_cast<uint8_t>(length));
  out.insert(out.end(), name.begin(), name.begin() + static_cast<std::ptrdiff_t>(length));
}

class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  bool U32(uint32_t* value) {
    if (bytes_.size() - at_ < 4) return false;
    *value = 0;
    for (int i = 0; i < 4; ++i) *value |= static_cast<uint32_t>(bytes_[at_ + i]) << (8 * i);
    at_ += 4;
    return true;
  }
  bool Name(std::string* name) {
    if (at_ >= bytes_.size()) return false;
    const size_t length = bytes_[at_++];
    if (bytes_.size() - at_ < length) return false;
    name->assign(reinterpret_cast<const char*>(bytes_.data() + at_), length);
    at_ += length;
    return true;
  }
  bool AtEnd() const { return at_ == bytes_.size(); }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t at_ = 0;
};

void Seal(std::vector<uint8_t>& out) { PutU32(out, Crc32(out.data(), out.size())); }

// The body without magic and CRC, when both are right.
bool Unseal(const std::vector<uint8_t>& bytes, const char (&magic)[4], std::vector<uint8_t>* body) {
  if (bytes.size() < 8 || std::memcmp(bytes.data(), magic, 4) != 0) return false;
  const size_t sealed = bytes.size() - 4;
  uint32_t crc = 0;
  for (int i = 0; i < 4; ++i) crc |= static_cast<uint32_t>(bytes[sealed + i]) << (8 * i);
  if (crc != Crc32(bytes.data(), sealed)) return false;
  body->assign(bytes.begin() + 4, bytes.begin() + static_cast<std::ptrdiff_t>(sealed));
  return true;
}

bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace

SlotFileSum SumOfFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  return {name, static_cast<uint32_t>(bytes.size()), Crc32(bytes.data(), bytes.size())};
}

std::vector<uint8_t> SerializeSlotSums(const std::vector<SlotFileSum>& sums) {
  std::vector<uint8_t> out(kSlotMagic, kSlotMagic + 4);
  PutU32(out, static_cast<uint32_t>(sums.size()));
  for (const SlotFileSum& sum : sums) {
    PutName(out, sum.name);
    PutU32(out, sum.size);
    PutU32(out, sum.crc);
  }
  Seal(out);
  return out;
}

bool ParseSlotSums(const std::vector<uint8_t>& bytes, std::vector<SlotFileSum>* sums) {
  std::vector<uint8_t> body;
  if (!Unseal(bytes, kSlotMagic, &body)) return false;
  Reader reader(body);
  uint32_t count = 0;
  if (!reader.U32(&count) || count > body.size()) return false;
  std::vector<SlotFileSum> read(count);
  for (SlotFileSum& sum : read) {
    if (!reader.Name(&sum.name) || !IsPlainName(sum.name) || !reader.U32(&sum.size) || !reader.U32(&sum.crc)) {
      return false;
    }
  }
  if (!reader.AtEnd()) return false;
  *sums = std::move(read);
  return true;
}

std::vector<uint8_t> SerializeCommitRecord(const std::vector<PendingRename>& renames) {
  std::vector<uint8_t> out(kCommitMagic, kCommitMagic + 4);
  PutU32(out, static_cast<uint32_t>(renames.size()));
  for (const PendingRename& rename : renames) {
    PutName(out, rename.staged);
    PutName(out, rename.target);
  }
  Seal(out);
  return out;
}

bool ParseCommitRecord(const std::vector<uint8_t>& bytes, std::vector<PendingRename>* renames) {
  std::vector<uint8_t> body;
  if (!Unseal(bytes, kCommitMagic, &body)) return false;
  Reader reader(body);
  uint32_t count = 0;
  if (!reader.U32(&count) || count > body.size()) return false;
  std::vector<PendingRename> read(count);
  for (PendingRename& rename : read) {
    if (!reader.Name(&rename.staged) || !reader.Name(&rename.target)) return false;
    // A record can only move a file of the engine's temporary naming onto the target it was
    // written for, so that a damaged one cannot rename anything else.
    if (!IsPlainName(rename.target) || !platform::IsTemporaryFileNameOf(rename.staged, rename.target)) return false;
  }
  if (!reader.AtEnd()) return false;
  *renames = std::move(read);
  return true;
}
