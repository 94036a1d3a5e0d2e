#include <gtest/gtest.h>

#include "common/gbk_text.h"
#include "common/numeric_text.h"
#include "tests/engine/engine_rig.h"

namespace tessavar::testing {
namespace {

// The sample motor after a design run; its starting torque is 288.208 g·cm.
struct DesignedMotor : ::testing::Test {
  void SetUp() override {
    FillSampleMotor(rig);
    rig.engine.DesignWinding();
    rig.surface.Clear();
  }
  std::size_t NonEmptyPictureLines() {
    std::size_t count = 0;
    for (const auto& t : rig.surface.LineTexts()) count += !t.empty();
    return count;
  }
  EngineRig rig;
};

TEST_F(DesignedMotor, PromptNamesTheStartingTorque) {
  rig.ask.answers = {"10"};
  rig.engine.CalcChosenTorquePoint();
  ASSERT_EQ(rig.ask.prompts.size(), 1u);
  EXPECT_EQ(rig.ask.prompts[0],
            "请输入要计算的工作点的转矩T2 单位：g＊cm\r\r您可以输入的数值范围是：0.000001~288.208"
            "\r\r输入后请按确定或回车。");
  EXPECT_EQ(rig.ask.titles[0], "Tessavar");
}

TEST_F(DesignedMotor, RangeOfTheTypedTorque) {
  // Silent: refused by the range test; Shown: three lines; Warned: in range, but the speed at that
  // torque is zero or less (above about 173.3 g·cm here), so a report instead of the lines.
  enum Outcome { Silent, Shown, Warned };
  struct Case {
    std::string typed;
    float t2;  // T2 afterwards
    Outcome outcome;
  };
  const float tst = rig.d().Tst;
  const Case cases[] = {
      {TextOf32(tst), tst, Warned},  // the bound as the prompt shows it is Tst here
      {"288.2081", 288.2081f, Silent},
      {"288.3", 288.3f, Silent},
      {"0.000001", 0.000001f, Shown},
      {"0.0000005", 0.0000005f, Silent},
      {"", 0.0f, Silent},  // cancel
      {"abc", 0.0f, Silent},
      {"150abc", 150.0f, Shown},
      {"173", 173.0f, Shown},   // n = 6.3 r/min
      {"174", 174.0f, Warned},  // n = -14.2 r/min
      {"-5", -5.0f, Silent},
      {"1e39", 7.0f, Shown},  // not a 32-bit real: T2 keeps 7, and the range test accepts it
  };
  for (const Case& c : cases) {
    rig.surface.Clear();
    rig.reports.reports.clear();
    rig.d().T2 = 7.0f;
    rig.ask.answers = {c.typed};
    rig.engine.CalcChosenTorquePoint();
    EXPECT_EQ(rig.d().T2, c.t2) << c.typed;
    EXPECT_EQ(NonEmptyPictureLines(), c.outcome == Shown ? 3u : 0u) << c.typed;
    EXPECT_EQ(rig.reports.reports.size(), c.outcome == Warned ? 1u : 0u) << c.typed;
  }
}

TEST_F(DesignedMotor, SpeedOfZeroOrLessIsReportedAndNothingIsShown) {
  rig.ask.answers = {"40", "250", "60"};
  rig.engine.CalcChosenTorquePoint();
  const auto linesBefore = rig.surface.LineTexts();
  rig.engine.CalcChosenTorquePoint();
  ASSERT_EQ(rig.reports.reports.size(), 1u);
  const InputReport& r = rig.reports.reports[0];
  EXPECT_EQ(r.text, "该转矩下计算转速为零或负值，已超出电机的运行范围，请输入较小的转矩。");
  EXPECT_EQ(r.kind, InputReport::Kind::Warning);
  EXPECT_FALSE(r.tabIndex.has_value());
  EXPECT_EQ(r.focusField, "");
  EXPECT_FALSE(r.selectText);
  EXPECT_FALSE(r.stops);
  // Nothing printed; the record keeps the point as computed.
  EXPECT_EQ(rig.surface.LineTexts(), linesBefore);
  EXPECT_EQ(rig.d().T2, 250.0f);
  EXPECT_LT(rig.d().n, 0.0f);
  EXPECT_LT(rig.d().P2, 0.0f);
  EXPECT_LT(rig.d().eta, 0.0f);

  // The next torque is calculated and shown as usual; the point channel has the two shown blocks only.
  rig.engine.CalcChosenTorquePoint();
  EXPECT_EQ(rig.reports.reports.size(), 1u);
  EXPECT_EQ(rig.surface.LineTexts().size(), linesBefore.size() + 4);
  const std::string text = GbkToUtf8(rig.FileBytes(kPointFile));
  EXPECT_NE(text.find("转矩 40.00000"), std::string::npos);
  EXPECT_NE(text.find("转矩 60.00000"), std::string::npos);
  EXPECT_EQ(text.find("250.00000"), std::string::npos);
}

TEST_F(DesignedMotor, PictureLinesAndFileBlock) {
  rig.ask.answers = {"40"};
  rig.engine.CalcChosenTorquePoint();
  const auto lines = rig.surface.LineTexts();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "");
  EXPECT_TRUE(lines[1].starts_with("            转矩 40.00000 g.cm    电流 ")) << lines[1];
  EXPECT_NE(lines[3].find("A/cm*A/mm^2"), std::string::npos);
  const auto block = GbkToUtf8(rig.FileBytes(kPointFile));
  EXPECT_EQ(block.substr(0, 33), "\r\n     特定工作点性能：\r\n");
  EXPECT_NE(block.find("          转矩 40.00000 g.cm          电流"), std::string::npos);
  EXPECT_NE(block.find("A/cm＊A/mm^2\r\n\r\n"), std::string::npos);
  EXPECT_EQ(block.size(), block.rfind("\r\n\r\n") + 4);
}

TEST_F(DesignedMotor, ThreeTorquesGiveNineLinesAndThreeBlocksInOrder) {
  rig.ask.answers = {"20", "40", "60"};
  for (int i = 0; i < 3; ++i) rig.engine.CalcChosenTorquePoint();
  EXPECT_EQ(NonEmptyPictureLines(), 9u);
  const auto text = GbkToUtf8(rig.FileBytes(kPointFile));
  const auto first = text.find("转矩 20.00000");
  const auto second = text.find("转矩 40.00000");
  const auto third = text.find("转矩 60.00000");
  ASSERT_NE(third, std::string::npos);
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  std::size_t blocks = 0;
  for (auto at = text.find("特定工作点性能："); at != std::string::npos;
       at = text.find("特定工作点性能：", at + 1)) {
    ++blocks;
  }
  EXPECT_EQ(blocks, 3u);
}

TEST(ChosenTorque, WithoutAnOpenPointChannelOnlyThePictureLinesAppear) {
  EngineRig rig;
  FillSampleMotor(rig);
  rig.engine.DesignWinding();
  rig.files.CloseAll();
  rig.surface.Clear();
  rig.ask.answers = {"50"};
  rig.engine.CalcChosenTorquePoint();
  EXPECT_EQ(rig.surface.LineTexts().size(), 4u);
  EXPECT_FALSE(rig.files.IsOpen(kPointChannel));
}

TEST(ChosenTorque, WithoutDesignRunTheSpeedCannotBeComputedAndNothingIsShown) {
  EngineRig rig;
  FillSampleMotor(rig);
  rig.d().Tst = 100;
  rig.ask.answers = {"50"};
  rig.engine.CalcChosenTorquePoint();
  EXPECT_EQ(rig.d().n, 0.0f);  // no winding yet: the speed's statement fails and n stays 0
  EXPECT_TRUE(rig.surface.LineTexts().empty());
  ASSERT_EQ(rig.reports.reports.size(), 1u);
  EXPECT_FALSE(rig.reports.reports[0].stops);
}

}  // namespace
}  // namespace tessavar::testing
