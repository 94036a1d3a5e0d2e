// One example design worked by hand: the magnet working point, the turns per coil and the wire
// size of examples/ferrite-arc-pear.design, each figure from the formulas and the DR510-50 curve
// with a calculator, none taken from a run. A slip anywhere before the winding shows here even
// when the circuit still balances.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "batch/batch_run.h"

namespace tessavar {
namespace {

// The fields of a --dump run of the example, by name.
std::map<std::string, double> DumpOfExample(CalcModel model = CalcModel::Classic) {
  DesignParse parse = ReadDesignFile(std::string(TESSAVAR_EXAMPLES) + "/ferrite-arc-pear.design");
  EXPECT_TRUE(parse.design) << parse.error;
  if (parse.design) parse.design->model = model;
  BatchOptions options;
  options.date = "01-02-2024";
  options.output = BatchOutput::Dump;
  const BatchResult run = RunBatch(parse.design.value_or(DesignInput{}), options);
  EXPECT_EQ(run.exitCode, 0) << run.reports;
  std::map<std::string, double> fields;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    char* end = nullptr;
    const double value = std::strtod(line.c_str() + eq + 1, &end);
    if (end && *end == '\0') fields[line.substr(0, eq)] = value;
  }
  return fields;
}

struct Worked {
  const char* field;
  double value;
};

// Within 2e-5 of the worked figure: the record holds 32-bit reals (7 digits), the figures below
// carry 6 to 7.
template <std::size_t N>
void ExpectWorked(const std::map<std::string, double>& dump, const Worked (&rows)[N]) {
  for (const Worked& w : rows) {
    const auto it = dump.find(w.field);
    ASSERT_NE(it, dump.end()) << w.field;
    EXPECT_NEAR(it->second, w.value, std::fabs(w.value) * 2e-5) << w.field;
  }
}

// Inputs: D1 = 5, Hj1 = 0.25, Lk = 7, g = 0.05, L1 = 5; D2 = 3.2, D2i = 0.6, Z = 5, L2 = 4.5,
// Kfe = 0.96; p = 2, sigma = 1.25, ur = 1.15, ag = 0.637, Br = 3800 Gs, um = 1.1; pear slot
// W20 = 0.2, W21 = 1.0, r23 = 0.4 (W23 = 2·r23 = 0.8, d21 = 0), d20 = 0.08, d24 = 0.45; π = 3.14159265359.
TEST(WorkedExample, GeometryBeforeTheCircuit) {
  const Worked rows[] = {
      // Dmo = 5 − 2·0.25 = 4.5; Dmi = 3.2 + 2·0.05 = 3.3; hM = (4.5 − 3.3)/2 = 0.6
      {"hM", 0.6},
      // L1 − L2 = 0.5 > 0.1·D2 = 0.32, so Lef = 4.5 + 0.32 = 4.82
      {"Lef", 4.82},
      // Am = 0.637·π·(3.3 + 0.6)/2·5 = 0.637·π·9.75 = 19.51165
      {"Am", 19.51165},
      // t2 = π·3.2/5 = 2.010619; tau = π·3.2/2 = 5.026548
      {"t2", 2.010619},
      {"tau", 5.026548},
      // top = π·(3.2 − 0.16)/5 − 1.0 = 0.9100883; bottom = π·(3.04 − 0.9)/5 − 0.8 = 0.5446017;
      // bt2 = 0.5446017 + (0.9100883 − 0.5446017)/3 = 0.6664305
      {"bt2", 0.6664305},
      // hs = 0.08 + 0.4 + 0.45 = 0.93; hj2 = (3.2 − 0.6)/2 − 0.08 − 0.8·0.4 − 0.45 = 0.45
      {"hs", 0.93},
      {"hj2", 0.45},
      // As = (0.5 + 0.4)·0.45 + π/2·(0.5² + 0.4²) = 0.405 + 0.6440265 = 1.049026
      {"As", 1.049026},
      // Lj2 = π·(0.6 + 0.45)/2/2 = 0.8246681
      {"Lj2", 0.8246681},
      // x = 0.2/2.010619 = 0.09947184; y = 0.05/2.010619 = 0.02486796;
      // z = 0.6/1.15/2.010619·3.15/3.8 = 0.2151050; y + z = 0.2399730;
      // kdelta = (1/y)·(1/(2·ln(1 + 0.5·x/0.2399730) + 0.90052816/0.2399730) − z)
      //        = 40.21237·(1/(0.3767164 + 3.752613) − 0.2151050) = 1.088364
      {"kdelta", 1.088364},
      // hMp = 2·hM = 1.2
      {"hMp", 1.2},
  };
  ExpectWorked(DumpOfExample(), rows);
}

// The search steps Bdelta down from 3800 Gs by 1 Gs and takes the first step within 5 % of balance.
// The DR510-50 grade reads the general curve: 10.2 < B ≤ 10.6 kGs: H = 0.1·B + 3.18;
// 12.4 < B ≤ 12.5: H = 7.65 − 0.27·(12.5 − B); 17.3 < B ≤ 17.4: H = 90.2 − 4.8·(17.4 − B) (A/cm).
//
// Bdelta = 3148 (the step before): phiTrial = 60729.69, Fsum = 274.0935 + 7.885797 + 12.61556 +
// 335.6325 = 630.2274, BmMag = 3112.484, Hm = 625.0145, Fm = 600.0139,
// q = 30.2135/600.0139 = 0.05035: not yet within 5 %.
TEST(WorkedExample, WorkingPointIsTheFirstStepWithinFivePercent) {
  const Worked rows[] = {
      {"Bdelta", 3147},
      // phiTrial = 1.25·3147·(0.637·5.026548·4.82) = 3933.75·15.43322 = 60710.40 Gs·cm²
      {"phiTrial", 60710.40},
      // Fdelta = 1.6·1.088364·0.05·3147 = 274.0064
      {"Fdelta", 274.0064},
      // Bt2 = 3147·2.010619·4.82/0.6664305/4.5/0.96·2/2 = 10593.39 Gs; H(10.59339) = 4.239339;
      // Ft2 = 2·4.239339·0.93 = 7.885171
      {"Bt2", 10593.39},
      {"Ft2", 7.885171},
      // Bj2 = 60710.40/2/0.96/4.5/0.45/1.25 = 12491.85 Gs; H(12.49185) = 7.647800;
      // Fj2 = 7.647800·0.8246681·2 = 12.61379
      {"Bj2", 12491.85},
      {"Fj2", 12.61379},
      // Bj1 = 60710.40/2/0.25/7 = 17345.83 Gs; H(17.34583) = 89.93997 (the last lookup, Hquery);
      // Fj1 = 89.93997/2·π·(5 − 0.25)/2 = 335.5338
      {"Bj1", 17345.83},
      {"Hquery", 89.93997},
      {"Fj1", 335.5338},
      // Fsum = 274.0064 + 7.885171 + 12.61379 + 335.5338 = 630.0392
      {"Fsum", 630.0392},
      // BmMag = 60710.40/19.51165 = 3111.495; Hm = (3800 − 3111.495)/1.1 = 625.9133 Oe;
      // Fm = 0.8·1.2·625.9133 = 600.8768; q = 29.1624/600.8768 = 0.04853 < 0.05: accepted
      {"BmMag", 3111.495},
      {"Hm", 625.9133},
      {"Fm", 600.8768},
      // phiM = phiTrial; phiDelta = 60710.40/1.25 = 48568.32
      {"phiM", 60710.40},
      {"phiDelta", 48568.32},
  };
  ExpectWorked(DumpOfExample(), rows);
}

// Un = 12 V, In = 2.6 A, Nn = 3000 r/min, P2n = 20 W; the turns and the wire are left to the program.
TEST(WorkedExample, TurnsAndWireSize) {
  const Worked rows[] = {
      // etaRated = 20/(12·2.6) = 0.6410256; Ea = (1 + 2·0.6410256)·12/3 = 9.128205 V
      {"etaRated", 0.6410256},
      {"Ea", 9.128205},
      // Z = 5 is odd: coilSpan = 4, kp = sin(4/5·π/2) = 0.9510565
      {"coilSpan", 4},
      {"kp", 0.9510565},
      // Ncalc = 120·9.128205·10^8/2/3000/0.9510565/48568.32 = 395.2355;
      // Ws = floor(395.2355/2/5 + 0.5) = floor(40.02) = 40; Ns = 80; N = 80·5 = 400
      {"Ncalc", 395.2355},
      {"Ws", 40},
      {"Ns", 80},
      {"N", 400},
      // dIns = floor(√(35·1.049026/80)·100 + 0.5)/100 = floor(67.74578 + 0.5)/100 = 0.68 mm;
      // 0.64 ≤ 0.68 < 0.74 takes the allowance 0.08: Dm = 0.68 − 0.08 = 0.60 mm
      {"dIns", 0.68},
      {"Dm", 0.60},
  };
  ExpectWorked(DumpOfExample(), rows);
}

// The same example in the consistent model. At p = 2 its circuit and winding are the ones above
// (Bt2, Bj2, phiDelta, kp, N as worked there); the rest follows MODEL's changes 1-4 and 7 with
// KP = (30/π)·(10^5/9.80665) = 97 375.73 g·cm·(r/min)/W.
TEST(WorkedExample, ConsistentModelConstantsSpeedCurrentAndBalance) {
  const Worked rows[] = {
      // kE = p·N·kp·phiDelta·10^−8/120 = 2·400·0.9510565·48568.32·10^−8/120 = 0.003079414 V/(r/min);
      // kT = kE·KP = 299.8602 g·cm/A
      {"kE", 0.003079414},
      {"kT", 299.8602},
      {"CT", 299.8602},
      // Winding resistance: lav = 2·4.5 + 2.6·3/5·3.2 = 13.992 cm; Scu = π/4·0.6² = 0.2827433 mm²;
      // R20 = 1.879·13.992·400/10^4/0.2827433/8 = 0.4649264 Ω; AJ = 4.597811·51.72536 = 237.82
      // (100 < AJ ≤ 400: ×1.08): Rhot = 0.5021205 Ω
      {"Rhot", 0.5021205},
      // Teeth from the geometry: Gt2 = 7.8·0.96·4.5·5·0.6664305·0.93/1000 = 0.1044206 kg;
      // Gj2 = 7.8·0.96·4.5·π/4·((3.2 − 1.86)² − 0.6²)/1000 = 0.03799283 kg
      {"Gt2", 0.1044206},
      {"Gj2", 0.03799283},
      // pFe = 2.1·(2·3000/6000)^1.3·(0.1044206·1.059339² + 0.03799283·1.249185²) = 0.3705809 W;
      // Gcu = 4.6·13.992·400·0.2827433·10^−5 = 0.07279306 kg; Grot = 1.1·0.2152065·1000 = 236.7271 g;
      // pMec = 0.01·7·0.6·√(236.7271/0.6·(3000·π·0.6/6000)^1.5) = 0.7979966 W; stray loss 3 % of
      // 20 W = 0.6 W: p0 = 1.768578 W
      {"pFe", 0.3705809},
      {"pMec", 0.7979966},
      {"p0", 1.768578},
      // T0 = p0·KP/Nn = 57.40551 g·cm; I0 = T0/kT = 0.1914409 A
      {"T0", 57.40551},
      {"I0", 0.1914409},
      // ujb = 1.4 + 12/20 = 2 V: n0 = (12 − 0.1914409·0.5021205 − 2)/kE = 3216.155 r/min
      {"n0", 3216.155},
      // Ist = (12 − 2)/0.5021205 = 19.91554 A; Tst = kT·Ist − T0 = 5914.472 g·cm
      {"Ist", 19.91554},
      {"Tst", 5914.472},
      // Rated: T2 = KP·20/3000 = 649.1715 g·cm; I = (649.1715 + 57.40551)/299.8602 = 2.356355 A;
      // n = (12 − 2.356355·0.5021205 − 2)/0.003079414 = 2863.150 r/min
      {"T2", 649.1715},
      {"I", 2.356355},
      {"n", 2863.150},
      // P1 = 12·2.356355 = 28.27626 W = P2 19.08767 + Pcu 2.787978 + Pb 4.712709 + P0n 1.687901;
      // eta = 19.08767/28.27626 = 0.6750423
      {"P1", 28.27626},
      {"P2", 19.08767},
      {"Pcu", 2.787978},
      {"Pb", 4.712709},
      {"P0n", 1.687901},
      {"eta", 0.6750423},
  };
  ExpectWorked(DumpOfExample(CalcModel::Consistent), rows);
}

}  // namespace
}  // namespace tessavar
