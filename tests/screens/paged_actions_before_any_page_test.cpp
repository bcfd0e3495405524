// The paged actions cut their bars from the message window's parts picture, which the window
// makes at its first page. A script that reaches the questions before any page (a game loaded
// straight into them) still gets its screen, on the sample game's own pictures and areas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/input.h"
#include "game/func_exec.h"
#include "game/investigation_frame.h"
#include "screens/register_screens.h"
#include "script/document.h"
#include "script/game_parts.h"
#include "script/screen_registry.h"
#include "support/sample_game_data.h"
#include "support/screen_fakes.h"
#include "support/screen_fixture.h"

namespace {

constexpr size_t kResultValue = 3;

class PagedActionsBeforeAnyPageTest : public ScreenFixture {
 protected:
  void TearDown() override {
    DeleteGameParts();
    ClearScreenRegistry();
    SetScreenSound(nullptr);
    ScreenFixture::TearDown();
  }
  screen_fakes::JournalSound sound_{&journal_};
};

TEST_F(PagedActionsBeforeAnyPageTest, TheMessageWindowsPartsAreMadeForIt) {
  RegisterGameLibraries();
  ClearScreenRegistry();
  RegisterGameScreens(MakeScreenContext);
  SetScreenSound(&sound_);
  for (const char* area : {"mes_o.area", "mes_c.area", "areaselect.area"}) {
    dataMembers_.push_back({area, SampleGameMember("data.arc", area)});
  }
  std::vector<ArchiveMember> pictures;
  for (const char* picture : {"message_p.akb", "skip.akb", investigation_frame::kSheetName}) {
    pictures.push_back({picture, SampleGameMember("layer.arc", picture)});
  }
  // Two questions, then the paged actions at once; what they give is kept in value 3.
  const std::string script = "call 14 0 1000 0 7600 80\ncall 1 0 3\nitem 0 \"あ\"\nitem 1 \"い\"\ncall 29 45\nstval " +
                             std::to_string(kResultValue) + "\nend\n";
  Start({{"start.mes", script}}, pictures);
  Script(Join({Rest({640, 100}, 30), ClickAt({640, 100}, CInput::kRightButton), Rest({640, 100}, 30)}));
  RunToEnd();
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(document_->GetFlags().values[kResultValue].integer, investigation_frame::kBackResult)
      << "the screen ran and the right click went back";
  EXPECT_EQ(journal_, std::vector<std::string>{"sound ses_002.wav"});
}

}  // namespace
