// The design run's input stage: the checks in their fixed order, then the magnetic circuit, the
// working point, the performance window's defaults and the hand-over to the winding design.
//
// Each check row first reads its box into the record (a conversion that fails leaves the field as
// it was, and the row tests that value), then tests the stored 32-bit value. The first failing row
// ends the run with its report.
#include <cmath>
#include <span>

#include "common/numeric_text.h"
#include "engine/design_engine.h"

namespace tessavar {

namespace {

// A box read into a real field that must be above 0 and not above max.
struct Row {
  const char* control;
  float MotorDesign::*field;
  const char* message;
  int16_t tab;
  float max = INFINITY;
};

constexpr int16_t kRatedTab = 0;    // "&1额定数据与磁钢"
constexpr int16_t kArmatureTab = 1;  // "&2转子电枢与电刷"

// Rows 1-4.
const Row kRatedData[] = {
    {"TxtUn", &MotorDesign::Un, "额定电压(V)输入错误或没有输入，请重新输入", kRatedTab},
    {"TxtIIn", &MotorDesign::In, "额定电流(A)输入错误或没有输入，请重新输入", kRatedTab},
    {"TxtNn", &MotorDesign::Nn, "额定转速(r/min)输入错误或没有输入，请重新输入", kRatedTab},
    {"TxtPn", &MotorDesign::P2n, "额定功率(W)输入错误或没有输入，请重新输入", kRatedTab},
};

// Rows 7-16: magnet and housing. The pole-arc coefficient and the air gap also have an upper limit.
const Row kMagnetAndHousing[] = {
    {"TxtQxishu", &MotorDesign::sigma, "磁钢漏磁系数输入错误或没有输入，请重新输入", kRatedTab},
    {"TxtUr", &MotorDesign::ur, "永磁体相对导磁率ur输入错误或没有输入，请重新输入", kRatedTab},
    {"Txtag", &MotorDesign::ag, "极弧系数ag输入错误或没有输入，请重新输入", kRatedTab, 0.85f},
    {"TxtBr", &MotorDesign::Br, "永磁体剩磁率Br输入错误或没有输入，请重新输入", kRatedTab},
    {"TxtUm", &MotorDesign::um, "永磁体工作点回复直线斜率um输入错误或没有输入，请重新输入",
     kRatedTab},
    {"TxtD1", &MotorDesign::D1, "机壳外径D1(cm)输入错误或没有输入，请重新输入", kRatedTab},
    {"TxtHj1", &MotorDesign::Hj1, "机壳厚度Hj1(cm)输入错误或没有输入，请重新输入", kRatedTab},
    {"TxtLk", &MotorDesign::Lk, "机壳长度Lk(cm)输入错误或没有输入，请重新输入", kRatedTab},
    {"Txtg", &MotorDesign::g, "单边气隙尺寸g(cm)输入错误或没有输入，请重新输入", kRatedTab, 0.45f},
    // The message says l2 for the magnet length, as the window's label does.
    {"TxtL1", &MotorDesign::L1, "磁钢轴向长度l2(cm)输入错误或没有输入，请重新输入", kRatedTab},
};

// Row 17, arc magnets only.
const Row kArcAngle[] = {
    {"TxtWaDu", &MotorDesign::arcAngle, "瓦形磁钢弧度角(度)输入错误或没有输入，请重新输入",
     kRatedTab},
};

// Row 18.
const Row kArmatureDiameter[] = {
    {"TxtD2", &MotorDesign::D2, "电枢外径D2(cm)输入错误或没有输入，请重新输入", kArmatureTab},
};

// Row 19 (the message says 外径 for the bore).
const Row kArmatureBore[] = {
    {"TxtD2i", &MotorDesign::D2i, "电枢外径D2i(cm)输入错误或没有输入，请重新输入", kArmatureTab},
};

// Row 21.
const Row kCoreLength[] = {
    {"TxtL2", &MotorDesign::L2, "电枢铁心长度l2(cm)输入错误或没有输入，请重新输入", kArmatureTab},
};

// Rows 23-25.
const Row kStackingAndCommutator[] = {
    {"TxtKfe", &MotorDesign::Kfe, "铁心叠压系数Kfe输入错误或没有输入，请重新输入", kArmatureTab},
    {"TxtDk", &MotorDesign::Dk, "换向器外径Dk输入错误或没有输入，请重新输入", kArmatureTab},
    {"Txtbk", &MotorDesign::bk, "换向器片宽bk输入错误或没有输入，请重新输入", kArmatureTab},
};

// Rows 27-28.
const Row kBrushes[] = {
    {"TxtBb", &MotorDesign::Bb, "电刷宽度Bb输入错误或没有输入，请重新输入", kArmatureTab},
    {"TxtLb", &MotorDesign::Lb, "电刷长度Lb输入错误或没有输入，请重新输入", kArmatureTab},
};

// Lamination grades in the order they are matched, with the specific iron loss at 10 000 Gs (W/kg).
struct Grade {
  const char* name;
  double lossPerKg;
};
constexpr Grade kGrades[] = {
    {"DR530-50", 2.2},  {"DR510-50", 2.1},  {"DR490-50", 2.0},  {"DR450-50", 1.85},
    {"DR420-50", 1.8},  {"DR400-50", 1.65}, {"DR440-50", 2.0},  {"DR405-50", 1.8},
    {"DR360-50", 1.6},  {"DR315-50", 1.35}, {"DR290-50", 1.2},  {"DR265-50", 1.1},
    {"DR360-35", 1.6},  {"DR325-35", 1.4},  {"DR320-35", 1.35}, {"DR280-35", 1.15},
    {"DR255-35", 1.05}, {"DR225-35", 0.9},
};

// Slot dimensions of each shape, read in this order; each must not be 0 (a negative value passes).
struct SlotField {
  const char* control;
  float MotorDesign::*field;
  const char* message;
};
const SlotField kPearSlot[] = {
    {"TxtW20lx", &MotorDesign::W20, "转子槽形尺寸W20没有输入，请输入"},
    {"Txtr21lx", &MotorDesign::W21, "转子槽形尺寸W21没有输入，请输入"},
    {"Txtr23lx", &MotorDesign::r23, "转子槽形尺寸r23没有输入，请输入"},
    {"Txtd20lx", &MotorDesign::d20, "转子槽形尺寸d20没有输入，请输入"},
    {"Txtd24lx", &MotorDesign::d24, "转子槽形尺寸d24没有输入，请输入"},
};
const SlotField kFlatBottomSlot[] = {
    {"TxtW20pd", &MotorDesign::W20, "转子槽形尺寸W20没有输入，请输入"},
    {"TxtW21pd", &MotorDesign::W21, "转子槽形尺寸w21没有输入，请输入"},
    {"TxtW23pd", &MotorDesign::W23, "转子槽形尺寸w23没有输入，请输入"},
    {"Txtd20pd", &MotorDesign::d20, "转子槽形尺寸d20没有输入，请输入"},
    {"Txtd21pd", &MotorDesign::d21, "转子槽形尺寸d21没有输入，请输入"},
    {"Txtd24pd", &MotorDesign::d24, "转子槽形尺寸d24没有输入，请输入"},
};
const SlotField kCircularSlot[] = {
    {"TxtW20yx", &MotorDesign::W20, "转子槽形尺寸W20没有输入，请输入"},
    {"Txtd20yx", &MotorDesign::d20, "转子槽形尺寸d20没有输入，请输入"},
    {"Txtr21yx", &MotorDesign::r21, "转子槽形尺寸r21没有输入，请输入"},
};

// What the geometry derived from the inputs must leave room for; each limit is "above 0". The
// magnet thickness is checked first: it follows from the housing and the air gap alone.
struct GeometryLimit {
  float MotorDesign::*field;
  const char* control;  // the box the designer most likely has to change
  const char* message;
};
const GeometryLimit kGeometryLimits[] = {
    {&MotorDesign::hM, "TxtD2",
     "磁钢厚度为零或负值：机壳内径小于电枢外径加两倍气隙，请检查机壳外径、机壳厚度、气隙与电枢外径。"},
    {&MotorDesign::hj2, "TxtD2i",
     "电枢轭高为零或负值：槽深与冲片内径超出了电枢外径，请检查槽形尺寸与电枢冲片内径。"},
    {&MotorDesign::bt2, "Txtbt2", "电枢齿宽为零或负值：槽太宽或槽数太多，请检查槽形尺寸、槽数与齿宽。"},
};

InputReport Refusal(const char* text, int16_t tab, const char* focus, bool select) {
  return InputReport{text, InputReport::Kind::Warning, tab, focus, select, true};
}

InputReport Notice(std::string text, bool stops) {
  return InputReport{std::move(text), InputReport::Kind::Plain, std::nullopt, {}, false, stops};
}

}  // namespace

DesignEngine::RunOutcome DesignEngine::RunInputStage() {
  rated_.reset();
  runModel_ = model_;
  if (!PassesInputChecks()) return RunOutcome::Stopped;
  ComputeArmatureGeometry();
  ComputeCarterAndMagnetPath();
  if (!PassesGeometryChecks()) return RunOutcome::Stopped;
  SolveWorkingPoint();
  if (d_.phiDelta == 0.0f) {
    Report(Notice("输入数据可能有问题，本软件无法计算，请检查。", true));
    return RunOutcome::Stopped;
  }
  FillPerformanceDefaults();
  DesignWinding();
  return ratedPointRefused_ ? RunOutcome::Stopped : RunOutcome::HandedOver;
}

bool DesignEngine::PassesInputChecks() {
  const auto passes = [&](const auto& rows) {
    for (const Row& row : rows) {
      if (!PassesCheck(row.control, d_.*row.field, row.message, row.tab, row.max)) return false;
    }
    return true;
  };
  Step([&] {
    const std::string type = Text("TxtType");
    SetText(d_.motorType, type.empty() ? "(某直流电机)" : type);
  });
  if (!passes(kRatedData)) return false;
  if (!PassesPoleCheck() || !PassesEfficiencyCheck()) return false;
  if (!passes(kMagnetAndHousing)) return false;

  // Row 17: the magnet shape enters the record here; only an arc magnet has an arc angle.
  FieldPort* options = ports_.fields;
  SetOption(d_.magnetShape, options ? options->magnetShape() : MagnetShape::None);
  if (d_.magnetShape == MagnetShape::Arc && !passes(kArcAngle)) return false;

  if (!passes(kArmatureDiameter)) return false;
  ComputeMagnetDiameters();
  if (!passes(kArmatureBore)) return false;

  // Row 20: the slot count stays a real; 3 is the least.
  Step([&] { Set(d_.Z, BoxValue("TxtZ")); });
  if (d_.Z < 3.0f) {
    Report(Refusal("槽数Z输入错误或没有输入，请重新输入", kArmatureTab, "TxtZ", true));
    return false;
  }

  if (!passes(kCoreLength)) return false;
  SetOption(d_.magnetMaterial, options ? options->magnetMaterial() : MagnetMaterial::None);
  ComputeLengthAndPoleArea();

  if (!PassesGradeCheck()) return false;
  if (!passes(kStackingAndCommutator)) return false;
  if (!PassesSegmentCheck()) return false;
  if (!passes(kBrushes)) return false;
  return PassesSlotChecks();
}

// A magnet, a yoke or a tooth of no width cannot carry flux: the circuit would still "balance" with
// negative densities and MMFs, so such a design is refused before the search. The record keeps the
// geometry computed so far.
bool DesignEngine::PassesGeometryChecks() {
  for (const GeometryLimit& limit : kGeometryLimits) {
    if (d_.*limit.field <= 0.0f) {
      Report(Refusal(limit.message, kArmatureTab, limit.control, true));
      return false;
    }
  }
  return true;
}

bool DesignEngine::PassesCheck(const char* control, float& field, const char* message,
                               int16_t tab, float max) {
  Step([&] { Set(field, BoxValue(control)); });
  if (field <= 0.0f || field > max) {
    Report(Refusal(message, tab, control, true));
    return false;
  }
  return true;
}

// Row 5: the number of poles, rounded half to even, must be a positive even number.
bool DesignEngine::PassesPoleCheck() {
  Step([&] { Set(d_.p, BoxValue("Txtp")); });
  const double half = d_.p / 2.0;
  if (d_.p < 1 || std::floor(half) != half) {
    Report(Refusal("电机极数p输入错误或没有输入，应输入偶数。请重新输入", kRatedTab, "Txtp", true));
    return false;
  }
  return true;
}

// Row 6: above 95 % the rated data cannot be right; above 65 % the designer is asked to look again.
bool DesignEngine::PassesEfficiencyCheck() {
  Step([&] { Set(d_.etaRated, R(d_.P2n) / d_.Un / d_.In); });
  if (d_.etaRated > 0.95f) {
    Report(Notice("额定数据有错误，效率大于95％，这是不可能达到的。请检查！", true));
    return false;
  }
  if (d_.etaRated > 0.65f) {
    std::string percent;
    Step([&] { percent = TextOf32(F32(R(d_.etaRated) * 100)); });
    Report(Notice("效率比较高，为 " + percent + " ％，如果额定数据有错误，请返回检查！", false));
  }
  return true;
}

// Row 22: the grade text must be one of the table's grades, which gives the specific iron loss.
bool DesignEngine::PassesGradeCheck() {
  Step([&] { SetText(d_.material, ports_.fields ? ports_.fields->GradeText() : std::string()); });
  for (const Grade& grade : kGrades) {
    if (d_.material == grade.name) {
      Step([&] { Set(d_.pFePerKg, R(grade.lossPerKg)); });
      return true;
    }
  }
  Report(Refusal("电枢冲片材料只能在列表中选择", kArmatureTab, "CmbCL", false));
  return false;
}

// Row 26: the commutator needs a whole number of segments per slot.
bool DesignEngine::PassesSegmentCheck() {
  Step([&] { Set(d_.K, BoxValue("TxtK")); });
  const double q = d_.K / static_cast<double>(d_.Z);
  if (d_.K <= 0 || static_cast<float>(q) != static_cast<float>(std::floor(q))) {
    Report(Refusal("换向器片数K输入错误或没有输入，请重新输入", kArmatureTab, "TxtK", true));
    return false;
  }
  return true;
}

// Row 29: the slot shape enters the record; its own boxes fill the shared slot dimensions.
bool DesignEngine::PassesSlotChecks() {
  SetOption(d_.slotShape, ports_.fields ? ports_.fields->slotShape() : SlotShape::None);
  std::span<const SlotField> rows;
  switch (d_.slotShape) {
    case SlotShape::Pear: rows = kPearSlot; break;
    case SlotShape::FlatBottom: rows = kFlatBottomSlot; break;
    case SlotShape::Circular: rows = kCircularSlot; break;
    case SlotShape::None: break;
  }
  for (const SlotField& row : rows) {
    float& field = d_.*row.field;
    Step([&] { Set(field, BoxValue(row.control)); });
    if (field == 0.0f) {
      Report(Refusal(row.message, kArmatureTab, row.control, false));
      return false;
    }
  }
  if (d_.slotShape == SlotShape::Pear) {
    Step([&] { Set(d_.W23, R(2) * d_.r23); });
    Step([&] { Set(d_.d21, R(0)); });
  } else if (d_.slotShape == SlotShape::Circular) {
    Step([&] { Set(d_.W21, R(2) * d_.r21); });
    Step([&] { Set(d_.d21, R(0)); });
  }
  return true;
}

}  // namespace tessavar
