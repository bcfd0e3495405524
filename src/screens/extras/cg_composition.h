// A CG of the list put together for the gallery's viewer in the document's sprite layers: its
// picture loaded into the scratch layer and laid onto the composition layer over opaque black,
// its overlay pictures (the first ones, up to the first missing) keyed over it by green, and the
// whole copied onto the viewer's picture sprite. A picture the archive lacks is told to the player.
#pragma once

#include "script/cg_table.h"

class CSpriteLayer;
class ISelect;

void ComposeCG(ISelect& screen, const cg_table::CGRow& row, CSpriteLayer& picture);
