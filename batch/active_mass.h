// The active mass of a design and the volume of its magnets, from the record's geometry.
//
// The active mass is what the motor's magnetic and electric circuit weighs: the armature winding's
// copper, the armature lamination (teeth and yoke), the magnets and the housing, which is the stator
// yoke. Shaft, commutator, brushes, end caps and bearings are left out: they hardly change with the
// boxes a design search varies.
#pragma once

#include <string>
#include <string_view>

#include "engine/motor_design.h"

namespace tessavar {

// Densities, g/cm³. Copper and lamination are weighed by the engine itself (Gcu at 9.2, enamel
// included; Gt2 and Gj2 at 7.8); the housing is the same mild steel as the lamination.
inline constexpr double kHousingDensity = 7.8;          // mild steel
inline constexpr double kFerriteDensity = 4.9;          // sintered hard ferrite
inline constexpr double kAlNiCoDensity = 7.3;           // cast AlNiCo
inline constexpr double kRareEarthCobaltDensity = 8.4;  // sintered SmCo

struct ActiveMass {
  double magnetVolume = 0;  // cm³, all magnets
  double copper = 0;        // kg, Gcu
  double armatureIron = 0;  // kg, Gt2 + Gj2
  double magnets = 0;       // kg, magnetVolume at the material's density
  double housing = 0;       // kg, the housing tube D1 × Hj1 × Lk
  double total() const { return copper + armatureIron + magnets + housing; }  // kg
};

// The magnets' volume in cm³: p arc magnets of arcAngle degrees, or one ring, between the
// diameters Dmi and Dmo over the magnet length L1. Needs the magnetic circuit's geometry.
double MagnetVolume(const MotorDesign& d);

// Every part of the active mass; needs a design run that reached the performance quantities.
ActiveMass ActiveMassOf(const MotorDesign& d);

// The dump's text with "name=value" inserted where the byte order of the names puts it.
void InsertDumpLine(std::string& dump, std::string_view name, double value);

}  // namespace tessavar
