// The input checks of a design run: order, messages, where the window is sent, and what the record
// holds when a row stops the run.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/design_engine.h"
#include "engine/memory_ports.h"
#include "tests/fixtures/small_motor.h"

namespace tessavar {

using fixtures::SmallFerriteMotorTexts;

namespace {

// The input window's side of a run: box texts, options and the reports it was handed.
struct DesignRun {
  MapFieldPort fields;
  RecordingReportPort reports;
  DesignEngine engine{EnginePorts{&fields, &reports}};

  DesignRun() {
    for (const auto& [control, text] : SmallFerriteMotorTexts()) fields.texts[control] = text;
  }
  DesignEngine::RunOutcome Run() {
    reports.reports.clear();
    return engine.RunInputStage();
  }
  const MotorDesign& d() const { return engine.design(); }
  // The report that names control as its focus, or null.
  const InputReport* ReportFocusing(const std::string& control) const {
    for (const InputReport& r : reports.reports) {
      if (r.focusField == control) return &r;
    }
    return nullptr;
  }
};

struct RowCase {
  int row;
  const char* control;  // box given the failing text ("CmbCL": the grade list)
  const char* text;
  SlotShape slot;
  const char* message;
  int16_t tab;
  bool select;
};

constexpr SlotShape kPear = SlotShape::Pear;
constexpr SlotShape kFlat = SlotShape::FlatBottom;
constexpr SlotShape kRound = SlotShape::Circular;

const RowCase kRowCases[] = {
    {1, "TxtUn", "", kPear, "额定电压(V)输入错误或没有输入，请重新输入", 0, true},
    {2, "TxtIIn", "0", kPear, "额定电流(A)输入错误或没有输入，请重新输入", 0, true},
    {3, "TxtNn", "-3000", kPear, "额定转速(r/min)输入错误或没有输入，请重新输入", 0, true},
    {4, "TxtPn", "计算", kPear, "额定功率(W)输入错误或没有输入，请重新输入", 0, true},
    {5, "Txtp", "3", kPear, "电机极数p输入错误或没有输入，应输入偶数。请重新输入", 0, true},
    {7, "TxtQxishu", "0", kPear, "磁钢漏磁系数输入错误或没有输入，请重新输入", 0, true},
    {8, "TxtUr", "", kPear, "永磁体相对导磁率ur输入错误或没有输入，请重新输入", 0, true},
    {9, "Txtag", "0.851", kPear, "极弧系数ag输入错误或没有输入，请重新输入", 0, true},
    {10, "TxtBr", "", kPear, "永磁体剩磁率Br输入错误或没有输入，请重新输入", 0, true},
    {11, "TxtUm", "0", kPear, "永磁体工作点回复直线斜率um输入错误或没有输入，请重新输入", 0, true},
    {12, "TxtD1", "", kPear, "机壳外径D1(cm)输入错误或没有输入，请重新输入", 0, true},
    {13, "TxtHj1", "", kPear, "机壳厚度Hj1(cm)输入错误或没有输入，请重新输入", 0, true},
    {14, "TxtLk", "", kPear, "机壳长度Lk(cm)输入错误或没有输入，请重新输入", 0, true},
    {15, "Txtg", "0.46", kPear, "单边气隙尺寸g(cm)输入错误或没有输入，请重新输入", 0, true},
    {16, "TxtL1", "", kPear, "磁钢轴向长度l2(cm)输入错误或没有输入，请重新输入", 0, true},
    {17, "TxtWaDu", "", kPear, "瓦形磁钢弧度角(度)输入错误或没有输入，请重新输入", 0, true},
    {18, "TxtD2", "", kPear, "电枢外径D2(cm)输入错误或没有输入，请重新输入", 1, true},
    {19, "TxtD2i", "", kPear, "电枢外径D2i(cm)输入错误或没有输入，请重新输入", 1, true},
    {20, "TxtZ", "2.9", kPear, "槽数Z输入错误或没有输入，请重新输入", 1, true},
    {21, "TxtL2", "", kPear, "电枢铁心长度l2(cm)输入错误或没有输入，请重新输入", 1, true},
    {22, "CmbCL", "", kPear, "电枢冲片材料只能在列表中选择", 1, false},
    {23, "TxtKfe", "", kPear, "铁心叠压系数Kfe输入错误或没有输入，请重新输入", 1, true},
    {24, "TxtDk", "", kPear, "换向器外径Dk输入错误或没有输入，请重新输入", 1, true},
    {25, "Txtbk", "", kPear, "换向器片宽bk输入错误或没有输入，请重新输入", 1, true},
    {26, "TxtK", "18", kPear, "换向器片数K输入错误或没有输入，请重新输入", 1, true},
    {27, "TxtBb", "", kPear, "电刷宽度Bb输入错误或没有输入，请重新输入", 1, true},
    {28, "TxtLb", "", kPear, "电刷长度Lb输入错误或没有输入，请重新输入", 1, true},
    // Row 29: each slot shape reads only its own boxes.
    {29, "TxtW20lx", "", kPear, "转子槽形尺寸W20没有输入，请输入", 1, false},
    {29, "Txtr21lx", "", kPear, "转子槽形尺寸W21没有输入，请输入", 1, false},
    {29, "Txtr23lx", "", kPear, "转子槽形尺寸r23没有输入，请输入", 1, false},
    {29, "Txtd20lx", "", kPear, "转子槽形尺寸d20没有输入，请输入", 1, false},
    {29, "Txtd24lx", "0", kPear, "转子槽形尺寸d24没有输入，请输入", 1, false},
    {29, "TxtW20pd", "", kFlat, "转子槽形尺寸W20没有输入，请输入", 1, false},
    {29, "TxtW21pd", "", kFlat, "转子槽形尺寸w21没有输入，请输入", 1, false},
    {29, "TxtW23pd", "", kFlat, "转子槽形尺寸w23没有输入，请输入", 1, false},
    {29, "Txtd20pd", "", kFlat, "转子槽形尺寸d20没有输入，请输入", 1, false},
    {29, "Txtd21pd", "", kFlat, "转子槽形尺寸d21没有输入，请输入", 1, false},
    {29, "Txtd24pd", "", kFlat, "转子槽形尺寸d24没有输入，请输入", 1, false},
    {29, "TxtW20yx", "", kRound, "转子槽形尺寸W20没有输入，请输入", 1, false},
    {29, "Txtd20yx", "", kRound, "转子槽形尺寸d20没有输入，请输入", 1, false},
    {29, "Txtr21yx", "", kRound, "转子槽形尺寸r21没有输入，请输入", 1, false},
};

TEST(InputChecks, EachRowStopsWithItsMessage) {
  for (const RowCase& c : kRowCases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " " << c.control);
    DesignRun run;
    run.fields.slotShape_ = c.slot;
    if (std::string(c.control) == "CmbCL") {
      run.fields.grade_ = c.text;
    } else {
      run.fields.texts[c.control] = c.text;
    }
    EXPECT_EQ(run.Run(), DesignEngine::RunOutcome::Stopped);
    ASSERT_EQ(run.reports.reports.size(), 1u);
    const InputReport& r = run.reports.reports[0];
    EXPECT_EQ(r.text, c.message);
    EXPECT_EQ(r.kind, InputReport::Kind::Warning);
    EXPECT_EQ(r.tabIndex, std::optional<int16_t>(c.tab));
    EXPECT_EQ(r.focusField, c.control);
    EXPECT_EQ(r.selectText, c.select);
    EXPECT_TRUE(r.stops);
  }
}

TEST(InputChecks, AllBoxesEmptyStopsAtTheRatedVoltage) {
  DesignRun run;
  run.fields.texts.clear();
  run.fields.grade_.clear();
  EXPECT_EQ(run.Run(), DesignEngine::RunOutcome::Stopped);
  ASSERT_EQ(run.reports.reports.size(), 1u);
  EXPECT_EQ(run.reports.reports[0].focusField, "TxtUn");
  EXPECT_EQ(run.d().motorType, "(某直流电机)");
}

// Texts at the edge of a row's limits: whether the row lets them through.
struct EdgeCase {
  const char* control;
  const char* text;
  bool passes;
};
const EdgeCase kEdgeCases[] = {
    {"Txtp", "0", false},    {"Txtp", "4", true},     {"Txtp", "3.5", true},  // rounds to 4
    {"Txtp", "2.5", true},   // rounds to 2
    {"Txtp", "-2", false},   {"Txtag", "0.85", true}, {"Txtag", "0.851", false},
    {"Txtg", "0.45", true},  {"Txtg", "0.46", false}, {"TxtZ", "3", true},
    {"TxtZ", "2.9", false},  {"TxtK", "24", true},    {"TxtK", "18", false},
    {"TxtK", "0", false},    {"TxtK", "-12", false},  {"TxtUn", "12V", true},
    {"TxtUn", "1.2.3", true}, {"Txtd24lx", "-0.1", true},  // a negative slot size passes
};

TEST(InputChecks, LimitsOfSingleRows) {
  for (const EdgeCase& c : kEdgeCases) {
    SCOPED_TRACE(testing::Message() << c.control << "=\"" << c.text << "\"");
    DesignRun run;
    run.fields.texts["TxtIIn"] = "20";  // keeps the efficiency low whatever the voltage
    run.fields.texts[c.control] = c.text;
    run.Run();
    EXPECT_EQ(run.ReportFocusing(c.control) == nullptr, c.passes);
  }
}

TEST(InputChecks, RingMagnetSkipsTheArcAngle) {
  DesignRun run;
  run.fields.magnetShape_ = MagnetShape::Ring;
  run.fields.texts["TxtWaDu"] = "";
  run.engine.design().arcAngle = 55.0f;
  EXPECT_EQ(run.Run(), DesignEngine::RunOutcome::HandedOver);
  EXPECT_EQ(run.d().arcAngle, 55.0f);
  EXPECT_FALSE(run.engine.WasTouched(&run.d().arcAngle));
}

// Row 6 with Un = 10 V and In = 10 A: P2n is the efficiency in per cent.
struct EfficiencyCase {
  const char* p2n;
  bool notice;
  const char* text;  // of the notice
  bool stops;
};
const EfficiencyCase kEfficiencyCases[] = {
    {"96", true, "额定数据有错误，效率大于95％，这是不可能达到的。请检查！", true},
    {"95", true, "效率比较高，为 95 ％，如果额定数据有错误，请返回检查！", false},
    {"80", true, "效率比较高，为 80 ％，如果额定数据有错误，请返回检查！", false},
    {"65", false, "", false},
};

TEST(InputChecks, EfficiencyNotices) {
  for (const EfficiencyCase& c : kEfficiencyCases) {
    SCOPED_TRACE(c.p2n);
    DesignRun run;
    run.fields.texts["TxtUn"] = "10";
    run.fields.texts["TxtIIn"] = "10";
    run.fields.texts["TxtPn"] = c.p2n;
    run.Run();
    // A notice comes first; the rated point, at 10 V and 10 A, may then be refused as standing
    // still (reported on its own, after the input checks).
    std::vector<InputReport> reports = run.reports.reports;
    if (run.engine.RatedPointRefused()) reports.pop_back();
    if (c.notice) {
      ASSERT_FALSE(reports.empty());
      EXPECT_EQ(reports[0].text, c.text);
      EXPECT_EQ(reports[0].kind, InputReport::Kind::Plain);
      EXPECT_FALSE(reports[0].tabIndex.has_value());
      EXPECT_EQ(reports[0].focusField, "");
      EXPECT_EQ(reports[0].stops, c.stops);
    } else {
      EXPECT_TRUE(reports.empty());
    }
    // The rows after row 6 run unless the notice stopped the run.
    EXPECT_EQ(run.engine.WasTouched(&run.d().sigma), !c.stops);
  }
}

// A box whose number cannot be stored leaves the field as an earlier run left it, and the row
// tests that value.
TEST(InputChecks, UnconvertibleTextKeepsThePreviousValue) {
  struct Case {
    const char* control;
    const char* text;
    bool previousRun;
    bool passes;
    double (*field)(const MotorDesign&);
  };
  const auto p = [](const MotorDesign& d) { return double(d.p); };
  const auto k = [](const MotorDesign& d) { return double(d.K); };
  const auto un = [](const MotorDesign& d) { return double(d.Un); };
  const Case cases[] = {
      {"Txtp", "40000", true, true, p},    // p stays 2 from the first run
      {"Txtp", "40000", false, false, p},  // p is still 0 in a fresh record
      {"TxtK", "99999", true, true, k},
      {"TxtUn", "1E400", true, true, un},  // beyond the 64-bit range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.control << " previous run " << c.previousRun);
    DesignRun run;
    run.fields.texts["TxtIIn"] = "20";
    if (c.previousRun) {
      ASSERT_EQ(run.Run(), DesignEngine::RunOutcome::HandedOver);
    }
    const MotorDesign before = run.d();
    run.fields.texts[c.control] = c.text;
    run.Run();
    EXPECT_EQ(run.ReportFocusing(c.control) == nullptr, c.passes);
    EXPECT_EQ(c.field(run.d()), c.field(before));
  }
}

// The option groups enter the record at their own row, and the values computed between rows are
// there as soon as their rows have passed.
TEST(InputChecks, RecordAfterAStopShowsHowFarTheRunGot) {
  struct Case {
    const char* failingControl;
    bool shape, diameters, material, lengthAndArea, slot;
  };
  const Case cases[] = {
      {"TxtL1", false, false, false, false, false},  // row 16
      {"TxtD2", true, false, false, false, false},   // row 18
      {"TxtD2i", true, true, false, false, false},   // row 19
      {"TxtKfe", true, true, true, true, false},     // row 23
      {"Txtd24lx", true, true, true, true, true},    // row 29
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failingControl);
    DesignRun run;
    run.fields.texts[c.failingControl] = "";
    ASSERT_EQ(run.Run(), DesignEngine::RunOutcome::Stopped);
    const MotorDesign& d = run.d();
    EXPECT_EQ(run.engine.WasTouched(&d.magnetShape), c.shape);
    EXPECT_EQ(run.engine.WasTouched(&d.hM), c.diameters);
    EXPECT_EQ(run.engine.WasTouched(&d.magnetMaterial), c.material);
    EXPECT_EQ(run.engine.WasTouched(&d.Am), c.lengthAndArea);
    EXPECT_EQ(run.engine.WasTouched(&d.slotShape), c.slot);
    EXPECT_FALSE(run.engine.WasTouched(&d.t2));
  }
}

TEST(InputChecks, NoOptionChosenLeavesItsFieldsAlone) {
  DesignRun run;
  run.fields.slotShape_ = SlotShape::None;
  run.Run();
  EXPECT_EQ(run.d().slotShape, SlotShape::None);
  EXPECT_FALSE(run.engine.WasTouched(&run.d().W20));
  EXPECT_FALSE(run.engine.WasTouched(&run.d().As));
}

TEST(InputChecks, GradeSetsTheSpecificIronLoss) {
  const std::pair<const char*, float> grades[] = {
      {"DR530-50", 2.2f}, {"DR510-50", 2.1f}, {"DR440-50", 2.0f}, {"DR225-35", 0.9f}};
  for (const auto& [grade, loss] : grades) {
    DesignRun run;
    run.fields.grade_ = grade;
    run.Run();
    EXPECT_EQ(run.d().pFePerKg, loss) << grade;
  }
  DesignRun run;
  run.fields.grade_ = "dr510-50";  // case matters
  run.Run();
  EXPECT_NE(run.ReportFocusing("CmbCL"), nullptr);
}

TEST(InputChecks, SlotShapeFillsTheSharedDimensions) {
  DesignRun run;
  run.fields.slotShape_ = SlotShape::FlatBottom;
  run.Run();
  EXPECT_EQ(run.d().d21, 0.05f);
  EXPECT_EQ(run.d().W23, 0.2f);

  run.fields.slotShape_ = SlotShape::Circular;
  run.Run();
  EXPECT_EQ(run.d().W21, 0.4f);
  EXPECT_EQ(run.d().d21, 0.0f);
  EXPECT_EQ(run.d().W23, 0.2f);  // not written by a circular slot

  run.fields.slotShape_ = SlotShape::Pear;
  run.Run();
  EXPECT_EQ(run.d().W23, 0.2f);  // 2 * r23
  EXPECT_EQ(run.d().W21, 0.3f);
  EXPECT_EQ(run.d().d21, 0.0f);
}

TEST(InputChecks, TypedModelNameIsKept) {
  DesignRun run;
  run.fields.texts["TxtType"] = "ZYT-12";
  run.Run();
  EXPECT_EQ(run.d().motorType, "ZYT-12");
  EXPECT_EQ(run.fields.Text("TxtType"), "ZYT-12");
}

}  // namespace
}  // namespace tessavar
