#include "script/script.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <new>

#include "frame/archive_manager.h"
#include "frame/exceptions.h"
#include "frame/game_archives.h"
#include "frame/text_util.h"
#include "frame/win_app.h"
#include "frame/xml_document.h"
#include "platform/folders.h"
#include "platform/text_codec.h"

namespace {

std::atomic<int> g_liveScripts{0};

// The script archive shared by every script, made on the first load and deleted with the last
// script.
std::mutex g_archiveMutex;
std::unique_ptr<CArchiveManager> g_archive;

CArchiveManager& SharedArchive() {
  std::lock_guard<std::mutex> lock(g_archiveMutex);
  if (!g_archive) {
    CXMLDocument* fileInfo = GetApp() ? GetApp()->GetGameFileInfo() : nullptr;
    const bool encoded = !fileInfo || fileInfo->GetInt("/GameFile/ScriptArchive/Encode", 1) == 1;
    g_archive.reset(new (std::nothrow) CArchiveManager(GetScriptArchiveName(), encoded ? 1 : 0, 1));
    if (!g_archive) throw CExecException(platform::Sjis("スクリプトアーカイブクラスの作成に失敗しました"));
  }
  return *g_archive;
}

uint32_t ReadLittle32(const std::vector<uint8_t>& bytes, size_t offset) {
  return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
         static_cast<uint32_t>(bytes[offset + 2]) << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

}  // namespace

CScript::CScript() { ++g_liveScripts; }

CScript::~CScript() {
  if (--g_liveScripts == 0) {
    std::lock_guard<std::mutex> lock(g_archiveMutex);
    g_archive.reset();
  }
}

int CScript::GetLiveCount() { return g_liveScripts.load(); }

std::vector<uint8_t> ReadScriptArchiveMember(const std::string& name) {
  // Scripts share the archive while any lives; a read with none alive makes it for its own time.
  const bool archiveKept = CScript::GetLiveCount() > 0;
  CArchiveManager& archive = SharedArchive();
  std::lock_guard<std::mutex> lock(g_archiveMutex);
  struct Closing {
    CArchiveManager& archive;
    bool drop;
    ~Closing() {
      archive.CloseFile();
      if (drop) g_archive.reset();
    }
  } closing{archive, !archiveKept};
  archive.OpenFile(name);
  const uint32_t size = archive.GetSize();
  if (size > CScript::kMaxFileSize) {
    throw CString(Format(platform::Sjis("スクリプトが大きすぎます (上限 %u バイト)").c_str(), CScript::kMaxFileSize) +
                  "\n" + platform::DisplayPath(name));
  }
  std::vector<uint8_t> bytes(size);
  archive.Read(bytes.data());
  return bytes;
}

void CScript::Load(const std::string& name) { LoadBytes(ReadScriptArchiveMember(name), name); }

void CScript::LoadBytes(std::vector<uint8_t> bytes, const std::string& name) {
  // The two table sizes and the tables must lie inside the file.
  if (bytes.size() < 8)
    throw CExecException(platform::Sjis("スクリプトの形式が正しくありません: ") + platform::DisplayPath(name));
  const uint64_t labels = ReadLittle32(bytes, 0);
  const uint64_t choices = ReadLittle32(bytes, 4);
  const uint64_t codeOffset = 8 + 4 * (labels + choices);
  if (codeOffset > bytes.size())
    throw CExecException(platform::Sjis("スクリプトの形式が正しくありません: ") + platform::DisplayPath(name));
  bytes_ = std::move(bytes);
  codeSize_ = static_cast<uint32_t>(bytes_.size() - codeOffset);
  // A 0 after the code: a string read through GetCodePtr always ends inside the bytes.
  bytes_.push_back(0);
  labelCount_ = static_cast<uint32_t>(labels);
  choiceCount_ = static_cast<uint32_t>(choices);
  codeOffset_ = static_cast<size_t>(codeOffset);
  name_ = name;
  position_ = 0;
  notes_.clear();
  stop_ = kNoStop;
}

uint8_t CScript::ReadByte(uint32_t advance) {
  const uint32_t size = GetCodeSize();
  const uint8_t byte = position_ < size ? bytes_[codeOffset_ + position_] : 0;
  // The position may reach the end but never pass it.
  position_ = position_ + advance <= size && position_ + advance >= position_ ? position_ + advance : size;
  return byte;
}

uint32_t CScript::TableEntry(uint32_t index) const { return ReadLittle32(bytes_, 8 + 4 * static_cast<size_t>(index)); }

bool CScript::JumpLabel(uint32_t index) {
  if (index >= labelCount_) return false;
  return SetPos(TableEntry(index));
}

bool CScript::JumpChoice(uint32_t index) {
  if (index >= choiceCount_) return false;
  return SetPos(TableEntry(labelCount_ + index));
}

bool CScript::SetPos(uint32_t position) {
  if (position > GetCodeSize()) return false;
  position_ = position;
  return true;
}

const uint8_t* CScript::GetCodePtr() const {
  static const uint8_t kNothing = 0;
  return bytes_.empty() ? &kNothing : bytes_.data() + codeOffset_ + position_;
}

bool CScript::PlaceStop(uint32_t position) {
  if (bytes_.empty() || position > GetCodeSize()) return false;
  bytes_[codeOffset_ + position] = 0;  // at the code's size this is the 0 that follows the code
  notes_.clear();                      // forms noted before may take the old byte into a run of instructions
  stop_ = position;
  return true;
}

bool CScript::IsAtPlacedStop() const {
  // Reading the end opcode moves past it, except at the end of the code, where it stays.
  return stop_ != kNoStop && position_ == std::min(stop_ + 1, GetCodeSize());
}

uint8_t* CScript::GetCodeNotes() {
  if (notes_.empty()) notes_.assign(size_t{codeSize_} + 1, 0);
  return notes_.data();
}
