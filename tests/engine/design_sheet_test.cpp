/*
 * Tests for the design sheet. A design run writes the sheet file as GBK bytes and prints a summary
 * to the picture box, and the show step joins the sheet and point files into the sheet view. The
 * helpers decode the file and split it into lines, so expectations can be written as UTF-8
 * literals and indexed by sheet line.
 */
#include <gtest/gtest.h>

#include "common/gbk_text.h"
#include "tests/engine/engine_rig.h"

namespace tessavar::testing {
namespace {

// Keeps only text ended by "\r\n", so a last piece with no line end is dropped. For example
// "a\r\nb" gives {"a"}, "\r\n\r\n" gives {"", ""}, and empty text gives no lines.
std::vector<std::string> SplitCrLf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // start = end + 2 steps over both bytes of the line end, so the next search begins on the
  // following line.
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

// Decodes before splitting, because the expectations hold decoded Chinese text rather than GBK
// bytes.
std::vector<std::string> SheetLines(EngineRig& rig) {
  return SplitCrLf(GbkToUtf8(rig.FileBytes(kSheetFile)));
}

// The sheet of the sample motor, checked line by line by hand against the sheet layout and the
// motor's values before it was saved.
TEST(DesignSheet, CompleteDesignMatchesGoldenFileByteForByte) {
  EngineRig rig;
  FillSampleMotor(rig);
  rig.engine.DesignWinding();
  // Compares raw bytes, so any change of encoding, spacing or line ends breaks this test even when
  // the decoded text looks the same.
  EXPECT_EQ(rig.FileBytes(kSheetFile), ReadBytes(TESSAVAR_FIXTURES "/sample_motor.sheet"));
  // A design run leaves the point file empty; points are added only by ShowDesignSheet.
  EXPECT_EQ(rig.FileBytes(kPointFile), "");
}

TEST(DesignSheet, SummaryInPictureBox) {
  EngineRig rig;
  FillSampleMotor(rig);
  rig.surface.Print("old text", true);
  rig.engine.DesignWinding();
  const auto lines = rig.surface.Lines();
  ASSERT_EQ(lines.size(), 19u);
  EXPECT_EQ(lines[0].text, "");
  EXPECT_EQ(lines[1].text, "            磁钢工作点：每极磁通量为 19000.00 Wb");
  EXPECT_EQ(lines[3].text, "            导线直径 0.17 mm    绕组每线圈匝数 81 匝    槽满率35.00 ％");
  EXPECT_EQ(lines[5].text, "            ＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊");
  EXPECT_EQ(lines[8].text, "                空载电流 0.11865 A       空载转速 3551.3 r/min");
  EXPECT_EQ(lines[11].text, "               起动电流 1.00427 A   起动电流倍数 1.67378 倍");
  EXPECT_EQ(lines[12].text, "               起动转矩 288.20801 g.cm   起动转矩倍数 4.43397 倍");
  EXPECT_EQ(lines[15].text, "                转矩 65.00000 g.cm   电流 0.61966 A   转速 2219.4 r/min");
  EXPECT_EQ(lines[16].text, "                输出功率 1.47959 W   输入功率 7.43589 W   效率 19.898 ％");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].color, (i == 5 ? Rgb{0, 0, 255} : Rgb{0, 0, 0})) << "line " << i;
  }
}

// Ws, Gcu and eta held in the record: WriteDesignSheet does not compute Ws or Gcu, and with no
// supply voltage the efficiency statement fails and keeps its value.
TEST(DesignSheet, FixedPatternsOfTurnsWeightAndEfficiency) {
  struct Case {
    int16_t ws;
    const char* wsText;
  };
  // Ws 7 comes out as "07" and 123 as "123", so the pattern pads one digit to two and leaves
  // longer values whole.
  for (const Case& c : {Case{7, "07"}, Case{123, "123"}}) {
    EngineRig rig;
    FillSampleMotor(rig);
    MotorDesign& d = rig.d();
    d.Ws = c.ws;
    // Gcu 0.0523 appears as "52.30 (g)" and eta 0.7234 as "72.340 ％", so both are scaled by a
    // factor before printing.
    d.Gcu = 0.0523f;
    d.eta = 0.7234f;
    // No supply, so no input power and the efficiency keeps its value. The sample has no winding
    // factor, so the speed cannot be computed and keeps a stored one (a rated point that stands
    // still has no sheet).
    d.Un = 0;
    d.n = 1000;
    rig.engine.WriteDesignSheet();
    // Checked before reading any lines, because a refused rated point leaves no sheet to index.
    ASSERT_FALSE(rig.engine.RatedPointRefused());
    const auto picture = rig.surface.LineTexts();
    const auto sheet = SheetLines(rig);
    const std::string turns = std::string("匝数 ") + c.wsText + " 匝";
    EXPECT_NE(picture[3].find(turns), std::string::npos) << picture[3];
    EXPECT_NE(picture[16].find("效率 72.340 ％"), std::string::npos) << picture[16];
    ASSERT_GE(sheet.size(), 52u);
    EXPECT_NE(sheet[39].find(turns), std::string::npos) << sheet[39];
    EXPECT_NE(sheet[40].find("绕组重量 52.30 (g)"), std::string::npos) << sheet[40];
    EXPECT_NE(sheet[57].find("效率 72.340 ％"), std::string::npos) << sheet[57];
  }
}

TEST(DesignSheet, MagnetLineAndSlotSection) {
  struct Case {
    MagnetShape shape;
    MagnetMaterial material;
    SlotShape slot;
    const char* magnetLine;
    std::vector<std::string> slotLines;  // the lines after B29 up to the empty line B30
  };
  const std::string arc = "     磁钢形状：瓦形磁钢     弧度角 130 ";
  const std::string ring = "     磁钢形状：环形磁钢";
  // The last case has no options chosen: the magnet line falls back to the ring shape and
  // rare-earth cobalt text, and no slot section is written.
  const Case cases[] = {
      {MagnetShape::Arc, MagnetMaterial::Ferrite, SlotShape::Pear, "     磁钢材料：铁氧体磁钢",
       {"", "＊＊＊＊＊＊＊＊＊＊转子梨形槽＊＊＊＊＊＊＊＊＊＊", "",
        "     W20= 0.15      W21= 0.3      r23= 0.12 ", "     d20= 0.08      d24= 0.5 "}},
      {MagnetShape::Ring, MagnetMaterial::AlNiCo, SlotShape::FlatBottom, "     磁钢材料：铝镍钴磁钢",
       {"", "＊＊＊＊＊＊＊＊＊＊转子平底槽＊＊＊＊＊＊＊＊＊＊", "",
        "     W20= 0.15      W21= 0.3      W23= 0 ", "     d20= 0.08      d21= 0.1      d24= 0.5 "}},
      {MagnetShape::Ring, MagnetMaterial::RareEarthCobalt, SlotShape::Circular,
       "     磁钢材料：稀土钴磁钢",
       {"", "＊＊＊＊＊＊＊＊＊＊转子圆形槽＊＊＊＊＊＊＊＊＊＊", "",
        "     W20= 0.15      d20= 0.08      r21= 0 "}},
      {MagnetShape::None, MagnetMaterial::None, SlotShape::None, "     磁钢材料：稀土钴磁钢", {}},
  };
  for (const Case& c : cases) {
    EngineRig rig;
    FillSampleMotor(rig);
    rig.fields.magnetShape_ = c.shape;
    rig.fields.magnetMaterial_ = c.material;
    rig.fields.slotShape_ = c.slot;
    rig.engine.DesignWinding();
    const auto sheet = SheetLines(rig);
    ASSERT_GT(sheet.size(), 40u);
    // Only Arc selects the arc text with its angle; every other shape, None included, gets the
    // ring text.
    EXPECT_EQ(sheet[17], (c.shape == MagnetShape::Arc ? arc : ring) + c.magnetLine);
    EXPECT_EQ(std::vector<std::string>(sheet.begin() + 29, sheet.begin() + 29 + c.slotLines.size()),
              c.slotLines);
    EXPECT_EQ(sheet[29 + c.slotLines.size()], "");
    EXPECT_EQ(sheet[30 + c.slotLines.size()], "＊＊＊＊＊＊＊＊＊＊设计结果＊＊＊＊＊＊＊＊＊＊");
  }
}

TEST(DesignSheet, NegativeValueTakesTheSignPlace) {
  EngineRig rig;
  FillSampleMotor(rig);
  rig.d().Un = -12;
  rig.engine.DesignWinding();
  // The minus sign sits directly after "(V)", in the place of the space that comes before a
  // positive value.
  EXPECT_EQ(SheetLines(rig)[5], "     电机型号 ZYT-28     额定电压(V)-12      额定电流(A) 0.6 ");
}

TEST(DesignSheet, CharacterOutsideGbkBecomesQuestionMark) {
  EngineRig rig;
  FillSampleMotor(rig);
  rig.d().motorType = "ZY😀-1";
  rig.engine.DesignWinding();
  // 23 bytes cover five spaces, four Chinese characters at three bytes each, one space and
  // "ZY?-1". The emoji has no GBK form, so it becomes '?'.
  EXPECT_EQ(SheetLines(rig)[5].substr(0, 23), "     电机型号 ZY?-1");
}

TEST(DesignSheet, FileThatCannotBeOpenedStillGivesSummary) {
  EngineRig rig;
  FillSampleMotor(rig);
  // A folder at the sheet's path makes the open fail. The summary still gets all 19 lines, and the
  // point channel still opens.
  std::filesystem::create_directory(rig.files.PathOf(kSheetFile));  // a folder in the file's place
  rig.engine.DesignWinding();
  EXPECT_EQ(rig.surface.Lines().size(), 19u);
  EXPECT_FALSE(rig.files.IsOpen(kSheetChannel));
  EXPECT_TRUE(rig.files.IsOpen(kPointChannel));
}

TEST(ShowDesignSheet, JoinsSheetAndPointsAndGrowsByOneLineEndPerPress) {
  EngineRig rig;
  FillSampleMotor(rig);
  rig.engine.DesignWinding();
  const std::string sheet = GbkToUtf8(ReadBytes(TESSAVAR_FIXTURES "/sample_motor.sheet"));
  std::string points;
  // Each press shows the sheet plus the line ends added by earlier presses, then adds one "\r\n".
  // After press 1 the text is the sheet alone; after press 3 the file holds three line ends.
  for (int press = 1; press <= 3; ++press) {
    rig.engine.ShowDesignSheet();
    EXPECT_EQ(rig.view.text, sheet + points) << "press " << press;
    points += "\r\n";
    EXPECT_EQ(rig.view.hasFileCleared, press);
    EXPECT_EQ(rig.view.minimised, press);
    EXPECT_EQ(rig.view.maximised, press);
  }
  EXPECT_TRUE(rig.files.IsOpen(kPointChannel));
  EXPECT_EQ(rig.FileBytes(kPointFile), points);
}

// With no design run yet, the sheet file is still created, the old view text is replaced by empty
// text, and nothing is reported.
TEST(ShowDesignSheet, BeforeAnyDesignRunShowsEmptyText) {
  EngineRig rig;
  rig.view.text = "old";
  rig.engine.ShowDesignSheet();
  EXPECT_EQ(rig.view.text, "");
  EXPECT_TRUE(std::filesystem::exists(rig.files.PathOf(kSheetFile)));
  EXPECT_TRUE(rig.reports.reports.empty());
}

TEST(ShowDesignSheet, UnreadableFileIsReported) {
  EngineRig rig;
  // A folder at the point file's path makes reading fail. The result is a single plain report
  // whose text contains vokt2.tmp, and the view is never maximised.
  std::filesystem::create_directory(rig.files.PathOf(kPointFile));
  rig.engine.ShowDesignSheet();
  ASSERT_EQ(rig.reports.reports.size(), 1u);
  EXPECT_NE(rig.reports.reports[0].text.find("vokt2.tmp"), std::string::npos);
  EXPECT_EQ(rig.reports.reports[0].kind, InputReport::Kind::Plain);
  EXPECT_EQ(rig.view.maximised, 0);
}

}  // namespace
}  // namespace tessavar::testing
