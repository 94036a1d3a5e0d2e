// MotorDesign: the one design record of the program.
//
// Every numeric field starts at 0, every text empty. Reals are 32-bit (float) because the classic
// program kept them so: each formula is evaluated in 64-bit arithmetic and the result rounded to
// 32 bits when stored, and limits are compared with that stored value. p, K, Ws, Ns, N and coilSpan
// are 16-bit signed integers; a value outside -32768..32767 cannot be stored (the statement fails).
//
// Units: lengths cm, wire diameters mm, flux density Gs (the lamination curves take kGs), flux
// Gs·cm² (maxwell), MMF A, voltage V, current A, power W, speed r/min, torque g·cm, weights kg
// (the rotor weight in g), current density A/mm², electric loading A/cm.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace tessavar {

enum class MagnetShape : uint8_t { None, Arc, Ring };
enum class MagnetMaterial : uint8_t { None, Ferrite, AlNiCo, RareEarthCobalt };
enum class SlotShape : uint8_t { None, Pear, FlatBottom, Circular };

std::string_view NameOf(MagnetShape v);
std::string_view NameOf(MagnetMaterial v);
std::string_view NameOf(SlotShape v);

// X-lists of the record's fields, so that the struct, the dump and the field table agree. Each field
// carries its unit ("–" for a pure number); the unit goes into the field table with the name.
#define TESSAVAR_REAL_FIELDS(X)                                                                  \
  /* rated data and coefficients (input) */                                                     \
  X(Un, "V") X(In, "A") X(Nn, "r/min") X(P2n, "W") X(etaRated, "–")                              \
  X(sigma, "–")     /* magnet leakage coefficient */                                             \
  X(ur, "–")        /* relative recoil permeability of the magnet */                             \
  X(ag, "–")        /* pole-arc coefficient */                                                   \
  X(Br, "Gs")       /* magnet remanence */                                                       \
  X(um, "–")        /* recoil coefficient of the magnet's demagnetisation line */                \
  /* housing and magnet (input) */                                                              \
  X(D1, "cm") X(Hj1, "cm") X(Lk, "cm") X(g, "cm") X(L1, "cm") X(arcAngle, "degree")              \
  /* armature, lamination, commutator, brushes (input) */                                       \
  X(D2, "cm") X(D2i, "cm") X(Z, "–") X(L2, "cm")                                                 \
  X(pFePerKg, "W/kg") /* the grade's specific iron loss at 10 000 Gs and 50 Hz */                \
  X(Kfe, "–") X(Dk, "cm") X(bk, "cm") X(Bb, "cm") X(Lb, "cm")                                    \
  /* shared slot dimensions */                                                                  \
  X(W20, "cm") X(W21, "cm") X(W23, "cm") X(d20, "cm") X(d21, "cm") X(d24, "cm") X(r21, "cm")     \
  X(r23, "cm") X(bt2, "cm") X(ujb, "V") X(strayLossW, "W")                                       \
  /* lamination curve lookup */                                                                 \
  X(Bquery, "kGs") X(Hquery, "A/cm")                                                             \
  /* geometry */                                                                                \
  X(Dmo, "cm") X(Dmi, "cm") X(hM, "cm") X(Lef, "cm") X(Am, "cm²") X(t2, "cm") X(tau, "cm")       \
  X(hs, "cm") X(hj2, "cm") X(As, "cm²") X(Lj2, "cm") X(kdelta, "–") X(hMp, "cm")                 \
  /* working-point search */                                                                    \
  X(Bdelta, "Gs") X(phiTrial, "Gs·cm²") X(Fdelta, "A") X(Bt2, "Gs") X(Ft2, "A") X(Bj2, "Gs")     \
  X(Fj2, "A") X(Bj1, "Gs") X(Fj1, "A") X(Fsum, "A") X(BmMag, "Gs") X(Hm, "Oe") X(Fm, "A")        \
  X(phiM, "Gs·cm²") X(phiDelta, "Gs·cm²")                                                        \
  /* winding */                                                                                 \
  X(Ea, "V") X(kp, "–") X(Ncalc, "–") X(lav, "cm") X(Dm, "mm") X(dIns, "mm") X(slotFill, "%")    \
  X(J, "A/mm²") X(Aload, "A/cm") X(AJ, "A/cm·A/mm²") X(Scu, "mm²") X(R20, "Ω") X(Rhot, "Ω")      \
  X(Gcu, "kg")                                                                                   \
  /* one-time performance quantities */                                                         \
  X(CT, "g·cm/A") X(Gt2, "kg") X(Gj2, "kg") X(pFe, "W") X(Grot, "g") X(pMec, "W") X(p0, "W")     \
  X(T0, "g·cm") X(I0, "A") X(n0, "r/min") X(Ist, "A") X(IstRatio, "–") X(Tst, "g·cm")            \
  X(TstRatio, "–")                                                                               \
  X(kT, "g·cm/A")   /* torque constant the load points use (classic: CT) */                      \
  X(kE, "V/(r/min)") /* EMF constant the speed uses */                                           \
  /* performance point */                                                                       \
  X(T2, "g·cm") X(I, "A") X(n, "r/min") X(P2, "W") X(P1, "W") X(eta, "–")                        \
  X(Pcu, "W")       /* armature copper loss I²·Rhot */                                           \
  X(Pb, "W")        /* brush loss ujb·I */                                                       \
  X(P0n, "W")       /* no-load loss at the point's speed, p0·n/Nn */                             \
  /* commutation */                                                                             \
  X(tK, "cm") X(va, "m/s") X(eCom, "V") X(bkr, "cm") X(bkrRatio, "–")

// p poles, K commutator segments, coilSpan in slots, Ws turns per coil, Ns conductors per slot,
// N conductors in all.
#define TESSAVAR_INT16_FIELDS(X) \
  X(p, "–") X(K, "–") X(coilSpan, "slots") X(Ws, "turns") X(Ns, "–") X(N, "–")
// The model name and the lamination grade.
#define TESSAVAR_TEXT_FIELDS(X) X(motorType, "–") X(material, "–")

struct MotorDesign {
#define TESSAVAR_DECLARE_REAL(name, unit) float name = 0.0f;
#define TESSAVAR_DECLARE_INT(name, unit) int16_t name = 0;
#define TESSAVAR_DECLARE_TEXT(name, unit) std::string name;
  TESSAVAR_REAL_FIELDS(TESSAVAR_DECLARE_REAL)
  TESSAVAR_INT16_FIELDS(TESSAVAR_DECLARE_INT)
  TESSAVAR_TEXT_FIELDS(TESSAVAR_DECLARE_TEXT)
#undef TESSAVAR_DECLARE_REAL
#undef TESSAVAR_DECLARE_INT
#undef TESSAVAR_DECLARE_TEXT
  MagnetShape magnetShape = MagnetShape::None;
  MagnetMaterial magnetMaterial = MagnetMaterial::None;
  SlotShape slotShape = SlotShape::None;
};

// One row per record field: its name, its unit and the member it is, for the dump and for tests.
using FieldMember = std::variant<float MotorDesign::*, int16_t MotorDesign::*, std::string MotorDesign::*,
                                 MagnetShape MotorDesign::*, MagnetMaterial MotorDesign::*,
                                 SlotShape MotorDesign::*>;
struct FieldInfo {
  std::string_view name;  // as the dump prints it
  std::string_view unit;
  FieldMember member;
};
// All fields, sorted by the byte order of their names.
std::span<const FieldInfo> FieldTable();
// Where the field lies in d.
const void* FieldAddress(const MotorDesign& d, const FieldInfo& f);
// The field's value as the dump prints it: reals %.9g, integers plain, texts verbatim, options by name.
std::string FieldValueText(const MotorDesign& d, const FieldInfo& f);

}  // namespace tessavar
