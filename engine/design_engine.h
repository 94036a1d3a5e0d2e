// DesignEngine: owns the design record and runs the design routines on it.
//
// Routines take no arguments and return nothing, as in the classic program: they read and write the
// record and reach the boxes, the picture box and the sheet files through the ports. Each statement
// runs on its own (Step): a failing one is skipped and leaves its target unchanged.
#pragma once

#include <bitset>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/calc_model.h"
#include "engine/calibration.h"
#include "engine/checked.h"
#include "engine/materials.h"
#include "engine/motor_design.h"
#include "engine/ports.h"

namespace tessavar {

struct DesignBox;

// Names of the temporary sheet files and their channel numbers.
inline constexpr const char* kSheetFile = "vokt1.tmp";
inline constexpr const char* kPointFile = "vokt2.tmp";
inline constexpr int kSheetChannel = 9;
inline constexpr int kPointChannel = 10;

class DesignEngine {
 public:
  enum class RunOutcome { Stopped, HandedOver };

  explicit DesignEngine(EnginePorts ports = {});

  MotorDesign& design() { return d_; }
  const MotorDesign& design() const { return d_; }
  EnginePorts& ports() { return ports_; }
  // Factors that bring the performance point onto bench measurements; all at their defaults the
  // classic formulas run unchanged. They take effect at the next rated point.
  const CalibrationFactors& calibration() const { return calibration_; }
  void SetCalibration(const CalibrationFactors& f) { calibration_ = f; }
  // The library whose steels give the lamination curves; none: the classic curves built in (which
  // the shipped library holds unchanged).
  void SetMaterials(std::shared_ptr<const MaterialLibrary> library) { materials_ = std::move(library); }
  const MaterialLibrary* materials() const { return materials_.get(); }
  // The calculation model of the next design run (classic unless set); see engine/calc_model.h.
  CalcModel model() const { return model_; }
  void SetModel(CalcModel m) { model_ = m; }
  // The model the current design computes in: the one set when its input stage began (its
  // recalculations, chosen torques and chart stay in it, so they match its rated point).
  CalcModel RunModel() const { return runModel_; }

  // Input checks, magnetic circuit, working point, defaults, winding and sheet. The caller hides the
  // input window and shows the performance window when the outcome is HandedOver.
  RunOutcome RunInputStage();
  void LaminationH();
  void EvaluateCircuit();
  void SolveWorkingPoint();
  // The working-point search steps through every gauss from the remanence down instead of skipping
  // the steps that cannot balance the circuit, before and after the ones that can (the results are
  // the same; for comparisons).
  void UseFullSearch(bool full) { fullSearch_ = full; }

  void ReadWindingOverrides();
  void DesignWinding();
  static float InsulationAllowance(float d);

  void CalcPerformancePoint();
  void WriteDesignSheet();
  void ShowDesignSheet();
  void CalcChosenTorquePoint();
  void DrawWorkingCharacteristics();

  // The points of the last chart sweep, in order (150 or 151; the 151st is not drawn).
  struct ChartPoint {
    float T2, eta, P2, AJ, n, I;
  };
  const std::vector<ChartPoint>& LastChartPoints() const { return chartPoints_; }

  // The record as the last rated-point calculation of the current design left it (the design rules
  // read the rated point from here, since chosen torques and the chart overwrite the point fields);
  // nullptr until a design run has reached its rated point, and again from the start of each run.
  const MotorDesign* RatedRecord() const { return rated_ ? &*rated_ : nullptr; }
  // Whether the last sheet step ended the run because the rated point's speed came out at 0 r/min
  // or less (the report has been given; there is no sheet and no rated record).
  bool RatedPointRefused() const { return ratedPointRefused_; }

  // Fields assigned so far by a completed statement (offsets into MotorDesign).
  bool WasTouched(const void* field) const;
  // "name=value" lines of every touched field, sorted by name (the batch command's dump).
  std::string DumpTouchedFields() const;

 private:
  // One statement: runs f, swallowing a StepFailure. Returns whether it completed.
  template <class F>
  bool Step(F&& f) {
    try {
      f();
      return true;
    } catch (const StepFailure&) {
      ++failedSteps_;
      return false;
    }
  }
  // Stores a value at the field's width and records the field as touched; throws on failure.
  void Set(float& field, R value) {
    field = F32(value);
    Touch(&field);
  }
  void Set(int16_t& field, R value);
  void SetText(std::string& field, std::string value);
  template <class E>
  void SetOption(E& field, E value) {
    field = value;
    Touch(&field);
  }
  // (Inline: every formula step ends here, a chart's sweep some thousands of times.) A field set
  // again is marked already: only reading the mark then keeps the steps of a sweep from waiting on
  // one another's stores to the same word of marks.
  void Touch(const void* field) {
    const auto at = static_cast<std::size_t>(static_cast<const char*>(field) - reinterpret_cast<const char*>(&d_));
    if (!touched_[at]) [[unlikely]] touched_[at] = true;
  }

  // Box texts through the field port.
  std::string Text(std::string_view control) const;
  void SetBoxText(std::string_view control, const std::string& text);
  // ValOf of a box text; throws StepFailure when the number overflows.
  R BoxValue(std::string_view control) const;
  void Yield();

  bool Report(InputReport report);  // presents it; returns report.stops

  // Helpers of the input stage and the magnetic circuit.
  // (input-stage helpers: declared here)
  // Reads the box into a real field that must be above 0 and not above the box's max; false (after
  // the box's refusal) when it is not.
  bool PassesCheck(const DesignBox& box, float& field);
  bool PassesInputChecks();  // Step 0 and the 29 check rows; false after a stopping report
  bool PassesPoleCheck();
  bool PassesEfficiencyCheck();
  bool PassesGradeCheck();
  bool PassesSegmentCheck();
  bool PassesSlotChecks();
  bool PassesGeometryChecks();  // magnet thickness, yoke height, tooth width above 0
  void ComputeMagnetDiameters();
  void ComputeLengthAndPoleArea();
  void ComputeArmatureGeometry();
  void ComputeToothWidth();
  void ComputeCarterAndMagnetPath();
  void FillPerformanceDefaults();
  bool StepsMoveOneWay(const MotorDesign& d) const;
  std::span<const CurveSegment> LaminationCurve() const;
  bool LaminationCurveNeverFalls() const;
  std::optional<float> FirstStepThatCanBalance(float last);
  bool EndWithLastStep(float last);
  void StepDownToBalance(float last, bool monotone);

  // Helpers of the winding, performance point, sheet, chosen torque and chart.
  // (sheet and chart helpers: declared here)
  void CalcDesignConstants();                   // the one-time part of a performance point
  void CalcPointAt(bool rated);  // the point at T2 (not 0), rated or not as its torque is
  void CalcPointQuantities();
  R SpeedAt(float current) const;
  bool Consistent() const { return runModel_ == CalcModel::Consistent; }
  R RatedTorque() const;  // the rated torque from P2n and Nn by the model's conversion
  std::optional<float> RatedTorque32();  // as a point's torque holds it; none when it cannot be formed
  void CalcPointLosses();  // kT/kE-free part of the power balance at the point just computed
  void WriteModelBlock();
  std::string_view FluxUnit() const;  // the consistent sheet's constants, flux densities and balance
  OutputSurface& Surface();  // the picture box, or a do-nothing one
  void PictureLine(const std::string& text);
  void ChannelLine(int channel, std::string text);  // text and CR LF
  MagnetShape ShownMagnetShape() const;  // the option states as the input window shows them
  MagnetMaterial ShownMagnetMaterial() const;
  SlotShape ShownSlotShape() const;
  void CalcCommutation();
  void RefuseRatedPoint();
  void PrintDesignSummary();
  void WriteSheetHead();
  std::string MagnetPieces() const;
  void WriteSlotSection();
  void WriteSheetResults();
  void ReportUnreadable(const std::string& file);
  std::string ChosenTorquePrompt() const;
  struct ChartSweep;
  void SweepTorque(ChartSweep& sweep);
  void DrawTorqueAxisLabels();
  void DrawGridAndValueLabels(const ChartSweep& sweep);
  void DrawValueAxes();
  void DrawCurves(const ChartSweep& sweep);

  MotorDesign d_;
  EnginePorts ports_;
  NullSurface noSurface_;  // drawn on when ports_.surface is null; one per engine, so runs on
                           // several threads share no state
  // One bit per byte offset into MotorDesign: set once a statement assigning that field completed.
  std::bitset<sizeof(MotorDesign)> touched_;
  long failedSteps_ = 0;     // statements skipped so far (the search's shortcut checks its probes)
  bool fullSearch_ = false;  // see UseFullSearch
  std::vector<ChartPoint> chartPoints_;
  CalibrationFactors calibration_;
  std::shared_ptr<const MaterialLibrary> materials_;
  CalcModel model_ = CalcModel::Classic;
  CalcModel runModel_ = CalcModel::Classic;
  std::optional<MotorDesign> rated_;
  bool ratedPointRefused_ = false;
  // Which of the refusal's figures the last performance point formed: the rated torque when it was
  // computed there, the starting torque when its statement completed.
  struct RatedPointFigures {
    bool torqueFormed = false;
    bool startTorqueFormed = false;
  } ratedPoint_;
};

}  // namespace tessavar
