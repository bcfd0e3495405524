// Scripts assembled by mesasm and run by the script engine: a call that fails at run time names
// the line of the script's source it was written on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mesasm/assembler.h"
#include "script/ifunc.h"
#include "script/script_runner.h"
#include "support/app_fixture.h"
#include "support/test_support.h"

namespace {

class MesasmAtRunTime : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    LoadApp();
    RegisterScriptLibraries();
    document_ = std::make_unique<RunningDocument>();
    document_->flags.values.resize(4);
    messages_.clear();  // the test game has no game-file information
  }
  void TearDown() override {
    document_.reset();
    AppFixture::TearDown();
  }

  // Assembles scene.txt of the folder as the tool does, and runs it as "scene.mes".
  void Run(const TempFolder& temp) {
    mesasm::Options options;
    options.sourceName = temp / "scene.txt";
    options.includeFolders = {std::string(VORLENT_SOURCE_DIR) + "/tools/mesasm/include"};
    mesasm::Assembly assembly;
    std::string error;
    ASSERT_TRUE(mesasm::Assemble(ReadHostFile(temp / "scene.txt"), options, &assembly, &error)) << error;
    document_->scripts.push_back(std::make_unique<CScript>());
    document_->scripts.back()->LoadBytes(std::move(assembly.mes), "scene.mes");
    EXPECT_TRUE(document_->Run(document_->scripts.back().get()));
  }

  std::unique_ptr<RunningDocument> document_;
};

TEST_F(MesasmAtRunTime, AFailingCallNamesItsSourceLine) {
  TempFolder temp;
  // Sprite layers 7 and 9 are never made: showing or moving them is a script error.
  WriteHostFile(temp / "scene.inc",
                ".include \"engine.inc\"\n.macro SHOW_TWICE n\n  SPRITE_SHOW n\n"
                "  SPRITE_SHOW n\n.endm\n");
  WriteHostFile(temp / "scene.txt",
                ".include \"scene.inc\"\n"    // 1
                "stval 1 0\n"                 // 2
                "SPRITE_MOVE 9 x=440 y=20\n"  // 3
                "\n"                          // 4
                "SHOW_TWICE 7\n"              // 5: both errors name the call
                "stval 2 1\n"                 // 6
                "call LIB_SPRITE 11 9\n"      // 7
                "stval 5 9\n"                 // 8: beyond the four values
                "end\n");
  Run(temp);
  const std::string moved = "9番のスプライトレイヤーは登録されていません。";
  const std::string shown = "7番のスプライトレイヤーは登録されていません。";
  EXPECT_EQ(messages_,
            (std::vector<std::string>{"scene.mes(3)\n" + moved, "scene.mes(5)\n" + shown, "scene.mes(5)\n" + shown,
                                      "scene.mes(7)\n" + moved, "scene.mes(8)\n変数 の範囲外を指定しています (9)"}));
}

}  // namespace
