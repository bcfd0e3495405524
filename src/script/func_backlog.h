// Library 22: the scripts' side of the message history. Sizes and clears the ring, opens and
// closes the entry of a message, and answers the backlog's questions (how many messages, the
// handle of a message's code block or name, whether a voice was kept for it).
#pragma once
#include "script/ifunc.h"

class CFuncBackLog : public IFunc {
 public:
  void Execute(CScript* script) override;
};

// Registers the history library (22) and the read-already library (24).
void RegisterHistoryAndReadLibraries();
