// A real document on a temporary game: the application object, a drawing object on the fake
// render system, archives written for the test (scripts assembled from source text, pictures
// and other layer-archive members as given), and the game parts' screens as fakes that note what
// they are asked (support/game_part_screens.h).
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/archive_writer.h"
#include "frame/user_config.h"
#include "graphics/direct3d_app.h"
#include "graphics/fake_render_system.h"
#include "graphics/layer.h"
#include "mesasm/assembler.h"
#include "platform/font_lookup.h"
#include "script/document.h"
#include "script/ifunc.h"
#include "script/script_engine.h"
#include "support/app_fixture.h"
#include "support/game_part_screens.h"

inline std::vector<uint8_t> Assemble(const std::string& source) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(mesasm::Assemble(source, &bytes, &error)) << error;
  return bytes;
}

// A library call as a script line: the arguments given in the order the function pops them.
inline std::string LibraryCall(int library, int function, const std::vector<std::string>& popped = {}) {
  std::string line = "call " + std::to_string(library) + " " + std::to_string(function);
  for (auto it = popped.rbegin(); it != popped.rend(); ++it) line += " " + *it;
  return line + "\n";
}

// One pixel of a layer, B, G, R, A from the low byte up.
inline uint32_t LayerPixel(ILayer* layer, int32_t x, int32_t y) {
  layer->Lock();
  uint32_t value = 0;
  std::memcpy(&value, layer->GetPixelAddress(x, y), 4);
  layer->Unlock();
  return value;
}

class DocumentFixture : public AppFixture {
 protected:
  using Scripts = std::vector<std::pair<std::string, std::string>>;

  void SetUp() override {
    AppFixture::SetUp();
    LoadApp();
    config_ = std::make_shared<testing_support::FakeSystemConfig>();
    config_->adapters.push_back(testing_support::MakeAdapter(0, 0, 1280, 720));
    SetRenderSystemFactory([config = config_] { return std::make_unique<testing_support::FakeRenderSystem>(config); });
    ASSERT_EQ(GetDirect3DApp()->Create(), 1);
    RegisterScriptLibraries();
    game_part_screens::Register(&gamePartScreens_);
  }
  void TearDown() override {
    SetConfigInt("/Config/SceneSkip", 0);
    document_.reset();
    ClearScreenRegistry();
    DeleteDirect3DApp();
    SetRenderSystemFactory(nullptr);
    // The documents' fonts filled fontconfig's cache: let it go with the test.
    platform::ReleaseFontLookup();
    AppFixture::TearDown();
  }

  // The game's archives: the scripts given (assembled), the layer members given, and a data
  // archive of dataMembers_.
  void MakeGame(const Scripts& scripts, const std::vector<ArchiveMember>& layerMembers = {}) {
    std::vector<ArchiveMember> members;
    for (const auto& [name, source] : scripts) members.push_back({name, Assemble(source)});
    WriteArchive(GameFile("script.arc"), members, true);
    WriteArchive(GameFile("layer.arc"), layerMembers, false);
    WriteArchive(GameFile("data.arc"), dataMembers_, true);
  }

  CTalvirDoc& Start(const Scripts& scripts, const std::vector<ArchiveMember>& layerMembers = {}) {
    MakeGame(scripts, layerMembers);
    document_ = std::make_unique<CTalvirDoc>();
    document_->Create();
    messages_.clear();
    return *document_;
  }

  // Steps until the document ends (0) or the limit; the number of steps that returned 1.
  int RunToEnd(int limit = 1000) {
    for (int i = 0; i < limit; ++i) {
      if (document_->Step() == 0) return i;
    }
    ADD_FAILURE() << "the document never ended";
    return limit;
  }

  std::vector<int32_t> Stack() {
    std::vector<int32_t> values;
    for (const CScriptValue& value : document_->GetScriptEngine().GetStack()) values.push_back(value.integer);
    return values;
  }

  std::vector<ArchiveMember> dataMembers_;
  std::shared_ptr<testing_support::FakeSystemConfig> config_;
  std::unique_ptr<CTalvirDoc> document_;
  // What the game parts' screens that the test did not register itself were asked.
  game_part_screens::Journal gamePartScreens_;
};
