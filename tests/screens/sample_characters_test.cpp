// The sample game's animated heroine as the built data archive holds her: every costume the
// heroine viewer offers, in both variants, has the files it opens, and they load; the scripts
// reach timelines by index, so each index the engine derives from a script's face, face sub and
// sub timeline must land on a label of the right kind in the right file; and no two costumes
// look the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/emote_data.h"
#include "screens/extras/veyl_viewer_layout.h"
#include "support/sample_game_data.h"

namespace {

using platform::EmoteData;
using platform::EmoteTimeline;
using platform::EmoteTimelineKind;

// One costume in one variant: its two files, the second for the faces 8 and up.
struct CostumeSet {
  std::string name;  // "costume 2 variant 1", for the failures
  std::vector<std::string> files;
};

std::vector<CostumeSet> OfferedCostumes() {
  std::vector<CostumeSet> sets;
  for (int32_t variant = 0; variant < veyl_viewer::kVariants; ++variant) {
    for (int32_t costume = 0; costume < veyl_viewer::kCostumes; ++costume) {
      sets.push_back({"costume " + std::to_string(costume) + " variant " + std::to_string(variant),
                      veyl_viewer::CostumeFiles(costume, variant)});
    }
  }
  return sets;
}

// The member parsed as the engine parses it, read once for the whole program (each test walks
// all of them); a missing or refused file fails the test that asks first and reads as empty.
const EmoteData& Character(const std::string& file) {
  static std::map<std::string, EmoteData> read;
  const auto found = read.find(file);
  if (found != read.end()) return found->second;
  EmoteData& data = read[file];
  const std::vector<uint8_t> bytes = SampleGameMember("data.arc", file);
  std::string error;
  if (!bytes.empty() && !platform::ParseEmoteData(bytes.data(), bytes.size(), &data, &error)) {
    ADD_FAILURE() << file << " does not load: " << error;
    data = EmoteData{};
  }
  return data;
}

std::vector<const EmoteTimeline*> Of(const EmoteData& data, bool main) {
  std::vector<const EmoteTimeline*> list;
  for (const EmoteTimeline& timeline : data.timelines)
    if ((timeline.kind == EmoteTimelineKind::kPose) == main) list.push_back(&timeline);
  return list;
}

// What a pose draws of her (her body and what she wears, without the face that every costume
// shares): each layer's place, size and pixels, as one string.
std::string PoseLook(const EmoteData& data, const EmoteTimeline& pose) {
  std::string look;
  for (uint32_t layer : pose.layers) {
    const platform::EmotePicture& picture = data.pictures.at(layer);
    const int32_t place[4] = {picture.x, picture.y, static_cast<int32_t>(picture.width),
                              static_cast<int32_t>(picture.height)};
    look.append(reinterpret_cast<const char*>(place), sizeof place);
    look.append(picture.pixels.begin(), picture.pixels.end());
  }
  return look;
}

TEST(SampleCharacters, EveryOfferedCostumeHasItsFilesAndTheyLoad) {
  const std::vector<CostumeSet> sets = OfferedCostumes();
  ASSERT_EQ(sets.size(), size_t{veyl_viewer::kCostumes * veyl_viewer::kVariants});
  for (const CostumeSet& set : sets) {
    SCOPED_TRACE(set.name);
    ASSERT_EQ(set.files.size(), 2u);
    for (const std::string& file : set.files) {
      const EmoteData& data = Character(file);
      EXPECT_FALSE(data.pictures.empty()) << file;
      EXPECT_FALSE(Of(data, true).empty()) << file << " has no pose";
    }
  }
}

TEST(SampleCharacters, ScriptIndicesLandOnLabelsOfTheirKind) {
  // Faces 0-7 play on the first file at their number, faces 8 and up on the second at number - 7;
  // face sub s at s + 8 (first) or s + 7 (second); sub timeline n at n + 10 (first) or n + 9.
  const struct {
    int firstFace, lastFace, faceIndexOffset, faceSubOffset, subOffset;
  } files[] = {{0, 7, 0, 8, 10}, {8, 13, -7, 7, 9}};
  for (const CostumeSet& set : OfferedCostumes()) {
    for (size_t i = 0; i < set.files.size(); ++i) {
      const auto& f = files[i];
      SCOPED_TRACE(set.files[i]);
      const EmoteData& data = Character(set.files[i]);
      const std::vector<const EmoteTimeline*> diff = Of(data, false);
      ASSERT_GT(diff.size(), static_cast<size_t>(f.subOffset + 2));
      auto at = [&](int index) -> const EmoteTimeline& {
        EXPECT_LT(index, static_cast<int>(diff.size()));
        return *diff.at(static_cast<size_t>(index));
      };
      std::set<std::vector<uint32_t>> faceLooks;
      for (int face = f.firstFace; face <= f.lastFace; ++face) {
        const EmoteTimeline& timeline = at(face + f.faceIndexOffset);
        EXPECT_EQ(timeline.kind, EmoteTimelineKind::kFace) << "face " << face << ": " << timeline.label;
        char name[16];
        std::snprintf(name, sizeof name, "face_%02d_", face);
        EXPECT_EQ(timeline.label.rfind(name, 0), 0u) << "face " << face << ": " << timeline.label;
        faceLooks.insert(timeline.layers);
      }
      EXPECT_EQ(faceLooks.size(), static_cast<size_t>(f.lastFace - f.firstFace + 1)) << "faces that look the same";
      // Face subs 0 (none) and 1 (blush); sub timelines 0 (none), 1 (looping sweat) and 2 (looping
      // glow), the three the viewer's pose cycle shows.
      EXPECT_EQ(at(f.faceSubOffset).label, "facesub_none");
      EXPECT_EQ(at(f.faceSubOffset + 1).label, "facesub_blush");
      EXPECT_EQ(at(f.subOffset).label, "sub_none");
      EXPECT_EQ(at(f.subOffset + 1).label, "sub_sweat");
      EXPECT_EQ(at(f.subOffset + 2).label, "sub_glow");
      EXPECT_TRUE(at(f.subOffset + 1).loop);
      EXPECT_TRUE(at(f.subOffset + 2).loop);
      for (int index : {f.faceSubOffset, f.faceSubOffset + 1, f.subOffset, f.subOffset + 1, f.subOffset + 2})
        EXPECT_EQ(at(index).kind, EmoteTimelineKind::kSub) << at(index).label;
    }
  }
}

TEST(SampleCharacters, BothFilesShareTheirPosesAndTalk) {
  // A pose index goes to every file of a character: the two files list the same poses, of
  // different lengths (a queued pose is seen to wait), each with a mouth that "face_talk" opens,
  // and dress her alike (a face of the other file does not change her costume).
  for (const CostumeSet& set : OfferedCostumes()) {
    SCOPED_TRACE(set.name);
    const EmoteData& first = Character(set.files[0]);
    const EmoteData& second = Character(set.files[1]);
    const std::vector<const EmoteTimeline*> poses = Of(first, true);
    const std::vector<const EmoteTimeline*> secondPoses = Of(second, true);
    ASSERT_GE(poses.size(), 2u);
    ASSERT_EQ(poses.size(), secondPoses.size());
    EXPECT_NE(poses[0]->lengthFrames, poses[1]->lengthFrames);
    for (size_t i = 0; i < poses.size(); ++i) {
      EXPECT_EQ(poses[i]->label, secondPoses[i]->label);
      EXPECT_EQ(poses[i]->lengthFrames, secondPoses[i]->lengthFrames);
      EXPECT_TRUE(PoseLook(first, *poses[i]) == PoseLook(second, *secondPoses[i])) << poses[i]->label;
      EXPECT_NE(poses[i]->mouthOpen, platform::kEmoteNoPicture) << poses[i]->label;
      EXPECT_NE(poses[i]->mouthClosed, platform::kEmoteNoPicture) << poses[i]->label;
    }
  }
}

TEST(SampleCharacters, NoTwoCostumesLookAlike) {
  // Told apart by her standing pose, in which the viewer shows her first.
  std::map<size_t, std::string> seen;
  for (const CostumeSet& set : OfferedCostumes()) {
    const EmoteData& data = Character(set.files[0]);
    const std::vector<const EmoteTimeline*> poses = Of(data, true);
    ASSERT_FALSE(poses.empty()) << set.name;
    const std::string look = PoseLook(data, *poses.front());
    const auto [other, added] = seen.emplace(std::hash<std::string_view>{}(look), set.name);
    EXPECT_TRUE(added) << set.name << " looks like " << other->second;
  }
}

}  // namespace
