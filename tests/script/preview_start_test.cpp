// The author's preview start: the start-up script's set-up runs up to its label "preview", then
// the preview script begins at its label; label positions come from the scripts' label lists.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/archive_writer.h"
#include "frame/exceptions.h"
#include "script/document.h"
#include "script/document_fixture.h"
#include "script/ifunc.h"
#include "script/script.h"

namespace {

// What the scripts reported, in order: "call 91 N" notes N.
std::vector<int32_t> g_seen;

// The library objects are made by the factory given to RegisterLibrary, out of the tests' reach,
// so the notes go to a global list.
class NoteLibrary : public IFunc {
 public:
  void Execute(CScript*) override { g_seen.push_back(PopInt()); }
};

// The code position of a label, as a jump to it encodes it: the assembler's restore-point table
// holds the same position, and the table does not move the code.
uint32_t LabelPosition(const std::string& source, const std::string& label) {
  // The added line makes the assembler resolve the label itself, so the test needs no knowledge of
  // instruction sizes.
  const std::vector<uint8_t> bytes = Assemble(source + "\n.restore 0 " + label + "\n");
  if (bytes.size() < 12) return 0;
  // The position is stored low byte first: 06 00 00 00 reads as 6.
  return static_cast<uint32_t>(bytes[8]) | static_cast<uint32_t>(bytes[9]) << 8 |
         static_cast<uint32_t>(bytes[10]) << 16 | static_cast<uint32_t>(bytes[11]) << 24;
}

// A script and its label list, as the assembler writes them into the script archive.
void AddScript(std::vector<ArchiveMember>& members, const std::string& name, const std::string& source,
               const std::vector<std::string>& labels) {
  // The name comes without extension, since the script and its list must share it: "second" gives
  // second.mes and second.lbl.
  members.push_back({name + ".mes", Assemble(source)});
  std::string list;
  for (const std::string& label : labels) list += label + " " + std::to_string(LabelPosition(source, label)) + "\n";
  members.push_back({name + ".lbl", std::vector<uint8_t>(list.begin(), list.end())});
}

// The numbers tell where a run went: 1 is expected, 9 would mean that the jump was not taken, and
// 2 that the run went on past the label "preview".
const char* const kStart =
    "call 91 1          ; the set-up\n"
    "push 7             ; left on the stack: gone when the scene begins\n"
    "jmp set_up_done    ; the label is reached by a jump\n"
    "call 91 9\n"
    "set_up_done:\n"
    "preview:\n"
    "call 91 2          ; the title, which a preview passes over\n"
    "end\n";

// A 3 among the notes would mean that the script began at its top and not at "arrival".
const char* const kSecond =
    "call 91 3\n"
    "arrival:\n"
    "call 91 4\n"
    "end\n";

class PreviewStartTest : public DocumentFixture {
 protected:
  void SetUp() override {
    DocumentFixture::SetUp();
    RegisterLibrary(91, [] { return std::make_unique<NoteLibrary>(); });
    // The list is global and would otherwise carry over the notes of the test before.
    g_seen.clear();
  }

  // The archives and the preview start have to be in place before Create, which reads them and
  // throws CExecException when the script, a needed label or its list is not usable.
  void Begin(const std::vector<ArchiveMember>& scripts, const std::string& script, const std::string& label) {
    WriteArchive(GameFile("script.arc"), scripts, true);
    WriteArchive(GameFile("layer.arc"), {}, false);
    WriteArchive(GameFile("data.arc"), {}, true);
    app_->SetPreviewStart(PreviewStart{script, label});
    messages_.clear();
    document_ = std::make_unique<CTalvirDoc>();
    document_->Create();
  }
};

}  // namespace

TEST_F(PreviewStartTest, TheSetUpRunsToItsLabelThenTheSceneBeginsAtItsLabel) {
  std::vector<ArchiveMember> scripts;
  AddScript(scripts, "start", kStart, {"set_up_done", "preview"});
  AddScript(scripts, "second", kSecond, {"arrival"});
  Begin(scripts, "second.mes", "arrival");
  // After Create the start-up script is still the current one; the change to second.mes comes
  // during the run.
  EXPECT_EQ(document_->GetCurrentScript()->GetName(), "start.mes");
  RunToEnd();
  EXPECT_EQ(g_seen, (std::vector<int32_t>{1, 4}));
  // The 7 pushed by the set-up was never popped by the script, so an empty stack shows that the
  // change of script dropped it.
  EXPECT_TRUE(Stack().empty());
  // The streamed messages_[0] is evaluated only when the check fails, so an empty list is not
  // indexed.
  EXPECT_TRUE(messages_.empty()) << messages_[0];
}

TEST_F(PreviewStartTest, WithoutAPreviewLabelTheStartScriptDoesNotRun) {
  std::vector<ArchiveMember> scripts;
  // The source still contains "preview:", but the list leaves it out, and the list is what
  // decides.
  AddScript(scripts, "start", kStart, {"set_up_done"});
  AddScript(scripts, "second", kSecond, {"arrival"});
  Begin(scripts, "second.mes", "arrival");
  EXPECT_EQ(document_->GetCurrentScript()->GetName(), "second.mes");
  RunToEnd();
  EXPECT_EQ(g_seen, (std::vector<int32_t>{4}));
}

TEST_F(PreviewStartTest, AScriptLabelOrLabelListThatIsNotThereEndsTheStartWithItsName) {
  const struct {
    const char* name;
    std::string script;
    std::string label;
    bool startList;
    std::string secondList;  // empty: no label list for second.mes
    std::string message;     // a part of the message
  } cases[] = {
      {"unknown script", "third.mes", "arrival", true, "arrival 6\n", "no script third.mes"},
      {"unknown label", "second.mes", "departure", true, "arrival 6\n", "second.mes has no label departure"},
      {"no label list", "second.mes", "arrival", true, "", "no label list second.lbl of second.mes"},
      {"no label list of the start", "second.mes", "arrival", false, "arrival 6\n", "no label list start.lbl"},
      {"damaged label list", "second.mes", "arrival", true, "arrival 6\nbroken\n", "second.lbl, line 2"},
      {"label past the end", "second.mes", "arrival", true, "arrival 999\n", "label arrival lies past the end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ArchiveMember> scripts{{"start.mes", Assemble(kStart)}, {"second.mes", Assemble(kSecond)}};
    const std::string startList = "preview " + std::to_string(LabelPosition(kStart, "preview")) + "\n";
    if (c.startList) scripts.push_back({"start.lbl", std::vector<uint8_t>(startList.begin(), startList.end())});
    if (!c.secondList.empty())
      scripts.push_back({"second.lbl", std::vector<uint8_t>(c.secondList.begin(), c.secondList.end())});
    try {
      Begin(scripts, c.script, c.label);
      // This records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "the start went on";
    } catch (const CExecException& failure) {
      EXPECT_NE(failure.GetMessage().find(c.message), std::string::npos) << failure.GetMessage();
    }
    // Begin builds a new document before its assignment would destroy the old one, so the old one
    // is dropped here, ahead of the archives being written again.
    document_.reset();
  }
}
