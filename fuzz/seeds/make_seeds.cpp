// Writes the seed corpora of the fuzz targets, fuzz/corpus/<target>/, with the project's own data
// tools: the archive, LZSS and .akb writers of tools/common, the script assembler, the sound
// maker, the sheet maker and areatool, and, for the files a game keeps in its save folder, the
// engine itself (scripts of the generated game write them, as a game's scripts do).
//
//   build-fuzz/bin/fuzz_make_seeds fuzz/corpus
//
// The same sources always give the same bytes. Files of other names in the folders (inputs added
// by hand) are left alone. Every seed is small: a few hundred bytes to a few KB.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/akb_writer.h"
#include "common/archive_writer.h"
#include "common/sample_data.h"
#include "graphics/akb.h"
#include "meswnd/face_voice_file.h"
#include "moviemaker/movie_maker.h"
#include "moviemaker/segment_list.h"
#include "platform/emote_data.h"
#include "platform/font_lookup.h"
#include "platform/text_codec.h"
#include "save/save_directory.h"
#include "script/save_data.h"
#include "script/script_flags.h"
#include "script/script_value.h"
#include "sheetmaker/sheet_drawing.h"
#include "soundmaker/sound_maker.h"
#include "support/fuzz_game.h"
#include "support/fuzz_host.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::filesystem::path g_out;

void Write(const std::string& target, const std::string& name, const Bytes& bytes) {
  const std::filesystem::path folder = g_out / target;
  std::filesystem::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "fuzz_make_seeds: cannot write %s/%s\n", target.c_str(), name.c_str());
    std::exit(1);
  }
}

Bytes FromText(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// --- Pictures ----------------------------------------------------------------------------------

// A small sheet: flat cells, a gradient and a border, no text (which would need fonts).
constexpr const char* kSheetRecipe = R"(sheet 24 16
cell a 0 0 12 16
  fill #C02020
  border 1 #FFFFFF
cell b 12 0 12 16
  gradient horizontal #2020C0 #20C020
  radius 4
)";

sheetmaker::Sheet DrawSheet() {
  std::string error;
  auto sheet = sheetmaker::MakeSheet(kSheetRecipe, &error);
  if (!sheet) {
    std::fprintf(stderr, "fuzz_make_seeds: the sheet does not draw: %s\n", error.c_str());
    std::exit(1);
  }
  return *sheet;
}

// The sheet's pixels as B, G, R, A bytes; with keepBase, the left cell in the colour that lets a
// difference picture keep its base.
Bytes SheetPixels(const sheetmaker::Sheet& sheet, bool keepBase) {
  Bytes pixels;
  for (int32_t y = 0; y < sheet.height; ++y) {
    for (int32_t x = 0; x < sheet.width; ++x) {
      uint32_t argb = sheet.At(x, y);
      if (keepBase && x < sheet.width / 2) argb = 0xFF000000u | CAkb::kKeepBaseColour;
      for (int shift : {0, 8, 16, 24}) pixels.push_back(static_cast<uint8_t>(argb >> shift));
    }
  }
  return pixels;
}

Bytes Akb(const sheetmaker::Sheet& sheet, const Bytes& pixels, const std::string& base, bool colourOnly, bool margins) {
  AkbPicture picture;
  picture.width = static_cast<uint32_t>(sheet.width) + (margins ? 8 : 0);
  picture.height = static_cast<uint32_t>(sheet.height) + (margins ? 4 : 0);
  Bytes canvas(size_t{picture.width} * picture.height * 4, 0);
  const int32_t left = margins ? 4 : 0;
  const int32_t top = margins ? 2 : 0;
  for (int32_t y = 0; y < sheet.height; ++y) {
    std::copy(pixels.begin() + y * sheet.width * 4, pixels.begin() + (y + 1) * sheet.width * 4,
              canvas.begin() + ((y + top) * static_cast<int32_t>(picture.width) + left) * 4);
  }
  picture.pixels = canvas.data();
  picture.left = left;
  picture.top = top;
  picture.right = left + sheet.width;
  picture.bottom = top + sheet.height;
  picture.colourOnly = colourOnly;
  picture.alpha = colourOnly ? 200 : 255;
  picture.fillMargins = margins;
  picture.marginColour = margins ? 0x80402010u : 0;
  picture.baseName = base;
  return BuildAkb(picture);
}

void PictureSeeds() {
  const sheetmaker::Sheet sheet = DrawSheet();
  platform::ReleaseFontLookup();
  const Bytes full = SheetPixels(sheet, false);
  const Bytes keyed = SheetPixels(sheet, true);
  Write("akb", "full.akb", Akb(sheet, full, "", false, false));
  Write("akb", "colour_only.akb", Akb(sheet, full, "", true, false));
  Write("akb", "margins.akb", Akb(sheet, full, "", false, true));
  // Differences over the generated game's pictures (fuzz/support/fuzz_game.h).
  Write("akb", "difference.akb", Akb(sheet, keyed, fuzz::kPicture, false, false));
  Write("akb", "difference_of_difference.akb", Akb(sheet, keyed, fuzz::kDifference, true, false));

  // Layer archives: a base, a difference over it, one over that, and one that names itself.
  const std::vector<ArchiveMember> chain = {
      {"base.akb", Akb(sheet, full, "", false, false)},
      {"over.akb", Akb(sheet, keyed, "base.akb", false, false)},
      {"top.akb", Akb(sheet, keyed, "OVER.akb", true, true)},
      {"self.akb", Akb(sheet, keyed, "self.akb", false, false)},
  };
  Write("layer_file", "chain.arc", BuildArchive(chain, false));
  Write("layer_file", "one_picture.arc", BuildArchive({chain[0]}, false));
  Write("layer_file", "missing_base.arc", BuildArchive({chain[1]}, false));
}

// --- Archives ----------------------------------------------------------------------------------

void ArchiveSeeds() {
  const std::vector<ArchiveMember> members = {
      {"text.txt", TextLike(300, 1)},
      {"noise.bin", RandomBytes(64, 2)},
      {"zeros.bin", Bytes(400, 0)},
      {platform::Sjis("画像.akb"), TextLike(40, 3)},
  };
  Write("archive", "plain.arc", BuildArchive(members, false));
  Write("archive", "lzss.arc", BuildArchive(members, true));
  Write("archive", "empty.arc", BuildArchive({}, false));
  Write("archive", "one_member.arc", BuildArchive({members[0]}, true));
}

// --- Configuration documents -------------------------------------------------------------------

void XmlSeeds() {
  Write("xml", "FileInfo.xml", FromText(R"(<?xml version="1.0" encoding="Shift_JIS" ?>
<GameFile>
	<XmlVersion>1</XmlVersion>
	<UpdateVersion>1</UpdateVersion>
	<ScriptArchive>
		<File>script.arc</File>
		<Encode>1</Encode>
		<Hash00>0123456789abcdef</Hash00>
	</ScriptArchive>
	<LayerArchive>
		<File>layer.arc</File>
	</LayerArchive>
	<Script>
		<StartUp>start.mes</StartUp>
	</Script>
</GameFile>
)"));
  Write("xml", "vorlent.xml",
        FromText("<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>\r\n<!-- " + platform::Sjis("設定") +
                 " <!-- nested --> -->\r\n<Config>\r\n\t<MesWnd>\r\n\t\t<Alpha>53</Alpha>\r\n\t\t<Speed>-12</Speed>\r\n"
                 "\t</MesWnd>\r\n\t<Voice>\r\n\t\t<Volume>100</Volume>\r\n\t\t<Enable0>1</Enable0>\r\n\t</Voice>\r\n"
                 "\t<SceneSkip>0</SceneSkip>\r\n</Config>\r\n<Font>\r\n\t<Face>" +
                 platform::Sjis("ＭＳ ゴシック") + "</Face>\r\n</Font>\r\n"));
  Write("xml", "declaration_only.xml", FromText("<?xml version='1.0' encoding='Shift_JIS'?>\n"));
}

// --- Scripts -----------------------------------------------------------------------------------

// Sources of the script seeds; each reaches a part of the interpreter and its libraries.
const std::vector<std::pair<std::string, std::string>> kScripts = {
    {"text.mes", R"(
.restore 0 start
start:
    savepoint 0
    call 19 0 0 10 180 320 1      ; sprite layer 1, 320 x 180
    call 19 1 1 "pic.akb"
    call 19 10 1
    stsys 1 53                    ; text into layer 1
    stsys 0 46
    stsys 0 47
    stsys 320 48
    stsys 180 49
    text "こんにちは"
    br
    rawtext "ABC"
    offset
        text "ふりがな"
    end
    今日はここまで。
    end
)"},
    {"arithmetic.mes", R"(
.const COUNT 10
    call 14 0 8 16 4 32
    stb 0 COUNT
again:
    ldb COUNT
    lt 3
    jz done
    ldb COUNT
    add 1
    stb COUNT
    jmp again
done:
func 100 1
    ldloc 0
    mul 7
    div 3
    mod 5
    stval 0
endfunc
    fcall 100 41
    rand 10
    stval 1
    push 5
    push 0
    div
    stw 0x1234 2
    strb 9 15
    ldrd 12
    discard3
    line 7
    end
)"},
    {"choice.mes", R"(
.choice 0 chosen
    call 14 0 8 16 4 32
    call 1 0 0
    item 0 "はい"
    item 1 "いいえ"
    choicepoint 0
    call 1 2
    stval 0
chosen:
    call 1 6 1
    call 1 7 1
    call 1 8
    end
)"},
    {"save.mes", R"(
.restore 0 start
start:
    savepoint 0
    call 14 0 8 16 4 32
    stval 42 0
    stval "abc" 1
    call 14 2 1
    call 27 4 5 3 2 0
    call 27 8
    call 27 0 1
    call 27 1 1
    call 27 2 5 3 4
    call 24 0 64
    call 24 4 3
    call 24 3
    call 24 2
    end
)"},
    // A standing character at the largest scale a script can give (a finding: its base line was
    // computed from the scale unchecked).
    {"stand_show_largest_scale.mes", R"(
    call 29 13 12 2147483647 "a01.akb" 1 0
    call 29 13 12 -2147483648 "a01.akb" 2 0
    call 29 13 -2147483648 2147483647 1 8
    call 29 13 4 -2147483648 -2147483648 1 11
    call 29 13 -2147483648 1 1 7
    call 29 13 2
    end
)"},
    {"control.mes", R"(
    call 21 1 "sub.mes"
    call 28 0 0 100
    call 26 0 50
    call 25 1 7 "/Config/MesWnd/Alpha"
    call 25 0 1 "/Config/MesWnd/Alpha"
    call 12 2
    call 20 0 0xFF000000 50
    call 3 1 4 4
    call 10 0 24 24
    call 29 0
    end
)"},
};

void ScriptSeeds() {
  for (const auto& [name, source] : kScripts) Write("script", name, fuzz::AssembleScript(source));
}

// --- Files of the save folder, written by the engine -------------------------------------------

// A script of the generator plays to its end, however slow the build: the first document of the
// process alone (fonts, the drawing object) can take longer than an input's time under the
// sanitizers, and a seed must not depend on the machine's speed.
constexpr std::chrono::milliseconds kSeedScriptBudget{60000};

// Plays a script of the generated game and returns the save-folder files it wrote.
Bytes WrittenBy(const std::string& source, const std::string& fileName) {
  fuzz::DocumentSession session(kSeedScriptBudget);
  session.Play(fuzz::AssembleScript(source), fuzz::kSubScript);
  const Bytes bytes = ReadFile(fuzz::Host::Get().SaveFile(fileName));
  if (bytes.empty()) {
    std::fprintf(stderr, "fuzz_make_seeds: the generated game wrote no %s\n", fileName.c_str());
    std::exit(1);
  }
  return bytes;
}

// The stores a saved game holds: flags, values of both kinds, a record of the game's own.
constexpr const char* kStoresSource = R"(
.restore 0 start
start:
    savepoint 0
    call 14 0 8 4 4 1010
    stb 1 1001
    stw 0x1234 2
    strb 9 3
    stval 42 0
    stval "abc" 1
    call 27 4 5 3 2 0
)";

void SavedStateSeeds() {
  // Flag file 0 with a save directory: an ordinary save with a note, a quick save, an auto save.
  CScriptFlags system;
  system.byteFlags.resize(1100);
  system.raw.resize(save_slots::kBlockSize);
  system.values.resize(64);
  CSaveDirectory directory(system.raw);
  directory.Set(3, {true, 2026, 12, 13, 14, 30, 5, "note"});
  directory.Set(save_slots::kFirstQuickSlot, {true, 2026, 12, 13, 14, 31, 0, ""});
  directory.Set(save_slots::kFirstAutoSlot, {true, 2026, 12, 13, 14, 32, 0, ""});
  directory.SetLastOrdinarySlot(3);
  directory.SetLastNonAutoSlot(save_slots::kFirstQuickSlot);
  for (size_t value : {53, 56, 57}) system.values[value] = CScriptValue(1);
  Write("save_directory", "FLAG000", system.Serialize());

  const std::string stores = kStoresSource;
  Write("flag_file", "FLAG001", WrittenBy(stores + "call 14 2 1\nend\n", "FLAG001"));
  // The save data is put in place with the flag file that follows it.
  Write("save_data", "SaveData001.dat",
        WrittenBy(stores + "call 27 8\ncall 27 0 1\ncall 14 2 1\nend\n", "SaveData001.dat"));
  // A call stack two scripts deep, the way a save made inside a called script holds it.
  CSaveData nested;
  nested.Set({0,
              CSaveData::kScriptStackGroup,
              {CScriptValue(std::string(fuzz::kStartScript)), CScriptValue(0), CScriptValue(0)}});
  nested.Set({1,
              CSaveData::kScriptStackGroup,
              {CScriptValue(std::string(fuzz::kSubScript)), CScriptValue(1), CScriptValue(1)}});
  Write("save_data", "nested_stack.dat", nested.Serialize());
  Write("choice_file", "sel001",
        WrittenBy(stores + "choicepoint 0\nstb 2 1001\nchoicepoint 0\nchoicepoint 0\ncall 1 6 1\nend\n", "sel001"));
  Write("read_record", "onemes.dat",
        WrittenBy("call 24 0 64\ncall 24 4 3\ncall 24 4 60\ncall 24 3\nend\n", "onemes.dat"));
  Write("read_record", "short.dat", {0x80});
}

// --- Hit areas, by areatool --------------------------------------------------------------------

void AreaSeeds() {
  const std::string text = fuzz::Host::Get().GameFile("areas.txt");
  const std::string area = fuzz::Host::Get().GameFile("areas.area");
  std::ofstream(text) << "# buttons\n0 0 10 10 110 40\n0 1 10 50 110 80\n1 0 -20 -20 1300 740\n2 255 0 0 0 0\n";
  const std::string command = std::string("'") + VORLENT_AREATOOL + "' '" + text + "' '" + area + "'";
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "fuzz_make_seeds: areatool failed\n");
    std::exit(1);
  }
  Write("hit_area", "buttons.area", ReadFile(area));
  Write("hit_area", "empty.area", {0, 0, 0, 0});
}

// --- Expression sequences ----------------------------------------------------------------------

void SequenceSeeds() {
  using face_voice::Record;
  Record screen;
  screen.kind = face_voice::kScreenLayers;
  screen.next = 1;
  screen.screenImage = fuzz::kPicture;
  screen.items = {{0, 0, fuzz::kPicture}, {1, 1, fuzz::kDifference}, {-1, 0, ""}};
  Record night = screen;
  night.enabled = 0;
  night.time = 500;
  night.next = 2;
  night.items = {{6, 1, "missing.akb"}};
  Record character;
  character.kind = face_voice::kStandingCharacter;
  character.enabled = 0;
  character.position = 3;
  character.picture = "ch.akb";
  character.expression = "ch_smile.akb";
  character.next = 3;
  Record emote;
  emote.kind = face_voice::kEmoteCharacter;
  emote.emote.count = 2;
  emote.files = {"a.emo", "b.emo"};
  emote.next = 4;
  Record face;
  face.kind = face_voice::kWindowFace;
  face.enabled = 0;
  face.emote.count = face_voice::kHide;
  Record pictures;
  pictures.kind = face_voice::kPictures;
  pictures.time = 100;
  pictures.pictures = {fuzz::kPicture, "", "over.akb"};
  Record unknown;
  unknown.kind = 7;
  Write("face_voice", "chain.seq", face_voice::WriteSequence({screen, night, character, emote, face}));
  Write("face_voice", "pictures.seq", face_voice::WriteSequence({pictures, unknown}));
  Write("face_voice", "empty.seq", face_voice::WriteSequence({}));
}

// --- Sounds ------------------------------------------------------------------------------------

void SoundSeeds() {
  soundmaker::Recipe tone;
  tone.seconds = 0.01;
  Write("wave", "tone.wav", soundmaker::MakeWav(tone));
  Write("wave", "loop.wav", soundmaker::MakeWav(tone, soundmaker::WavLoop{100, 300}));
  soundmaker::Recipe noise = tone;
  noise.source = soundmaker::Source::Noise;
  noise.seconds = 0.005;
  Write("wave", "noise.wav", soundmaker::MakeWav(noise));

  soundmaker::Recipe voice;
  voice.seconds = 0.05;
  soundmaker::OggOptions plain;
  plain.quality = -0.1f;
  Write("ogg", "tone.ogg", soundmaker::MakeOgg(voice, plain));
  soundmaker::OggOptions looped = plain;
  looped.loopStart = 400;
  looped.loopEnd = 1800;
  looped.comments = {"TITLE=seed"};
  Write("ogg", "loop.ogg", soundmaker::MakeOgg(voice, looped));
}

// --- Animated characters -------------------------------------------------------------------------

platform::EmotePicture SolidPicture(uint32_t width, uint32_t height, int32_t x, int32_t y, uint8_t shade) {
  platform::EmotePicture picture{width, height, x, y, {}};
  for (uint32_t i = 0; i < width * height; ++i) picture.pixels.insert(picture.pixels.end(), {shade, 64, 192, 255});
  return picture;
}

// A small character with every kind of timeline, mouth and eyes, and one with a single pose.
void EmoteSeeds() {
  platform::EmoteData data;
  data.canvasWidth = 16;
  data.canvasHeight = 24;
  data.anchorX = 8;
  data.anchorY = 24;
  data.pictures = {SolidPicture(16, 24, 0, 0, 10), SolidPicture(8, 4, 4, 4, 80), SolidPicture(4, 2, 6, 12, 0),
                   SolidPicture(4, 3, 6, 12, 200), SolidPicture(8, 2, 4, 6, 128), SolidPicture(2, 2, 0, 0, 250)};
  data.timelines = {
      {platform::EmoteTimelineKind::kPose, false, "pose_stand", 48, {0}},
      {platform::EmoteTimelineKind::kPose, false, "pose_lean", 24, {0, 5}},
      {platform::EmoteTimelineKind::kFace, false, "face_smile", 30, {1}, 2, 3, 4},
      {platform::EmoteTimelineKind::kSub, true, "sub_drop", 10, {5}},
  };
  Write("emote_data", "character.psb", platform::EncodeEmoteData(data));
  data.pictures.resize(1);
  data.timelines.resize(1);
  Write("emote_data", "one_pose.psb", platform::EncodeEmoteData(data));
}

// --- Movies ------------------------------------------------------------------------------------

// The sample game's segment list, and tiny movies of a few pictures with a tone, with and without
// a "VSD1" header.
void MovieSeeds() {
  const Bytes text = ReadFile(VORLENT_OPENING_SEGMENTS);
  moviemaker::SegmentList list;
  std::string error;
  if (!moviemaker::ParseSegmentList(std::string(text.begin(), text.end()), &list, &error)) {
    std::fprintf(stderr, "fuzz_make_seeds: %s: %s\n", VORLENT_OPENING_SEGMENTS, error.c_str());
    std::exit(1);
  }
  Write("movie", "opening.seg", moviemaker::WriteSegmentList(list));
  moviemaker::MovieSpec spec;
  spec.width = 32;
  spec.height = 32;
  spec.frames = 4;
  spec.keyFrameInterval = 2;
  for (const bool vsd1 : {false, true}) {
    spec.vsd1 = vsd1;
    spec.headerLength = vsd1 ? 8 : 0;
    const Bytes movie = moviemaker::MakeMovie(spec, &error);
    if (movie.empty()) {
      std::fprintf(stderr, "fuzz_make_seeds: movie: %s\n", error.c_str());
      std::exit(1);
    }
    Write("movie", vsd1 ? "tiny_vsd1.mpg" : "tiny.mpg", movie);
  }
}

// The save folder target's inputs name a file and a damage: one of each pair, with one changed
// byte in the middle of a record. Files 4-6 are the older auto save's, which the newest commit
// made anew, also with the ledger file from before that commit (one of them gone: a finding).
void SaveFolderSeeds() {
  constexpr int kFiles = 7, kDamages = 4, kFirstOwnFile = 4;
  constexpr uint8_t kLedgerBeforeNewest = 0x80;
  for (int file = 0; file < kFiles; ++file) {
    for (int damage = 0; damage < kDamages; ++damage) {
      const std::string name = "file" + std::to_string(file) + "-damage" + std::to_string(damage);
      Bytes input = {static_cast<uint8_t>(file), static_cast<uint8_t>(damage), 0x20, 0x00, 0x30, 0x00, 0x01};
      Write("save_folder", name, input);
      if (file < kFirstOwnFile) continue;
      input[1] |= kLedgerBeforeNewest;
      Write("save_folder", name + "-ledger-before", input);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_make_seeds CORPUS_FOLDER\n");
    return 2;
  }
  g_out = argv[1];
  ArchiveSeeds();
  PictureSeeds();
  XmlSeeds();
  ScriptSeeds();
  SavedStateSeeds();
  AreaSeeds();
  SequenceSeeds();
  SoundSeeds();
  MovieSeeds();
  EmoteSeeds();
  SaveFolderSeeds();
  return 0;
}
