// What the sample game's generated art writes where a player reads it (demo/sheets): words a
// Japanese player reads, at a size they can read, and none of the codes only the tests need.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "sheetmaker/sheet_recipe.h"
#include "support/test_support.h"

namespace {

const std::string kSheets = std::string(VORLENT_SOURCE_DIR) + "/demo/sheets/";
const std::string kCharacterPictures = std::string(VORLENT_SOURCE_DIR) + "/demo/emote/pictures/";

sheetmaker::Recipe ReadRecipeFile(const std::string& path) {
  sheetmaker::Recipe recipe;
  std::string error;
  EXPECT_TRUE(sheetmaker::ParseRecipe(ReadHostFile(path), &recipe, &error)) << path << ": " << error;
  return recipe;
}

sheetmaker::Recipe ReadRecipe(const std::string& name) { return ReadRecipeFile(kSheets + name); }

bool HasDigit(const std::string& sjis) {
  for (size_t i = 0; i < sjis.size(); ++i) {
    const auto lead = static_cast<uint8_t>(sjis[i]);
    if ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) {
      ++i;
    } else if (sjis[i] >= '0' && sjis[i] <= '9') {
      return true;
    }
  }
  return false;
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The width the text's characters advance in Shift-JIS: half the size for a one-byte character,
// the whole size for a two-byte one.
int32_t Advance(const sheetmaker::Text& text) {
  int32_t width = 0;
  for (size_t i = 0; i < text.sjis.size(); ++i) {
    const auto lead = static_cast<uint8_t>(text.sjis[i]);
    const bool twoByte = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC);
    width += twoByte ? text.size : text.size / 2;
    if (twoByte) ++i;
  }
  return width;
}

// A run of one-byte letters, read in Shift-JIS (the second byte of a two-byte character may
// look like a letter).
bool HasEnglishWord(const std::string& sjis) {
  int run = 0;
  for (size_t i = 0; i < sjis.size(); ++i) {
    const auto lead = static_cast<uint8_t>(sjis[i]);
    if ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) {
      ++i;
      run = 0;
      continue;
    }
    run = IsAsciiLetter(sjis[i]) ? run + 1 : 0;
    if (run >= 2) return true;
  }
  return false;
}

TEST(SampleArtLabels, BarButtonsSayInJapaneseAndReadablyWhatTheyDo) {
  // The smallest em at which the game's font draws kana and kanji a player reads without effort.
  constexpr int32_t kReadableSize = 13;
  const sheetmaker::Recipe recipe = ReadRecipe("message_p.sheet");
  int labels = 0;
  for (const sheetmaker::Item& item : recipe.items) {
    if (item.name.rfind("button", 0) != 0) continue;
    for (const sheetmaker::State& state : item.states) {
      if (!state.look.text) continue;
      const sheetmaker::Text& text = *state.look.text;
      SCOPED_TRACE(item.name + " " + state.name);
      ++labels;
      EXPECT_GE(text.size, kReadableSize);
      EXPECT_FALSE(HasEnglishWord(text.sjis));
      const int32_t edge = text.edge ? text.edgeWidth : 0;
      EXPECT_LE(Advance(text) + 2 * edge, item.rect.width) << "the label is cut off";
    }
  }
  EXPECT_GT(labels, 0);
}

TEST(SampleArtLabels, TitleSlidesAreCaptionedByNameAlone) {
  const sheetmaker::Recipe recipe = ReadRecipe("titlea_p.sheet");
  int captions = 0;
  for (const sheetmaker::Item& item : recipe.items) {
    for (const sheetmaker::State& state : item.states) {
      if (!state.look.text) continue;
      ++captions;
      EXPECT_FALSE(HasDigit(state.look.text->sjis)) << item.name << " is numbered";
    }
  }
  EXPECT_GT(captions, 0);
}

// The characters' bodies and the parts laid on them: drawn, never labelled.
TEST(SampleArtLabels, CharactersWearNoLabels) {
  int pictures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kCharacterPictures)) {
    if (entry.path().extension() != ".sheet") continue;
    ++pictures;
    for (const sheetmaker::Item& item : ReadRecipeFile(entry.path().string()).items) {
      for (const sheetmaker::State& state : item.states) {
        EXPECT_FALSE(state.look.text) << entry.path().filename().string() << ": " << item.name << " is written on";
      }
    }
  }
  EXPECT_GT(pictures, 0);
}

}  // namespace
