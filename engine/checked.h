// Checked 64-bit arithmetic for the design formulas.
//
// The classic program ran each statement on its own: a statement whose arithmetic failed (division
// by zero, log or sqrt of an invalid argument, a fractional power of a negative base, overflow) was
// skipped and its target kept its value. R carries a double and throws StepFailure on any such
// fault; DesignEngine::Step catches it. Start every formula with R(...) so that float operands are
// widened before the first operation (float * float is float arithmetic in C++).
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>

namespace tessavar {

struct StepFailure {};

class R {
 public:
  constexpr R(double v) : v_(v) {}  // NOLINT: implicit on purpose, so formulas read naturally
  constexpr double v() const { return v_; }

 private:
  double v_;
};

inline R Checked(double v) {
  if (!std::isfinite(v)) throw StepFailure{};
  return R(v);
}

inline R operator+(R a, R b) { return Checked(a.v() + b.v()); }
inline R operator-(R a, R b) { return Checked(a.v() - b.v()); }
inline R operator-(R a) { return R(-a.v()); }
inline R operator*(R a, R b) { return Checked(a.v() * b.v()); }
// A zero divisor needs no test of its own: it gives an infinity or NaN, which Checked refuses.
inline R operator/(R a, R b) { return Checked(a.v() / b.v()); }
inline bool operator<(R a, R b) { return a.v() < b.v(); }
inline bool operator>(R a, R b) { return a.v() > b.v(); }
inline bool operator<=(R a, R b) { return a.v() <= b.v(); }
inline bool operator>=(R a, R b) { return a.v() >= b.v(); }
inline bool operator==(R a, R b) { return a.v() == b.v(); }
inline bool operator!=(R a, R b) { return a.v() != b.v(); }

inline R Sqrt(R a) {
  if (a.v() < 0.0) throw StepFailure{};
  return Checked(std::sqrt(a.v()));
}
// Natural logarithm; fails for a non-positive argument.
inline R Ln(R a) {
  if (a.v() <= 0.0) throw StepFailure{};
  return Checked(std::log(a.v()));
}
inline R Sin(R a) { return Checked(std::sin(a.v())); }
inline R Abs(R a) { return R(std::fabs(a.v())); }
// Largest whole number not above a.
inline R Floor(R a) { return R(std::floor(a.v())); }
// base ^ exponent; a negative base with a fractional exponent fails, as does 0 ^ negative.
inline R Pow(R base, R exponent) {
  if (base.v() < 0.0 && std::floor(exponent.v()) != exponent.v()) throw StepFailure{};
  if (base.v() == 0.0 && exponent.v() < 0.0) throw StepFailure{};
  return Checked(std::pow(base.v(), exponent.v()));
}

// Rounds to a 32-bit real; a value beyond the float range fails.
inline float F32(R a) {
  const float f = static_cast<float>(a.v());
  if (!std::isfinite(f)) throw StepFailure{};
  return f;
}
// The float value widened back, for intermediates the formulas round to 32 bits.
inline R Round32(R a) { return R(static_cast<double>(F32(a))); }

// Real to 16-bit integer, halves to even; outside the range fails.
int16_t RoundedI16(R a);
inline int16_t I16(R a) {
  // A whole number in range (a counter, a count of turns) is taken as it is.
  if (a.v() >= -32768.0 && a.v() <= 32767.0) {
    const auto whole = static_cast<int16_t>(a.v());
    if (whole == a.v()) return whole;
  }
  return RoundedI16(a);
}

// The constant pi of every formula.
inline constexpr double kPi = 3.14159265359;

}  // namespace tessavar
