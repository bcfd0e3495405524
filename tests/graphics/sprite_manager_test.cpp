/*
 * Checks how the sprite manager keeps its draw list, and which listed sprites it renders, notifies
 * or composes. The fixture installs its own manager as the current one, so a SetPriority on a
 * sprite reaches that manager and lists, moves or unlists the sprite. Sprites are created on first
 * mention by name and write into one shared log. A test can therefore compare the list as a string
 * of letters and the manager's calls as a sequence of log lines.
 */
#include "graphics/sprite_manager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/dib.h"
#include "sprite_test_support.h"

namespace {

using Strings = std::vector<std::string>;

class SpriteManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { SetSpriteManager(&manager_); }
  // The sprites leave the list while the manager is still the current one. Their destructors run
  // later, after the pointer has been cleared, when SetPriority could no longer reach manager_.
  void TearDown() override {
    for (auto& [name, sprite] : sprites_) sprite->SetPriority(CSprite::kNoPriority);
    SetSpriteManager(nullptr);
  }

  // Creates the sprite on its first mention and returns the same one afterwards. The map owns it
  // through a pointer, so the reference stays valid while further sprites are added.
  RecordingSprite& Sprite(const std::string& name) {
    auto& sprite = sprites_[name];
    if (!sprite) sprite = std::make_unique<RecordingSprite>(name, &log_);
    return *sprite;
  }

  // The names on the draw list, in drawing order.
  std::string Order() {
    std::string order;
    // Listed pointers are matched back to names through sprites_, so a listed sprite that was not
    // made by Sprite() adds no letter.
    for (CSprite* listed : manager_.GetSprites()) {
      for (auto& [name, sprite] : sprites_) {
        if (sprite.get() == listed) order += name;
      }
    }
    return order;
  }

  CSpriteManager manager_;
  std::map<std::string, std::unique_ptr<RecordingSprite>> sprites_;
  Strings log_;
};

TEST_F(SpriteManagerTest, DrawListOrder) {
  struct Case {
    const char* priorities;  // "A10 B10" gives A priority 10, then B priority 10; "-" is 0xFFFFFFFF
    const char* order;
  };
  const Case cases[] = {
      {"A10 B10", "AB"},
      {"A10 B10 A10", "AB"},  // the same priority again keeps A before B
      {"A10 B5", "BA"},
      {"A10 B10 C10", "ABC"},
      {"A10 B20 C10", "ACB"},  // a new sprite goes after the others of its priority
      {"A10 B20 A30", "BA"},
      {"A10 B20 C30 C15", "ACB"},
      {"A10 B10 C10 B5 B10", "BAC"},  // a change re-sorts stably: B keeps its place at the front
      {"A10 B20 A-", "B"},
      {"A-", ""},
      {"A0 B4294967294 C0", "ACB"},
      {"A10 A- A10 B10", "AB"},
  };
  for (const Case& c : cases) {
    // Sprites stay in the map from one row to the next. Unlisting them all gives the next row an
    // empty list to start from.
    for (auto& [name, sprite] : sprites_) sprite->SetPriority(CSprite::kNoPriority);
    std::istringstream words(c.priorities);
    std::string word;
    while (words >> word) {
      const std::string value = word.substr(1);
      // The first letter is the name and the rest the number. 4294967294 is one below kNoPriority,
      // so it still lists the sprite, at the very end.
      Sprite(word.substr(0, 1)).SetPriority(value == "-" ? CSprite::kNoPriority : std::stoul(value));
    }
    EXPECT_EQ(Order(), c.order) << c.priorities;
  }
}

TEST_F(SpriteManagerTest, AddAndRemoveDirectly) {
  RecordingSprite& a = Sprite("A");
  RecordingSprite& b = Sprite("B");
  a.Create(0, 0, 1, 1, 7);  // Create does not list the sprite
  b.Create(0, 0, 1, 1, 7);
  EXPECT_EQ(Order(), "");
  // Both sprites have priority 7, so the order comes from the calls to Add: B first, although A
  // was created first.
  manager_.Add(&b);
  manager_.Add(&a);
  manager_.Add(&b);  // already listed: left where it is
  EXPECT_EQ(Order(), "BA");
  manager_.Remove(&b);
  // Removing a sprite that is no longer listed changes nothing.
  manager_.Remove(&b);
  EXPECT_EQ(Order(), "A");
}

TEST_F(SpriteManagerTest, WithoutAManagerThePriorityIsOnlyStored) {
  SetSpriteManager(nullptr);
  RecordingSprite& a = Sprite("A");
  a.SetPriority(3);
  EXPECT_EQ(a.GetPriority(), 3u);
  SetSpriteManager(&manager_);
  // A manager installed later does not pick up a sprite whose priority was set before.
  EXPECT_EQ(Order(), "");
}

TEST_F(SpriteManagerTest, DestroyingAListedSpriteTakesItOff) {
  Sprite("A").SetPriority(1);
  {
    RecordingSprite temporary;
    temporary.SetPriority(2);
    // The temporary sprite is not in sprites_, so Order() would not show it; the size of the list
    // does.
    EXPECT_EQ(manager_.GetSprites().size(), 2u);
  }
  EXPECT_EQ(Order(), "A");
}

TEST_F(SpriteManagerTest, RenderAndDeviceNoticesFollowTheList) {
  Sprite("C").SetPriority(30);
  Sprite("A").SetPriority(10);
  Sprite("B").SetPriority(20);
  Sprite("D").SetVisible(1);  // visible but never listed
  Sprite("D").SetPriority(40);
  Sprite("D").SetPriority(CSprite::kNoPriority);
  Sprite("A").SetVisible(1);
  Sprite("C").SetVisible(1);
  log_.clear();
  manager_.Render();
  // B is listed but not visible, so Render passes it over. The device notices below reach it all
  // the same.
  EXPECT_EQ(log_, (Strings{"A Render", "C Render"}));

  struct Case {
    const char* what;
    int (CSpriteManager::*notice)();
    const char* word;
  };
  const Case cases[] = {
      {"lost", &CSpriteManager::OnLostDevice, "Lost"},
      {"reset", &CSpriteManager::OnResetDevice, "Reset"},
      {"mode change", &CSpriteManager::OnChangeMode, "Mode"},
  };
  for (const Case& c : cases) {
    log_.clear();
    EXPECT_EQ((manager_.*c.notice)(), 0) << c.what;
    const std::string word = c.word;
    EXPECT_EQ(log_, (Strings{"A " + word, "B " + word, "C " + word})) << c.what;
  }
}

TEST_F(SpriteManagerTest, DrawToComposesNonTextureLayersFirst) {
  struct Entry {
    const char* name;
    uint32_t priority;
    int layerType;
    int32_t visible;
  };
  const Entry entries[] = {
      {"T", 1, ILayer::kTexture, 1}, {"D", 2, ILayer::kDib, 1},   {"H", 3, ILayer::kDib, 0},
      {"U", 4, ILayer::kTexture, 1}, {"C", 5, ILayer::kDibDc, 1}, {"V", 6, ILayer::kTexture, 2},
  };
  for (const Entry& e : entries) {
    RecordingSprite& sprite = Sprite(e.name);
    sprite.layerType = e.layerType;
    sprite.SetVisible(e.visible);
    sprite.SetPriority(e.priority);
  }
  CDIB picture;
  // X gets no priority and is not listed itself; it only lends its layer as the picture to draw
  // into.
  RecordingSprite& target = Sprite("X");
  target.layer = &picture;
  log_.clear();
  // Two passes over the list, each in priority order: D and C come first although T has the lowest
  // priority, then T and U. H and V are left out by their visible values 0 and 2.
  manager_.DrawTo(&target);
  // Only sprites whose visible flag is exactly 1 are composed.
  EXPECT_EQ(log_, (Strings{"D Draw", "C Draw", "T Draw", "U Draw"}));
  EXPECT_EQ(Sprite("D").lastTarget, &picture);
  EXPECT_EQ(Sprite("U").lastTarget, &picture);
}

}  // namespace
