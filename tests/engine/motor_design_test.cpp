// The record's field table, which the dump and the tests walk: every member once, in name order,
// each with its unit, read through its member pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/motor_design.h"

namespace tessavar {
namespace {

const FieldInfo& Field(std::string_view name) {
  const auto table = FieldTable();
  const auto it = std::find_if(table.begin(), table.end(), [&](const FieldInfo& f) { return f.name == name; });
  EXPECT_NE(it, table.end()) << name;
  return *it;
}

TEST(FieldTable, EveryMemberOnceInNameOrderWithItsUnit) {
  const MotorDesign d;
  const auto* begin = reinterpret_cast<const char*>(&d);
  std::set<const void*> addresses;
  std::string_view previous;
  for (const FieldInfo& f : FieldTable()) {
    EXPECT_LT(previous, f.name);
    previous = f.name;
    EXPECT_FALSE(f.unit.empty()) << f.name;
    const auto* at = static_cast<const char*>(FieldAddress(d, f));
    EXPECT_TRUE(at >= begin && at < begin + sizeof d) << f.name;
    EXPECT_TRUE(addresses.insert(at).second) << f.name << " shares its member";
  }
  EXPECT_EQ(addresses.size(), FieldTable().size());
  EXPECT_EQ(FieldAddress(d, Field("Un")), &d.Un);
  EXPECT_EQ(FieldAddress(d, Field("slotShape")), &d.slotShape);
}

TEST(FieldTable, ValuesAsTheDumpPrintsThem) {
  MotorDesign d;
  d.Un = 12;
  d.pFePerKg = 2.1f;
  d.Ws = -40;
  d.motorType = "ZYT-50";
  d.slotShape = SlotShape::Pear;
  d.magnetMaterial = MagnetMaterial::RareEarthCobalt;
  const struct {
    const char* name;
    const char* unit;
    const char* text;
  } cases[] = {
      {"Un", "V", "12"},
      {"pFeSpec", "W/kg", "2.0999999"},  // the grade's loss per kg keeps its dump name
      {"Ws", "turns", "-40"},
      {"motorType", "–", "ZYT-50"},
      {"slotShape", "–", "Pear"},
      {"magnetMaterial", "–", "RareEarthCobalt"},
      {"magnetShape", "–", "none"},
      {"Bquery", "kGs", "0"},
  };
  for (const auto& c : cases) {
    const FieldInfo& f = Field(c.name);
    EXPECT_EQ(f.unit, c.unit) << c.name;
    EXPECT_EQ(FieldValueText(d, f), c.text) << c.name;
  }
}

}  // namespace
}  // namespace tessavar
