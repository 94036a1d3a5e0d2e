// The data manager's find criteria on arbitrary text: a parse either succeeds with conditions on
// known columns or says why it failed.
#include <string_view>

#include "fuzz/fuzz_entry.h"
#include "store/design_record.h"
#include "store/find_criteria.h"

namespace tessavar::fuzz {

int FindCriteria(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const store::CriteriaParse parse = store::ParseFindCriteria(text);
  if (!parse.ok()) return 0;
  for (const store::FindCondition& c : parse.conditions) {
    Require(c.field < store::kFields.size(), "a condition names one of the columns");
    Require(c.value.size() <= size, "a value is part of the text");
  }
  return 0;
}

}  // namespace tessavar::fuzz
