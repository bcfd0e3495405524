// The sample game the build makes (build/demo), as the screen tests read it: a member of one of
// its archives, a screen's hit areas exactly as the game's data archive holds them (written by
// the area tool from demo/areas/NAME.txt), and the size of a sheet its recipe draws.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frame/hit_area.h"
#include "platform/geometry.h"

// The member's bytes; a failure of the test and nothing when the archive or the member is missing.
std::vector<uint8_t> SampleGameMember(const std::string& archive, const std::string& name);
// The ".area" member of the data archive ("saveload.area"), its records in file order.
std::vector<HitAreaRecord> SampleGameAreas(const std::string& name);
// The size the sample game draws a picture of the sheet tool at ("save_load_p.akb"), from its
// recipe's "sheet WIDTH HEIGHT" line (demo/sheets).
platform::Point SampleSheetSize(const std::string& picture);
