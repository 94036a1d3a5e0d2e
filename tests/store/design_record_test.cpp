/*
 * Checks the fixed field table that pairs each stored column with a window control, the lookups by
 * either name, and where the store file sits inside a folder. A column and its control share one
 * index, as ColumnIndex and ControlIndex show below, and DesignRecord uses that index for both
 * Get/Set and GetByControl/SetByControl, so a text set by column reads back by control.
 */
#include "store/design_record.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "store/record_store.h"

namespace tessavar::store {
namespace {

TEST(DesignRecordFields, FiftyThreeDistinctColumnsAndControls) {
  std::set<std::string_view> columns, controls;
  for (const FieldInfo& f : kFields) {
    EXPECT_FALSE(f.column.empty());
    EXPECT_FALSE(f.control.empty());
    columns.insert(f.column);
    controls.insert(f.control);
  }
  // Both sets must hold 53 names, so a duplicated column or control name in kFields would shrink a
  // set and fail here, just as an empty name fails above.
  EXPECT_EQ(columns.size(), 53u);
  EXPECT_EQ(controls.size(), 53u);
}

TEST(DesignRecordFields, ColumnsMeetTheirBoxes) {
  struct Case { std::string_view column, control; std::size_t index; };
  const Case cases[] = {
      {"编号", "TxtBianHao", 0},     {"说明", "TxtShuo", 1},       {"气息宽度", "Txtg", 16},
      {"磁钢形状", "LblCiXing", 19}, {"磁钢材料", "LblCiCai", 20}, {"冲片材料", "CmbCL", 25},
      {"齿宽", "Txtbt2", 27},        {"转子槽形", "LblCao", 33},   {"w21lx", "Txtr21lx", 35},
      {"d20yx", "Txtd20yx", 46},     {"r21yx", "Txtr21yx", 47},    {"每线圈匝数", "TxtWs", 51},
      {"设计计算单", "TxtQDan", 52},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column));
    EXPECT_EQ(ColumnIndex(c.column), c.index);
    EXPECT_EQ(ControlIndex(c.control), c.index);
  }
}

TEST(DesignRecordFields, AccessByColumnAndControl) {
  DesignRecord r;
  EXPECT_TRUE(r.Set("齿宽", "计算"));
  EXPECT_EQ(r.GetByControl("Txtbt2"), "计算");
  EXPECT_TRUE(r.SetByControl("TxtUn", "12"));
  EXPECT_EQ(r.Get("电压"), "12");

  // Unknown names neither read nor write anything.
  DesignRecord before = r;
  // The trailing space makes this an unknown column because names must match exactly; a refused
  // Set or SetByControl returns false and changes no text, which the equality check proves.
  EXPECT_FALSE(r.Set("电压 ", "1"));
  EXPECT_FALSE(r.SetByControl("TxtNone", "1"));
  EXPECT_EQ(r, before);
  // This spelling differs from the 气息宽度 column in the table, so Get finds no column and gives
  // empty text rather than failing.
  EXPECT_EQ(r.Get("气隙宽度"), "");
  EXPECT_EQ(r.GetByControl(""), "");
}

TEST(StorePath, OneSeparatorBetweenFolderAndName) {
  struct Case { const char* folder; const char* path; };
  const Case cases[] = {
      {"/opt/tessavar", "/opt/tessavar/vokt.mdb"},
      {"/opt/tessavar/", "/opt/tessavar/vokt.mdb"},
      {"/", "/vokt.mdb"},  // the root folder, like a drive root
  };
  // In each case the folder is joined to vokt.mdb with one separator, whether or not the folder
  // already ends in one.
  for (const Case& c : cases) EXPECT_EQ(StorePathIn(c.folder).string(), c.path) << c.folder;
}

}  // namespace
}  // namespace tessavar::store
