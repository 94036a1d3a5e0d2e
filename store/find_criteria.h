// Find criteria of the data manager's record set: comparisons joined by " And ", each a column
// name, "=" and the value between single quotes, as the find dialog writes them:
//   极数='2' And 电压='12'
// A comparison holds when the column's text equals the value exactly (text, not number).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessavar::store {

struct FindCondition {
  std::size_t field = 0;  // index into kFields
  std::string value;
  bool operator==(const FindCondition&) const = default;
};

using FindCriteria = std::vector<FindCondition>;

struct CriteriaParse {
  FindCriteria conditions;
  std::string error;  // empty when the text was understood
  bool ok() const { return error.empty(); }
};

// The find dialog puts a value between quotes as typed, so a value may itself hold a quote
// (电机型号='a'b'). A quote closes the value only where the rest of the text still reads as
// criteria (its end, or " And " and another comparison); otherwise it belongs to the value.
CriteriaParse ParseFindCriteria(std::string_view text);

}  // namespace tessavar::store
