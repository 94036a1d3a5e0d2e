// The lamination grades the input window's grade list offers, in the order they are listed here
// (the list shows them sorted). A grade text outside this list is kept in a stored record but
// selects nothing when a record is put back into the input window.
#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace tessavar {

inline constexpr std::array<std::string_view, 18> kGradeNames = {
    "DR530-50", "DR510-50", "DR490-50", "DR450-50", "DR420-50", "DR400-50", "DR440-50", "DR405-50", "DR360-50",
    "DR315-50", "DR290-50", "DR265-50", "DR360-35", "DR325-35", "DR320-35", "DR280-35", "DR255-35", "DR225-35"};

inline bool IsListedGrade(std::string_view grade) {
  return std::find(kGradeNames.begin(), kGradeNames.end(), grade) != kGradeNames.end();
}

}  // namespace tessavar
