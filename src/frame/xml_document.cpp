#include "frame/xml_document.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "frame/file.h"
#include "frame/text_util.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace {

// Limits of what a configuration file may hold. A game's configuration is a few kilobytes with
// some hundred elements, a few levels deep, named by short words; each limit is far beyond that,
// and together they keep a hostile or damaged file from taking the machine's memory or stack.
// Deeper element or comment nesting is refused rather than recursed into.
constexpr int kMaxNesting = 256;
// Longer names are not words: a name is a path component that code or scripts spell out.
constexpr size_t kMaxNameLength = 255;
// Elements and comments together; each costs some hundred bytes in memory.
constexpr size_t kMaxNodes = 65536;
// The file is read whole: a configuration is kilobytes, so megabytes are not one.
constexpr uint32_t kMaxFileSize = 4 * 1024 * 1024;

bool IsNameByte(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '.' ||
         byte == '_';
}

bool IsLineEnd(unsigned char byte) { return byte == '\n' || byte == '\r'; }

// Messages are built once per thread: the conversion goes through iconv.
const std::string& Message(const char* utf8) {
  thread_local std::map<const char*, std::string> cache;
  auto found = cache.find(utf8);
  if (found == cache.end()) found = cache.emplace(utf8, platform::Sjis(utf8)).first;
  return found->second;
}

const char* const kNoHeader = "XML ヘッダーが存在しません。";
const char* const kBadVersion = "XML バージョン定義に不正な文字列が存在します。";
const char* const kBadEncoding = "XML エンコード定義に不正な文字列が存在します。";
const char* const kBadHeader = "XML ヘッダーに不正な文字列が存在します。";
const char* const kNoHeaderEnd = "XML ヘッダーの終端子が存在しません。";
const char* const kDoubleValue = "値を二重登録しています。";
const char* const kNoEndTag = " の終端子が見つかりません";
const char* const kNoCommentEnd = "コメントの終端子が見つかりません";
const char* const kTooDeep = "XML の入れ子が深すぎます。";
const char* const kEmptyName = "XML の要素名がありません。";
const char* const kNameTooLong = "XML の要素名が長すぎます。";
const char* const kTooManyNodes = "XML の要素が多すぎます。";
const char* const kFileTooLarge = "XML ファイルが大きすぎます。";

void WriteNode(std::string& out, const CXMLNode& node, int depth) {
  if (node.name.empty()) {  // a comment keeps its own text, unindented
    out += node.value;
    if (node.newlineAfterEndTag) out += '\n';
    return;
  }
  const std::string indent(static_cast<size_t>(depth), '\t');
  out += indent;
  out += '<';
  out += node.name;
  out += '>';
  if (node.newlineAfterStartTag) out += '\n';
  if (!node.children.empty()) {
    for (const auto& child : node.children) WriteNode(out, *child, depth + 1);
    // Text beside children (comments among a value, say): the load gathers all the text of an
    // element into one value, so written after the children it reads back the same.
    out += node.value;
    out += indent;
  } else if (!node.value.empty()) {
    out += node.value;
  } else {
    out += indent;
  }
  out += "</";
  out += node.name;
  out += '>';
  if (node.newlineAfterEndTag) out += '\n';
}

// Whether the quote stands in a declaration value as a character of its own (not as the second
// byte of a two-byte one), so that the value would end there when read back between such quotes.
bool HoldsQuote(std::string_view value, char quote) {
  for (size_t i = 0; i < value.size(); i += IsSjisLeadByte(static_cast<unsigned char>(value[i])) ? 2 : 1) {
    if (value[i] == quote) return true;
  }
  return false;
}

// Double quotes, or single ones for a value that was read between single quotes and holds a
// double quote.
std::string Quoted(const std::string& value) {
  const char quote = HoldsQuote(value, '"') ? '\'' : '"';
  return quote + value + quote;
}

// Leading blanks, optional sign, digits up to the first other byte; no digits gives 0. Out of
// range values stick at the nearest limit.
int32_t ParseInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t magnitude = 0;
  const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + (text[i] - '0');
    if (magnitude >= limit) {
      magnitude = limit;
      break;
    }
  }
  return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace

// Reads the declaration and the element tree from the file text. Every look-ahead goes through
// Peek, which gives 0 past the end, so no byte outside the text is ever read.
class CXMLParser {
 public:
  CXMLParser(CXMLDocument& document, std::string_view text) : document_(document), text_(text) {}

  void Parse() {
    ParseDeclaration();
    ParseContent(*document_.root_, document_.root_.get(), 0);
  }

 private:
  unsigned char Peek(size_t offset = 0) const {
    return pos_ + offset < text_.size() ? static_cast<unsigned char>(text_[pos_ + offset]) : 0;
  }
  bool AtEnd() const { return pos_ >= text_.size(); }
  bool LookingAt(std::string_view what) const { return text_.substr(pos_).starts_with(what); }

  void Advance(size_t count = 1) {
    for (; count > 0 && pos_ < text_.size(); --count) {
      if (text_[pos_++] == '\n') ++line_;
    }
  }
  // Takes a whole character: two bytes after a lead byte, unless the text ends first.
  void TakeCharacter(std::string& out) {
    const size_t length = IsSjisLeadByte(Peek()) && pos_ + 1 < text_.size() ? 2 : 1;
    out.append(text_.substr(pos_, length));
    Advance(length);
  }
  void SkipBlanks() {
    while (Peek() == ' ' || Peek() == '\t') Advance();
  }
  // The offset of the first byte at or after `offset` that is not a tab.
  size_t NonTab(size_t offset) const {
    while (Peek(offset) == '\t') ++offset;
    return offset;
  }
  std::string ReadName() {
    const size_t start = pos_;
    while (IsNameByte(Peek())) Advance();
    return std::string(text_.substr(start, pos_ - start));
  }

  [[noreturn]] void Fail(const char* utf8Message) const { throw CXMLException(Message(utf8Message), line_); }

  void ParseDeclaration() {
    if (AtEnd() || Peek() != '<' || Peek(NonTab(1)) != '?') Fail(kNoHeader);
    Advance(2);
    SkipBlanks();
    if (ReadName() != "xml") Fail(kNoHeader);
    SkipBlanks();
    std::string version;
    std::string encoding;
    while (!AtEnd()) {
      const unsigned char nameStart = Peek();
      const std::string name = ReadName();
      if (name == "version") {
        ReadAttributeValue(version, kBadVersion);
      } else if (name == "encoding") {
        ReadAttributeValue(encoding, kBadEncoding);
      } else {
        if (nameStart != '?') Fail(kBadHeader);
        break;
      }
    }
    const size_t question = NonTab(0);
    const size_t close = NonTab(question + 1);
    if (Peek(question) != '?' || Peek(close) != '>') Fail(kNoHeaderEnd);
    document_.version_ = std::move(version);
    document_.encoding_ = std::move(encoding);
    Advance(close + 1);
    SkipBlanks();
    Advance();  // the line end after the declaration (the CR of a CR LF pair)
  }

  void ReadAttributeValue(std::string& value, const char* error) {
    SkipBlanks();
    if (Peek() != '=') Fail(error);
    Advance();
    SkipBlanks();
    const unsigned char quote = Peek();
    if (quote != '"' && quote != '\'') Fail(error);
    Advance();
    value.clear();
    while (!AtEnd() && Peek() != quote && Peek() != '\n') TakeCharacter(value);
    if (Peek() == quote) Advance();
    SkipBlanks();
  }

  // A tag name: every byte up to the next '>', passing over '<' and "</".
  std::string ReadTagName() {
    std::string name;
    while (!AtEnd() && Peek() != '>') {
      if (Peek() == '<') {
        Advance(Peek(1) == '/' ? 2 : 1);
      } else {
        TakeCharacter(name);
      }
    }
    Advance();  // '>'
    return name;
  }

  // A new node for the tree, counted against the limit.
  std::unique_ptr<CXMLNode> NewNode(CXMLNode& parent) {
    if (document_.nodeCount_ >= kMaxNodes) Fail(kTooManyNodes);
    ++document_.nodeCount_;
    auto node = std::make_unique<CXMLNode>();
    node->parent = &parent;
    return node;
  }

  // `first` is the first element with the node's path (the node itself unless an earlier
  // element has the same path): the children are entered under it.
  void ParseContent(CXMLNode& node, const CXMLNode* first, int depth) {
    std::string text;
    while (!AtEnd()) {
      const unsigned char byte = Peek();
      if (IsSjisLeadByte(byte)) {
        TakeCharacter(text);
      } else if (IsLineEnd(byte)) {
        Advance();
      } else if (byte == '\t') {
        SkipBlanks();
      } else if (byte == '<' && LookingAt("<!--")) {
        auto comment = NewNode(node);
        comment->value = ParseComment(0);
        if (IsLineEnd(Peek())) comment->newlineAfterEndTag = 1;
        node.children.push_back(std::move(comment));
      } else if (byte == '<' && Peek(1) == '/') {
        if (!text.empty()) {
          if (!node.value.empty()) Fail(kDoubleValue);
          node.value = std::move(text);
        }
        return;
      } else if (byte == '<') {
        if (depth + 1 > kMaxNesting) Fail(kTooDeep);
        Advance();
        auto owned = NewNode(node);
        CXMLNode& child = *owned;
        child.name = ReadTagName();
        // An empty name marks a comment in the tree, and no path could reach the element.
        if (child.name.empty()) Fail(kEmptyName);
        if (child.name.size() > kMaxNameLength) Fail(kNameTooLong);
        node.children.push_back(std::move(owned));
        const CXMLNode* childFirst = document_.RegisterNode(&child, first);
        if (IsLineEnd(Peek())) child.newlineAfterStartTag = 1;
        ParseContent(child, childFirst, depth + 1);
        if (ReadTagName() != child.name) {
          throw CXMLException(Format("%s%s", child.name.c_str(), Message(kNoEndTag).c_str()), line_);
        }
        if (IsLineEnd(Peek())) child.newlineAfterEndTag = 1;
      } else {
        text.push_back(static_cast<char>(byte));
        Advance();
      }
    }
  }

  // The cursor stands on "<!--". Returns the whole comment, nested comments included.
  std::string ParseComment(int nesting) {
    if (nesting >= kMaxNesting) Fail(kTooDeep);
    const uint32_t startLine = line_;
    std::string comment;
    bool open = false;
    for (;;) {
      if (AtEnd()) throw CXMLException(Message(kNoCommentEnd), startLine);
      if (LookingAt("<!--")) {
        if (!open) {
          comment += "<!--";
          Advance(4);
          open = true;
        } else {
          comment += ParseComment(nesting + 1);
        }
      } else if (LookingAt("-->")) {
        comment += "-->";
        Advance(3);
        return comment;
      } else if (IsSjisLeadByte(Peek())) {
        TakeCharacter(comment);
      } else {
        const std::string name = ReadName();
        if (!name.empty()) {
          comment += name;
        } else {
          comment += static_cast<char>(Peek());
          Advance();
        }
      }
    }
  }

  CXMLDocument& document_;
  std::string_view text_;
  size_t pos_ = 0;
  uint32_t line_ = 1;
};

CXMLDocument::CXMLDocument(std::string path) : path_(std::move(path)) {}

CXMLDocument::~CXMLDocument() { FreeTree(); }

CXMLNode* CXMLDocument::RegisterNode(CXMLNode* node, const CXMLNode* firstParent) {
  return index_.emplace(IndexKey(firstParent, node->name), node).first->second;  // the first keeps the path
}

CXMLNode* CXMLDocument::FindChild(const CXMLNode* firstParent, std::string_view name) const {
  const auto found = index_.find(IndexKey(firstParent, name));
  return found == index_.end() ? nullptr : found->second;
}

void CXMLDocument::FreeTree() {
  index_.clear();
  root_.reset();
  nodeCount_ = 0;
}

CXMLNode* CXMLDocument::Root() {
  if (!root_) root_ = std::make_unique<CXMLNode>();
  return root_.get();
}

uint32_t CXMLDocument::Load() {
  CSectionLock lock(lock_);
  lastError_ = CXMLException(std::string(), 0);
  loadFoundDamagedFile_ = false;
  loadFoundHeldFile_ = false;
  CFile file;
  if (!file.OpenRead(path_)) {
    // Only a file that is not there may be written afresh; one that is there but cannot be
    // opened (no permission, held by another) is kept from being overwritten.
    const uint32_t error = platform::LastFileError();
    loadFoundDamagedFile_ = error != platform::kErrorFileNotFound && error != platform::kErrorPathNotFound;
    loadFoundHeldFile_ = error == platform::kErrorSharingViolation;
    return 0;
  }
  std::string buffer;
  const uint32_t size = file.GetSize();
  bool read = size != 0xFFFFFFFFu;
  if (read && (file.GetSizeHigh() != 0 || size > kMaxFileSize)) {
    file.Close();
    FreeTree();
    lastError_ = CXMLException(Message(kFileTooLarge), 0);
    loadFoundDamagedFile_ = true;
    return 0;
  }
  if (read) {
    try {
      buffer.resize(size);
    } catch (const std::bad_alloc&) {
      read = false;
    }
  }
  read = read && (size == 0 || (file.Read(buffer.data(), size) && file.GetMoved() == size));
  file.Close();
  FreeTree();
  if (!read) {
    loadFoundDamagedFile_ = true;
    return 0;
  }
  const std::string_view text(buffer.data(), ::strnlen(buffer.data(), buffer.size()));  // up to the first NUL
  root_ = std::make_unique<CXMLNode>();
  try {
    CXMLParser(*this, text).Parse();
  } catch (const CXMLException& error) {
    FreeTree();
    lastError_ = error;
    loadFoundDamagedFile_ = true;
    return 0;
  }
  return 1;
}

uint32_t CXMLDocument::Save() {
  CSectionLock lock(lock_);
  if (loadFoundDamagedFile_) return 0;
  std::string out = "<?xml version=" + Quoted(version_) + " encoding=" + Quoted(encoding_) + " ?>\n";
  if (root_) {
    for (const auto& child : root_->children) WriteNode(out, *child, 0);
  }
  return WriteWholeFile(path_, out.data(), out.size()) ? 1 : 0;
}

CXMLNode* CXMLDocument::FindNode(std::string_view path) {
  CSectionLock lock(lock_);
  if (!root_ || !path.starts_with('/')) return nullptr;
  // Component by component from the root; a two-byte character is never split, as CreateNode
  // splits the same path.
  const CXMLNode* parent = root_.get();
  size_t start = 1;
  for (;;) {
    size_t end = start;
    while (end < path.size() && path[end] != '/') end += IsSjisLeadByte(static_cast<unsigned char>(path[end])) ? 2 : 1;
    end = std::min(end, path.size());
    CXMLNode* found = FindChild(parent, path.substr(start, end - start));
    if (!found || end == path.size()) return found;
    parent = found;
    start = end + 1;
  }
}

CXMLNode* CXMLDocument::CreateNode(std::string_view path) {
  CSectionLock lock(lock_);
  const std::vector<std::string> components = SplitPathElements(std::string(path));
  if (components.size() > static_cast<size_t>(kMaxNesting)) return nullptr;
  for (const std::string& component : components) {
    if (component.size() > kMaxNameLength) return nullptr;
  }
  CXMLNode* parent = Root();
  size_t existing = 0;
  for (; existing < components.size(); ++existing) {
    CXMLNode* found = FindChild(parent, components[existing]);
    if (!found) break;
    parent = found;
  }
  if (nodeCount_ + (components.size() - existing) > kMaxNodes) return nullptr;
  for (size_t i = existing; i < components.size(); ++i) {
    auto owned = std::make_unique<CXMLNode>();
    CXMLNode* node = owned.get();
    node->name = components[i];
    node->parent = parent;
    node->newlineAfterStartTag = 1;
    node->newlineAfterEndTag = 1;
    parent->children.push_back(std::move(owned));
    ++nodeCount_;
    RegisterNode(node, parent);  // the parent is the first of its path: found, or made just now
    parent = node;
  }
  parent->newlineAfterStartTag = 0;
  return parent;
}

int32_t CXMLDocument::GetInt(std::string_view path, int32_t defaultValue) {
  CSectionLock lock(lock_);
  const CXMLNode* node = FindNode(path);
  return node ? ParseInt(node->value) : defaultValue;
}

const char* CXMLDocument::GetString(std::string_view path, const char* defaultValue) {
  // One buffer per thread that is only ever grown, so that an earlier pointer shows the latest
  // value as long as it fits.
  thread_local std::vector<char> buffer = [] {
    std::vector<char> initial;
    initial.reserve(1024);
    return initial;
  }();
  CSectionLock lock(lock_);
  const CXMLNode* node = FindNode(path);
  if (!node) return defaultValue;
  buffer.resize(node->value.size() + 1);
  std::memcpy(buffer.data(), node->value.data(), node->value.size());
  buffer[node->value.size()] = '\0';
  return buffer.data();
}

void CXMLDocument::SetInt(std::string_view path, int32_t value) { SetString(path, Format("%d", value)); }

void CXMLDocument::SetString(std::string_view path, std::string_view text) {
  CSectionLock lock(lock_);
  CXMLNode* node = FindNode(path);
  if (!node) node = CreateNode(path);
  if (node) node->value.assign(text);
}
