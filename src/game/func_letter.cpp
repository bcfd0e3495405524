// Command 35, the letter of the game parts. Every sub-command takes its arguments first and acts
// only with a letter and not while scenes are skipped, so that a skipped passage leaves the
// script's stack as a played one would.
#include "game/func_exec.h"
#include "script/game_parts.h"
#include "script/library_catalog.h"

void CFuncExec::Letter(bool skipping) {
  const int32_t sub = PopInt();
  LetterPiece piece;
  if (sub == ToInt(LetterCommand::kPiece)) {
    piece.x = PopInt();
    piece.y = PopInt();
    piece.sourceX = PopInt();
    piece.sourceY = PopInt();
    piece.width = PopInt();
    piece.height = PopInt();
    piece.ticks = PopInt();
    piece.pattern = PopInt();
  }
  CGameParts* parts = skipping ? nullptr : FindGameParts();
  ILetter* letter = parts ? parts->GetLetter() : nullptr;
  if (!letter) return;
  switch (static_cast<LetterCommand>(sub)) {
    case LetterCommand::kOpen:
      if (letter->Create() == 1) letter->Show();
      break;
    case LetterCommand::kPiece:
      letter->ShowPiece(piece);
      break;
    case LetterCommand::kHide:
      letter->Hide();
      break;
    case LetterCommand::kClear:
      letter->Clear();
      break;
  }
}
