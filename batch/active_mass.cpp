/*
 * Weighs a design's active parts: copper and armature lamination come straight from the engine's
 * masses, while magnets and housing are geometry volumes times a density. ActiveMassOf builds on
 * MagnetVolume, and InsertDumpLine places one name=value line into a name-sorted dump.
 */
#include "batch/active_mass.h"

#include <charconv>
#include <numbers>

namespace tessavar {

namespace {

double MagnetDensity(MagnetMaterial material) {
  switch (material) {
    case MagnetMaterial::Ferrite: return kFerriteDensity;
    case MagnetMaterial::AlNiCo: return kAlNiCoDensity;
    case MagnetMaterial::RareEarthCobalt: return kRareEarthCobaltDensity;
    case MagnetMaterial::None: break;
  }
  // None, and any value outside the listed cases, gives density 0, so such a design reports zero
  // magnet mass.
  return 0;
}

// Area of the ring between two diameters, cm².
double Annulus(double outer, double inner) { return std::numbers::pi / 4 * (outer * outer - inner * inner); }

}  // namespace

double MagnetVolume(const MotorDesign& d) {
  const double ring = Annulus(d.Dmo, d.Dmi) * d.L1;
  if (d.magnetShape == MagnetShape::Ring) return ring;
  // Arc magnets take the share of the ring their p arcs cover: p=2 at arcAngle 120 gives
  // 2·120/360, two thirds of the ring.
  return ring * d.p * d.arcAngle / 360.0;
}

ActiveMass ActiveMassOf(const MotorDesign& d) {
  ActiveMass m;
  m.magnetVolume = MagnetVolume(d);
  m.copper = d.Gcu;
  m.armatureIron = static_cast<double>(d.Gt2) + d.Gj2;
  // cm³ times g/cm³ gives grams; dividing by 1000 gives kg.
  m.magnets = m.magnetVolume * MagnetDensity(d.magnetMaterial) / 1000;
  m.housing = Annulus(d.D1, static_cast<double>(d.D1) - 2.0 * d.Hj1) * d.Lk * kHousingDensity / 1000;
  return m;
}

void InsertDumpLine(std::string& dump, std::string_view name, double value) {
  char buf[64];
  // Nine significant digits in general format; if to_chars fails, the value part is left empty.
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 9);
  const std::string line = std::string(name) + "=" + std::string(buf, ec == std::errc() ? end : buf) + "\n";
  std::size_t at = 0;
  // Walks the dump line by line and stops at the first line whose name before '=' sorts after name
  // in byte order. A line with no '=' never stops the walk, and an equal name does not stop it
  // either, so a duplicate goes after the existing one.
  while (at < dump.size()) {
    const std::size_t eol = dump.find('\n', at);
    const std::size_t eq = dump.find('=', at);
    if (eq != std::string::npos && (eol == std::string::npos || eq < eol) &&
        std::string_view(dump).substr(at, eq - at) > name) {
      break;
    }
    if (eol == std::string::npos) {
      at = dump.size();
      break;
    }
    at = eol + 1;
  }
  dump.insert(at, line);
}

}  // namespace tessavar
