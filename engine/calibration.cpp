#include "engine/calibration.h"

#include "common/numeric_text.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <unsupported/Eigen/LevenbergMarquardt>

namespace tessavar {

namespace {

// Central differences of the relative errors: a step of about the cube root of the double precision
// leaves a truncation and a rounding error of about 1e-10 each.
constexpr double kDifferenceStep = 1e-5;
// The fit ends when a step moves no factor by more than this (relative): far below any digit shown.
constexpr double kStepTolerance = 1e-13;
// Each Levenberg-Marquardt run takes a few dozen evaluations on this nearly linear model; the cap only
// guards against data that make it wander.
constexpr int kMaxEvaluations = 4000;
// Holding a factor on a bound and letting one go again: each factor changes sides at most a few times.
constexpr int kMaxActiveSetRounds = 12;
// An error vector that cannot be computed (a factor far outside the physical range) counts as this
// large relative error, so that the step that led there is turned down.
constexpr double kUncomputableError = 1e6;

// A relative difference in measured voltage below this is the same supply setting (readings typed with
// fewer digits, or unit conversions).
constexpr double kSameVoltage = 1e-6;

// The range of a plausible bench reading: anything beyond is a typing or unit error, not a small motor.
// Torque up to 1e7 g·cm (about 1 kN·m), speed up to 1e6 r/min, current up to 1e4 A, supply up to 1e4 V;
// a value that is not 0 must be at least 1e-6 of its unit's range top (1e-3 g·cm, 1e-2 r/min, ...).
struct Plausible {
  const char* what;
  double MeasuredPoint::*field;
  double low, high;
  const char* unit;
};
constexpr Plausible kPlausible[] = {
    {"电压 U", &MeasuredPoint::U, 1e-2, 1e4, "V"},
    {"转矩 T", &MeasuredPoint::T, 1e-3, 1e7, "g·cm"},
    {"转速 n", &MeasuredPoint::n, 1e-2, 1e6, "r/min"},
    {"电流 I", &MeasuredPoint::I, 1e-6, 1e4, "A"},
};

using Vector = Eigen::VectorXd;
using Matrix = Eigen::MatrixXd;
using Index = Eigen::Index;

std::string Number(double v) { return GeneralNumber(v, 6); }

std::string PointName(const Measurements& m, std::size_t i) {
  std::string name = "第 " + std::to_string(i + 1) + " 点";
  if (m.points[i].line > 0) name += "（第 " + std::to_string(m.points[i].line) + " 行）";
  return name;
}

Vector ToVector(const CalibrationFactors& f) {
  Vector x(static_cast<Index>(kFactorCount));
  for (std::size_t i = 0; i < kFactorCount; ++i) x[static_cast<Index>(i)] = FactorByIndex(f, i);
  return x;
}

CalibrationFactors FromVector(const Vector& x) {
  CalibrationFactors f;
  for (std::size_t i = 0; i < kFactorCount; ++i) FactorByIndex(f, i) = x[static_cast<Index>(i)];
  return f;
}

// Two relative errors per point, in the order of the points.
Vector ErrorVector(const ModelConstants& c, const Vector& x, const Measurements& m) {
  const std::vector<PointResidual> residuals = ResidualsOf(c, FromVector(x), m);
  Vector r(static_cast<Index>(2 * residuals.size()));
  for (std::size_t i = 0; i < residuals.size(); ++i) {
    r[static_cast<Index>(2 * i)] = residuals[i].errorFirst;
    r[static_cast<Index>(2 * i + 1)] = residuals[i].errorI;
  }
  return r;
}

struct Bounds {
  Vector lo, hi;
  Vector Clamp(const Vector& x) const { return x.cwiseMax(lo).cwiseMin(hi); }
};

Bounds FitBounds(const ModelConstants& c, const Measurements& m) {
  Bounds b{Vector::Constant(static_cast<Index>(kFactorCount), kMinScale),
           Vector::Constant(static_cast<Index>(kFactorCount), kMaxScale)};
  const std::vector<double> voltages = m.Voltages();
  const double lowest = voltages.empty() ? c.Un : voltages.front();
  b.lo[kUjbIndex] = -c.ujb;
  b.hi[kUjbIndex] = std::max(b.lo[kUjbIndex], lowest / 2 - c.ujb);
  return b;
}

// The relative errors as a function of the free factors, the others held where they are, for Eigen's
// Levenberg-Marquardt.
struct FitProblem : Eigen::DenseFunctor<double> {
  FitProblem(const ModelConstants& c, const Measurements& m, const Vector& held, std::vector<Index> free)
      : DenseFunctor(static_cast<int>(free.size()), static_cast<int>(2 * m.points.size())),
        c_(c), m_(m), held_(held), free_(std::move(free)) {}

  Vector Full(const Vector& x) const {
    Vector full = held_;
    for (std::size_t k = 0; k < free_.size(); ++k) full[free_[k]] = x[static_cast<Index>(k)];
    return full;
  }
  int operator()(const Vector& x, Vector& errors) const {
    errors = ErrorVector(c_, Full(x), m_);
    for (Index i = 0; i < errors.size(); ++i) {
      if (!std::isfinite(errors[i])) errors[i] = kUncomputableError;
    }
    return 0;
  }
  int df(const Vector& x, Matrix& jac) const {
    jac.resize(values(), inputs());
    Vector up(values()), down(values());
    for (Index j = 0; j < x.size(); ++j) {
      const double h = kDifferenceStep * std::max(1.0, std::fabs(x[j]));
      Vector moved = x;
      moved[j] = x[j] + h;
      (*this)(moved, up);
      moved[j] = x[j] - h;
      (*this)(moved, down);
      jac.col(j) = (up - down) / (2 * h);
    }
    return 0;
  }

  const ModelConstants& c_;
  const Measurements& m_;
  Vector held_;
  std::vector<Index> free_;
};

// The Jacobian of the relative errors in the given factors at x.
Matrix JacobianAt(const ModelConstants& c, const Measurements& m, const Vector& x, const std::vector<Index>& columns) {
  FitProblem problem(c, m, x, columns);
  Vector sub(static_cast<Index>(columns.size()));
  for (std::size_t k = 0; k < columns.size(); ++k) sub[static_cast<Index>(k)] = x[columns[k]];
  Matrix jac;
  problem.df(sub, jac);
  return jac;
}

double Cost(const Vector& r) { return r.allFinite() ? r.squaredNorm() : INFINITY; }

// Levenberg-Marquardt on the free factors from x; returns the factors reached, iterations added.
Vector FitFree(const ModelConstants& c, const Measurements& m, const Vector& x, const std::vector<Index>& free,
               int* iterations) {
  if (free.empty()) return x;
  FitProblem problem(c, m, x, free);
  Eigen::LevenbergMarquardt<FitProblem> lm(problem);
  lm.setXtol(kStepTolerance);
  lm.setFtol(kStepTolerance);
  lm.setMaxfev(kMaxEvaluations);
  Vector sub(static_cast<Index>(free.size()));
  for (std::size_t k = 0; k < free.size(); ++k) sub[static_cast<Index>(k)] = x[free[k]];
  lm.minimize(sub);
  *iterations += static_cast<int>(lm.iterations());
  return problem.Full(sub);
}

}  // namespace

namespace {

// The factors in index order; an index past the last names the last.
constexpr double CalibrationFactors::*kFactorMembers[] = {
    &CalibrationFactors::phi, &CalibrationFactors::ct, &CalibrationFactors::r, &CalibrationFactors::ujb,
    &CalibrationFactors::p0};

double CalibrationFactors::*FactorMember(std::size_t i) {
  return kFactorMembers[std::min(i, std::size(kFactorMembers) - 1)];
}

}  // namespace

double& FactorByIndex(CalibrationFactors& f, std::size_t i) { return f.*FactorMember(i); }

double FactorByIndex(const CalibrationFactors& f, std::size_t i) { return f.*FactorMember(i); }

std::vector<std::size_t> FittedFactors(CalcModel model) {
  if (model == CalcModel::Consistent) return {0, 2, 3, 4};
  return {0, 1, 2, 3, 4};
}

PointKind KindOf(const MeasuredPoint& p) {
  if (p.T == 0) return PointKind::NoLoad;
  if (p.n == 0) return PointKind::Stall;
  return PointKind::Load;
}

bool SameVoltage(double a, double b) { return std::fabs(a - b) <= kSameVoltage * std::max(std::fabs(a), std::fabs(b)); }

std::vector<double> Measurements::Voltages() const {
  std::vector<double> out;
  for (const MeasuredPoint& p : points) {
    if (std::none_of(out.begin(), out.end(), [&](double u) { return SameVoltage(u, p.U); })) out.push_back(p.U);
  }
  std::sort(out.begin(), out.end());
  return out;
}

ModelConstants ModelConstants::Of(const MotorDesign& d, CalcModel model) {
  ModelConstants c;
  c.model = model;
  c.kE = d.kE;
  c.Un = d.Un;
  c.Nn = d.Nn;
  c.P2n = d.P2n;
  c.CT = d.CT;
  c.p0 = d.p0;
  c.Rhot = d.Rhot;
  c.Z = d.Z;
  c.ujb = d.ujb;
  c.p = d.p;
  c.kp = d.kp;
  c.phiDelta = d.phiDelta;
  c.N = d.N;
  c.Dm = d.Dm;
  c.D2 = d.D2;
  return c;
}

// The classic formulas of the performance point (steps 10-25) in the same order, factors applied;
// the consistent model's where they differ (one conversion kPowerTorque, one torque constant
// kT = kE·KP, one resistance, the shaft torque at standstill kT·Ist − T0).
double CalibratedModel::T0() const {
  if (Consistent()) return c_.p0 * f_.p0 * kPowerTorque / c_.Nn;
  return c_.p0 * f_.p0 / c_.Nn / 1.0273 * 1e5;
}
double CalibratedModel::I0() const { return CurrentAt(0); }
double CalibratedModel::CurrentAt(double T) const {
  if (Consistent()) return (T0() + T) / ScaledKT();
  return (T0() + T) / (c_.CT * (f_.ct * f_.phi));
}
double CalibratedModel::Ist(double U) const { return (U - (c_.ujb + f_.ujb)) / (c_.Rhot * f_.r); }
double CalibratedModel::Tst(double U) const {
  if (Consistent()) return ScaledKT() * Ist(U) - T0();
  return c_.p * c_.N * c_.kp * (c_.phiDelta * f_.phi) / 4 / kPi / 9.81 / 1000 * Ist(U);
}
double CalibratedModel::SpeedAt(double I, double U) const {
  if (Consistent()) return (U - I * (c_.Rhot * f_.r) - (c_.ujb + f_.ujb)) / ScaledKE();
  return 120 * (U - I * (c_.Rhot * f_.r) * (4.0 / 3 / c_.Z + 0.5) - (c_.ujb + f_.ujb)) * 1e8 / c_.p / c_.kp /
         (c_.phiDelta * f_.phi) / c_.N;
}

ModelPoint CalibratedModel::PointAt(double T, double U) const {
  ModelPoint p;
  p.T = T;
  p.I = CurrentAt(T);
  p.n = SpeedAt(p.I, U);
  p.P2 = T * p.n / PowerTorque();
  p.P1 = U * p.I;
  p.eta = p.P2 / p.P1;
  const double J = 2 * p.I / kPi / (c_.Dm * c_.Dm);
  const double Aload = p.I * c_.N / 2 / kPi / c_.D2;
  p.AJ = J * Aload;
  return p;
}

std::vector<PointResidual> ResidualsOf(const ModelConstants& c, const CalibrationFactors& f,
                                       const Measurements& m) {
  const CalibratedModel model(c, f);
  std::vector<PointResidual> out;
  for (const MeasuredPoint& p : m.points) {
    PointResidual r;
    r.kind = KindOf(p);
    r.measured = p;
    switch (r.kind) {
      case PointKind::NoLoad:
        r.modelI = model.I0();
        r.modelFirst = model.SpeedAt(r.modelI, p.U);
        break;
      case PointKind::Stall:
        r.modelI = model.Ist(p.U);
        r.modelFirst = model.Tst(p.U);
        break;
      case PointKind::Load:
        r.modelI = model.CurrentAt(p.T);
        r.modelFirst = model.SpeedAt(r.modelI, p.U);
        break;
    }
    const double first = r.kind == PointKind::Stall ? p.T : p.n;
    r.errorFirst = (r.modelFirst - first) / first;
    r.errorI = (r.modelI - p.I) / p.I;
    out.push_back(r);
  }
  return out;
}

double RmsPercent(const std::vector<PointResidual>& residuals) {
  double n0 = 0, anyN = 0, ist = 0;
  for (const PointResidual& p : residuals) {
    anyN = std::max(anyN, p.measured.n);
    if (p.kind == PointKind::NoLoad) n0 = std::max(n0, p.measured.n);
    if (p.kind == PointKind::Stall) ist = std::max(ist, p.measured.I);
  }
  const double speedRef = n0 > 0 ? n0 : anyN;
  double sum = 0;
  std::size_t count = 0;
  for (const PointResidual& p : residuals) {
    if (p.kind != PointKind::Stall && speedRef > 0) {
      const double e = (p.modelFirst - p.measured.n) / speedRef;
      sum += e * e;
      ++count;
    }
    if (ist > 0) {
      const double e = (p.modelI - p.measured.I) / ist;
      sum += e * e;
      ++count;
    }
  }
  return count ? 100 * std::sqrt(sum / static_cast<double>(count)) : 0;
}

std::string ImplausibleValue(const MeasuredPoint& p) {
  for (const Plausible& q : kPlausible) {
    const double v = p.*q.field;
    if (!std::isfinite(v)) return std::string(q.what) + "不是有限的数。";
    const double size = std::fabs(v);
    if (size != 0 && (size < q.low || size > q.high)) {
      return std::string(q.what) + " = " + Number(v) + " " + q.unit + " 不像实测值（应在 " + Number(q.low) + " 到 " +
             Number(q.high) + " " + q.unit + " 之间），请检查数值和单位。";
    }
  }
  return {};
}

std::string CheckMeasurements(const Measurements& m, std::size_t fitted) {
  if (m.points.empty()) return "没有测量点。";
  for (std::size_t i = 0; i < m.points.size(); ++i) {
    const MeasuredPoint& p = m.points[i];
    if (std::isfinite(p.U) && p.U <= 0) return PointName(m, i) + "：测量电压 U 必须大于 0 V。";
    if (std::isfinite(p.T) && std::isfinite(p.n) && (p.T < 0 || p.n < 0 || p.I < 0)) {
      return PointName(m, i) + "：转矩、转速和电流都不能为负。";
    }
    if (std::string why = ImplausibleValue(p); !why.empty()) return PointName(m, i) + "：" + why;
    if (p.T == 0 && p.n == 0) return PointName(m, i) + "：转矩和转速不能同时为 0。";
    if (p.I == 0) return PointName(m, i) + "：电流必须大于 0。";
  }
  // Per voltage: at most one no-load and one stall point, and the points in the order physics puts them.
  bool anyStall = false;
  for (const double U : m.Voltages()) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < m.points.size(); ++i) {
      if (SameVoltage(m.points[i].U, U)) at.push_back(i);
    }
    std::optional<std::size_t> noLoad, stall;
    for (std::size_t i : at) {
      const PointKind kind = KindOf(m.points[i]);
      if (kind == PointKind::NoLoad) {
        if (noLoad) return "U = " + Number(U) + " V 的空载点（T = 0）只能有一个，" + PointName(m, i) + "是第二个。";
        noLoad = i;
      }
      if (kind == PointKind::Stall) {
        if (stall) return "U = " + Number(U) + " V 的堵转点（n = 0）只能有一个，" + PointName(m, i) + "是第二个。";
        stall = i;
      }
    }
    anyStall = anyStall || stall.has_value();
    if (noLoad && stall && m.points[*noLoad].I >= m.points[*stall].I) {
      return PointName(m, *noLoad) + "：空载电流 " + Number(m.points[*noLoad].I) + " A 不小于同一电压下" +
             PointName(m, *stall) + "的堵转电流 " + Number(m.points[*stall].I) + " A，测量点不一致。";
    }
    for (std::size_t i : at) {
      const MeasuredPoint& p = m.points[i];
      if (KindOf(p) != PointKind::Load) continue;
      if (stall) {
        const MeasuredPoint& s = m.points[*stall];
        if (p.T >= s.T) return PointName(m, i) + "的转矩不小于同一电压下的堵转转矩，测量点不一致。";
        if (p.I > s.I) {
          return PointName(m, *stall) + "：堵转电流 " + Number(s.I) + " A 小于同一电压下" + PointName(m, i) +
                 "的负载电流 " + Number(p.I) + " A，测量点不一致（堵转点是否测热了或测错了？）。";
        }
      }
      if (noLoad) {
        const MeasuredPoint& o = m.points[*noLoad];
        if (p.I <= o.I) return PointName(m, i) + "的电流不大于同一电压下的空载电流，测量点不一致。";
        if (p.n >= o.n) {
          return PointName(m, *noLoad) + "：空载转速 " + Number(o.n) + " r/min 低于同一电压下" + PointName(m, i) +
                 "的负载转速 " + Number(p.n) + " r/min（转速不小于空载转速），测量点不一致。";
        }
      }
      for (std::size_t j : at) {
        const MeasuredPoint& q = m.points[j];
        if (KindOf(q) != PointKind::Load || q.T <= p.T) continue;
        if (q.I < p.I || q.n > p.n) {
          return PointName(m, j) + "的转矩比" + PointName(m, i) + "大，电流却更小或转速更高，测量点不一致。";
        }
      }
    }
  }
  if (!anyStall) return "缺少堵转点（n = 0，测堵转电流和堵转转矩）：没有它，磁通、电阻和电刷压降无法分开。";
  if (m.points.size() < fitted + 1) {
    return "测量点太少：拟合 " + std::to_string(fitted) + " 个系数至少需要 " + std::to_string(fitted + 1) + " 个点，现有 " +
           std::to_string(m.points.size()) + " 个。";
  }
  return {};
}

CalibrationResult Calibrate(const ModelConstants& c, const Measurements& m) {
  CalibrationResult result;
  result.model = c.model;
  result.fitted = FittedFactors(c.model);
  if (std::string why = CheckMeasurements(m, result.fitted.size()); !why.empty()) {
    result.refusal = std::move(why);
    return result;
  }
  const Bounds bounds = FitBounds(c, m);
  Vector x = bounds.Clamp(ToVector(CalibrationFactors{}));
  if (!ErrorVector(c, x, m).allFinite()) {
    result.refusal = "设计的性能数据不完整（没有算出额定点），无法校准；请先完成一次设计计算。";
    return result;
  }
  std::vector<Index> fitted;
  for (std::size_t i : result.fitted) fitted.push_back(static_cast<Index>(i));
  {
    const Matrix jac = JacobianAt(c, m, x, fitted);
    Eigen::ColPivHouseholderQR<Matrix> qr(jac);
    qr.setThreshold(1e-9);
    if (!jac.allFinite() || qr.rank() < static_cast<Index>(fitted.size())) {
      result.refusal = "这些测量点不足以确定全部 " + std::to_string(fitted.size()) +
                       " 个校准系数：负载点（或空载点）的转矩须至少有两个不同的值。";
      return result;
    }
  }

  // Levenberg-Marquardt on the free factors; one that leaves its bounds is held on the nearest bound
  // and the rest fitted again; one held whose descent points back inside is let go again.
  std::vector<bool> held(kFactorCount, false);
  Vector best = x;
  double bestCost = Cost(ErrorVector(c, x, m));
  for (int round = 0; round < kMaxActiveSetRounds; ++round) {
    std::vector<Index> free;
    for (Index j : fitted) {
      if (!held[static_cast<std::size_t>(j)]) free.push_back(j);
    }
    const Vector reached = FitFree(c, m, x, free, &result.iterations);
    bool left = false;
    for (Index j : free) {
      if (reached[j] < bounds.lo[j] || reached[j] > bounds.hi[j]) {
        held[static_cast<std::size_t>(j)] = true;
        left = true;
      }
    }
    x = bounds.Clamp(reached);
    const double cost = Cost(ErrorVector(c, x, m));
    if (cost < bestCost) {
      best = x;
      bestCost = cost;
    }
    if (left) continue;
    // Converged inside: let go a held factor whose gradient points inwards.
    const Vector r = ErrorVector(c, x, m);
    const Matrix jac = JacobianAt(c, m, x, fitted);
    const Vector gradient = jac.transpose() * r;
    bool released = false;
    for (std::size_t k = 0; k < fitted.size(); ++k) {
      const Index j = fitted[k];
      if (!held[static_cast<std::size_t>(j)]) continue;
      const bool inwards = (x[j] <= bounds.lo[j] && gradient[static_cast<Index>(k)] < 0) ||
                           (x[j] >= bounds.hi[j] && gradient[static_cast<Index>(k)] > 0);
      if (inwards) {
        held[static_cast<std::size_t>(j)] = false;
        released = true;
      }
    }
    if (!released) break;
  }
  x = best;

  result.factors = FromVector(x);
  result.residuals = ResidualsOf(c, *result.factors, m);
  result.rmsPercent = RmsPercent(result.residuals);
  for (Index j : fitted) {
    result.atBound[static_cast<std::size_t>(j)] = x[j] <= bounds.lo[j] || x[j] >= bounds.hi[j];
  }
  // Standard errors: s²·(JᵀJ)⁻¹ at the optimum, s² the sum of squares over m − k.
  const Vector r = ErrorVector(c, x, m);
  const Matrix jac = JacobianAt(c, m, x, fitted);
  const double dof = static_cast<double>(r.size()) - static_cast<double>(fitted.size());
  const double variance = dof > 0 ? r.squaredNorm() / dof : NAN;
  const Matrix covariance = variance * (jac.transpose() * jac).completeOrthogonalDecomposition().pseudoInverse();
  for (std::size_t k = 0; k < fitted.size(); ++k) {
    const double v = covariance(static_cast<Index>(k), static_cast<Index>(k));
    result.standardError[static_cast<std::size_t>(fitted[k])] = v >= 0 ? std::sqrt(v) : NAN;
  }
  return result;
}

std::string FactorLines(const CalibrationFactors& f) {
  std::string out;
  for (std::size_t i = 0; i < kFactorCount; ++i) {
    const double v = FactorByIndex(f, i);
    if (v == FactorByIndex(CalibrationFactors{}, i)) continue;
    out += "cal." + std::string(kFactorNames[i]) + "=" + G9(v) + "\n";
  }
  return out;
}

bool SetFactorText(CalibrationFactors& f, std::string_view name, std::string_view value, std::string* error) {
  const auto it = std::find(kFactorNames.begin(), kFactorNames.end(), name);
  const auto fail = [&](std::string message) {
    if (error) *error = std::move(message);
    return false;
  };
  if (it == kFactorNames.end()) return fail("unknown factor \"cal." + std::string(name) + "\" (phi, ct, r, ujb, p0)");
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  const std::optional<double> parsed = ParseStrictNumber(value);
  if (!parsed) {
    return fail("cal." + std::string(name) + " must be a number, not \"" + std::string(value) + "\"");
  }
  const double v = *parsed;
  const std::size_t i = static_cast<std::size_t>(it - kFactorNames.begin());
  if (i != kUjbIndex && (v < kMinScale || v > kMaxScale)) {
    return fail("cal." + std::string(name) + " must lie between 0.3 and 3");
  }
  FactorByIndex(f, i) = v;
  return true;
}

std::string FactorsOutsideBounds(const ModelConstants& c, const CalibrationFactors& f, std::size_t* factor) {
  if (c.model == CalcModel::Consistent && f.ct != 1.0) {
    if (factor) *factor = kCtIndex;
    return "cal.ct must be 1 in the consistent model (its one torque constant is scaled by cal.phi)";
  }
  const double drop = c.ujb + f.ujb;
  if (f.ujb != 0 && !(drop >= 0 && drop <= c.Un / 2)) {
    if (factor) *factor = kUjbIndex;
    return "cal.ujb=" + G9(f.ujb) + " puts the brush drop at " + Number(drop) + " V, outside 0 .. " +
           Number(c.Un / 2) + " V (half the rated voltage, the fit's own bounds)";
  }
  return {};
}

}  // namespace tessavar
