#include "engine/calibration.h"

#include "common/numeric_text.h"

#include <Eigen/Dense>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace tessavar {

namespace {

constexpr std::size_t kFactorCount = kFactorNames.size();
// Gauss-Newton converges in a handful of steps on this nearly linear model; the cap only guards
// against data that make it wander.
constexpr int kMaxIterations = 200;
// Relative step of the forward differences: about the square root of the double precision.
constexpr double kDifferenceStep = 1e-7;

using Vector = Eigen::VectorXd;
using Matrix = Eigen::MatrixXd;

std::string Number(double v) { return GeneralNumber(v, 6); }

std::string PointName(std::size_t i) { return "第 " + std::to_string(i + 1) + " 点"; }

Vector ToVector(const CalibrationFactors& f) {
  Vector x(kFactorCount);
  for (std::size_t i = 0; i < kFactorCount; ++i) x[static_cast<Eigen::Index>(i)] = FactorByIndex(f, i);
  return x;
}

CalibrationFactors FromVector(const Vector& x) {
  CalibrationFactors f;
  for (std::size_t i = 0; i < kFactorCount; ++i) FactorByIndex(f, i) = x[static_cast<Eigen::Index>(i)];
  return f;
}

// Two relative errors per point, in the order of the points.
Vector ErrorVector(const ModelConstants& c, const Vector& x, const Measurements& m) {
  const std::vector<PointResidual> residuals = ResidualsOf(c, FromVector(x), m);
  Vector r(static_cast<Eigen::Index>(2 * residuals.size()));
  for (std::size_t i = 0; i < residuals.size(); ++i) {
    r[static_cast<Eigen::Index>(2 * i)] = residuals[i].errorFirst;
    r[static_cast<Eigen::Index>(2 * i + 1)] = residuals[i].errorI;
  }
  return r;
}

double Cost(const Vector& r) { return r.allFinite() ? r.squaredNorm() : INFINITY; }

Matrix Jacobian(const ModelConstants& c, const Vector& x, const Vector& r, const Measurements& m) {
  Matrix jac(r.size(), x.size());
  for (Eigen::Index j = 0; j < x.size(); ++j) {
    Vector moved = x;
    const double h = kDifferenceStep * std::max(1.0, std::fabs(x[j]));
    moved[j] += h;
    jac.col(j) = (ErrorVector(c, moved, m) - r) / h;
  }
  return jac;
}

struct Bounds {
  Vector lo, hi;
  Vector Clamp(const Vector& x) const { return x.cwiseMax(lo).cwiseMin(hi); }
};

Bounds FitBounds(const ModelConstants& c, const Measurements& m) {
  Bounds b{Vector::Constant(kFactorCount, kMinScale), Vector::Constant(kFactorCount, kMaxScale)};
  // The brush drop ujb + added stays within 0 .. U/2 (see kMinScale).
  b.lo[3] = -c.ujb;
  b.hi[3] = std::max(b.lo[3], m.U / 2 - c.ujb);
  return b;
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

PointKind KindOf(const MeasuredPoint& p) {
  if (p.T == 0) return PointKind::NoLoad;
  if (p.n == 0) return PointKind::Stall;
  return PointKind::Load;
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

// The formulas of the performance point (steps 10-25) in the same order, factors applied.
double CalibratedModel::T0() const {
  if (Consistent()) return c_.p0 * f_.p0 * kPowerTorque / c_.Nn;
  return c_.p0 * f_.p0 / c_.Nn / 1.0273 * 1e5;
}
double CalibratedModel::I0() const { return CurrentAt(0); }
double CalibratedModel::CurrentAt(double T) const {
  if (Consistent()) return (T0() + T) / (ScaledKE() * kPowerTorque);
  return (T0() + T) / (c_.CT * (f_.ct * f_.phi));
}
double CalibratedModel::Ist(double U) const { return (U - (c_.ujb + f_.ujb)) / (c_.Rhot * f_.r); }
double CalibratedModel::Tst(double U) const {
  if (Consistent()) return ScaledKE() * kPowerTorque * Ist(U) - T0();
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
        r.modelFirst = model.SpeedAt(r.modelI, m.U);
        break;
      case PointKind::Stall:
        r.modelI = model.Ist(m.U);
        r.modelFirst = model.Tst(m.U);
        break;
      case PointKind::Load:
        r.modelI = model.CurrentAt(p.T);
        r.modelFirst = model.SpeedAt(r.modelI, m.U);
        break;
    }
    const double first = r.kind == PointKind::Stall ? p.T : p.n;
    r.errorFirst = (r.modelFirst - first) / first;
    r.errorI = (r.modelI - p.I) / p.I;
    out.push_back(r);
  }
  return out;
}

std::string CheckMeasurements(const Measurements& m) {
  if (!std::isfinite(m.U) || m.U <= 0) return "测量电压 U 必须大于 0 V。";
  const MeasuredPoint* noLoad = nullptr;
  const MeasuredPoint* stall = nullptr;
  std::size_t others = 0;
  for (std::size_t i = 0; i < m.points.size(); ++i) {
    const MeasuredPoint& p = m.points[i];
    if (!std::isfinite(p.T) || !std::isfinite(p.n) || !std::isfinite(p.I) || p.T < 0 || p.n < 0 || p.I < 0) {
      return PointName(i) + "：转矩、转速和电流都不能为负。";
    }
    if (p.T == 0 && p.n == 0) return PointName(i) + "：转矩和转速不能同时为 0。";
    if (p.I == 0) return PointName(i) + "：电流必须大于 0。";
    const PointKind kind = KindOf(p);
    if (kind == PointKind::NoLoad) {
      if (noLoad) return "空载点（T = 0）只能有一个，" + PointName(i) + "是第二个。";
      noLoad = &p;
    }
    if (kind == PointKind::Stall) {
      if (stall) return "堵转点（n = 0）只能有一个，" + PointName(i) + "是第二个。";
      stall = &p;
    }
    if (kind != PointKind::Stall) ++others;
  }
  if (!stall) return "缺少堵转点（n = 0，测堵转电流和堵转转矩）：没有它，磁通、电阻和电刷压降无法分开。";
  if (others < 2) return "测量点太少：除堵转点外至少还需要两个点（空载点或负载点）。";
  if (noLoad && noLoad->I >= stall->I) {
    return "空载电流 " + Number(noLoad->I) + " A 不小于堵转电流 " + Number(stall->I) + " A，测量点不一致。";
  }
  for (std::size_t i = 0; i < m.points.size(); ++i) {
    const MeasuredPoint& p = m.points[i];
    if (KindOf(p) != PointKind::Load) continue;
    // The load current is not compared with the stall current: the classic load-point torque constant
    // differs from the starting-torque relation, and on many designs the model itself puts a load
    // point's current above the starting current.
    if (p.T >= stall->T) return PointName(i) + "的转矩不小于堵转转矩，测量点不一致。";
    if (noLoad && p.I <= noLoad->I) return PointName(i) + "的电流不大于空载电流，测量点不一致。";
    if (noLoad && p.n >= noLoad->n) return PointName(i) + "的转速不小于空载转速，测量点不一致。";
    for (std::size_t j = 0; j < m.points.size(); ++j) {
      const MeasuredPoint& q = m.points[j];
      if (KindOf(q) != PointKind::Load || q.T <= p.T) continue;
      if (q.I < p.I || q.n > p.n) {
        return PointName(j) + "的转矩比" + PointName(i) + "大，电流却更小或转速更高，测量点不一致。";
      }
    }
  }
  return {};
}

CalibrationResult Calibrate(const ModelConstants& c, const Measurements& m) {
  CalibrationResult result;
  if (std::string why = CheckMeasurements(m); !why.empty()) {
    result.refusal = std::move(why);
    return result;
  }
  const Bounds bounds = FitBounds(c, m);
  Vector x = bounds.Clamp(ToVector(CalibrationFactors{}));
  Vector r = ErrorVector(c, x, m);
  if (!r.allFinite()) {
    result.refusal = "设计的性能数据不完整（没有算出额定点），无法校准；请先完成一次设计计算。";
    return result;
  }
  {
    const Matrix jac = Jacobian(c, x, r, m);
    Eigen::ColPivHouseholderQR<Matrix> qr(jac);
    qr.setThreshold(1e-9);
    if (!jac.allFinite() || qr.rank() < static_cast<Eigen::Index>(kFactorCount)) {
      result.refusal = "这些测量点不足以确定全部五个校准系数：负载点（或空载点）的转矩须至少有两个不同的值。";
      return result;
    }
  }
  double cost = Cost(r);
  for (int it = 0; it < kMaxIterations; ++it) {
    result.iterations = it + 1;
    const Matrix jac = Jacobian(c, x, r, m);
    const Vector gradient = jac.transpose() * r;
    // A factor resting on a bound whose descent points outwards stays there this step.
    std::vector<Eigen::Index> free;
    for (Eigen::Index j = 0; j < x.size(); ++j) {
      const bool pinnedLow = x[j] <= bounds.lo[j] && gradient[j] > 0;
      const bool pinnedHigh = x[j] >= bounds.hi[j] && gradient[j] < 0;
      if (!pinnedLow && !pinnedHigh) free.push_back(j);
    }
    if (free.empty()) break;
    Matrix jFree(jac.rows(), static_cast<Eigen::Index>(free.size()));
    for (std::size_t k = 0; k < free.size(); ++k) jFree.col(static_cast<Eigen::Index>(k)) = jac.col(free[k]);
    const Vector stepFree = jFree.colPivHouseholderQr().solve(-r);
    Vector step = Vector::Zero(x.size());
    for (std::size_t k = 0; k < free.size(); ++k) step[free[k]] = stepFree[static_cast<Eigen::Index>(k)];
    // Halve the step until the projected point lowers the error.
    double t = 1.0;
    Vector next = x;
    Vector nextR = r;
    double nextCost = cost;
    for (; t > 1e-12; t /= 2) {
      next = bounds.Clamp(x + t * step);
      nextR = ErrorVector(c, next, m);
      nextCost = Cost(nextR);
      if (nextCost < cost) break;
    }
    if (!(nextCost < cost)) break;
    const double moved = ((next - x).array().abs() / x.array().abs().max(1.0)).maxCoeff();
    x = next;
    r = nextR;
    cost = nextCost;
    if (moved < 1e-13) break;
  }
  result.factors = FromVector(x);
  result.residuals = ResidualsOf(c, *result.factors, m);
  result.rmsError = std::sqrt(cost / static_cast<double>(r.size()));
  for (std::size_t i = 0; i < kFactorCount; ++i) {
    const auto j = static_cast<Eigen::Index>(i);
    result.atBound[i] = x[j] <= bounds.lo[j] || x[j] >= bounds.hi[j];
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
  if (name != "ujb" && (v < kMinScale || v > kMaxScale)) {
    return fail("cal." + std::string(name) + " must lie between 0.3 and 3");
  }
  FactorByIndex(f, i) = v;
  return true;
}

}  // namespace tessavar
