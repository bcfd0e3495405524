/*
 * Builds an archive in memory and then hands it to the file system in one call. Names are
 * normalised and checked first and members compressed if asked, so the index size and the total
 * are known before the first byte is laid down. The result is a 4-byte index size, one index entry
 * per member and then the stored bytes. Index and data both follow the input order, which the
 * running offset relies on.
 */
#include "archive_writer.h"

#include <set>

#include "lzss_encoder.h"
#include "platform/file_system.h"

namespace {

constexpr size_t kMaxNameLength = 255;
// One length byte and three 32-bit fields: 1 + 3 * 4 = 13. The name's own bytes come on top.
constexpr size_t kFixedEntryBytes = 13;

void PutBigEndian32(std::vector<uint8_t>& out, uint64_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

}  // namespace

std::string ArchiveMemberName(const std::string& name) {
  std::string upper = name;
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::vector<uint8_t> BuildArchive(const std::vector<ArchiveMember>& members, bool compress) {
  std::vector<std::string> names;
  std::set<std::string> seen;
  uint64_t indexSize = 0;
  for (const ArchiveMember& member : members) {
    const std::string name = ArchiveMemberName(member.name);
    if (name.empty() || name.size() > kMaxNameLength || name.find('\0') != std::string::npos) {
      throw ArchiveWriteError("member name must be 1 to 255 bytes without NUL: " + member.name);
    }
    // The engine reads the first of two equal names: a second could never be read.
    if (!seen.insert(name).second) throw ArchiveWriteError("two members named " + name);
    names.push_back(name);
    indexSize += kFixedEntryBytes + name.size();
  }

  std::vector<std::vector<uint8_t>> compressed;
  if (compress) {
    for (const ArchiveMember& member : members)
      compressed.push_back(LzssEncode(member.bytes.data(), member.bytes.size()));
  }
  // Returns a reference because the last loop takes begin() and end() from two separate calls;
  // with copies they would belong to different vectors.
  const auto stored = [&](size_t i) -> const std::vector<uint8_t>& {
    return compress ? compressed[i] : members[i].bytes;
  };

  uint64_t total = 4 + indexSize;
  for (size_t i = 0; i < members.size(); ++i) total += stored(i).size();
  if (total > UINT32_MAX) throw ArchiveWriteError("archive would exceed 4 GiB");

  std::vector<uint8_t> out;
  out.reserve(total);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(indexSize >> shift));
  // Offsets count from the start of the archive. Two members with one-letter names make an index
  // of 28 bytes, so the first starts at 4 + 28 = 32; if it stores 10 bytes, the second starts at
  // 42.
  uint64_t offset = 4 + indexSize;
  for (size_t i = 0; i < members.size(); ++i) {
    const std::string& name = names[i];
    const size_t length = name.size();
    out.push_back(static_cast<uint8_t>(length));
    // Each byte is lowered by its distance from the end of the name, modulo 256: "AB" becomes 0x41
    // - 2 = 0x3F and 0x42 - 1 = 0x41.
    for (size_t k = 0; k < length; ++k)
      out.push_back(static_cast<uint8_t>(static_cast<uint8_t>(name[k]) - (length - k)));
    PutBigEndian32(out, stored(i).size());
    PutBigEndian32(out, members[i].bytes.size());
    PutBigEndian32(out, offset);
    offset += stored(i).size();
  }
  for (size_t i = 0; i < members.size(); ++i) out.insert(out.end(), stored(i).begin(), stored(i).end());
  return out;
}

void WriteArchive(const std::string& hostPath, const std::vector<ArchiveMember>& members, bool compress) {
  const std::vector<uint8_t> bytes = BuildArchive(members, compress);
  if (!platform::WriteFileDurably(hostPath, bytes.data(), bytes.size())) {
    throw ArchiveWriteError("cannot write " + hostPath + " (error " + std::to_string(platform::LastFileError()) + ")");
  }
}
