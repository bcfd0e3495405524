// The sample game's animated characters (demo/emote): the scripts reach timelines by index, so
// each index the engine derives from a script's face, face sub and sub timeline must land on a
// label of the right kind in the right file.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "emotemaker/emote_description.h"
#include "platform/emote_data.h"
#include "support/test_support.h"

namespace {

using platform::EmoteData;
using platform::EmoteTimeline;
using platform::EmoteTimelineKind;

const std::string kFolder = std::string(VORLENT_SOURCE_DIR) + "/demo/emote/";

EmoteData ReadCharacter(const std::string& name) {
  // The pictures are drawn at build time; their sizes do not matter to the labels.
  const auto anyPicture = [](const std::string&) { return platform::EmotePicture{1, 1, 0, 0, {0, 0, 0, 0}}; };
  EmoteData data;
  std::string error;
  EXPECT_TRUE(emotemaker::ReadEmoteDescription(ReadHostFile(kFolder + name), anyPicture, &data, &error))
      << name << ": " << error;
  return data;
}

std::vector<const EmoteTimeline*> Of(const EmoteData& data, bool main) {
  std::vector<const EmoteTimeline*> list;
  for (const EmoteTimeline& timeline : data.timelines)
    if ((timeline.kind == EmoteTimelineKind::kPose) == main) list.push_back(&timeline);
  return list;
}

TEST(SampleCharacters, ScriptIndicesLandOnLabelsOfTheirKind) {
  // Faces 0-7 play on the first file at their number, faces 8 and up on the second at number - 7;
  // face sub s at s + 8 (first) or s + 7 (second); sub timeline n at n + 10 (first) or n + 9.
  const struct {
    const char* file;
    int firstFace, lastFace, faceIndexOffset, faceSubOffset, subOffset;
  } files[] = {
      {"ta00_h0007.txt", 0, 7, 0, 8, 10},
      {"ta00_h0813.txt", 8, 13, -7, 7, 9},
      {"tb00_h0007.txt", 0, 7, 0, 8, 10},
      {"tb00_h0813.txt", 8, 13, -7, 7, 9},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.file);
    const EmoteData data = ReadCharacter(f.file);
    const std::vector<const EmoteTimeline*> diff = Of(data, false);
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
    // Face subs 0 (none) and 1 (blush), sub timelines 0 (none) and 1 (looping sweat).
    EXPECT_EQ(at(f.faceSubOffset).label, "facesub_none");
    EXPECT_EQ(at(f.faceSubOffset + 1).label, "facesub_blush");
    EXPECT_EQ(at(f.subOffset).label, "sub_none");
    EXPECT_EQ(at(f.subOffset + 1).label, "sub_sweat");
    EXPECT_TRUE(at(f.subOffset + 1).loop);
    for (int index : {f.faceSubOffset, f.faceSubOffset + 1, f.subOffset, f.subOffset + 1})
      EXPECT_EQ(at(index).kind, EmoteTimelineKind::kSub) << at(index).label;
  }
}

TEST(SampleCharacters, BothFilesShareTheirPosesAndTalk) {
  // A pose index goes to every file of a character: the two files list the same poses, of
  // different lengths (a queued pose is seen to wait), each with a mouth that "face_talk" opens.
  for (const char* character : {"ta00", "tb00"}) {
    SCOPED_TRACE(character);
    const EmoteData first = ReadCharacter(std::string(character) + "_h0007.txt");
    const EmoteData second = ReadCharacter(std::string(character) + "_h0813.txt");
    const std::vector<const EmoteTimeline*> poses = Of(first, true);
    const std::vector<const EmoteTimeline*> secondPoses = Of(second, true);
    ASSERT_GE(poses.size(), 2u);
    ASSERT_EQ(poses.size(), secondPoses.size());
    EXPECT_NE(poses[0]->lengthFrames, poses[1]->lengthFrames);
    for (size_t i = 0; i < poses.size(); ++i) {
      EXPECT_EQ(poses[i]->label, secondPoses[i]->label);
      EXPECT_EQ(poses[i]->lengthFrames, secondPoses[i]->lengthFrames);
      EXPECT_NE(poses[i]->mouthOpen, platform::kEmoteNoPicture) << poses[i]->label;
      EXPECT_NE(poses[i]->mouthClosed, platform::kEmoteNoPicture) << poses[i]->label;
    }
  }
}

}  // namespace
