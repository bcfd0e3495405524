#include "frame/xml_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <set>
#include <thread>

#include "platform/file_system.h"
#include "support/address_sanitizer.h"
#include "support/test_support.h"

#ifdef VORLENT_TEST_ASAN
// From the sanitizer's run-time (GCC ships no header that declares it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {

const std::string kHeader = "<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>\n";

// A user configuration as the engine writes it, with the forms a player's file may also take.
// The empty element is the one place where the written text differs from what was read: an empty
// value is written as the indent.
std::string ConfigText(const std::string& newline, bool asWritten) {
  const std::string empty = asWritten ? "\t\t<Name>\t\t</Name>" : "\t\t<Name></Name>";
  return "<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>" + newline +
         SJ("<!-- ユーザー設定 <!-- 入れ子のコメント --> ここまで -->") + newline +  //
         "<Config>" + newline +                                                      //
         "\t<Movie>" + newline +                                                     //
         "\t\t<VSync>1</VSync>" + newline +                                          //
         "\t\t<Volume>80</Volume>" + newline +                                       //
         "\t</Movie>" + newline +                                                    //
         SJ("<!-- メッセージウィンドウ -->") + newline +                             //
         "\t<MesWnd>" + newline +                                                    //
         "\t\t<Alpha>192</Alpha>" + newline +                                        //
         SJ("\t\t<Font>ＭＳ ゴシック</Font>") + newline +                            //
         empty + newline +                                                           //
         "\t</MesWnd>" + newline +                                                   //
         SJ("\t<Title>夜明けの 物語</Title>") + newline +                            //
         "</Config>" + newline;
}

class XmlDocumentTest : public ::testing::Test {
 protected:
  // Writes the text to config.xml and loads it into doc.
  uint32_t LoadText(const std::string& text) {
    WriteHostFile(path, text);
    doc = std::make_unique<CXMLDocument>(path);
    return doc->Load();
  }
  std::string SaveAndRead() {
    EXPECT_EQ(doc->Save(), 1u);
    return ReadHostFile(path);
  }

  TempFolder folder;
  std::string path = folder / "config.xml";
  std::unique_ptr<CXMLDocument> doc;
};

TEST_F(XmlDocumentTest, SavesALoadedConfigurationByteForByte) {
  for (const std::string newline : {"\n", "\r\n"}) {
    SCOPED_TRACE(newline.size() == 1 ? "LF" : "CR LF");
    ASSERT_EQ(LoadText(ConfigText(newline, false)), 1u) << doc->GetLastError().GetLine();
    EXPECT_EQ(doc->GetInt("/Config/MesWnd/Alpha", -1), 192);
    EXPECT_STREQ(doc->GetString("/Config/MesWnd/Font", ""), SJ("ＭＳ ゴシック").c_str());
    EXPECT_STREQ(doc->GetString("/Config/Title", ""), SJ("夜明けの 物語").c_str());
    EXPECT_EQ(SaveAndRead(), ConfigText("\n", true));
  }
}

TEST_F(XmlDocumentTest, CommentsAreKeptInTheTreeButNeverFound) {
  ASSERT_EQ(LoadText(ConfigText("\n", false)), 1u);
  const CXMLNode* root = doc->FindNode("/Config")->parent;
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->children.size(), 2u);
  EXPECT_EQ(root->children[0]->value, SJ("<!-- ユーザー設定 <!-- 入れ子のコメント --> ここまで -->"));
  EXPECT_EQ(doc->FindNode(""), nullptr);
  EXPECT_EQ(doc->FindNode("/"), nullptr);
  EXPECT_EQ(doc->FindNode("/Config/"), nullptr);
}

// How text between tags becomes a value: line ends are dropped, a tab drops itself and the blanks
// after it, other spaces are text.
TEST_F(XmlDocumentTest, ValueTextFollowsTheTabAndLineEndRules) {
  struct Case {
    const char* body;
    std::string value;
  } cases[] = {
      {"12\n34", "1234"},
      {"12\r\n34", "1234"},
      {"\r\n\t\t56\r\n", "56"},
      {"a\t  \t b c", "ab c"},
      {"  lead and trail  ", "  lead and trail  "},
      {"<!-- note -->7", "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    ASSERT_EQ(LoadText(kHeader + "<V>" + c.body + "</V>\n"), 1u);
    EXPECT_EQ(doc->FindNode("/V")->value, c.value);
  }
}

// The newline flags record the line end after a start tag, an end tag and a comment; the writer
// puts back a line feed for each and indents by depth.
TEST_F(XmlDocumentTest, LineEndsAfterTagsAndCommentsAreWrittenBackAsLineFeeds) {
  ASSERT_EQ(LoadText(kHeader + "<A><B>1</B>\r<!--c--><C>\r\n2</C></A>\n<!--end-->"), 1u);
  EXPECT_EQ(SaveAndRead(), kHeader + "<A>\t<B>1</B>\n<!--c-->\t<C>\n2</C></A>\n<!--end-->");
}

TEST_F(XmlDocumentTest, ReadersReturnValuesOrDefaults) {
  ASSERT_EQ(LoadText(kHeader + "<Config><Num> -42 </Num><Empty></Empty><Word>abc</Word><Plus>+15x3</Plus>"
                               "<Big>99999999999</Big><Small>-99999999999</Small><Edge>-2147483648</Edge></Config>\n"),
            1u);
  static const char kDefault[] = "default";
  struct Case {
    const char* path;
    int32_t number;    // GetInt with the default 5
    const char* text;  // GetString; nullptr: the default pointer itself
  } cases[] = {
      {"/Config/Num", -42, " -42 "},
      {"/Config/Empty", 0, ""},  // present but empty: not the default
      {"/Config/Word", 0, "abc"},
      {"/Config/Plus", 15, "+15x3"},
      {"/Config/Big", INT32_MAX, "99999999999"},
      {"/Config/Small", INT32_MIN, "-99999999999"},
      {"/Config/Edge", INT32_MIN, "-2147483648"},
      {"/Config", 0, ""},  // an element with children has no value
      {"/Config/Missing", 5, nullptr},
      {"Config/Num", 5, nullptr},  // only full paths with their "/" are found
      {"/config/num", 5, nullptr},
      {"/Config/Num/", 5, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(doc->GetInt(c.path, 5), c.number);
    const char* text = doc->GetString(c.path, kDefault);
    if (c.text) {
      EXPECT_STREQ(text, c.text);
    } else {
      EXPECT_EQ(text, kDefault);
    }
  }
}

TEST_F(XmlDocumentTest, GetStringSharesOneBufferPerThread) {
  ASSERT_EQ(LoadText(kHeader + "<A>first</A><B>second</B>\n"), 1u);
  const char* first = doc->GetString("/A", "");
  const char* second = doc->GetString("/B", "");
  EXPECT_EQ(first, second);
  EXPECT_STREQ(first, "second");

  const char* mine = doc->GetString("/A", "");
  std::string theirs;
  std::thread([&] { theirs = doc->GetString("/B", ""); }).join();
  EXPECT_EQ(theirs, "second");
  EXPECT_STREQ(mine, "first");
}

TEST_F(XmlDocumentTest, SettingAPathWithoutItsSlashWritesTheSlashedNode) {
  ASSERT_EQ(LoadText(kHeader + "<Config>\n\t<Movie>\n\t\t<VSync>1</VSync>\n\t</Movie>\n</Config>\n"), 1u);
  doc->SetInt("Config/Movie/VSync", 0);
  doc->SetString("Config/Sound", "on");
  EXPECT_EQ(doc->GetInt("/Config/Movie/VSync", 7), 0);
  EXPECT_EQ(doc->GetInt("Config/Movie/VSync", 7), 7);
  EXPECT_STREQ(doc->GetString("/Config/Sound", ""), "on");
  EXPECT_EQ(SaveAndRead(), kHeader +
                               "<Config>\n\t<Movie>\n\t\t<VSync>0</VSync>\n\t</Movie>\n"
                               "\t<Sound>on</Sound>\n</Config>\n");
}

TEST_F(XmlDocumentTest, SetIntAtANewTwoLevelPathAddsIndentedElementsInsideConfig) {
  ASSERT_EQ(LoadText(kHeader + "<Config>\n\t<Movie>1</Movie>\n</Config>\n"), 1u);
  doc->SetInt("/Config/Sound/Volume", -75);
  EXPECT_EQ(doc->GetInt("/Config/Sound/Volume", 0), -75);
  EXPECT_EQ(SaveAndRead(), kHeader +
                               "<Config>\n\t<Movie>1</Movie>\n"
                               "\t<Sound>\n\t\t<Volume>-75</Volume>\n\t</Sound>\n"
                               "</Config>\n");
}

TEST_F(XmlDocumentTest, DuplicatePathsKeepTheFirstElementForLookUpAndBothInTheFile) {
  ASSERT_EQ(LoadText(kHeader + "<A>1</A>\n<A>2</A>\n"), 1u);
  EXPECT_EQ(doc->GetInt("/A", 0), 1);
  doc->SetInt("/A", 3);
  EXPECT_EQ(SaveAndRead(), kHeader + "<A>3</A>\n<A>2</A>\n");
}

TEST_F(XmlDocumentTest, AMissingFileGivesDefaultsAndCanBeWrittenInto) {
  path = folder / "Save/new/config.xml";  // folders that do not exist yet
  doc = std::make_unique<CXMLDocument>(path);
  EXPECT_EQ(doc->Load(), 0u);
  EXPECT_FALSE(doc->HasTree());
  EXPECT_TRUE(doc->GetLastError().GetMessage().empty());
  EXPECT_EQ(doc->GetInt("/Config/Movie/VSync", 9), 9);
  EXPECT_EQ(SaveAndRead(), kHeader);

  doc->SetInt("/Config/Movie/VSync", 1);
  doc->SetString("/Config/Title", SJ("題名"));
  EXPECT_EQ(SaveAndRead(), kHeader + "<Config>\n\t<Movie>\n\t\t<VSync>1</VSync>\n\t</Movie>\n" +
                               SJ("\t<Title>題名</Title>\n") + "</Config>\n");
  CXMLDocument reloaded(path);
  ASSERT_EQ(reloaded.Load(), 1u);
  EXPECT_EQ(reloaded.GetInt("/Config/Movie/VSync", 0), 1);
}

TEST_F(XmlDocumentTest, DeclarationsThatLoad) {
  struct Case {
    std::string declaration;
    const char* version;
    const char* encoding;
  } cases[] = {
      {"<?xml version='1.0'?>", "1.0", ""},
      {"<?xml encoding=\"EUC-JP\" version=\"1.1\" ?>", "1.1", "EUC-JP"},
      {"<?xml version=\"1.0\" version=\"2.0\"?>", "2.0", ""},
      {"<?\txml\tversion = \"1.0\"\tencoding\t=\t'x y'\t?\t>", "1.0", "x y"},
      {"<?xml?>", "", ""},
      {"<?xml version=\"1.0\"?>", "1.0", ""},
      {"<?xml encoding=\"" + SJ("日本") + "\"?>", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declaration);
    ASSERT_EQ(LoadText(c.declaration + "\n<A>1</A>\n"), 1u) << doc->GetLastError().GetLine();
    EXPECT_EQ(doc->GetVersion(), c.version);
    EXPECT_EQ(doc->GetEncoding(), c.encoding ? std::string(c.encoding) : SJ("日本"));
    EXPECT_EQ(doc->GetInt("/A", 0), 1);
  }
  // The declaration is rewritten from what was read, so an encoding that was not given stays empty.
  ASSERT_EQ(LoadText("<?xml version='1.0'?>\r\n<A>1</A>\r\n"), 1u);
  EXPECT_EQ(SaveAndRead(), "<?xml version=\"1.0\" encoding=\"\" ?>\n<A>1</A>\n");
}

std::string Nested(const char* open, const char* close, int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  for (int i = 0; i < depth; ++i) text += close;
  return text;
}

TEST_F(XmlDocumentTest, MalformedDocumentsFailWithMessageAndLine) {
  const std::string decl = "<?xml version=\"1.0\"?>\n";
  struct Case {
    std::string text;
    std::string message;
    uint32_t line;
  } cases[] = {
      {"", SJ("XML ヘッダーが存在しません。"), 1},
      {"<A>1</A>\n", SJ("XML ヘッダーが存在しません。"), 1},
      {" " + decl, SJ("XML ヘッダーが存在しません。"), 1},
      {"\t" + decl, SJ("XML ヘッダーが存在しません。"), 1},
      {"\n" + decl, SJ("XML ヘッダーが存在しません。"), 1},
      {"\xEF\xBB\xBF" + decl, SJ("XML ヘッダーが存在しません。"), 1},
      {"<?xmlx version=\"1.0\"?>\n", SJ("XML ヘッダーが存在しません。"), 1},
      {"<? version=\"1.0\"?>\n", SJ("XML ヘッダーが存在しません。"), 1},
      {"<?xml version \"1.0\"?>\n", SJ("XML バージョン定義に不正な文字列が存在します。"), 1},
      {"<?xml version=1.0?>\n", SJ("XML バージョン定義に不正な文字列が存在します。"), 1},
      {"<?xml version=", SJ("XML バージョン定義に不正な文字列が存在します。"), 1},
      {"<?xml encoding:\"x\"?>\n", SJ("XML エンコード定義に不正な文字列が存在します。"), 1},
      {"<?xml version=\"1.0\" encoding=Shift_JIS?>\n", SJ("XML エンコード定義に不正な文字列が存在します。"), 1},
      {"<?xml version=\"1.0\" standalone=\"yes\"?>\n", SJ("XML ヘッダーに不正な文字列が存在します。"), 1},
      {"<?xml version=\"1.0\">\n<A></A>\n", SJ("XML ヘッダーに不正な文字列が存在します。"), 1},
      {"<?xml version=\"1.0\n\"?>\n", SJ("XML ヘッダーに不正な文字列が存在します。"), 1},
      {"<?xml version=\"1.0\"", SJ("XML ヘッダーの終端子が存在しません。"), 1},
      {"<?xml version=\"1.0\" ?\n<A></A>\n", SJ("XML ヘッダーの終端子が存在しません。"), 1},
      {"<?xml version=\"1.0\" ?", SJ("XML ヘッダーの終端子が存在しません。"), 1},
      {decl + "<a>\n\t<b>1\n</a>\n", SJ("b の終端子が見つかりません"), 4},
      {decl + SJ("<設定>\n<値>1</設定>"), SJ("値 の終端子が見つかりません"), 3},
      {decl + "<Config>\n\t<A>1</A>\n", SJ("Config の終端子が見つかりません"), 4},
      {decl + "<Config>\n\t<A>1</A", SJ("Config の終端子が見つかりません"), 3},  // "</A" still closes A
      // Line feeds count wherever they are, CRs never: inside comments, values and after tags.
      {"<?xml version=\"1.0\"?>\r\n<a>\r\n<!--x\r\ny-->\r\n<b>\r\n</a>", SJ("b の終端子が見つかりません"), 6},
      // An unterminated comment reports the line on which it began.
      {decl + "<A>\n<!-- open\n\nstill\n</A>\n", SJ("コメントの終端子が見つかりません"), 3},
      {decl + "<!-- a\n<!-- b -->\n\n", SJ("コメントの終端子が見つかりません"), 2},
      {decl + "<!-- a\n<!-- b\n-- >\n", SJ("コメントの終端子が見つかりません"), 3},
      // An element needs a name: an empty one is what marks a comment.
      {decl + "<></>\n", SJ("XML の要素名がありません。"), 2},
      {decl + "<A>\n\t<>1</>\n</A>\n", SJ("XML の要素名がありません。"), 3},
      {decl + "\n" + Nested("<a>", "</a>", 257), SJ("XML の入れ子が深すぎます。"), 3},
      {decl + "\n" + Nested("<!--", "-->", 257), SJ("XML の入れ子が深すぎます。"), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    EXPECT_EQ(LoadText(c.text), 0u);
    EXPECT_EQ(doc->GetLastError().GetMessage(), c.message);
    EXPECT_EQ(doc->GetLastError().GetLine(), c.line);
    EXPECT_FALSE(doc->HasTree());
    EXPECT_EQ(doc->FindNode("/a"), nullptr);
    EXPECT_EQ(doc->GetInt("/Config/A", -3), -3);
  }
  // The limits leave room for any real document.
  EXPECT_EQ(LoadText(decl + Nested("<a>", "</a>", 256) + "\n" + Nested("<!--", "-->", 256)), 1u);
}

#ifdef VORLENT_TEST_ASAN
// The sanitizer's allocator keeps its own count.
size_t HeapInUse() { return __sanitizer_get_current_allocated_bytes(); }
#else
size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}
#endif

// n distinct names of the given length.
std::string Name(size_t n, size_t length) {
  std::string name = "n" + std::to_string(n);
  name.resize(length, 'x');
  return name;
}

// Elements nested `depth` deep with long names, and `siblings` empty elements inside the deepest.
std::string DeepDocument(int depth, size_t nameLength, size_t siblings) {
  std::string text = kHeader;
  for (int i = 0; i < depth; ++i) text += "<" + Name(static_cast<size_t>(i), nameLength) + ">";
  for (size_t i = 0; i < siblings; ++i) text += "<s" + std::to_string(i) + "></s" + std::to_string(i) + ">";
  for (int i = depth - 1; i >= 0; --i) text += "</" + Name(static_cast<size_t>(i), nameLength) + ">";
  return text + "\n";
}

// A node keeps its own name, not its whole path: a deep document with many elements at the bottom
// takes memory in proportion to its file.
TEST_F(XmlDocumentTest, MemoryGrowsWithTheFileNotWithItsDepth) {
  const std::string text = DeepDocument(255, 255, 2000);
  WriteHostFile(path, text);
  doc = std::make_unique<CXMLDocument>(path);
  const size_t before = HeapInUse();
  ASSERT_EQ(doc->Load(), 1u);
  const size_t grown = HeapInUse() - before;
  EXPECT_LT(grown, 8 * text.size()) << "file " << text.size() << " bytes";

  std::string deepest;
  for (size_t i = 0; i < 255; ++i) deepest += "/" + Name(i, 255);
  doc->SetInt(deepest + "/s1999", 7);
  EXPECT_EQ(doc->GetInt(deepest + "/s1999", 0), 7);
  EXPECT_EQ(doc->GetInt(deepest + "/s2000", -1), -1);
}

// What a file may hold is bounded by what a game's configuration could need; beyond a bound the
// load fails as for a parse error, names the bound, and leaves the file as it is.
TEST_F(XmlDocumentTest, FilesBeyondTheLimitsAreRefused) {
  const std::string tooLong = SJ("XML の要素名が長すぎます。");
  const std::string tooMany = SJ("XML の要素が多すぎます。");
  const std::string tooLarge = SJ("XML ファイルが大きすぎます。");
  std::string nodes65536;
  for (int i = 0; i < 65535; ++i) nodes65536 += "<a></a>";
  nodes65536 += "<!--c-->";
  const std::string largest = kHeader + "<!--" + std::string(4 * 1024 * 1024 - kHeader.size() - 7, 'x') + "-->";
  struct Case {
    const char* name;
    std::string text;
    std::string message;  // empty: loads
    uint32_t line;
  } cases[] = {
      {"a name of 255 bytes", kHeader + "<" + Name(0, 255) + ">1</" + Name(0, 255) + ">\n", "", 0},
      {"a name of 256 bytes", kHeader + "\n<" + Name(0, 256) + ">1</" + Name(0, 256) + ">\n", tooLong, 3},
      {"long names nested deep around many elements", DeepDocument(255, 1000, 5000), tooLong, 2},
      {"65,536 elements and comments", kHeader + nodes65536, "", 0},
      {"one more element", kHeader + nodes65536 + "\n<b></b>", tooMany, 3},
      {"one more comment", kHeader + nodes65536 + "\n\n<!--d-->", tooMany, 4},
      {"a file of 4 MiB", largest, "", 0},
      {"one byte more", largest + "\n", tooLarge, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.message.empty()) {
      EXPECT_EQ(LoadText(c.text), 1u) << doc->GetLastError().GetLine();
      continue;
    }
    EXPECT_EQ(LoadText(c.text), 0u);
    EXPECT_EQ(doc->GetLastError().GetMessage(), c.message);
    EXPECT_EQ(doc->GetLastError().GetLine(), c.line);
    EXPECT_FALSE(doc->HasTree());
    EXPECT_EQ(doc->Save(), 0u);
    EXPECT_EQ(ReadHostFile(path), c.text);
  }
}

// Setting a value creates no element that Load would refuse, so every document saved loads again.
TEST_F(XmlDocumentTest, SettingAPathBeyondTheLimitsCreatesNothing) {
  std::string deepest;
  for (int i = 0; i < 256; ++i) deepest += "/d";
  ASSERT_EQ(LoadText(kHeader + "<Config>\n\t<Movie>1</Movie>\n</Config>\n"), 1u);
  const std::string kept = ReadHostFile(path);
  struct Case {
    const char* name;
    std::string path;
  } refused[] = {
      {"257 levels", deepest + "/d"},
      {"a name of 256 bytes", "/Config/" + Name(0, 256)},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    doc->SetInt(c.path, 5);
    EXPECT_EQ(doc->CreateNode(c.path), nullptr);
    EXPECT_EQ(doc->GetInt(c.path, -1), -1);
    EXPECT_EQ(doc->FindNode("/d"), nullptr);
    EXPECT_EQ(SaveAndRead(), kept);
  }
  // At the limits the elements are made, and the file they are saved in loads.
  doc->SetInt(deepest, 6);
  doc->SetInt("/Config/" + Name(0, 255), 7);
  SaveAndRead();
  ASSERT_EQ(doc->Load(), 1u) << doc->GetLastError().GetLine();
  EXPECT_EQ(doc->GetInt(deepest, 0), 6);
  EXPECT_EQ(doc->GetInt("/Config/" + Name(0, 255), 0), 7);

  // A document as full as a file may be takes no new element.
  std::string full = kHeader;
  for (int i = 0; i < 65536; ++i) full += "<a></a>";
  ASSERT_EQ(LoadText(full), 1u);
  doc->SetInt("/b", 1);
  EXPECT_EQ(doc->GetInt("/b", -1), -1);
  doc->SetInt("/a", 2);  // an existing element still takes a value
  EXPECT_EQ(doc->GetInt("/a", -1), 2);
}

// Everything a load accepts is written back so that it loads as it was: the saved text gives the
// same declaration and values, and saves to the same text again.
TEST_F(XmlDocumentTest, SavedDocumentsLoadAsTheyWere) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> paths;
  } cases[] = {
      {"the engine's own form",
       ConfigText("\n", true),
       {"/Config/Movie/VSync", "/Config/MesWnd/Font", "/Config/MesWnd/Name", "/Config/Title"}},
      {"a player's form", ConfigText("\r\n", false), {"/Config/Movie/Volume", "/Config/MesWnd/Name"}},
      {"a comment among a value", kHeader + "<A><!-- 0-255 -->192</A>\n", {"/A"}},
      {"text around children", kHeader + "<A>lead\n\t<B>1</B>\n\ttail\n</A>\n", {"/A", "/A/B"}},
      {"a version holding a double quote", "<?xml version='1.\"0' encoding=\"x'y\"?>\n<A>1</A>\n", {"/A"}},
      {"a quote as the second byte of a character", "<?xml version=\"\x81\"\" ?>\n<A>1</A>\n", {"/A"}},
      {"names with blanks, slashes and two-byte characters",
       kHeader + "<A B>1</A B>\n<a/b>2</a/b>\n" + SJ("<設定>3</設定>") + "\n<x<y>4</x<y>\n",
       {"/A B", "/a/b", "/" + SJ("設定"), "/xy"}},
      {"duplicate paths", kHeader + "<A><B>1</B></A>\n<A><C>2</C></A>\n", {"/A/B", "/A/C"}},
      {"text and a stray end tag at the top", kHeader + "junk<A>1</A>\n</B><C>2</C>\n", {"/A", "/C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(LoadText(c.text), 1u) << doc->GetLastError().GetLine();
    const std::string version = doc->GetVersion();
    const std::string encoding = doc->GetEncoding();
    std::vector<std::string> values;
    for (const std::string& at : c.paths) values.push_back(doc->GetString(at, "(absent)"));
    const std::string saved = SaveAndRead();
    ASSERT_EQ(doc->Load(), 1u) << saved;
    EXPECT_EQ(doc->GetVersion(), version);
    EXPECT_EQ(doc->GetEncoding(), encoding);
    for (size_t i = 0; i < c.paths.size(); ++i)
      EXPECT_EQ(doc->GetString(c.paths[i], "(absent)"), values[i]) << c.paths[i];
    EXPECT_EQ(SaveAndRead(), saved);
  }
}

// A file cut anywhere (a crash while another program wrote it) never crashes the parser, never
// reads past the text, and fails with a known message at a line inside the text.
TEST_F(XmlDocumentTest, TruncatedFilesFailCleanlyAtEveryCutPoint) {
  const std::set<std::string> messages = {
      SJ("XML ヘッダーが存在しません。"),
      SJ("XML バージョン定義に不正な文字列が存在します。"),
      SJ("XML エンコード定義に不正な文字列が存在します。"),
      SJ("XML ヘッダーの終端子が存在しません。"),
      SJ("XML ヘッダーに不正な文字列が存在します。"),
      SJ("コメントの終端子が見つかりません"),
      SJ("XML の要素名がありません。"),  // cut just after a "<"
  };
  const std::string endTag = SJ(" の終端子が見つかりません");
  for (const std::string& full :
       {ConfigText("\r\n", false), "<?xml version='" + SJ("版") + "' encoding=\"" + SJ("符号") + "\"?>\n<" +
                                       SJ("設定") + ">" + SJ("値") + "</" + SJ("設定") + ">"}) {
    for (size_t cut = 0; cut < full.size(); ++cut) {
      const std::string text = full.substr(0, cut);
      SCOPED_TRACE(testing::Message() << "cut at " << cut);
      if (LoadText(text) == 1) continue;  // e.g. cut between two top-level nodes
      const CXMLException& error = doc->GetLastError();
      const bool known = messages.count(error.GetMessage()) ||
                         (error.GetMessage().size() > endTag.size() && error.GetMessage().ends_with(endTag));
      EXPECT_TRUE(known) << error.GetMessage();
      EXPECT_GE(error.GetLine(), 1u);
      EXPECT_LE(error.GetLine(), 1u + static_cast<uint32_t>(std::count(text.begin(), text.end(), '\n')));
      EXPECT_FALSE(doc->HasTree());
      EXPECT_EQ(doc->Save(), 0u);
    }
  }
}

// A damaged player file is never replaced: after a load that found the file but could not open,
// read or parse it, Save writes nothing.
TEST_F(XmlDocumentTest, SaveKeepsAFileThatWasThereButCouldNotBeLoaded) {
  const std::string damaged = kHeader + "<Config>\n\t<Movie>1</Movie>\n";
  const std::string good = kHeader + "<Config>\n\t<Movie>1</Movie>\n</Config>\n";
  struct Case {
    const char* name;
    std::string content;
    platform::FileOp failingOp;
    uint32_t error;  // 0: no injected failure
  } cases[] = {
      {"parse error", damaged, platform::FileOp::Read, 0},
      {"cannot open", good, platform::FileOp::OpenRead, platform::kErrorAccessDenied},
      {"held by another", good, platform::FileOp::OpenRead, platform::kErrorSharingViolation},
      {"cannot read", good, platform::FileOp::Read, platform::kErrorGenFailure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteHostFile(path, c.content);
    doc = std::make_unique<CXMLDocument>(path);
    platform::SetFileErrorSource(
        [&](platform::FileOp op, const std::string&) { return op == c.failingOp ? c.error : 0u; });
    const uint32_t loaded = doc->Load();
    platform::SetFileErrorSource(nullptr);
    EXPECT_EQ(loaded, 0u);
    doc->SetInt("/Config/Movie", 0);
    EXPECT_EQ(doc->Save(), 0u);
    EXPECT_EQ(ReadHostFile(path), c.content);
    // A later load that succeeds lifts the guard.
    WriteHostFile(path, good);
    ASSERT_EQ(doc->Load(), 1u);
    doc->SetInt("/Config/Movie", 0);
    EXPECT_EQ(SaveAndRead(), kHeader + "<Config>\n\t<Movie>0</Movie>\n</Config>\n");
  }
}

TEST_F(XmlDocumentTest, AFailedSaveReturnsZeroAndLeavesTheOldFile) {
  const std::string old = kHeader + "<Config>\n\t<Movie>1</Movie>\n</Config>\n";
  for (const platform::FileOp op :
       {platform::FileOp::OpenWrite, platform::FileOp::Write, platform::FileOp::Sync, platform::FileOp::Rename}) {
    SCOPED_TRACE(static_cast<int>(op));
    ASSERT_EQ(LoadText(old), 1u);
    doc->SetInt("/Config/Movie", 2);
    platform::SetFileErrorSource([&](platform::FileOp failing, const std::string&) {
      return failing == op ? static_cast<uint32_t>(platform::kErrorDiskFull) : 0u;
    });
    const uint32_t saved = doc->Save();
    platform::SetFileErrorSource(nullptr);
    EXPECT_EQ(saved, 0u);
    EXPECT_EQ(ReadHostFile(path), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);  // no temporary left
  }

  // A folder on the path that is a file.
  WriteHostFile(folder / "blocker", "not a folder");
  CXMLDocument blocked(folder / "blocker/config.xml");
  blocked.SetInt("/Config/Movie", 1);
  EXPECT_EQ(blocked.Save(), 0u);
  EXPECT_EQ(ReadHostFile(folder / "blocker"), "not a folder");
}

}  // namespace
