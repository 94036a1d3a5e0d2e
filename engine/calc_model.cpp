/*
 * Converts CalcModel values to and from their stored names, and to the labels the windows show.
 */
#include "engine/calc_model.h"

namespace tessavar {

std::string_view ModelName(CalcModel m) { return m == CalcModel::Consistent ? "consistent" : "classic"; }

// Matching is exact and case-sensitive, so "Classic" gives nullopt.
std::optional<CalcModel> ModelOfName(std::string_view name) {
  if (name == "classic") return CalcModel::Classic;
  if (name == "consistent") return CalcModel::Consistent;
  return std::nullopt;
}

std::string_view ModelLabel(CalcModel m) { return m == CalcModel::Consistent ? "一致" : "经典"; }

}  // namespace tessavar
