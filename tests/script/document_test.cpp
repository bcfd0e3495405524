#include "script/document.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/archive_writer.h"
#include "frame/exceptions.h"
#include "graphics/direct3d_app.h"
#include "graphics/fade_sprite.h"
#include "graphics/fake_render_system.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "mesasm/assembler.h"
#include "platform/message_box.h"
#include "platform/text_codec.h"
#include "script/document_fixture.h"
#include "script/ifunc.h"
#include "script/script.h"
#include "support/app_fixture.h"

namespace {

// A library whose function n throws control code n (0 to 4).
class ControlLibrary : public IFunc {
 public:
  void Execute(CScript*) override { throw tagDOCUMENT_CODE{PopInt()}; }
};

// A script line that throws the control code through the library above.
std::string Throw(int32_t code) { return "call 90 " + std::to_string(code) + "\n"; }

class DocumentTest : public DocumentFixture {
 protected:
  void SetUp() override {
    DocumentFixture::SetUp();
    RegisterLibrary(90, [] { return std::make_unique<ControlLibrary>(); });
  }
};

TEST_F(DocumentTest, CreationMakesTheStoresAndStartsTheStartUpScript) {
  CTalvirDoc& document = Start({{"start.mes", "push 1\nend"}});
  EXPECT_EQ(document.GetCurrentScript()->GetName(), "start.mes");
  EXPECT_EQ(document.GetFlags().name, "start.mes");
  EXPECT_EQ(document.GetFlags().systemValues[55].integer, 87);
  EXPECT_EQ(document.GetFlags().systemValues[35].integer, 0xFFFFFF);
  EXPECT_EQ(document.GetFlags().systemValues[40].integer, 1);
  ASSERT_NE(document.GetEffectSprite(), nullptr);
  EXPECT_EQ(document.GetEffectSprite()->GetPriority(), 15u);
  EXPECT_EQ(document.GetScreenLayer()->GetPriority(), CSprite::kNoPriority);
  EXPECT_EQ(GetScriptDocument(), &document);
  EXPECT_EQ(RunToEnd(), 0) << "the push and the end run in one step";
  EXPECT_EQ(Stack(), std::vector<int32_t>{1});
}

TEST_F(DocumentTest, AStepRunsPlainInstructionsUpToOneWithAnEffect) {
  CTalvirDoc& document = Start({{"start.mes", "push 2\npush 3\nadd\nline 42\npush 4\nsub\nsub\npush 9\nend"}});
  const CScriptEngine& engine = document.GetScriptEngine();
  // Up to the line instruction, which ends the step.
  EXPECT_EQ(document.Step(), 1);
  EXPECT_EQ(engine.GetInstructionCount(), 5u);
  EXPECT_EQ(Stack(), std::vector<int32_t>{5});
  // The second subtraction finds one value: its error names the line set in the step before, and
  // the step ends with it.
  EXPECT_EQ(document.Step(), 1);
  EXPECT_EQ(engine.GetInstructionCount(), 8u);
  EXPECT_EQ(Stack(), std::vector<int32_t>{-1});
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "start.mes(42)\nスタックが存在しません");
  EXPECT_EQ(document.Step(), 0);
  EXPECT_EQ(Stack(), (std::vector<int32_t>{-1, 9}));

  // A script that loops over plain instructions forever still hands the turn back.
  Start({{"start.mes", "loop:\njmp loop"}});
  const uint64_t before = document_->GetScriptEngine().GetInstructionCount();
  EXPECT_EQ(document_->Step(), 1);
  EXPECT_EQ(document_->Step(), 1);
  EXPECT_EQ(document_->GetScriptEngine().GetInstructionCount() - before, 2 * CTalvirDoc::kInstructionsPerStep);
}

TEST_F(DocumentTest, AMissingStartUpArchiveMemberEndsTheStartUp) {
  MakeGame({{"other.mes", "end"}});
  document_ = std::make_unique<CTalvirDoc>();
  EXPECT_THROW(document_->Create(), CString);
}

TEST_F(DocumentTest, EachObjectThatCannotBeMadeEndsTheCreationWithItsMessage) {
  MakeGame({{"start.mes", "end"}});
  const char* const messages[] = {"フラグの作成に失敗しました",
                                  "セーブデータの作成に失敗しました",
                                  "セーブデータの作成に失敗しました",
                                  "選択肢保存の作成に失敗しました",
                                  "イベントマネージャーの作成に失敗しました",
                                  "フォントの作成に失敗しました",
                                  "フォントの作成に失敗しました",
                                  "Sprite Archive の作成に失敗しました",
                                  "演出スプライトの作成に失敗しました",
                                  "Data Archive の作成に失敗しました",
                                  "スクリプトオブジェクトの作成に失敗しました"};
  for (int object = 1; object <= 11; ++object) {
    SetDocumentCreateFault(object);
    document_ = std::make_unique<CTalvirDoc>();
    try {
      document_->Create();
      ADD_FAILURE() << "object " << object << " made";
    } catch (const CExecException& failure) {
      EXPECT_EQ(failure.GetMessage(), platform::Sjis(messages[object - 1])) << object;
    }
    document_.reset();
  }
  SetDocumentCreateFault(0);
}

TEST_F(DocumentTest, ControlCodesEndAndUnwindScripts) {
  CTalvirDoc& document = Start({{"start.mes", "push 1\nfunc 7 0\npush 5\nret\nendfunc\npush 7\nfcall\npush 2\n" +
                                                  Throw(tagDOCUMENT_CODE::kNewMainScript) + "push 3\nend"},
                                {"sub.mes", "push 10\nend"}});
  // A called script ends: its caller goes on after the call.
  document.Step();  // push 1 and the function's definition, which ends the step
  document.CallScriptOwned(document.LoadScript("sub.mes"));
  EXPECT_EQ(document.GetLoadedScripts().size(), 2u);
  EXPECT_EQ(document.Step(), 1);  // push 10 and the end of sub: back to start
  EXPECT_EQ(document.GetCurrentScript()->GetName(), "start.mes");
  EXPECT_EQ(document.GetLoadedScripts().size(), 1u);
  // The function returns (its frame goes), a new main script goes on with the current one, and the
  // end of the last script ends the program.
  RunToEnd();
  EXPECT_EQ(Stack(), (std::vector<int32_t>{1, 10, 5, 2, 3}));
  EXPECT_EQ(document.GetLocalFrame(), nullptr);
}

TEST_F(DocumentTest, AnUnknownFunctionOfALibraryDoesNothing) {
  // The library takes its function number and nothing else: what the script pushed for the call
  // stays on the stack, and the script goes on.
  const struct {
    int32_t library;
    int32_t function;
  } cases[] = {
      {1, 9}, {1, -1}, {2, 4}, {2, 99}, {19, 29}, {19, -1},
  };
  for (const auto& c : cases) {
    Start({{"start.mes", LibraryCall(c.library, c.function, {"3", "7"}) + "push 5\nend"}});
    RunToEnd();
    const std::string call = std::to_string(c.library) + " " + std::to_string(c.function);
    EXPECT_TRUE(messages_.empty()) << call << ": " << messages_.front();
    EXPECT_EQ(Stack(), (std::vector<int32_t>{7, 3, 5})) << call;
  }
}

TEST_F(DocumentTest, CodeZeroEndsTheProgramAndCodeThreeRestoresTheScriptStack) {
  CTalvirDoc& document = Start({{"start.mes", Throw(tagDOCUMENT_CODE::kRestoreScriptStack) + "push 1\n" +
                                                  Throw(tagDOCUMENT_CODE::kEndProgram) + "push 2\nend"},
                                {"saved.mes", ".restore 0 back\npush 40\nback:\npush 41\nend"}});
  // The current table holds a stack of one script, "saved.mes", marked as the last one.
  SaveDataRecord record;
  record.group = CSaveData::kScriptStackGroup;
  record.values = {CScriptValue(platform::Sjis("saved.mes")), CScriptValue(0), CScriptValue(1)};
  document.GetSaveData().Set(record);
  EXPECT_EQ(document.Step(), 1);  // the call's pushes and the call, which restores the stack
  EXPECT_EQ(document.GetCurrentScript()->GetName(), "saved.mes");
  document.JumpToRestoreLabel();
  EXPECT_EQ(RunToEnd(), 0) << "from the restore point, push 41 and the end run in one step";
  EXPECT_EQ(Stack(), std::vector<int32_t>{41});

  // Ending the program ends it at once, whatever follows.
  Start({{"start.mes", "push 1\n" + Throw(tagDOCUMENT_CODE::kEndProgram) + "push 2\nend"}});
  RunToEnd();
  EXPECT_EQ(Stack(), std::vector<int32_t>{1});
}

TEST_F(DocumentTest, AScriptStackRecordNamingAMissingScriptIsAScriptError) {
  CTalvirDoc& document = Start({{"start.mes", Throw(tagDOCUMENT_CODE::kRestoreScriptStack) + "push 1\nend"}});
  SaveDataRecord record;
  record.group = CSaveData::kScriptStackGroup;
  record.values = {CScriptValue(std::string("../../etc/passwd")), CScriptValue(0), CScriptValue(1)};
  document.GetSaveData().Set(record);
  EXPECT_EQ(document.Step(), 1);  // the call's pushes and the call
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(document.GetCurrentScript()->GetName(), "start.mes");
}

// A save's script stack is restored up to the calls a script can make, and refused whole beyond
// them; the 16-bit record index holds up to 65,536 records, and the restore ends however many there
// are. Every record names sub.mes at a position outside it, so each script restored shows one error.
TEST_F(DocumentTest, ASavedScriptStackBeyondTheCallLimitIsRefusedWhole) {
  // A restore that never ended would show its position error for ever: the responder stops it.
  platform::SetMessageBoxResponder([this](const std::string& text, const std::string&, uint32_t) {
    messages_.push_back(text);
    if (messages_.size() > 70000) throw std::runtime_error("the restore does not end");
    return 1;
  });
  const struct {
    size_t records;
    bool restored;
  } cases[] = {
      {3, true},
      {CTalvirDoc::kMaxCallDepth + 1, true},
      {CTalvirDoc::kMaxCallDepth + 2, false},
      {65536, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.records);
    CTalvirDoc& document =
        Start({{"start.mes", Throw(tagDOCUMENT_CODE::kRestoreScriptStack) + "push 1\nend"}, {"sub.mes", "end"}});
    for (size_t i = 0; i < c.records; ++i) {
      SaveDataRecord record;
      record.index = static_cast<uint16_t>(i);
      record.group = CSaveData::kScriptStackGroup;
      record.values = {CScriptValue(std::string("sub.mes")), CScriptValue(1000), CScriptValue(0)};
      document.GetSaveData().Set(record);
    }
    int result = -1;
    EXPECT_NO_THROW(result = document.Step());
    EXPECT_EQ(result, 1);
    if (c.restored) {
      EXPECT_EQ(messages_.size(), c.records);
      EXPECT_EQ(document.GetLoadedScripts().size(), c.records);
      EXPECT_EQ(document.GetReturnDepth(), c.records - 1);
    } else {
      EXPECT_EQ(messages_,
                std::vector<std::string>{"start.mes(0)\nスクリプトの呼び出しの深さが上限 (256) を超えています"});
      EXPECT_EQ(document.GetCurrentScript()->GetName(), "start.mes");
      EXPECT_EQ(document.GetLoadedScripts().size(), 1u);
    }
  }
}

// Calls wait on the return stack up to a bound: a function that calls itself for ever gets that
// many levels, the call past them is a script error naming the bound and does nothing, and every
// level then returns to its caller.
TEST_F(DocumentTest, CallsNestUpToTheCallLimit) {
  CTalvirDoc& document = Start({{"start.mes", "func 1 0\npush 1\nfcall 1\nendfunc\nfcall 1\npush 9\nend"}});
  RunToEnd(10000);
  std::vector<int32_t> expected(CTalvirDoc::kMaxCallDepth, 1);
  expected.push_back(9);
  EXPECT_EQ(Stack(), expected);
  EXPECT_EQ(messages_, std::vector<std::string>{"start.mes(0)\nスクリプトの呼び出しの深さが上限 (256) を超えています"});
  EXPECT_EQ(document.GetLocalFrame(), nullptr);
  EXPECT_EQ(document.GetReturnDepth(), 0u);
}

// The pen and frame registers may hold any integer: text moves the pen with wrap-around, as the
// script's own arithmetic does, and a line that would pass the bottom of the frame is not drawn
// however near the top of the range it lies. Cell 24 wide and glyphs 4 wide put the pen 10 to the
// right of register 50; lines 30 high and glyphs 6 high put it 24 below register 51.
TEST_F(DocumentTest, TextAtTheEndsOfTheIntegerRangeMovesThePenWithoutOverflow) {
  const std::string layout = LibraryCall(19, 0, {"4", "96", "32", "-1", "0"}) +
                             "stsys 4 53\nstsys 24 30\nstsys 4 34\nstsys 30 31\nstsys 6 35\nstsys 2147483647 48\n"
                             "stsys 2147483647 49\n";
  const struct {
    const char* name;
    std::string source;
    int32_t penX, penY, left;
  } cases[] = {
      {"the pen passes the right end of the range", "stsys 2147483646 50\ntext \"あ\"\n", INT32_MIN + 22, 0, 0},
      {"a line that would pass the bottom is not drawn", "stsys 2147483607 51\ntext \"あ\"\n", 0, INT32_MAX - 40, 0},
      {"a line break at the bottom of the range", "stsys 2147483637 51\nbr\n", 0, INT32_MIN + 19, 0},
      {"an offset block at the right of the range",
       "stsys 2147483647 50\nstsys 5 36\nstsys 2147483645 46\noffset\nend\n", INT32_MAX, 0, INT32_MAX - 2},
      {"an outlined closing mark drawn at the right of the range",
       "stsys 100 48\nstsys 24 34\nstsys 2 29\nstsys 2147483647 50\ntext \"。\"\n", INT32_MIN + 23, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CTalvirDoc& document = Start({{"start.mes", layout + c.source + "end"}});
    RunToEnd();
    EXPECT_TRUE(messages_.empty()) << messages_.front();
    const ScriptValues& registers = document.GetFlags().systemValues;
    EXPECT_EQ(registers[CScriptFlags::kPenX].integer, c.penX);
    EXPECT_EQ(registers[CScriptFlags::kPenY].integer, c.penY);
    EXPECT_EQ(registers[CScriptFlags::kTextLeft].integer, c.left);
    // Nothing lands on the layer from so far out.
    CSpriteLayer* layer = document.FindSpriteLayer(4);
    ASSERT_NE(layer, nullptr);
    for (int32_t y = 0; y < 32; ++y) {
      for (int32_t x = 0; x < 96; ++x) ASSERT_EQ(LayerPixel(layer, x, y) >> 24, 0u) << x << "," << y;
    }
  }
}

// A script member larger than a script may be is refused before it is read, as a script error
// naming the bound (as a missing member is), and the caller goes on; one of the bound's size runs.
TEST_F(DocumentTest, AScriptLargerThanTheBoundIsRefused) {
  MakeGame({});
  // No tables and code of 0 bytes: a script that ends at once.
  WriteArchive(GameFile("script.arc"),
               {{"start.mes", Assemble("push 1\ncall 21 1 \"over.mes\"\npush 2\ncall 21 1 \"fits.mes\"\npush 3\nend")},
                {"fits.mes", std::vector<uint8_t>(CScript::kMaxFileSize, 0)},
                {"over.mes", std::vector<uint8_t>(CScript::kMaxFileSize + 1, 0)}},
               true);
  document_ = std::make_unique<CTalvirDoc>();
  document_->Create();
  messages_.clear();
  RunToEnd();
  EXPECT_EQ(Stack(), std::vector<int32_t>{3});
  EXPECT_EQ(messages_,
            std::vector<std::string>{"start.mes(0)\nスクリプトが大きすぎます (上限 8388608 バイト)\nover.mes"});
}

TEST_F(DocumentTest, TheScriptStackIsStoredWithTheRestorePointOfTheLastScript) {
  CTalvirDoc& document = Start({{"start.mes", "push 1\nline 2\npush 2\nend"}, {"sub.mes", "savepoint 3\npush 9\nend"}});
  document.Step();  // up to the line instruction
  document.CallScriptOwned(document.LoadScript("sub.mes"));
  document.Step();  // the save point
  document.StoreScriptStack(document.GetSavePointData());
  const auto records = document.GetSavePointData().CollectGroup(CSaveData::kScriptStackGroup);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]->values[0].text, "start.mes");
  EXPECT_EQ(records[0]->values[1].integer, 11);  // after "line 2"
  EXPECT_EQ(records[0]->values[2].integer, 0);
  EXPECT_EQ(records[1]->values[0].text, "sub.mes");
  EXPECT_EQ(records[1]->values[1].integer, 3);  // the restore point, not the position
  EXPECT_EQ(records[1]->values[2].integer, 1);
}

TEST_F(DocumentTest, AResidentScriptOutlivesItsEnd) {
  CTalvirDoc& document = Start({{"start.mes", "push 1\nend"}, {"lib.mes", "push 2\nend"}});
  CScript* resident = document.AddResidentScript(document.LoadScript("lib.mes"));
  document.CallScript(resident);
  EXPECT_EQ(document.Step(), 1);  // its push, and its end returns to start.mes
  EXPECT_EQ(document.GetCurrentScript()->GetName(), "start.mes");
  EXPECT_EQ(resident->GetName(), "lib.mes");  // still alive
  EXPECT_EQ(document.GetLoadedScripts().size(), 1u);
}

TEST_F(DocumentTest, RegistriesOfSpriteLayersAndAnimations) {
  CTalvirDoc& document = Start({{"start.mes", "end"}});
  document.RegisterSpriteLayer(5, std::unique_ptr<CSpriteLayer>(CreateSpriteLayer(0)));
  auto second = std::unique_ptr<CSpriteLayer>(CreateSpriteLayer(0));
  CSpriteLayer* kept = second.get();
  document.RegisterSpriteLayer(5, std::move(second));
  EXPECT_EQ(document.FindSpriteLayer(5), kept);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("既に5番のスプライトレイヤーは登録されています。"), std::string::npos);
  document.RemoveSpriteLayer(5);
  document.RemoveSpriteLayer(6);
  EXPECT_EQ(document.FindSpriteLayer(5), nullptr);

  EXPECT_EQ(document.NewAnime(), 0);
  EXPECT_EQ(document.NewAnime(), 1);
  document.RemoveAnime(0);
  EXPECT_EQ(document.NewAnime(), 0);
  EXPECT_NE(document.FindAnime(1), nullptr);
}

TEST_F(DocumentTest, AttachedBlocksAreMeasuredNotDrawn) {
  CTalvirDoc& document = Start({{"start.mes", "end"}});
  // Ten bytes of text, a line break, four bytes.
  std::vector<uint8_t> block = Assemble("rawtext \"0123456789\"\nbr\nrawtext \"abcd\"\nend");
  block.erase(block.begin(), block.begin() + 8);  // the code alone
  EXPECT_EQ(document.AttachScript(block), 14u);
  EXPECT_EQ(document.AttachScriptValues(block), (std::vector<uint32_t>{10, 4}));
  EXPECT_TRUE(messages_.empty());  // nothing was drawn
  EXPECT_EQ(document.GetFlags().GetStatus() & 0xA0000000u, 0u);
  EXPECT_EQ(document.GetCurrentScript()->GetName(), "start.mes");
}

TEST_F(DocumentTest, EventFlagsServeTheRequestWord) {
  CTalvirDoc& document = Start({{"start.mes", "end"}});
  document.EventFlags(1, CEventManager::kConfiguration);
  EXPECT_TRUE(document.EventFlags(2, CEventManager::kConfiguration));
  document.EventFlags(0, CEventManager::kConfiguration);
  EXPECT_FALSE(document.EventFlags(2, CEventManager::kConfiguration));
  EXPECT_FALSE(document.EventFlags(4, CEventManager::kConfiguration));
}

}  // namespace
