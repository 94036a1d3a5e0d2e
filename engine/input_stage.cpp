// The design run's input stage: the checks in their fixed order, then the magnetic circuit, the
// working point, the performance window's defaults and the hand-over to the winding design.
//
// Each check row first reads its box into the record (a conversion that fails leaves the field as
// it was, and the row tests that value), then tests the stored 32-bit value. The first failing row
// ends the run with its report.
#include <cmath>
#include <span>

#include "common/numeric_text.h"
#include "engine/box_names.h"
#include "engine/design_engine.h"

namespace tessavar {

namespace {

// A box read into a real field that must be above 0 and not above the box's max; its refusal, tab
// and limit are the box table's.
struct Row {
  const DesignBox* box;  // found once, when compiling
  float MotorDesign::*field;
};

constexpr int16_t kArmatureTab = 1;  // "&2转子电枢与电刷"

// The box table's entry of a control the input stage reads (every name below is one).
constexpr const DesignBox& Box(std::string_view control) { return *FindDesignBox(control); }

// The row of a control the input stage checks and the field it fills.
constexpr Row Checked(std::string_view control, float MotorDesign::*field) { return {FindDesignBox(control), field}; }

// Whether rows are the boxes of the check rows first.. in the table's order, one row each.
template <std::size_t N>
constexpr bool ChecksInOrder(const Row (&rows)[N], int first) {
  for (std::size_t i = 0; i < N; ++i)
    if (!rows[i].box || rows[i].box->check != first + static_cast<int>(i)) return false;
  return true;
}

// Rows 1-4.
constexpr Row kRatedData[] = {
    Checked("TxtUn", &MotorDesign::Un), Checked("TxtIIn", &MotorDesign::In), Checked("TxtNn", &MotorDesign::Nn), Checked("TxtPn", &MotorDesign::P2n)};
static_assert(ChecksInOrder(kRatedData, 1));

// Rows 7-16: magnet and housing. The pole-arc coefficient and the air gap also have an upper limit.
constexpr Row kMagnetAndHousing[] = {
    Checked("TxtQxishu", &MotorDesign::sigma), Checked("TxtUr", &MotorDesign::ur), Checked("Txtag", &MotorDesign::ag),
    Checked("TxtBr", &MotorDesign::Br),        Checked("TxtUm", &MotorDesign::um), Checked("TxtD1", &MotorDesign::D1),
    Checked("TxtHj1", &MotorDesign::Hj1),      Checked("TxtLk", &MotorDesign::Lk), Checked("Txtg", &MotorDesign::g),
    Checked("TxtL1", &MotorDesign::L1),  // its refusal says l2 for the magnet length, as the window's label does
};
static_assert(ChecksInOrder(kMagnetAndHousing, 7));

// Row 17, arc magnets only.
constexpr Row kArcAngle[] = {Checked("TxtWaDu", &MotorDesign::arcAngle)};
static_assert(ChecksInOrder(kArcAngle, 17));

// Row 18.
constexpr Row kArmatureDiameter[] = {Checked("TxtD2", &MotorDesign::D2)};
static_assert(ChecksInOrder(kArmatureDiameter, 18));

// Row 19 (the refusal says 外径 for the bore).
constexpr Row kArmatureBore[] = {Checked("TxtD2i", &MotorDesign::D2i)};
static_assert(ChecksInOrder(kArmatureBore, 19));

// Row 21.
constexpr Row kCoreLength[] = {Checked("TxtL2", &MotorDesign::L2)};
static_assert(ChecksInOrder(kCoreLength, 21));

// Rows 23-25.
constexpr Row kStackingAndCommutator[] = {
    Checked("TxtKfe", &MotorDesign::Kfe), Checked("TxtDk", &MotorDesign::Dk), Checked("Txtbk", &MotorDesign::bk)};
static_assert(ChecksInOrder(kStackingAndCommutator, 23));

// Rows 27-28.
constexpr Row kBrushes[] = {Checked("TxtBb", &MotorDesign::Bb), Checked("TxtLb", &MotorDesign::Lb)};
static_assert(ChecksInOrder(kBrushes, 27));

// The rows the input stage checks in its own way.
static_assert(Box("Txtp").check == 5 && Box("TxtZ").check == 20 && Box("TxtK").check == 26);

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
// The refusals are the box table's.
constexpr Row kPearSlot[] = {Checked("TxtW20lx", &MotorDesign::W20),
                             Checked("Txtr21lx", &MotorDesign::W21),
                             Checked("Txtr23lx", &MotorDesign::r23),
                             Checked("Txtd20lx", &MotorDesign::d20),
                             Checked("Txtd24lx", &MotorDesign::d24)};
constexpr Row kFlatBottomSlot[] = {Checked("TxtW20pd", &MotorDesign::W20), Checked("TxtW21pd", &MotorDesign::W21),
                                   Checked("TxtW23pd", &MotorDesign::W23), Checked("Txtd20pd", &MotorDesign::d20),
                                   Checked("Txtd21pd", &MotorDesign::d21), Checked("Txtd24pd", &MotorDesign::d24)};
constexpr Row kCircularSlot[] = {
    Checked("TxtW20yx", &MotorDesign::W20), Checked("Txtd20yx", &MotorDesign::d20), Checked("Txtr21yx", &MotorDesign::r21)};

// Whether rows are, in the table's order, exactly the boxes the option enables, each checked in row 29.
template <std::size_t N>
constexpr bool SlotBoxesOf(const Row (&rows)[N], std::string_view option) {
  std::size_t i = 0;
  for (const DesignBox& box : kDesignBoxes) {
    if (box.option != option) continue;
    if (i == N || &box != rows[i].box || box.check != 29) return false;
    ++i;
  }
  return i == N;
}
static_assert(SlotBoxesOf(kPearSlot, "OptZhuanlx") && SlotBoxesOf(kFlatBottomSlot, "OptZhuanpd") &&
              SlotBoxesOf(kCircularSlot, "OptZhuanyx"));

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

InputReport Refusal(std::string_view text, int16_t tab, std::string_view focus, bool select) {
  return InputReport{std::string(text), InputReport::Kind::Warning, tab, std::string(focus), select, true};
}

// The box's own refusal, on its tab, its text selected.
InputReport Refusal(const DesignBox& box, bool select) {
  return Refusal(box.message, static_cast<int16_t>(box.tab), box.name, select);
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
      if (!PassesCheck(*row.box, d_.*row.field)) return false;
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
    Report(Refusal(Box("TxtZ"), true));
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

bool DesignEngine::PassesCheck(const DesignBox& box, float& field) {
  Step([&] { Set(field, BoxValue(box.name)); });
  if (field <= 0.0f || field > box.max) {
    Report(Refusal(box, true));
    return false;
  }
  return true;
}

// Row 5: the number of poles, rounded half to even, must be a positive even number.
bool DesignEngine::PassesPoleCheck() {
  Step([&] { Set(d_.p, BoxValue("Txtp")); });
  const double half = d_.p / 2.0;
  if (d_.p < 1 || std::floor(half) != half) {
    Report(Refusal(Box("Txtp"), true));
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
    Report(Refusal(Box("TxtK"), true));
    return false;
  }
  return true;
}

// Row 29: the slot shape enters the record; its own boxes fill the shared slot dimensions.
bool DesignEngine::PassesSlotChecks() {
  SetOption(d_.slotShape, ports_.fields ? ports_.fields->slotShape() : SlotShape::None);
  std::span<const Row> rows;
  switch (d_.slotShape) {
    case SlotShape::Pear: rows = kPearSlot; break;
    case SlotShape::FlatBottom: rows = kFlatBottomSlot; break;
    case SlotShape::Circular: rows = kCircularSlot; break;
    case SlotShape::None: break;
  }
  for (const Row& row : rows) {
    float& field = d_.*row.field;
    Step([&] { Set(field, BoxValue(row.box->name)); });
    if (field == 0.0f) {
      Report(Refusal(*row.box, false));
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
