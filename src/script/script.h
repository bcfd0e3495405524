// One loaded ".mes" script: the restore-point and choice-target tables and the byte code, with
// the read position. Layout: u32 A, u32 B (little-endian), A then B u32 code positions, then the
// byte code (operands big-endian). Positions are byte offsets into the code.
//
// Reads past the code give 0 (the end-of-script opcode), and jumps outside the code or the
// tables are refused as script errors, so a damaged script can never read outside its bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CScript {
 public:
  // The most bytes a script member may have. Long stories compile to some hundred kilobytes a
  // script; the bound keeps a damaged archive entry from being read whole, and keeps the copies
  // that nested calls of scripts hold (at most CTalvirDoc::kMaxCallDepth) within memory.
  static constexpr uint32_t kMaxFileSize = 8 * 1024 * 1024;

  CScript();
  virtual ~CScript();
  CScript(const CScript&) = delete;
  CScript& operator=(const CScript&) = delete;

  // Loads the member from the shared script archive (made on first use over the game's script
  // archive). Throws CExecException / CString when it cannot be read, CString when it is larger
  // than kMaxFileSize; a file too short for its tables throws CExecException.
  void Load(const std::string& name);
  // Takes the bytes of a whole ".mes" file (tests, code blocks run by screens).
  void LoadBytes(std::vector<uint8_t> bytes, const std::string& name);

  // The byte at the position, then the position moves on by advance (0 peeks); 0 past the end.
  virtual uint8_t ReadByte(uint32_t advance);
  virtual const std::string& GetName() const { return name_; }
  virtual uint32_t GetPos() const { return position_; }
  // position := table[index]; false (nothing moved) for an index outside the table.
  virtual bool JumpLabel(uint32_t index);
  virtual bool JumpChoice(uint32_t index);
  // False (nothing moved) for a position past the end of the code.
  virtual bool SetPos(uint32_t position);
  virtual bool IsResident() const { return resident_ != 0; }
  virtual void SetResident() { resident_ = 1; }
  // The code bytes from the position to the end; a 0 byte always follows the code.
  virtual const uint8_t* GetCodePtr() const;

  // Puts the end-of-script opcode over the byte at a code position, so that the script ends
  // when it reaches that position, whichever way it comes there. False (nothing changed) for a
  // position past the end of the code.
  bool PlaceStop(uint32_t position);
  // Whether the script has just ended at the stop placed in it (its position is the one the end
  // opcode there leaves).
  bool IsAtPlacedStop() const;

  // The interpreter's notes on the code: one byte per code position and one for the end, all 0
  // until it writes them. Made on first use; loading other bytes drops them.
  uint8_t* GetCodeNotes();

  uint32_t GetCodeSize() const { return codeSize_; }
  uint32_t GetLine() const { return line_; }
  void SetLine(uint32_t line) { line_ = line; }

  // How many scripts are alive (the shared archive goes with the last).
  static int GetLiveCount();

 private:
  uint32_t TableEntry(uint32_t index) const;

  std::vector<uint8_t> bytes_;
  uint32_t labelCount_ = 0;
  uint32_t choiceCount_ = 0;
  size_t codeOffset_ = 8;
  uint32_t codeSize_ = 0;
  uint32_t position_ = 0;
  uint8_t resident_ = 0;
  std::string name_;
  uint32_t line_ = 0;
  std::vector<uint8_t> notes_;
  static constexpr uint32_t kNoStop = 0xFFFFFFFFu;
  uint32_t stop_ = kNoStop;
};

// A whole member of the game's script archive (the archive shared by the scripts). Throws
// CString when no archive has it or it is larger than CScript::kMaxFileSize, CExecException when
// the archive cannot be made.
std::vector<uint8_t> ReadScriptArchiveMember(const std::string& name);
