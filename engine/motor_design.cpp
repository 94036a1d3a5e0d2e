#include "engine/motor_design.h"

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

std::vector<FieldInfo> BuildFieldTable() {
  std::vector<FieldInfo> t;
#define TESSAVAR_ROW_REAL(name) t.push_back({#name, offsetof(MotorDesign, name), FieldKind::Real});
#define TESSAVAR_ROW_INT(name) t.push_back({#name, offsetof(MotorDesign, name), FieldKind::Int16});
#define TESSAVAR_ROW_TEXT(name) t.push_back({#name, offsetof(MotorDesign, name), FieldKind::Text});
  TESSAVAR_REAL_FIELDS(TESSAVAR_ROW_REAL)
  TESSAVAR_INT16_FIELDS(TESSAVAR_ROW_INT)
  TESSAVAR_TEXT_FIELDS(TESSAVAR_ROW_TEXT)
#undef TESSAVAR_ROW_REAL
#undef TESSAVAR_ROW_INT
#undef TESSAVAR_ROW_TEXT
  t.push_back({"magnetShape", offsetof(MotorDesign, magnetShape), FieldKind::MagnetShape});
  t.push_back({"magnetMaterial", offsetof(MotorDesign, magnetMaterial), FieldKind::MagnetMaterial});
  t.push_back({"slotShape", offsetof(MotorDesign, slotShape), FieldKind::SlotShape});
  std::sort(t.begin(), t.end(), [](const FieldInfo& a, const FieldInfo& b) { return a.name < b.name; });
  return t;
}

template <class T>
const T& At(const MotorDesign& d, std::size_t offset) {
  return *reinterpret_cast<const T*>(reinterpret_cast<const char*>(&d) + offset);
}

}  // namespace

const FieldInfo* FieldTable(std::size_t* count) {
  static const std::vector<FieldInfo> table = BuildFieldTable();
  *count = table.size();
  return table.data();
}

std::string FieldValueText(const MotorDesign& d, const FieldInfo& f) {
  switch (f.kind) {
    case FieldKind::Real: {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(At<float>(d, f.offset)));
      return buf;
    }
    case FieldKind::Int16: return std::to_string(At<int16_t>(d, f.offset));
    case FieldKind::Text: return At<std::string>(d, f.offset);
    case FieldKind::MagnetShape: return std::string(NameOf(At<MagnetShape>(d, f.offset)));
    case FieldKind::MagnetMaterial: return std::string(NameOf(At<MagnetMaterial>(d, f.offset)));
    case FieldKind::SlotShape: return std::string(NameOf(At<SlotShape>(d, f.offset)));
  }
  return {};
}

}  // namespace tessavar
