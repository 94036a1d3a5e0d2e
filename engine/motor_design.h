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

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tessavar {

enum class MagnetShape : uint8_t { None, Arc, Ring };
enum class MagnetMaterial : uint8_t { None, Ferrite, AlNiCo, RareEarthCobalt };
enum class SlotShape : uint8_t { None, Pear, FlatBottom, Circular };

std::string_view NameOf(MagnetShape v);
std::string_view NameOf(MagnetMaterial v);
std::string_view NameOf(SlotShape v);

// X-lists of the record's fields, so that the struct, the dump and the field table agree.
#define TESSAVAR_REAL_FIELDS(X)                                                                  \
  /* rated data and coefficients (input) */                                                     \
  X(Un) X(In) X(Nn) X(P2n) X(etaRated) X(sigma) X(ur) X(ag) X(Br) X(um)                          \
  /* housing and magnet (input) */                                                              \
  X(D1) X(Hj1) X(Lk) X(g) X(L1) X(arcAngle)                                                      \
  /* armature, lamination, commutator, brushes (input) */                                       \
  X(D2) X(D2i) X(Z) X(L2) X(pFeSpec) X(Kfe) X(Dk) X(bk) X(Bb) X(Lb)                              \
  /* shared slot dimensions (cm) */                                                             \
  X(W20) X(W21) X(W23) X(d20) X(d21) X(d24) X(r21) X(r23)                                        \
  X(bt2) X(ujb) X(strayLossW)                                                                    \
  /* lamination curve lookup: kGs in, A/cm out */                                               \
  X(Bquery) X(Hquery)                                                                            \
  /* geometry */                                                                                \
  X(Dmo) X(Dmi) X(hM) X(Lef) X(Am) X(t2) X(tau) X(hs) X(hj2) X(As) X(Lj2) X(kdelta) X(hMp)       \
  /* working-point search */                                                                    \
  X(Bdelta) X(phiTrial) X(Fdelta) X(Bt2) X(Ft2) X(Bj2) X(Fj2) X(Bj1) X(Fj1) X(Fsum) X(BmMag)     \
  X(Hm) X(Fm) X(phiM) X(phiDelta)                                                                \
  /* winding */                                                                                 \
  X(Ea) X(kp) X(Ncalc) X(lav) X(Dm) X(dIns) X(slotFill) X(J) X(Aload) X(AJ) X(Scu) X(R20)        \
  X(Rhot) X(Gcu)                                                                                 \
  /* one-time performance quantities */                                                         \
  X(CT) X(Gt2) X(Gj2) X(pFe) X(Grot) X(pMec) X(p0) X(T0) X(I0) X(n0) X(Ist) X(IstRatio) X(Tst)   \
  X(TstRatio)                                                                                    \
  /* performance point */                                                                       \
  X(T2) X(I) X(n) X(P2) X(P1) X(eta)                                                             \
  /* commutation */                                                                             \
  X(tK) X(va) X(eCom) X(bkr) X(bkrRatio)

#define TESSAVAR_INT16_FIELDS(X) X(p) X(K) X(coilSpan) X(Ws) X(Ns) X(N)
#define TESSAVAR_TEXT_FIELDS(X) X(motorType) X(material)

struct MotorDesign {
#define TESSAVAR_DECLARE_REAL(name) float name = 0.0f;
#define TESSAVAR_DECLARE_INT(name) int16_t name = 0;
#define TESSAVAR_DECLARE_TEXT(name) std::string name;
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

// One row per record field: its name and where it lies, for the dump and for tests.
enum class FieldKind : uint8_t { Real, Int16, Text, MagnetShape, MagnetMaterial, SlotShape };
struct FieldInfo {
  std::string_view name;
  std::size_t offset;
  FieldKind kind;
};
// All fields, sorted by the byte order of their names.
const FieldInfo* FieldTable(std::size_t* count);
// The field's value as the dump prints it: reals %.9g, integers plain, texts verbatim, options by name.
std::string FieldValueText(const MotorDesign& d, const FieldInfo& f);

}  // namespace tessavar
