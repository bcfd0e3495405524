// Configuration documents: a small XML dialect with no attributes, entities or escaping. Text is
// Shift-JIS bytes taken and written as it stands; comments are kept and written back. Values
// are addressed by "/"-separated element paths ("/Config/MesWnd/Alpha").
//
// Each node keeps its own name and a link to its parent; the path index maps a parent and a child
// name to the child, so that the memory a document takes grows with its file, whatever its depth.
// Files beyond the sizes a game's configuration could need (file size, element name length,
// nesting depth, number of nodes; see xml_document.cpp) are refused as parse errors.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/critical_section.h"

// A parse error with its message (Shift-JIS) and the line at which the parser stood.
class CXMLException {
 public:
  CXMLException(std::string message, uint32_t line) : message_(std::move(message)), line_(line) {}
  const std::string& GetMessage() const { return message_; }
  uint32_t GetLine() const { return line_; }

 private:
  std::string message_;
  uint32_t line_;
};

// One element or comment. A comment has an empty name and its whole text, "<!--" to "-->", as value.
struct CXMLNode {
  std::string name;
  std::string value;
  CXMLNode* parent = nullptr;
  std::vector<std::unique_ptr<CXMLNode>> children;
  uint8_t newlineAfterStartTag = 0;
  uint8_t newlineAfterEndTag = 0;
};

class CXMLDocument {
 public:
  explicit CXMLDocument(std::string path);  // no file access
  ~CXMLDocument();
  CXMLDocument(const CXMLDocument&) = delete;
  CXMLDocument& operator=(const CXMLDocument&) = delete;

  // 1 when the file was read and parsed; 0 when it could not be opened or did not parse.
  uint32_t Load();
  // 1 when the file was written (durably: the old file stays when writing fails); 0 on failure,
  // and always 0 after a load that found the file but could not read or parse it, so that a
  // damaged file of the player's is never replaced by defaults.
  uint32_t Save();

  // The value read as a decimal integer, or the default when no element has that exact path.
  int32_t GetInt(std::string_view path, int32_t defaultValue);
  // The value in a buffer shared by every document on this thread (valid until this thread's
  // next call), or the default pointer itself when the path is absent.
  const char* GetString(std::string_view path, const char* defaultValue);
  void SetInt(std::string_view path, int32_t value);
  void SetString(std::string_view path, std::string_view text);

  // Only paths that begin with "/" are found. Of elements with the same path the first is found.
  // An element whose name holds a "/" is kept and written back, but no path reaches it.
  CXMLNode* FindNode(std::string_view path);
  // Creates the missing elements of the path; null (nothing made) when they would pass a limit
  // that Load holds files to, so that every document saved loads again.
  CXMLNode* CreateNode(std::string_view path);

  const std::string& GetPath() const { return path_; }
  const std::string& GetEncoding() const { return encoding_; }
  const std::string& GetVersion() const { return version_; }
  bool HasTree() const { return root_ != nullptr; }
  // Whether Save refuses to write because the last load found the file but could not use it.
  bool IsKeptFromSaving() const { return loadFoundDamagedFile_; }
  // Whether the file the last load found is unusable in itself (it cannot be opened or read, or
  // does not parse), not just held by another program for the moment.
  bool IsFoundDamaged() const { return loadFoundDamagedFile_ && !loadFoundHeldFile_; }
  // The error of the last failed parse (empty message when the last Load parsed or found no file).
  const CXMLException& GetLastError() const { return lastError_; }

 private:
  friend class CXMLParser;
  // Elements with the same path share one entry, under the first of them: a child's key holds that
  // first element of its parent's path, not the parent itself.
  using IndexKey = std::pair<const CXMLNode*, std::string_view>;  // the view is of the child's name

  // Enters the element under its first parent; returns the first element of its path (itself when
  // it is the first).
  CXMLNode* RegisterNode(CXMLNode* node, const CXMLNode* firstParent);
  CXMLNode* FindChild(const CXMLNode* firstParent, std::string_view name) const;
  void FreeTree();
  CXMLNode* Root();  // made on demand, so that a document without a file can be written into

  std::string path_;
  std::string encoding_ = "Shift_JIS";
  std::string version_ = "1.0";
  std::unique_ptr<CXMLNode> root_;
  std::map<IndexKey, CXMLNode*> index_;
  size_t nodeCount_ = 0;  // elements and comments in the tree
  CCriticalSection lock_;
  CXMLException lastError_{std::string(), 0};
  bool loadFoundDamagedFile_ = false;
  bool loadFoundHeldFile_ = false;
};
