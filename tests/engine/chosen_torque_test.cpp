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
  struct Case {
    std::string typed;
    float t2;       // T2 afterwards
    bool accepted;
  };
  const float tst = rig.d().Tst;
  const Case cases[] = {
      {TextOf32(tst), tst, true},  // the bound as the prompt shows it is Tst here
      {"288.2081", 288.2081f, false},
      {"288.3", 288.3f, false},
      {"0.000001", 0.000001f, true},
      {"0.0000005", 0.0000005f, false},
      {"", 0.0f, false},                 // cancel
      {"abc", 0.0f, false},
      {"150abc", 150.0f, true},
      {"-5", -5.0f, false},
      {"1e39", 7.0f, true},  // not a 32-bit real: T2 keeps 7, and the range test accepts it
  };
  for (const Case& c : cases) {
    rig.surface.Clear();
    rig.d().T2 = 7.0f;
    rig.ask.answers = {c.typed};
    rig.engine.CalcChosenTorquePoint();
    EXPECT_EQ(rig.d().T2, c.t2) << c.typed;
    EXPECT_EQ(NonEmptyPictureLines(), c.accepted ? 3u : 0u) << c.typed;
  }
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

TEST(ChosenTorque, WithoutDesignRunOnlyThePictureLinesAppear) {
  EngineRig rig;
  FillSampleMotor(rig);
  rig.d().Tst = 100;
  rig.ask.answers = {"50"};
  rig.engine.CalcChosenTorquePoint();
  EXPECT_EQ(rig.surface.LineTexts().size(), 4u);
  EXPECT_FALSE(rig.files.IsOpen(kPointChannel));
}

}  // namespace
}  // namespace tessavar::testing
