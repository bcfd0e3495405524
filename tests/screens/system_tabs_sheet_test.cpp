#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

namespace {

// The text line of every tab cell ("cell tab_X ...") of a sheet recipe of the sample game.
std::map<std::string, std::string> TabTexts(const std::string& sheet) {
  std::ifstream in(std::string(VORLENT_SOURCE_DIR) + "/demo/sheets/" + sheet);
  EXPECT_TRUE(in) << sheet;
  std::map<std::string, std::string> texts;
  std::string line, cell;
  while (std::getline(in, line)) {
    if (line.rfind("cell ", 0) == 0) cell = line.substr(5, line.find(' ', 5) - 5);
    if (cell.rfind("tab_", 0) == 0 && line.rfind("  text ", 0) == 0) texts[cell] = line;
  }
  return texts;
}

}  // namespace

// The system menu's pages each draw the row of tabs from their own sheet: a tab the pages share
// reads the same on every page (the reset tab once said 初期状態 on one and 初期値 on another).
TEST(SystemTabsSheet, EveryPageLabelsASharedTabAlike) {
  const std::map<std::string, std::string> settings = TabTexts("config_p.sheet");
  ASSERT_EQ(settings.size(), 10u);
  for (const char* page : {"sound_p.sheet", "log_p.sheet", "save_load_p.sheet"}) {
    const std::map<std::string, std::string> other = TabTexts(page);
    EXPECT_GE(other.size(), 9u) << page;
    for (const auto& [cell, text] : other) {
      ASSERT_TRUE(settings.count(cell)) << page << " " << cell;
      EXPECT_EQ(text, settings.at(cell)) << page << " " << cell;
    }
  }
}
