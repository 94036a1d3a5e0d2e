// Calibration: bringing the design's performance model onto a motor measured on the bench.
//
// The classic formulas are kept as they are; five factors scale their terms instead:
//   phi  the flux (phiM in the load-point torque constant, phiDelta in the speed and starting torque),
//   ct   the torque constant CT of the load points, on top of phi,
//   r    the hot armature resistance Rhot (in the speed and in the starting current),
//   ujb  volts added to the brush drop (additive, default 0),
//   p0   the no-load loss p0 (and so the no-load torque T0).
// With every factor at its default the engine computes exactly what the classic program did: a
// factor at its default is not applied at all (see Scaled/Shifted).
//
// The fit finds the factors that minimise the sum of squared relative errors over the measured
// points (Gauss-Newton on Eigen's QR least-squares solve, kept inside the bounds by projection).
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
  double phi = 1.0;  // flux scale
  double ct = 1.0;   // load-point torque constant scale
  double r = 1.0;    // armature resistance scale
  double ujb = 0.0;  // brush drop added, V
  double p0 = 1.0;   // no-load loss scale

  bool IsDefault() const { return phi == 1.0 && ct == 1.0 && r == 1.0 && ujb == 0.0 && p0 == 1.0; }
  friend bool operator==(const CalibrationFactors&, const CalibrationFactors&) = default;
};

// The factors by name, in the order of the struct: "phi", "ct", "r", "ujb", "p0".
inline constexpr std::array<std::string_view, 5> kFactorNames = {"phi", "ct", "r", "ujb", "p0"};
double& FactorByIndex(CalibrationFactors& f, std::size_t i);
double FactorByIndex(const CalibrationFactors& f, std::size_t i);

// Bounds of the fit. A scale outside 0.3..3 says that the design and the motor are not the same
// machine rather than that a term needs correcting. The brush drop stays between 0 and half the supply:
// a negative drop is not physical, and a larger one would leave less EMF than a brush drops.
inline constexpr double kMinScale = 0.3;
inline constexpr double kMaxScale = 3.0;

// x scaled by k; at k = 1 the value itself, so the default arithmetic stays literally the classic one.
inline R Scaled(R x, double k) { return k == 1.0 ? x : x * R(k); }
// x + dx; at dx = 0 the value itself.
inline R Shifted(R x, double dx) { return dx == 0.0 ? x : x + R(dx); }

// One measured point at the measuring voltage. A point with T = 0 is the no-load point (n0, I0),
// one with n = 0 the stall point (Ist, Tst); any other is a load point (T, n, I).
struct MeasuredPoint {
  double T = 0;  // g·cm
  double n = 0;  // r/min
  double I = 0;  // A
};
enum class PointKind { NoLoad, Stall, Load };
PointKind KindOf(const MeasuredPoint& p);

struct Measurements {
  double U = 0;  // V, one voltage for all points
  std::vector<MeasuredPoint> points;
};

// What the model needs of a design whose rated point has been computed, in the calculation model
// the record was computed in.
struct ModelConstants {
  double Un = 0, Nn = 0, P2n = 0;        // V, r/min, W
  double CT = 0;                          // g·cm/A, classic
  double p0 = 0;                          // W, classic no-load loss
  double Rhot = 0, Z = 0, ujb = 0;        // Ω, slots, V
  double p = 0, kp = 0, phiDelta = 0, N = 0;
  double Dm = 0, D2 = 0;                  // mm, cm (current density and electric loading)
  CalcModel model = CalcModel::Classic;   // the formulas the factors scale
  double kE = 0;                          // V/(r/min), the consistent model's one constant

  static ModelConstants Of(const MotorDesign& d, CalcModel model = CalcModel::Classic);
};

// One performance point of the model.
struct ModelPoint {
  double T = 0, I = 0, n = 0, P2 = 0, P1 = 0, eta = 0, AJ = 0;
};

// The performance formulas of the constants' model with the factors applied, in 64-bit arithmetic
// throughout. In the consistent model phi and ct scale its one constant (kE, and kT = kE·KP with it).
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
  double ScaledKE() const { return c_.kE * (f_.ct * f_.phi); }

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

struct CalibrationResult {
  std::optional<CalibrationFactors> factors;  // none: refused
  std::string refusal;                        // why, in the window's words
  std::vector<PointResidual> residuals;
  double rmsError = 0;  // root mean square of the relative errors
  int iterations = 0;
  std::array<bool, 5> atBound{};  // a factor that ended on a bound of the fit
};

// Why the points cannot be calibrated on (empty when they can): too few, repeated or inconsistent.
std::string CheckMeasurements(const Measurements& m);

CalibrationResult Calibrate(const ModelConstants& c, const Measurements& m);

// The residuals of the given factors without fitting.
std::vector<PointResidual> ResidualsOf(const ModelConstants& c, const CalibrationFactors& f,
                                       const Measurements& m);

// "cal.NAME=value" lines (only the factors that differ from their defaults), %.9g each.
std::string FactorLines(const CalibrationFactors& f);
// Reads one "cal.NAME" value; false when name is not a factor or the value is not a finite number in range.
bool SetFactorText(CalibrationFactors& f, std::string_view name, std::string_view value, std::string* error);

}  // namespace tessavar
