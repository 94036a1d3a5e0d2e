// Calibration: bringing the design's performance model onto a motor measured on the bench.
//
// The model's formulas are kept as they are; five factors scale their terms instead:
//   phi  the flux (phiM in the load-point torque constant, phiDelta in the speed and starting torque),
//   ct   the torque constant CT of the load points, on top of phi (classic model only: the consistent
//        model has one torque constant kT = kE·KP, which phi scales, and ct stays 1 there),
//   r    the hot armature resistance Rhot (in the speed and in the starting current),
//   ujb  volts added to the brush drop (additive, default 0),
//   p0   the no-load loss p0 (and so the no-load torque T0).
// With every factor at its default the engine computes exactly what the classic program did: a
// factor at its default is not applied at all (see Scaled/Shifted).
//
// The points may be measured at several voltages: each is computed at its own voltage with the
// design's brush drop (the ujb the design has at its rated voltage) and the winding as designed.
// The fit finds the factors that minimise the sum of squared relative errors over the measured
// points (Eigen's Levenberg-Marquardt on the free factors; a factor that would leave its bounds is held
// on the bound and the rest fitted again), then states how well they are known (standard errors from
// the Jacobian at the optimum) and how well the model fits (rms, see CalibrationResult).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/calc_model.h"
#include "engine/checked.h"
#include "engine/motor_design.h"

namespace tessavar {

struct CalibrationFactors {
  double phi = 1.0;  // flux scale, -
  double ct = 1.0;   // load-point torque constant scale, -
  double r = 1.0;    // armature resistance scale, -
  double ujb = 0.0;  // brush drop added, V
  double p0 = 1.0;   // no-load loss scale, -

  bool IsDefault() const { return phi == 1.0 && ct == 1.0 && r == 1.0 && ujb == 0.0 && p0 == 1.0; }
  friend bool operator==(const CalibrationFactors&, const CalibrationFactors&) = default;
};

// The factors by name, in the order of the struct: "phi", "ct", "r", "ujb", "p0".
inline constexpr std::array<std::string_view, 5> kFactorNames = {"phi", "ct", "r", "ujb", "p0"};
inline constexpr std::size_t kFactorCount = kFactorNames.size();
inline constexpr std::size_t kCtIndex = 1;
inline constexpr std::size_t kUjbIndex = 3;
double& FactorByIndex(CalibrationFactors& f, std::size_t i);
double FactorByIndex(const CalibrationFactors& f, std::size_t i);

// The factors a model's fit holds, in index order: all five in the classic model; phi, r, ujb, p0 in
// the consistent one (its one torque constant leaves nothing for ct to scale apart from phi).
std::vector<std::size_t> FittedFactors(CalcModel model);

// Bounds of the fit. A scale outside 0.3..3 says that the design and the motor are not the same
// machine rather than that a term needs correcting. The brush drop (design's ujb + added) stays between
// 0 and half the lowest supply: a negative drop is not physical, and a larger one would leave less EMF
// than the brushes drop.
inline constexpr double kMinScale = 0.3;
inline constexpr double kMaxScale = 3.0;

// x scaled by k; at k = 1 the value itself, so the default arithmetic stays literally the classic one.
inline R Scaled(R x, double k) { return k == 1.0 ? x : x * R(k); }
// x + dx; at dx = 0 the value itself.
inline R Shifted(R x, double dx) { return dx == 0.0 ? x : x + R(dx); }

// One measured point. A point with T = 0 is a no-load point (n0, I0), one with n = 0 a stall point
// (Ist, Tst); any other is a load point (T, n, I).
struct MeasuredPoint {
  double U = 0;   // supply, V
  double T = 0;   // load torque, g·cm
  double n = 0;   // speed, r/min
  double I = 0;   // current, A
  int line = 0;   // line of the file it was read from; 0: typed
};
enum class PointKind { NoLoad, Stall, Load };
PointKind KindOf(const MeasuredPoint& p);

struct Measurements {
  std::vector<MeasuredPoint> points;
  // The distinct voltages, lowest first (two voltages within 1e-6 relative count as one).
  std::vector<double> Voltages() const;
};

// Whether two measured voltages are the same setting.
bool SameVoltage(double a, double b);

// What the model needs of a design whose rated point has been computed (without factors), in the
// calculation model the record was computed in.
struct ModelConstants {
  CalcModel model = CalcModel::Classic;
  double Un = 0, Nn = 0, P2n = 0;         // V, r/min, W
  double CT = 0;                          // g·cm/A, the classic load-point torque constant
  double p0 = 0;                          // W, no-load loss
  double Rhot = 0, Z = 0, ujb = 0;        // Ω, slots, V (the brush drop at the rated voltage)
  double p = 0, kp = 0, phiDelta = 0, N = 0;  // poles, pitch factor, Mx, conductors
  double Dm = 0, D2 = 0;                  // mm, cm (current density and electric loading)
  double kE = 0;                          // V/(r/min), the consistent model's one constant

  static ModelConstants Of(const MotorDesign& d, CalcModel model = CalcModel::Classic);
};

// One performance point of the model.
struct ModelPoint {
  double T = 0;    // g·cm
  double I = 0;    // A
  double n = 0;    // r/min
  double P2 = 0;   // W
  double P1 = 0;   // W
  double eta = 0;  // -
  double AJ = 0;   // A/cm·A/mm²
};

// The performance formulas of the constants' model with the factors applied, in 64-bit arithmetic
// throughout. In the consistent model phi scales its constant kE (and kT = kE·KP with it); ct, which
// scales the torque constant kT on top as it scales CT in the classic model, is held at 1 there by
// the fit and refused otherwise (FactorsOutsideBounds), so the model keeps its one constant.
class CalibratedModel {
 public:
  CalibratedModel(const ModelConstants& c, const CalibrationFactors& f) : c_(c), f_(f) {}

  double T0() const;            // no-load torque, g·cm
  double I0() const;            // no-load current, A
  double Ist(double U) const;   // starting current, A
  double Tst(double U) const;   // starting torque, g·cm
  double CurrentAt(double T) const;
  double SpeedAt(double I, double U) const;
  ModelPoint PointAt(double T, double U) const;
  double RatedTorque() const { return PowerTorque() * c_.P2n / c_.Nn; }

 private:
  bool Consistent() const { return c_.model == CalcModel::Consistent; }
  double PowerTorque() const { return Consistent() ? kPowerTorque : 97500; }  // W at r/min to g·cm
  double ScaledKE() const { return c_.kE * f_.phi; }
  double ScaledKT() const { return ScaledKE() * kPowerTorque * f_.ct; }

  ModelConstants c_;
  CalibrationFactors f_;
};

// Each measured point against the calibrated model: the two measured values of its kind
// (no-load: n, I; stall: T, I; load: n, I at its torque), the model's values, relative errors.
struct PointResidual {
  PointKind kind = PointKind::Load;
  MeasuredPoint measured;
  double modelFirst = 0, modelI = 0;  // first: n (no-load, load) or T (stall)
  double errorFirst = 0, errorI = 0;  // (model - measured) / measured
};

// Above this rms (in %) the model does not describe the points: the fit says so.
inline constexpr double kPoorFitPercent = 2.0;

struct CalibrationResult {
  std::optional<CalibrationFactors> factors;  // none: refused
  std::string refusal;                        // why, in the window's words
  CalcModel model = CalcModel::Classic;
  std::vector<std::size_t> fitted;            // indices of the fitted factors
  std::vector<PointResidual> residuals;
  // Root mean square, in %, of every speed residual over the highest measured no-load speed (with no
  // no-load point, the highest measured speed) and every current residual over the highest measured
  // stall current.
  double rmsPercent = 0;
  // Standard error of each factor (by index; 0 for one not fitted): the square roots of the diagonal
  // of s²·(JᵀJ)⁻¹, J the Jacobian of the relative errors at the optimum, s² their sum of squares over
  // m − k (m errors, k fitted factors).
  std::array<double, 5> standardError{};
  int iterations = 0;
  std::array<bool, 5> atBound{};  // a factor that ended on a bound of the fit
  bool PoorFit() const { return rmsPercent > kPoorFitPercent; }
};

// Why a point cannot be a bench reading (empty when it can): a value far outside anything a small
// motor shows is a typing or unit error.
std::string ImplausibleValue(const MeasuredPoint& p);

// Why the points cannot be calibrated on (empty when they can): too few, repeated or inconsistent.
// fitted: how many factors the fit holds.
std::string CheckMeasurements(const Measurements& m, std::size_t fitted = kFactorCount);

CalibrationResult Calibrate(const ModelConstants& c, const Measurements& m);

// The residuals of the given factors without fitting.
std::vector<PointResidual> ResidualsOf(const ModelConstants& c, const CalibrationFactors& f,
                                       const Measurements& m);
// rmsPercent of CalibrationResult for these residuals.
double RmsPercent(const std::vector<PointResidual>& residuals);

// "cal.NAME=value" lines (only the factors that differ from their defaults), %.9g each.
std::string FactorLines(const CalibrationFactors& f);
// Reads one "cal.NAME" value; false when name is not a factor or the value is not a finite number in range.
bool SetFactorText(CalibrationFactors& f, std::string_view name, std::string_view value, std::string* error);
// Why factors from a file cannot be applied to a design of these constants (empty when they can): the
// fit's own bounds (the brush drop within 0 .. Un/2), and ct = 1 in the consistent model. *factor is
// set to the index of the factor at fault.
std::string FactorsOutsideBounds(const ModelConstants& c, const CalibrationFactors& f, std::size_t* factor);

}  // namespace tessavar
