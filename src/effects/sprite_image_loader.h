// Pictures of the layer archive put into sprites, for the scene effects and the effect sequences.
#pragma once
#include <cstdint>
#include <string>

class CLayerFile;
class CSpriteLayer;
class CSpriteLayerFile;

// The picture decoded at the size of its canvas. Into the given sprite's own layer, when one is
// given: that sprite is returned and keeps its place and priority. Otherwise into a new layer of
// the type, held by a new sprite of that type at (0, 0) with the priority, which the caller owns.
// Null, with nothing made or changed, when the archive has no such picture or it cannot be
// decoded; the caller decides what to tell, from `failure` when given: the archive's text naming
// the missing picture, or empty when it could not be decoded.
CSpriteLayer* LoadSpriteImage(CLayerFile& file, const std::string& name, CSpriteLayer* sprite, int type,
                              uint32_t priority, std::string* failure = nullptr);

// A new texture sprite of the picture at its stored place, with the priority; the caller owns it.
// Null when the picture cannot be decoded; a picture the archive does not hold passes on the
// archive's CString, which names it.
CSpriteLayer* LoadEffectSprite(CSpriteLayerFile& file, const std::string& name, uint32_t priority);
