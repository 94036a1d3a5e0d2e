/*
 * Checks ParseFindCriteria, which turns the find dialog's text of the form column='value', joined
 * by " And ", into a list of column-index and value conditions. The cases show that a new
 * condition starts only at " And " followed by a known column name and ='; any other quote, And or
 * equals sign stays in the value exactly as typed. Text that cannot be read this way is rejected
 * with a message and no conditions.
 */
#include "store/find_criteria.h"

#include <gtest/gtest.h>

#include <string>

#include "store/design_record.h"

namespace tessavar::store {
namespace {

// C pairs a column's index in the field table with the expected value, matching the FindCondition
// the parser builds.
FindCondition C(std::string_view column, std::string value) { return {*ColumnIndex(column), std::move(value)}; }

TEST(FindCriteria, ReadsWhatTheFindDialogWrites) {
  struct Case { std::string text; FindCriteria expected; };
  const Case cases[] = {
      {"电压='12'", {C("电压", "12")}},
      {"极数='2' And 电压='12'", {C("极数", "2"), C("电压", "12")}},
      {"极数='' And 电压=''", {C("极数", ""), C("电压", "")}},  // empty boxes search for empty text
      {"输出功率='1' And 转速='2' And 电流='3' And 电压='4' And 电机型号='5' And 编号='6'",
       {C("输出功率", "1"), C("转速", "2"), C("电流", "3"), C("电压", "4"), C("电机型号", "5"), C("编号", "6")}},
      {"电机型号='A And B'", {C("电机型号", "A And B")}},
      {"电机型号='a=b'", {C("电机型号", "a=b")}},
      {"电压=' 12.0 '", {C("电压", " 12.0 ")}},
  };
  for (const Case& c : cases) {
    CriteriaParse p = ParseFindCriteria(c.text);
    EXPECT_TRUE(p.ok()) << c.text << ": " << p.error;
    EXPECT_EQ(p.conditions, c.expected) << c.text;
  }
}

TEST(FindCriteria, QuotesInsideValuesBelongToTheValue) {
  struct Case { std::string text; FindCriteria expected; };
  const Case cases[] = {
      {"电机型号='O'Brien'", {C("电机型号", "O'Brien")}},
      {"电机型号='''", {C("电机型号", "'")}},
      {"电机型号='it''s'", {C("电机型号", "it''s")}},  // taken as typed, not unescaped
      {"电机型号='x' OR '1'='1'", {C("电机型号", "x' OR '1'='1")}},
      {"电机型号='a' And b' And 电压='12'", {C("电机型号", "a' And b"), C("电压", "12")}},
      {"极数='2' And 电机型号='x'y'", {C("极数", "2"), C("电机型号", "x'y")}},
      // What the dialog writes for the value 12' and 极数='2 (a quote typed into the voltage box).
      {"电压='12' and 极数='2'", {C("电压", "12' and 极数='2")}},
      {"电压='12' Or 极数='2'", {C("电压", "12' Or 极数='2")}},
      {"电压='12' And 无此字段='1'", {C("电压", "12' And 无此字段='1")}},
  };
  for (const Case& c : cases) {
    CriteriaParse p = ParseFindCriteria(c.text);
    EXPECT_TRUE(p.ok()) << c.text << ": " << p.error;
    EXPECT_EQ(p.conditions, c.expected) << c.text;
  }
}

TEST(FindCriteria, RejectsAnythingElseWithAMessage) {
  const std::string cases[] = {
      "",
      "电压",
      "电压=12",
      "电压='12",
      "Voltage='12'",
      " 电压='12'",
      "电压 = '12'",
      "电压='12' And ",
      "电压='12';DROP TABLE 用户数据",
      "无此字段='1' And 电压='12'",
      "电压='1' And 无此字段='1'x",
  };
  for (const std::string& text : cases) {
    CriteriaParse p = ParseFindCriteria(text);
    EXPECT_FALSE(p.ok()) << text;
    // A rejection carries no conditions at all, not even those read before the failing part.
    EXPECT_TRUE(p.conditions.empty()) << text;
  }
  // The message names the unknown column, so the user can see which part was not read.
  EXPECT_NE(ParseFindCriteria("无此字段='1' And 电压='12'").error.find("无此字段"), std::string::npos);
}

TEST(FindCriteria, LongTextsEndInAnAnswer) {
  std::string joined, stray;
  for (int i = 0; i < 150; ++i) joined += "电压='' And ";
  joined += "极数='2'";
  CriteriaParse ok = ParseFindCriteria(joined);
  EXPECT_TRUE(ok.ok()) << ok.error;
  // 150 repeated empty conditions plus the closing one give 151, so long texts are read whole.
  EXPECT_EQ(ok.conditions.size(), 151u);

  for (int i = 0; i < 5000; ++i) stray += "电压='' And ";
  stray += "x";
  // A far longer text whose end is unreadable must still come back with an answer, here a
  // rejection.
  EXPECT_FALSE(ParseFindCriteria(stray).ok());
}

}  // namespace
}  // namespace tessavar::store
