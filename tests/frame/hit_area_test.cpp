/*
 * Checks the hit-area list from raw bytes to cursor movement. The small helpers build ".area"
 * images in memory, and the tests parse them and query the list by point or by identifier. The
 * cursor tests go further, through the global screen mapping and the shared input object, so their
 * fixture has to reset both. The last test wraps the same bytes in a hand-built archive and loads
 * them by member name, including a name that is absent.
 */
#include "frame/hit_area.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/archive_manager.h"
#include "frame/exceptions.h"
#include "frame/input.h"
#include "frame/screen_mapping.h"
#include "platform/text_codec.h"
#include "platform/window_host.h"
#include "support/app_fixture.h"

namespace {

// Writes four bytes, lowest first, whatever the byte order of the machine: 0x0102 becomes 02 01 00
// 00.
void PutLittleEndian(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(value >> shift));
}

// An ".area" file whose count field says count, followed by the records.
std::string AreaFile(uint32_t count, const std::vector<HitAreaRecord>& records) {
  // The count is taken as given and never compared with the records, so a test can write a header
  // that disagrees with its contents.
  std::string bytes;
  PutLittleEndian(bytes, count);
  for (const HitAreaRecord& r : records) {
    // Five 32-bit fields make a record of 20 bytes. The casts keep negative coordinates as two's
    // complement, so -3 is stored as FD FF FF FF.
    for (const uint32_t field : {r.id, static_cast<uint32_t>(r.left), static_cast<uint32_t>(r.top),
                                 static_cast<uint32_t>(r.right), static_cast<uint32_t>(r.bottom)}) {
      PutLittleEndian(bytes, field);
    }
  }
  return bytes;
}

std::string AreaFile(const std::vector<HitAreaRecord>& records) {
  return AreaFile(static_cast<uint32_t>(records.size()), records);
}

// The byte string is destroyed on return while the list lives on, so the list must not depend on
// the buffer it was parsed from.
CHitAreaList ListOf(const std::vector<HitAreaRecord>& records) {
  const std::string bytes = AreaFile(records);
  CHitAreaList list;
  list.Parse(bytes.data(), bytes.size());
  return list;
}

// Folds "no record" into 0, which is why the records in these tests have identifiers other than 0.
uint32_t IdAt(const CHitAreaList& list, int32_t x, int32_t y) {
  const HitAreaRecord* record = list.HitTest(x, y);
  return record ? record->id : 0;
}

TEST(HitArea, HitTestExcludesRightAndBottomEdgesAndPrefersTheFirstInFileOrder) {
  const HitAreaRecord a{0x101, 10, 10, 20, 20};
  const HitAreaRecord b{0x102, 15, 15, 30, 30};
  const HitAreaRecord negative{0x200, -5, -5, 0, 0};
  const CHitAreaList list = ListOf({a, b, negative});
  struct Case {
    int32_t x, y;
    uint32_t id;  // 0: none
  };
  // Left and top belong to the area, right and bottom do not: with a at 10..20, 19 hits and 20
  // misses. At (20, 19) only b is left to answer.
  const Case cases[] = {
      {10, 10, 0x101}, {19, 19, 0x101}, {9, 10, 0},      {10, 9, 0},      {15, 15, 0x101},  // in both: a comes first in
                                                                                            // the file
      {20, 19, 0x102}, {19, 20, 0x102}, {20, 20, 0x102}, {29, 29, 0x102}, {30, 29, 0},     {29, 30, 0},
      {-5, -5, 0x200}, {-1, -1, 0x200}, {0, -1, 0},      {-1, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(IdAt(list, c.x, c.y), c.id) << c.x << "," << c.y;

  // The same two areas in reverse order give b at the shared point, so file order decides and not
  // size or identifier.
  EXPECT_EQ(IdAt(ListOf({b, a}), 15, 15), 0x102u);
  EXPECT_EQ(IdAt(ListOf({}), 0, 0), 0u);
}

TEST(HitArea, FindReturnsTheFirstRecordOfAnIdentifier) {
  const CHitAreaList list = ListOf({{7, 0, 0, 1, 1}, {8, 5, 5, 6, 6}, {7, 2, 2, 3, 3}});
  ASSERT_NE(list.Find(7), nullptr);
  EXPECT_EQ(list.Find(7)->left, 0);
  EXPECT_EQ(list.Find(8)->left, 5);
  EXPECT_EQ(list.Find(9), nullptr);
}

TEST(HitArea, ParseReadsOnlyTheWholeRecordsPresent) {
  // The second record holds the extreme coordinates, to show that the full signed range survives
  // the parse.
  const std::vector<HitAreaRecord> two = {{0x0102, -3, -4, 5, 6}, {0xFFFF, INT32_MIN, 0, INT32_MAX, 1}};
  struct Case {
    const char* what;
    std::string bytes;
    size_t records;
  };
  // The result is the smaller of the count and the whole records that fit. The 19 extra bytes are
  // one short of a record, so they add nothing. With 0xFFFFFFFF the count times 20 does not fit in
  // 32 bits, so the bytes present have to set the limit.
  const Case cases[] = {
      {"nothing", "", 0},
      {"three bytes", std::string("\x02\x00\x00", 3), 0},
      {"count 0 before two records", AreaFile(0, two), 0},
      {"count 1 before two records", AreaFile(1, two), 1},
      {"count and records agree", AreaFile(two), 2},
      {"count 5, two records", AreaFile(5, two), 2},
      {"count 3, two records and 19 bytes of a third", AreaFile(3, two) + std::string(19, '\x7F'), 2},
      {"count 0xFFFFFFFF, two records", AreaFile(0xFFFFFFFF, two), 2},
  };
  for (const Case& c : cases) {
    CHitAreaList list = ListOf({{1, 0, 0, 1, 1}});  // replaced by every parse
    list.Parse(c.bytes.data(), c.bytes.size());
    ASSERT_EQ(list.GetRecords().size(), c.records) << c.what;
    for (size_t i = 0; i < c.records; ++i) {
      const HitAreaRecord& got = list.GetRecords()[i];
      EXPECT_EQ(got.id, two[i].id) << c.what;
      EXPECT_EQ(got.left, two[i].left) << c.what;
      EXPECT_EQ(got.top, two[i].top) << c.what;
      EXPECT_EQ(got.right, two[i].right) << c.what;
      EXPECT_EQ(got.bottom, two[i].bottom) << c.what;
    }
  }
}

// MoveCursorTo is given no mouse, so these tests create one on the shared input object. Mapping
// and input object are global and would leak into later tests without the teardown, and the
// devices must leave hooks_ while it still exists.
class HitAreaCursorTest : public ::testing::Test {
 protected:
  void SetUp() override { GetInput()->Create(0, hooks_); }
  void TearDown() override {
    SetScreenMapping({});
    GetInput()->Destroy(hooks_);
    DestroyInput();
  }

  CWinHookList hooks_;
};

TEST_F(HitAreaCursorTest, CursorGoesToTheAreaCentreMappedIntoTheWindow) {
  struct Case {
    HitAreaRecord area;
    ScreenMapping mapping;
    int32_t x, y;
  };
  // The centre is halved as an integer before the mapping: (10 + 21) / 2 = 15, then 15 / 0.5 + 8.5
  // = 38.5 gives 38. In the fourth row -15 + 0.5 = -14.5 gives -14, where an unrounded -15.5 would
  // have given -15.
  const Case cases[] = {
      {{556, 10, 10, 21, 21}, {}, 15, 15},
      {{556, 10, 10, 21, 21}, {0.5f, 2.0f, 8.5f, 3.25f}, 38, 10},  // 30 + 8.5 and 7.5 + 3.25, truncated
      {{556, -21, -21, -10, -10}, {}, -15, -15},                   // -31 / 2 truncates toward zero
      {{556, -21, -21, -10, -10}, {1.0f, 1.0f, 0.5f, -0.5f}, -14, -15},
      {{556, 0, 0, 1280, 720}, {1.5f, 1.5f, 0.0f, 0.0f}, 426, 240},  // 640 / 1.5 = 426.67
  };
  for (const Case& c : cases) {
    SetScreenMapping(c.mapping);
    // Parks the cursor where no case expects it, so a call that does nothing cannot pass on the
    // previous position.
    platform::SetCursorPosition({-999, -999});
    // The large area in front is a decoy: it shares group 2 but has index 1, so matching by group
    // alone would pick it.
    CHitAreaList list = ListOf({{0x0201, 0, 0, 1000, 1000}, c.area});
    // The result is false although the cursor does move, so callers cannot read it as success.
    EXPECT_FALSE(list.MoveCursorTo(2, 300));  // group 2, index 300 & 255 = 44: 556
    const platform::Point at = GetInput()->GetMouse()->GetPos();
    EXPECT_EQ(at.x, c.x) << c.area.left << " scale " << c.mapping.scaleX;
    EXPECT_EQ(at.y, c.y) << c.area.top << " scale " << c.mapping.scaleY;
  }
}

TEST_F(HitAreaCursorTest, UnknownAreaLeavesTheCursorAlone) {
  platform::SetCursorPosition({77, 88});
  CHitAreaList list = ListOf({{556, 10, 10, 21, 21}});
  EXPECT_FALSE(list.MoveCursorToArea(557));
  // Group 3 with index 44 makes 3 * 256 + 44 = 812, so a matching index in another group is not
  // enough.
  EXPECT_FALSE(list.MoveCursorTo(3, 44));
  EXPECT_EQ(GetInput()->GetMouse()->GetPos().x, 77);
  EXPECT_EQ(GetInput()->GetMouse()->GetPos().y, 88);
}

// An uncompressed archive: index of scrambled names with big-endian sizes and offsets.
std::string ArchiveWith(const std::string& name, const std::string& data) {
  const auto bigEndian = [](uint32_t value) {
    return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
                       static_cast<char>(value)};
  };
  std::string scrambled = name;
  // Each character is lowered by its distance from the end of the name. In "MENU.AREA", nine long,
  // the M drops by 9 to D and the last A by 1 to @.
  for (size_t i = 0; i < name.size(); ++i) scrambled[i] = static_cast<char>(name[i] - (name.size() - i));
  // One length byte and three 32-bit numbers make the 13. The length has to fit in that single
  // byte.
  const uint32_t indexSize = static_cast<uint32_t>(13 + name.size());
  std::string archive;
  PutLittleEndian(archive, indexSize);
  // The size is written twice because stored and unpacked size are equal here. The data follows
  // the index: a nine-letter name gives an index of 22 bytes and an offset of 26.
  archive += static_cast<char>(name.size()) + scrambled + bigEndian(static_cast<uint32_t>(data.size())) +
             bigEndian(static_cast<uint32_t>(data.size())) + bigEndian(4 + indexSize);
  return archive + data;
}

class HitAreaLoadTest : public AppFixture {};

TEST_F(HitAreaLoadTest, LoadReadsTheMemberThroughTheArchives) {
  // Stored in capitals and asked for in small letters below, so the lookup has to ignore case.
  WriteHostFile(GameFile("data.arc"), ArchiveWith("MENU.AREA", AreaFile({{0x0301, 1, 2, 3, 4}, {0x0302, 5, 6, 7, 8}})));
  CArchiveManager archives(EnginePath(GameFile("data.arc")), 0, 1);
  CHitAreaList list;
  EXPECT_TRUE(list.Load(archives, "menu.area"));
  ASSERT_EQ(list.GetRecords().size(), 2u);
  EXPECT_EQ(list.GetRecords()[1].id, 0x0302u);
  EXPECT_EQ(list.GetRecords()[1].bottom, 8);
  EXPECT_EQ(archives.GetSize(), 0u);  // the member was closed again

  // A missing member is reported by an exception, not by a false result, and its text carries the
  // requested name as it was passed.
  try {
    list.Load(archives, "missing.area");
    ADD_FAILURE() << "a missing member must throw";
  } catch (const CString& error) {
    EXPECT_EQ(error.GetText(), platform::Sjis("ファイルオープンエラー\nmissing.area"));
  }
  // The failed load must leave both the archives and the list usable.
  EXPECT_TRUE(list.Load(archives, "MENU.AREA"));
  EXPECT_EQ(list.GetRecords().size(), 2u);
}

}  // namespace
