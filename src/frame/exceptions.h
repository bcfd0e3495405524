// Exceptions of the engine. Texts are Shift-JIS byte strings, ready for the error box.
#pragma once
#include <string>
#include <utility>

// A fatal failure with the message the player sees.
class CExecException {
 public:
  explicit CExecException(std::string message) : message_(std::move(message)) {}
  virtual ~CExecException() = default;
  const std::string& GetMessage() const { return message_; }

 private:
  std::string message_;
};

// The message object the file and archive layer throws ("ファイルオープンエラー\n%s" and the like).
class CString {
 public:
  explicit CString(std::string text) : text_(std::move(text)) {}
  const std::string& GetText() const { return text_; }

 private:
  std::string text_;
};
