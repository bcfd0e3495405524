/*
 * Moves three sprites in straight lines between two points, with a small state machine in each
 * piece choosing the next line. Step advances the pieces, and NextMove sets up from, to, pause and
 * phase when a line ends. The loaded textures stay in holders_, and the pieces draw sprites shared
 * from them, so the holders are released last.
 */
#include "effects/floating_pieces.h"


namespace {

const char* const kPieceNames[CS0405::kPieces] = {"bg005g_00.akb", "bg005g_01.akb", "bg005g_02.akb"};
constexpr const char* kBackground = "bg005g.akb";
// Where each piece lies in the background, and where it comes to rest.
constexpr CS0405::Point kStart[CS0405::kPieces] = {{597, 396}, {663, 401}, {633, 419}};
constexpr CS0405::Point kRest[CS0405::kPieces] = {{512, 366}, {768, 366}, {640, 366}};
constexpr float kBobHeight = 5.0f;
constexpr float kReboundHeight = 2.0f;
// A pause between moves: kPauseMin to kPauseMin + kPauseSpread - 1 ticks.
constexpr uint32_t kPauseSpread = 5;
constexpr int32_t kPauseMin = 5;

// Halfway through the first move, piece 0 is at x = 597 - 85 * 100 / 200 = 554.5, which Step cuts
// to 554. At frame == frames the result is the end point; frames must not be 0.
float Between(float from, float to, int32_t frame, int32_t frames) {
  return from + (to - from) * static_cast<float>(frame) / static_cast<float>(frames);
}

}  // namespace

CS0405::CS0405(const ScreenContext& context) : CThreadEffect(context) {}

CS0405::~CS0405() { Release(); }

int CS0405::Create() {
  random_.Reseed();
  for (int32_t n = 0; n < kPieces; ++n) {
    holders_[n] = LoadTexture(kPieceNames[n], 0);
    if (!holders_[n]) {
      Release();
      return 0;
    }
  }
  // The background is replaced after the pieces have loaded, so a missing piece leaves the screen
  // picture untouched. With no screen layer this step is skipped.
  CSpriteLayer* screen = ScreenLayer(0);
  if (screen && !LoadPictureInto(kBackground, screen)) {
    Release();
    return 0;
  }
  for (int32_t n = 0; n < kPieces; ++n) {
    Piece& piece = pieces_[n];
    piece.sprite = ShareTexture(holders_[n].get());
    piece.sprite->SetAdditive(1);
    piece.sprite->SetPositionF(kStart[n].x, kStart[n].y);
    piece.sprite->SetVisible(1);
    piece.random.Reseed();
    piece.phase = 0;
    piece.frame = 0;
    piece.frames = kFirstMoveTicks;
    piece.pause = 0;
    piece.from = kStart[n];
    piece.to = kRest[n];
    piece.rest = kRest[n];
  }
  return 1;
}

int CS0405::Release() {
  for (Piece& piece : pieces_) piece.sprite.reset();
  for (std::unique_ptr<CSpriteTexture>& holder : holders_) holder.reset();
  return 0;
}

int CS0405::Step(int32_t, int32_t) {
  for (Piece& piece : pieces_) {
    if (!piece.sprite) continue;
    // A pause of 5 holds the piece still for five ticks, and frame doesn't count on meanwhile.
    if (piece.pause > 0) {
      --piece.pause;
      continue;
    }
    ++piece.frame;
    piece.sprite->SetPosition(static_cast<int32_t>(Between(piece.from.x, piece.to.x, piece.frame, piece.frames)),
                              static_cast<int32_t>(Between(piece.from.y, piece.to.y, piece.frame, piece.frames)));
    if (piece.frame >= piece.frames) NextMove(piece);
  }
  AskForFrame();
  return 0;
}

// phase tells which move has just ended: 0 the arrival at rest, 1 the bob, 2 the return, 3 the
// rebound. With rest at y = 366 and an even draw, the targets are 361, 366, 368 and 366, then a
// new draw is made. The pauses come at the outer points, not at rest.
void CS0405::NextMove(Piece& piece) {
  switch (piece.phase) {
    case 0:
      piece.frame = 0;
      piece.pause = 0;
      piece.from = piece.to;
      piece.rest = piece.to;
      piece.frames = kBobTicks;
      piece.lastDraw = static_cast<int32_t>(random_.Draw());
      // A negative odd draw leaves a remainder of -1, which still counts as odd.
      piece.to.y = piece.from.y + (piece.lastDraw % 2 == 0 ? -kBobHeight : kBobHeight);
      piece.phase = 1;
      return;
    case 1:
      piece.pause = static_cast<int32_t>(random_.Next(kPauseSpread)) + kPauseMin;
      piece.from = piece.to;
      piece.to = piece.rest;
      piece.frame = 0;
      piece.phase = 2;
      return;
    case 2:
      piece.from = piece.to;
      piece.to = piece.rest;
      piece.frame = 0;
      // The same draw is used with the signs swapped, so the rebound goes the opposite way from
      // the bob.
      piece.to.y = piece.from.y + (piece.lastDraw % 2 == 0 ? kReboundHeight : -kReboundHeight);
      piece.phase = 3;
      return;
    default:
      // This pause comes from the piece's own generator, while the draws in cases 0 and 1 come
      // from the one the pieces share.
      piece.pause = static_cast<int32_t>(piece.random.Next(kPauseSpread)) + kPauseMin;
      piece.from = piece.to;
      piece.to = piece.rest;
      piece.frame = 0;
      piece.phase = 0;
      return;
  }
}
