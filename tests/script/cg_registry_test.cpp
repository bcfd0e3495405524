// The CG registry: which combination of a picture and its layers marks which CG seen, where the
// seen bits live, and that they outlast the game that set them.
#include "script/cg_registry.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frame/exceptions.h"
#include "platform/text_codec.h"
#include "script/cg_table.h"
#include "script/script_flags.h"

namespace {

// The seen bits start at byte 3300 and CG 260 lands in byte 3300 + 260 / 8 = 3332, so 3400 bytes
// leave room for the highest number tested here.
constexpr size_t kFlagBytes = 3400;

CScriptFlags FreshFlags() {
  CScriptFlags flags;
  flags.byteFlags.assign(kFlagBytes, 0);
  flags.values.resize(100);
  return flags;
}

// Walks the whole number range instead of asking for one CG, so a comparison with its result also
// fails when a wrong or additional CG was marked.
std::vector<uint32_t> SeenCGs(const CScriptFlags& flags) {
  std::vector<uint32_t> seen;
  for (uint32_t n = 0; n < cg_table::kCGCount; ++n) {
    if (cg_table::IsSeen(flags, n)) seen.push_back(n);
  }
  return seen;
}

// One registration and its expected outcome. With `refused` set no CG is marked; with neither
// `refused` nor `marks` the gallery flag has to stay 0 as well.
struct RegistrationCase {
  const char* what;
  std::string picture;
  std::vector<std::pair<int32_t, std::string>> layers;  // place, name
  bool everythingRead;                                  // value 69 at 1
  std::optional<uint32_t> marks;                        // the CG marked seen
  bool refused;                                         // the no-match message thrown
};

TEST(CGRegistryTest, ACombinationMarksTheCGMadeOfItOrIsRefused) {
  const RegistrationCase cases[] = {
      {"a picture alone", "hg010000_00.akb", {}, false, 0u, false},
      {"letter case ignored", "HG010000_00.AKB", {}, false, 0u, false},
      {"the last CG", "hg012100_01.akb", {}, false, 260u, false},
      {"a name without an extension's case", "Hg020600.Akb", {}, false, 225u, false},
      {"no CG has a layer at place 0", "hg010000_00.akb", {{0, "face.akb"}}, false, std::nullopt, true},
      {"a layer further on counts as well", "hg010000_00.akb", {{6, "face.akb"}}, false, std::nullopt, true},
      {"a place outside the table is no layer", "hg010000_00.akb", {{7, "x.akb"}, {-1, "y.akb"}}, false, 0u, false},
      {"an hg picture no CG is made of", "hg999999.akb", {}, false, std::nullopt, true},
      {"no CG picture: nothing registered", "bg010.akb", {}, false, std::nullopt, false},
      {"everything read: nothing registered", "hg010000_00.akb", {}, true, std::nullopt, false},
  };
  for (const RegistrationCase& c : cases) {
    SCOPED_TRACE(c.what);
    CScriptFlags flags = FreshFlags();
    flags.values[CScriptFlags::kValueNoSave] = CScriptValue(c.everythingRead ? 1 : 0);
    CCGRegistry registry;
    // The picture has to come before the layers: setting it empties the shared layer table, which
    // also clears what the previous case left there.
    registry.SetBasePicture(c.picture);
    for (const auto& [place, name] : c.layers) CCGRegistry::SetLayerName(name, place);
    bool refused = false;
    try {
      registry.RegisterCombination(flags);
    } catch (const CString& message) {
      refused = true;
      EXPECT_EQ(message.GetText(), platform::Sjis(CCGRegistry::kNoMatchUtf8));
    }
    EXPECT_EQ(refused, c.refused);
    const std::vector<uint32_t> seen = SeenCGs(flags);
    EXPECT_EQ(seen, c.marks ? std::vector<uint32_t>{*c.marks} : std::vector<uint32_t>{});
    // Registering opens the gallery even when nothing matches; the extras open with a CG seen.
    const bool tried = c.refused || c.marks;
    EXPECT_EQ(flags.byteFlags[cg_table::kGalleryOpenFlag], tried ? 1 : 0);
    EXPECT_EQ(flags.byteFlags[cg_table::kExtrasOpenFlag], c.marks ? 1 : 0);
  }
}

TEST(CGRegistryTest, LayerNamesAreComparedFromTheFrontAndForgottenWithTheNextPicture) {
  CScriptFlags flags = FreshFlags();
  CCGRegistry registry;
  registry.SetBasePicture("hg010000_00.akb");
  // Place 5 is filled before place 2: the compared list follows the places, not the order of the
  // calls, and closes the gaps, so the names end up at 0 and 1.
  CCGRegistry::SetLayerName("second.akb", 5);
  CCGRegistry::SetLayerName("first.akb", 2);
  EXPECT_THROW(registry.RegisterCombination(flags), CString);
  const auto& compared = registry.GetComparedLayers();
  EXPECT_EQ(compared[0], "first.akb");
  EXPECT_EQ(compared[1], "second.akb");
  for (size_t k = 2; k < compared.size(); ++k) EXPECT_TRUE(compared[k].empty()) << k;
  // A new picture empties the layers: the same picture now registers. The layer table is one for
  // every registry, so another registry's picture empties them too.
  CCGRegistry other;
  other.SetBasePicture("bg.akb");
  // `registry` still holds its own hg010000_00.akb, since only the layers are shared; with them
  // gone the combination is CG 0 again.
  registry.RegisterCombination(flags);
  EXPECT_TRUE(cg_table::IsSeen(flags, 0));
}

TEST(CGRegistryTest, AVeryLongNameIsCutAndMatchesNothing) {
  CScriptFlags flags = FreshFlags();
  CCGRegistry registry;
  // 15 characters plus 400 exceed the limit. What is left still starts like a CG picture, so it is
  // refused with the message and not passed over as bg010.akb is.
  registry.SetBasePicture("hg010000_00.akb" + std::string(400, 'x'));
  EXPECT_EQ(registry.GetBasePicture().size(), CCGRegistry::kMaxNameBytes);
  EXPECT_THROW(registry.RegisterCombination(flags), CString);
}

TEST(CGRegistryTest, SeenBitsLieInTheSharedFlagsAndTravelInTheFlagFile) {
  CScriptFlags flags = FreshFlags();
  // CG n is bit n % 8, counted from the low end, of byte 3300 + n / 8: 7 is the top bit of byte
  // 3300, 8 the lowest of 3301, and 260 = 32 * 8 + 4 gives byte 3332, bit 0x10.
  const std::pair<uint32_t, std::pair<size_t, uint8_t>> bits[] = {
      {0, {3300, 0x01}}, {7, {3300, 0x80}}, {8, {3301, 0x01}}, {260, {3332, 0x10}}};
  for (const auto& [number, where] : bits) {
    CCGRegistry::SetSeenBit(flags, number);
    EXPECT_NE(flags.byteFlags[where.first] & where.second, 0) << number;
  }
  EXPECT_EQ(flags.byteFlags[cg_table::kGalleryOpenFlag], 1);
  EXPECT_EQ(flags.byteFlags[cg_table::kExtrasOpenFlag], 1);
  // A store too short keeps what it can; a number past the table marks nothing.
  CScriptFlags shortFlags;
  // Byte 3300 is the last one here. CG 2 fits in it, while CG 100 would need byte 3300 + 100 / 8 =
  // 3312, so it can be neither stored nor read as seen.
  shortFlags.byteFlags.assign(3301, 0);
  cg_table::SetSeen(shortFlags, 100);
  cg_table::SetSeen(shortFlags, 2);
  EXPECT_TRUE(cg_table::IsSeen(shortFlags, 2));
  EXPECT_FALSE(cg_table::IsSeen(shortFlags, 100));
  // The flag file holds them.
  CScriptFlags restarted = FreshFlags();
  ASSERT_TRUE(restarted.Deserialize(flags.Serialize()));
  EXPECT_EQ(SeenCGs(restarted), (std::vector<uint32_t>{0, 7, 8, 260}));
}

TEST(CGRegistryTest, TheListCoversEveryCGOnceInOrder) {
  const auto& list = cg_table::CGList();
  ASSERT_EQ(list.size(), 33u);
  uint32_t next = 0;
  for (size_t k = 0; k + 1 < list.size(); ++k) {
    ASSERT_NE(list[k].row, nullptr) << k;
    EXPECT_EQ(list[k].first, next) << k;
    EXPECT_EQ(list[k].row->number, next) << k;
    // Each group begins where the previous one ends, so adding the counts predicts the next
    // `first`; a gap, an overlap or a swapped group shows up at the following entry.
    next += list[k].count;
  }
  EXPECT_EQ(next, cg_table::kCGCount);
  EXPECT_EQ(list.back().first, cg_table::kEnd);
  EXPECT_EQ(list.back().row, nullptr);
  EXPECT_EQ(list[6].thumbnail, "cg_hg020100_02.akb");
  EXPECT_STREQ(list[6].row[35].picture, "hg020100_76.akb");
}

}  // namespace
