/*
 * Turns the slot ledger and the commit record into bytes and back, so that a torn or altered file
 * is refused instead of half believed. Both forms are a four-byte magic, a body of little-endian
 * numbers and length-prefixed names, and a CRC-32C over all that precedes it. Writers append the
 * body and seal it last; parsers check the seal, then walk the body with a bounded reader and hand
 * over the result once the whole body has been accepted. The ledger's body is also embedded in the
 * commit record, through the same pair of helpers.
 */
#include "frame/slot_records.h"

#include <cstring>

#include "platform/crc32c.h"
#include "platform/file_system.h"

namespace {

// The magics differ in their third byte, so an intact ledger is still refused as a commit record,
// and the reverse.
constexpr char kLedgerMagic[4] = {'V', 'S', 'L', '2'};
constexpr char kCommitMagic[4] = {'V', 'S', 'C', '2'};
constexpr size_t kMaxName = 255;  // the one-byte length

// Lowest byte first, whatever the machine's own order: 0x01020304 goes out as 04 03 02 01.
void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutName(std::vector<uint8_t>& out, const std::string& name) {
  // A longer name is cut to its first 255 bytes, so the length byte always agrees with the bytes
  // that follow it.
  const size_t length = name.size() < kMaxName ? name.size() : kMaxName;
  out.push_back(static_cast<uint8_t>(length));
  out.insert(out.end(), name.begin(), name.begin() + static_cast<std::ptrdiff_t>(length));
}

// Keeps at_ <= end_, so end_ - at_ cannot wrap below zero. It refers to the caller's bytes, which
// must outlive it.
class Reader {
 public:
  Reader(const std::vector<uint8_t>& bytes, size_t begin, size_t end) : bytes_(bytes), at_(begin), end_(end) {}
  bool U32(uint32_t* value) {
    if (end_ - at_ < 4) return false;
    *value = 0;
    // The cast comes before the shift because a byte of 0x80 or more shifted by 24 would not fit a
    // signed int.
    for (int i = 0; i < 4; ++i) *value |= static_cast<uint32_t>(bytes_[at_ + i]) << (8 * i);
    at_ += 4;
    return true;
  }
  bool Name(std::string* name) {
    if (at_ >= end_) return false;
    const size_t length = bytes_[at_++];
    if (end_ - at_ < length) return false;
    name->assign(reinterpret_cast<const char*>(bytes_.data() + at_), length);
    at_ += length;
    return true;
  }
  // A count of entries that take at least `least` bytes each, when that many can be left.
  bool Count(size_t least, uint32_t* count) { return U32(count) && *count <= (end_ - at_) / least; }
  bool AtEnd() const { return at_ == end_; }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t at_;
  size_t end_;
};

// Must come last: bytes appended afterwards would be taken for the CRC.
void Seal(std::vector<uint8_t>& out) { PutU32(out, Crc32c(out.data(), out.size())); }

// Whether the magic and the CRC are right; the body lies between them.
bool IsSealed(const std::vector<uint8_t>& bytes, const char (&magic)[4]) {
  // Eight bytes are the magic and the CRC around an empty body; the parsers rely on this minimum
  // when they subtract 4 from the size.
  if (bytes.size() < 8 || std::memcmp(bytes.data(), magic, 4) != 0) return false;
  const size_t sealed = bytes.size() - 4;
  uint32_t crc = 0;
  for (int i = 0; i < 4; ++i) crc |= static_cast<uint32_t>(bytes[sealed + i]) << (8 * i);
  return crc == Crc32c(bytes.data(), sealed);
}

bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

void PutLedger(std::vector<uint8_t>& out, const SlotLedger& ledger) {
  PutU32(out, static_cast<uint32_t>(ledger.size()));
  for (const SlotLedgerEntry& entry : ledger) {
    PutU32(out, entry.number);
    PutName(out, entry.sum.name);
    PutU32(out, entry.sum.size);
    PutU32(out, entry.sum.crc);
  }
}

bool ReadLedger(Reader& reader, SlotLedger* ledger) {
  uint32_t count = 0;
  // An entry takes at least 13 bytes, its name being empty. With 30 bytes left a count of 3 is
  // refused (30 / 13 = 2), so the resize stays in proportion to the file.
  if (!reader.Count(4 + 1 + 4 + 4, &count)) return false;
  ledger->resize(count);
  for (SlotLedgerEntry& entry : *ledger) {
    if (!reader.U32(&entry.number) || !reader.Name(&entry.sum.name) || !IsPlainName(entry.sum.name) ||
        !reader.U32(&entry.sum.size) || !reader.U32(&entry.sum.crc)) {
      return false;
    }
  }
  return true;
}

}  // namespace

SlotFileSum SumOfFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  return {name, static_cast<uint32_t>(bytes.size()), Crc32c(bytes.data(), bytes.size())};
}

// The first match wins; the pointer leads into `ledger` and lasts no longer than its entries stay
// where they are.
const SlotLedgerEntry* FindInLedger(const SlotLedger& ledger, const std::string& name) {
  for (const SlotLedgerEntry& entry : ledger) {
    if (entry.sum.name == name) return &entry;
  }
  return nullptr;
}

bool LedgerListsNumber(const SlotLedger& ledger, uint32_t number) {
  for (const SlotLedgerEntry& entry : ledger) {
    if (entry.number == number) return true;
  }
  return false;
}

std::vector<uint8_t> SerializeSlotLedger(const SlotLedger& ledger) {
  std::vector<uint8_t> out(kLedgerMagic, kLedgerMagic + 4);
  PutLedger(out, ledger);
  Seal(out);
  return out;
}

bool ParseSlotLedger(const std::vector<uint8_t>& bytes, SlotLedger* ledger) {
  if (!IsSealed(bytes, kLedgerMagic)) return false;
  Reader reader(bytes, 4, bytes.size() - 4);
  SlotLedger read;
  // Bytes left over after the last entry also make it fail, and `*ledger` then keeps what it held.
  if (!ReadLedger(reader, &read) || !reader.AtEnd()) return false;
  *ledger = std::move(read);
  return true;
}

std::vector<uint8_t> SerializeCommitRecord(const SlotCommitRecord& record) {
  std::vector<uint8_t> out(kCommitMagic, kCommitMagic + 4);
  PutU32(out, record.generation);
  PutU32(out, static_cast<uint32_t>(record.renames.size()));
  for (const PendingRename& rename : record.renames) {
    PutName(out, rename.staged);
    PutName(out, rename.target);
  }
  PutLedger(out, record.ledger);
  Seal(out);
  return out;
}

bool ParseCommitRecord(const std::vector<uint8_t>& bytes, SlotCommitRecord* record) {
  if (!IsSealed(bytes, kCommitMagic)) return false;
  Reader reader(bytes, 4, bytes.size() - 4);
  SlotCommitRecord read;
  uint32_t count = 0;
  // Each rename takes at least its two length bytes.
  if (!reader.U32(&read.generation) || !reader.Count(1 + 1, &count)) return false;
  read.renames.resize(count);
  for (PendingRename& rename : read.renames) {
    if (!reader.Name(&rename.staged) || !reader.Name(&rename.target)) return false;
  }
  if (!ReadLedger(reader, &read.ledger) || !reader.AtEnd()) return false;
  // Checked after the ledger is read, since the targets are looked up in it.
  for (const PendingRename& rename : read.renames) {
    // A record can only move a file of the engine's temporary naming onto the target it was
    // written for, and one whose sum it holds, so that a damaged one cannot rename anything else.
    if (!IsPlainName(rename.target) || !platform::IsTemporaryFileNameOf(rename.staged, rename.target) ||
        !FindInLedger(read.ledger, rename.target)) {
      return false;
    }
  }
  *record = std::move(read);
  return true;
}
