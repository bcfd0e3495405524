// The script libraries that act on the whole picture and on movies:
//   3  CFuncShake   shakes the screen with two half-transparent copies of it (layers 100 and 101)
//   10 CFuncFont    sizes the document's two fonts
//   11 CFuncValue   writes a number into the message text
//   13 CFuncAnime   functions that only take their arguments
//   20 CFuncScreen  fades the screen through the document's effect sprite
//   23 CFuncMovie   plays, stops, pauses and waits for movies
// Each is made for one call and keeps nothing between calls. Fades and the starting of movies do
// nothing while scenes are skipped ("/Config/SceneSkip" 1); their arguments are still taken.
//
// Library 23 reaches the document's movie player through movie_control.h; without a player the
// movie functions take their arguments and do nothing, and waiting for the end returns 0 at once.
#pragma once
#include <cstdint>
#include <string>

#include "script/ifunc.h"

class CFuncShake : public IFunc {
 public:
  static constexpr int32_t kFrontLayer = 100;  // follows the offsets
  static constexpr int32_t kTrailLayer = 101;  // follows at half the distance
  void Execute(CScript* script) override;

 private:
  void Begin();
  void Shake(int32_t x, int32_t y);
  void End();
};

class CFuncFont : public IFunc {
 public:
  void Execute(CScript* script) override;
};

class CFuncValue : public IFunc {
 public:
  void Execute(CScript* script) override;

 private:
  void DrawNumber(uint32_t n);
};

class CFuncAnime : public IFunc {
 public:
  void Execute(CScript* script) override;
};

class CFuncScreen : public IFunc {
 public:
  void Execute(CScript* script) override;
};

class CFuncMovie : public IFunc {
 public:
  void Execute(CScript* script) override;

 private:
  // Status bit that lets the player cut a movie short.
  static constexpr uint32_t kCancelAllowed = 0x800;
  // 1 when a skip input ended the wait, 0 when the movie ended or none plays.
  int32_t WaitEnd();
};

// The number's text as library 11 draws it: zero-padded to width digits when width is not 0,
// the digits in full width (Shift-JIS) when fullWidth is set.
std::string FormatScriptNumber(uint32_t n, uint32_t width, bool fullWidth);

void RegisterScreenLibraries();
