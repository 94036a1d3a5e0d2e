/*
 * Gives the option enums their printed names and builds the field table, which pairs each record
 * field's dump name and unit with its member pointer. The table comes from the same X-lists that
 * declare the struct, so it lists every member. FieldAddress and FieldValueText use std::visit on
 * the member pointer's type to reach or format a field.
 */
#include "engine/motor_design.h"

#include "common/numeric_text.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace tessavar {

std::string_view NameOf(MagnetShape v) {
  switch (v) {
    case MagnetShape::Arc: return "Arc";
    case MagnetShape::Ring: return "Ring";
    default: return "none";
  }
}

std::string_view NameOf(MagnetMaterial v) {
  switch (v) {
    case MagnetMaterial::Ferrite: return "Ferrite";
    case MagnetMaterial::AlNiCo: return "AlNiCo";
    case MagnetMaterial::RareEarthCobalt: return "RareEarthCobalt";
    default: return "none";
  }
}

std::string_view NameOf(SlotShape v) {
  switch (v) {
    case SlotShape::Pear: return "Pear";
    case SlotShape::FlatBottom: return "FlatBottom";
    case SlotShape::Circular: return "Circular";
    default: return "none";
  }
}

namespace {

// The dump names each field after its member, except the grade's specific iron loss, which dumps
// (and the scripts that read them) have always called pFeSpec.
constexpr std::string_view DumpName(std::string_view member) {
  return member == "pFePerKg" ? std::string_view("pFeSpec") : member;
}

std::vector<FieldInfo> BuildFieldTable() {
  std::vector<FieldInfo> t;
#define TESSAVAR_COUNT(name, unit) +1
  // Each X-list entry expands to +1, so the argument reads 0 +1 +1 … + 3, the field count plus the
  // three options.
  t.reserve(0 TESSAVAR_REAL_FIELDS(TESSAVAR_COUNT) TESSAVAR_INT16_FIELDS(TESSAVAR_COUNT)
                TESSAVAR_TEXT_FIELDS(TESSAVAR_COUNT) + 3);  // and the three options below
#undef TESSAVAR_COUNT
#define TESSAVAR_ROW(name, unit) t.push_back({DumpName(#name), unit, &MotorDesign::name});
  TESSAVAR_REAL_FIELDS(TESSAVAR_ROW)
  TESSAVAR_INT16_FIELDS(TESSAVAR_ROW)
  TESSAVAR_TEXT_FIELDS(TESSAVAR_ROW)
#undef TESSAVAR_ROW
  t.push_back({"magnetShape", "–", &MotorDesign::magnetShape});
  t.push_back({"magnetMaterial", "–", &MotorDesign::magnetMaterial});
  t.push_back({"slotShape", "–", &MotorDesign::slotShape});
  // string_view comparison is byte order, so the iron loss row sorts under pFeSpec, not pFePerKg.
  std::sort(t.begin(), t.end(), [](const FieldInfo& a, const FieldInfo& b) { return a.name < b.name; });
  return t;
}

// Widening a float to double is exact, so the text shows the stored 32-bit value.
std::string TextOfValue(float v) { return G9(static_cast<double>(v)); }
std::string TextOfValue(int16_t v) { return std::to_string(v); }
std::string TextOfValue(const std::string& v) { return v; }
// An option enum would otherwise convert to int16_t, but this template's exact match wins overload
// resolution, so options print by name.
template <class Option>
std::string TextOfValue(Option v) {
  return std::string(NameOf(v));
}

}  // namespace

std::span<const FieldInfo> FieldTable() {
  // Built on the first call and kept for the program's life, so the returned span stays valid.
  static const std::vector<FieldInfo> table = BuildFieldTable();
  return table;
}

const void* FieldAddress(const MotorDesign& d, const FieldInfo& f) {
  // The address points into d and is valid only while d lives.
  return std::visit([&d](auto member) -> const void* { return &(d.*member); }, f.member);
}

std::string FieldValueText(const MotorDesign& d, const FieldInfo& f) {
  return std::visit([&d](auto member) { return TextOfValue(d.*member); }, f.member);
}

}  // namespace tessavar
